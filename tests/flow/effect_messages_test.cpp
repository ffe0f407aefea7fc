// An effect record through messages 73, 74 and 75, and the hit effects an
// attack turns into them.
#include "flow/effect_messages.h"

#include <utility>
#include <vector>

#include "core/random_channels.h"
#include "tests/flow/message_world.h"
#include "units/unit.h"

namespace {

using flow::GameMessage;

constexpr int32_t kAttackerType = 153;

// Strikes one unit with another and reads the outcome from the queued messages, before the server
// has turned them into answers.
class EffectMessages : public flow_testing::MessageWorld {
 protected:
  void SetUp() override {
    MessageWorld::SetUp();
    database::UnitTypeRecord& type = addType(kAttackerType, 39);
    // The two durations and the attacker's level of 3 are what the push time of a hit is computed
    // from.
    type.attackduration[0] = 0.5f;
    type.attackduration[1] = 0.25f;
    attacker.spawn.level = 3;
    attacker.item.faction = 2;
    attacker.spawn.position = {4, 5, 6};
    attacker.spawn.roomIndex = 7;
    // Faction 0 against the attacker's 2 makes the target a foe, so harm gets through unless a
    // case changes it.
    target.item.faction = 0;
    // The fixed seed makes the draws of each case repeatable, and the draw-order case replays it
    // in a generator of its own.
    core::gRandomChannels().initRandomChannel(core::kRandomCombat, 777, 0, 0);
  }
  void TearDown() override {
    // Cases leave the effects they create in the pool, so it is reset here for the next one.
    units::resetEffectPool();
    core::gRandomChannels().clearRandomChannels();
    MessageWorld::TearDown();
  }

  // The defaults give an effect that passes its chance draw and is no price. The returned handle
  // is what an attack's effect list holds.
  int32_t effect(int32_t kind, float magnitude, float chance = 1.0f, uint8_t price = 0) {
    int32_t handle = -1;
    units::EffectRecord* r = units::newEffect(&handle);
    r->kind = kind;
    r->magnitude = magnitude;
    r->chance = chance;
    r->price = price;
    return handle;
  }
  // The effects sent so far, assembled again from each 73, 74, 75 run, with
  // the unit each was sent to; the queue is emptied.
  std::vector<std::pair<int32_t, units::EffectRecord>> sent() {
    std::vector<std::pair<int32_t, units::EffectRecord>> out;
    const auto records = queued();
    EXPECT_EQ(records.size() % 3, 0u);
    // The bound keeps an incomplete last run, already reported by the check above, from being read
    // past the end.
    for (size_t i = 0; i + 2 < records.size(); i += 3) {
      units::EffectRecord r;
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(records[i + k].type(), 73 + k);
        flow::storeEffectFields(r, records[i + k]);
      }
      // The receiving unit is in word 16 of message 75, the last of its run, and is no part of the
      // effect record.
      out.emplace_back(records[i + 2].id(16), r);
    }
    pump();
    return out;
  }
  // Reads the channel's counter without drawing, so checking it doesn't shift later rolls.
  uint32_t combatDraws() const { return core::gRandomChannels().channelRecord(core::kRandomCombat)->drawCount; }
  void hit(std::initializer_list<int32_t> handles) {
    core::IdArray list{16};
    for (int32_t h : handles) core::appendToIdArray(list, h);
    client_.applyHitEffects(&attacker, list, &target);
  }

  units::Unit attacker{20, 39, kAttackerType};
  units::Unit target{21, 39, 154};
};

TEST_F(EffectMessages, EveryCarriedFieldSurvivesTheThreeMessages) {
  units::EffectRecord e;
  e.kind = 18;
  e.usage = 4;
  e.damageKind = 7;
  e.spellId = 33;
  e.magnitude = -12.5f;
  e.duration = 3.25f;
  e.handle = 41;
  e.room = 5;
  e.level = 6;
  e.sourceUnit = 8;
  e.sourceRoom = 9;
  e.sourcePosition = {1, 2, 3};
  e.sourceFaction = 2;
  e.pushTime = 0.75f;
  e.chance = 0.25f;  // not carried
  e.factor = 0.6f;
  // Four different bytes, so that any change in their order would show.
  e.flagWord = 0x01020304;
  e.marker = 200;
  // The eight flags alternate so that any two swapped would show.
  e.timed = 1;
  e.started = 0;
  e.permanent = 0;
  e.further[0] = 1;
  e.price = 1;
  e.further[1] = 0;
  e.further[2] = 1;
  e.further[3] = 0;
  client_.sendEffectListMessage(21, e);
  server_.processServerMessages();  // the answers carry the whole payload back
  const auto answers = received();
  ASSERT_EQ(answers.size(), 3u);
  units::EffectRecord r;
  // A wrong kind beforehand proves that the 18 checked below came out of the messages.
  r.kind = 99;
  for (const GameMessage& m : answers) flow::storeEffectFields(r, m);
  EXPECT_EQ(answers[2].id(16), 21) << "the receiving unit";
  EXPECT_EQ(r.kind, 18);
  EXPECT_EQ(r.usage, 4);
  EXPECT_EQ(r.damageKind, 7);
  EXPECT_EQ(r.spellId, 33);
  EXPECT_EQ(r.magnitude, -12.5f);
  EXPECT_EQ(r.duration, 3.25f);
  EXPECT_EQ(r.handle, 41);
  EXPECT_EQ(r.room, 5);
  EXPECT_EQ(r.level, 6);
  EXPECT_EQ(r.sourceUnit, 8);
  EXPECT_EQ(r.sourceRoom, 9);
  EXPECT_EQ(r.sourcePosition.x, 1.0f);
  EXPECT_EQ(r.sourcePosition.y, 2.0f);
  EXPECT_EQ(r.sourcePosition.z, 3.0f);
  EXPECT_EQ(r.sourceFaction, 2);
  EXPECT_EQ(r.pushTime, 0.75f);
  EXPECT_EQ(r.factor, 0.6f);
  EXPECT_EQ(r.flagWord, 0x01020304u);
  EXPECT_EQ(r.marker, 200);
  const uint8_t flags[8] = {r.timed, r.started,    r.permanent,  r.further[0],
                            r.price, r.further[1], r.further[2], r.further[3]};
  const uint8_t expected[8] = {1, 0, 0, 1, 1, 0, 1, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[i], expected[i]) << "flag " << i;
  EXPECT_EQ(r.chance, 1.0f) << "the assembled record keeps a cleared record's chance";
}

TEST_F(EffectMessages, NothingIsSentForAnEmptyListOrATargetThatTakesNoHits) {
  hit({});
  EXPECT_TRUE(sent().empty());
  // The draw count matters as much as the queue: a draw spent on a hit that sends nothing would
  // shift every later roll of this channel.
  EXPECT_EQ(combatDraws(), 0u);
  target.flags.takesHitEffects = 0;
  hit({effect(18, -5)});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(combatDraws(), 0u);
}

TEST_F(EffectMessages, OnlySomeKindsHitAChest) {
  target.baseKind = 47;
  struct Case {
    int32_t kind;
    uint32_t stack;
    bool hits;
  } cases[] = {{46, 0, true},  {51, 1, true}, {12, 0, true}, {35, 1, true},
               {39, 0, false}, {1, 0, false}, {35, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stack " << c.stack);
    // The outcome depends on kind and stack together: kind 35 hits with a stack of 1 but not of 2,
    // so both are set anew for each row.
    attacker.baseKind = c.kind;
    attacker.spawn.stackCount = c.stack;
    hit({effect(18, -5)});
    EXPECT_EQ(sent().size(), c.hits ? 1u : 0u);
  }
}

TEST_F(EffectMessages, HarmSparesTheOwnFactionAndPricesStayWithTheAttacker) {
  // cost carries price 1, which keeps it with the attacker, and never has chance 0, which no draw
  // can pass.
  const int32_t harm = effect(18, -10), heal = effect(18, 5), cost = effect(23, -3, 1.0f, 1),
                never = effect(19, 4, 0.0f);
  hit({harm, heal, cost, never});
  auto out = sent();
  ASSERT_EQ(out.size(), 2u) << "a foe takes the harm and the heal";
  EXPECT_EQ(out[0].second.magnitude, -10.0f);
  EXPECT_EQ(out[1].second.magnitude, 5.0f);
  // The sum is 2 + 1 + 1 + 1: the price effect uses up a draw even though it isn't sent.
  EXPECT_EQ(combatDraws(), 5u) << "one draw each, and the critical draw of the harm";

  target.item.faction = 2;
  hit({harm, heal});
  out = sent();
  ASSERT_EQ(out.size(), 1u) << "the own faction only the heal";
  EXPECT_EQ(out[0].second.magnitude, 5.0f);
}

TEST_F(EffectMessages, ACriticalHitDoublesOnlyHarmOfKind18) {
  attacker.current.criticalHitChance = 1.0f;
  hit({effect(18, -10), effect(19, -4), effect(18, 5)});
  auto out = sent();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].second.magnitude, -20.0f);
  EXPECT_EQ(out[1].second.magnitude, -4.0f);
  EXPECT_EQ(out[2].second.magnitude, 5.0f);
  // Three chance draws and one critical draw for the first effect; neither kind 19 nor a positive
  // magnitude of kind 18 asks for one.
  EXPECT_EQ(combatDraws(), 4u);
  attacker.current.criticalHitChance = 0.0f;
  hit({effect(18, -10)});
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].second.magnitude, -10.0f);
}

// The draws come in list order, a critical draw right after the chance
// draw of each kind-18 harm that passed.
TEST_F(EffectMessages, TheCombatChannelIsDrawnInListOrder) {
  attacker.current.criticalHitChance = 0.5f;
  const int32_t kinds[] = {18, 19, 18, 18, 19, 18, 18, 19};
  std::vector<int32_t> handles;
  for (int32_t kind : kinds) handles.push_back(effect(kind, -2.0f, 0.5f));
  // A second generator with the fixture's seed replays the draws expected of the client, so no
  // rolled numbers need to be written out here.
  core::RandomChannels script;
  script.initRandomChannel(core::kRandomCombat, 777, 0, 0);
  std::vector<float> expected;
  for (int32_t kind : kinds) {
    // A failed chance draw skips the critical draw as well, so the next effect gets the very next
    // number.
    if (!(script.randomUniform(core::kRandomCombat) < 0.5f)) continue;
    float magnitude = -2.0f;
    // The kind must be tested first: with the operands swapped, kind 19 would use up a number too
    // and shift the results after it.
    if (kind == 18 && script.randomUniform(core::kRandomCombat) < 0.5f) magnitude = -4.0f;
    expected.push_back(magnitude);
  }
  // These two bounds keep the comparison meaningful, since a seed that let everything pass or
  // everything miss would hide a draw taken out of order.
  ASSERT_GT(expected.size(), 1u);
  ASSERT_LT(expected.size(), std::size(kinds)) << "the seed lets some effects miss";
  core::IdArray list{16};
  for (int32_t h : handles) core::appendToIdArray(list, h);
  client_.applyHitEffects(&attacker, list, &target);
  std::vector<float> magnitudes;
  for (const auto& [unit, r] : sent()) magnitudes.push_back(r.magnitude);
  EXPECT_EQ(magnitudes, expected);
}

TEST_F(EffectMessages, TheCopyCarriesPushTimeAndSourceAndIsNotKept) {
  const int32_t harm = effect(18, -10), slow = effect(56, -1);
  // Set apart from the attacker's position of 4, 5, 6, so that overwriting it would show.
  units::effectAt(slow)->sourcePosition = {9, 9, 9};
  hit({harm, slow});
  auto out = sent();
  ASSERT_EQ(out.size(), 2u);
  for (const auto& [unit, r] : out) {
    EXPECT_EQ(unit, 21);
    EXPECT_FLOAT_EQ(r.pushTime, 1.0f) << "0.5 + (3 - 1) x 0.25";
    EXPECT_EQ(r.sourceUnit, 20);
    EXPECT_EQ(r.sourceFaction, 2);
    EXPECT_NE(r.handle, harm);
    EXPECT_EQ(units::effectAt(r.handle), nullptr) << "the sent copy is freed";
  }
  EXPECT_EQ(out[0].second.sourcePosition.y, 5.0f) << "the harm of kind 18 comes from the attacker";
  EXPECT_EQ(out[0].second.sourceRoom, 7);
  EXPECT_EQ(out[1].second.sourcePosition.y, 9.0f) << "other kinds keep their source position";
  EXPECT_EQ(out[1].second.sourceRoom, -1);
  EXPECT_NE(units::effectAt(harm), nullptr) << "the attacker's own effect stays";

  attacker.spawn.holderId = 30;  // a weapon strikes for its holder
  hit({harm});
  out = sent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].second.sourceUnit, 30);
}

}  // namespace

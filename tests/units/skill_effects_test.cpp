// Casting: the price checks, effects made from definitions, the delivery to
// a target, and the talent and mastery purchase checks.
#include "units/skill_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "tests/units/stats_world.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/skill_use_record.h"
#include "units/unit_effects.h"
#include "units/unit_seams.h"

namespace {

using units::Unit;

// Calls the casting functions directly with use records built by hand, so no seam or message
// stands between. Effects that end at once are checked through the unit's pools, and timed ones
// through the record they leave on the active list.
class SkillEffects : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    core::gCallTrace = &trace_;
  }
  void TearDown() override {
    // The trace vector belongs to this fixture, so the global pointer must not outlive it.
    core::gCallTrace = nullptr;
    StatsWorld::TearDown();
  }
  // The trace is never emptied by itself; a test that loops over cases clears it first.
  bool fizzled() const { return std::count(trace_.begin(), trace_.end(), "playUiSound 2") > 0; }

  // A conscious unit with pools of 100 that takes hits.
  Unit& body(int32_t id, int32_t kind, uint32_t faction) {
    Unit& u = make(id, kind);
    u.item.faction = faction;
    // Current and base pools are set together. A test that changes one of them is choosing which
    // copy the code under test reads.
    u.current.health = u.stats.health = u.current.healthMax = 100.0f;
    u.current.mana = u.stats.mana = u.current.manaMax = 100.0f;
    u.current.stamina = u.stats.stamina = u.current.staminaMax = 100.0f;
    return u;
  }
  static units::SkillUseRecord use(int32_t caster, int32_t target, int32_t skill, int32_t level = 1) {
    units::SkillUseRecord u;
    // One unit plays all three roles by default. A cast from a shrine or an item overwrites the
    // source afterwards.
    u.caster = u.source = u.user = caster;
    u.target = target;
    u.skillId = skill;
    u.skillLevel = level;
    return u;
  }
  // The only record on the unit's active list.
  static units::EffectRecord* listed(const Unit& u) {
    // Returns null for an empty list and also for two or more records, so a non-null result proves
    // there is exactly one.
    return u.effects.lists[0].count == 1 ? units::effectAt(u.effects.lists[0].items[0]) : nullptr;
  }

  std::vector<std::string> trace_;
};

TEST_F(SkillEffects, PriceChecksFizzleOnShortPoolsUnpayableKindsAndLowLevels) {
  const struct {
    const char* name;
    int32_t kind;
    float price;
    float pool;
    int32_t minimumLevel;
    // The pool may be used up completely: 10 mana pays a price of 10. Only negative values cost
    // anything. An attack price is refused however large the pools are, and the minimum level
    // refuses a caster with mana to spare.
    bool payable;
  } cases[] = {
      {"9 mana against 10", units::kStatMana, -10.0f, 9.0f, 0, false},
      {"10 mana against 10", units::kStatMana, -10.0f, 10.0f, 0, true},
      {"stamina paid", units::kStatStamina, -10.0f, 10.0f, 0, true},
      {"life short", units::kStatLife, -10.0f, 5.0f, 0, false},
      {"a priced attack cannot be paid", units::kStatAttack, -1.0f, 100.0f, 0, false},
      {"a positive price is free", units::kStatAttack, 1.0f, 100.0f, 0, true},
      {"below the minimum level", units::kStatMana, -10.0f, 100.0f, 3, false},
  };
  database::SpellRecord& spell = addSpell(40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    Unit& u = body(1, kPlayerKind, 0);
    // Only the base pools are lowered. The current ones stay at 100, so a check that read those
    // would let the short cases pass.
    u.stats.mana = u.stats.stamina = u.stats.health = c.pool;
    spell.minimumLevel = c.minimumLevel;
    spell.effects = {definition(c.kind, c.price)};
    spell.effects[0].price = true;
    EXPECT_EQ(units::canPaySkillCost(u, spell, 1), c.payable);
    // A refusal must be heard and an accepted price must be silent.
    EXPECT_EQ(fizzled(), !c.payable);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(SkillEffects, SourcedDamageTakesTheKindModifierThenTheGenericOne) {
  Unit& source = body(1, kMonsterKind, 2);
  source.spawn.roomIndex = 4;
  source.current.damagePctSums[units::kSumEdged] = 50.0f;
  source.current.damageSums[units::kSumEdged] = 2.0f;
  source.current.damagePctSums[units::kSumGeneric] = 10.0f;
  source.current.damageSums[units::kSumGeneric] = 1.0f;
  database::EffectDefinition edged = definition(units::kStatLife, -10.0f);
  edged.damageType = units::kDamageEdged;
  units::EffectRecord* r = units::makeSourcedEffect(source, edged, 1);
  ASSERT_NE(r, nullptr);
  // The kind's percentage and flat sum come first, then the generic pair on the result: -10
  // becomes -15, then -13, then -14.3, and ends at -13.3. Another order would give another number.
  EXPECT_FLOAT_EQ(r->magnitude, (-10.0f * 1.5f + 2.0f) * 1.1f + 1.0f);
  EXPECT_EQ(r->sourceUnit, 1);
  EXPECT_EQ(r->room, 4);
  EXPECT_EQ(r->sourceFaction, 2);

  database::EffectDefinition fire = definition(units::kStatLife, -10.0f);
  fire.damageType = units::kDamageFire;
  // Only the generic pair applies to fire: -10 becomes -11 and then -10.
  EXPECT_FLOAT_EQ(units::makeSourcedEffect(source, fire, 1)->magnitude, -10.0f * 1.1f + 1.0f)
      << "the edged modifier leaves fire alone";
  EXPECT_FLOAT_EQ(units::makeSourcedEffect(source, definition(units::kStatMana, 5.0f), 1)->magnitude, 5.0f)
      << "a pool gain is no damage";
}

TEST_F(SkillEffects, DefinitionValuesGrowByLevelAndDrawWithinTheVariance) {
  database::EffectDefinition d = definition(units::kStatMana, 10.0f, 2.0f);
  d.durationAndRate[0] = 3.0f;
  d.durationAndRate[1] = 0.5f;
  d.price = true;
  units::EffectRecord* exact = units::makeEffectFromDefinition(d, 4);
  // The rate counts from level 1, so level 4 adds three steps: 10 + 3 x 2 = 16, and for the
  // duration 3 + 3 x 0.5 = 4.5.
  EXPECT_FLOAT_EQ(exact->magnitude, 16.0f);
  EXPECT_FLOAT_EQ(exact->duration, 4.5f);
  EXPECT_EQ(exact->price, 1);
  EXPECT_EQ(exact->level, 4);
  // A quarter of 10 either way gives the range 7.5 to 12.5 at level 1. The draws above had no
  // variance, which is why they could be compared exactly.
  d.valueAndRate[2] = 0.25f;
  for (int i = 0; i < 20; ++i) {
    const float m = units::makeEffectFromDefinition(d, 1)->magnitude;
    EXPECT_GE(m, 7.5f);
    EXPECT_LE(m, 12.5f);
  }
}

TEST_F(SkillEffects, DeliveredHarmSparesTheSameSideButASelfSpellApplies) {
  const struct {
    const char* name;
    int32_t delivery;
    uint32_t targetFaction;
    // Both units of the first case are of faction 2, so the bolt spares its target. The self
    // delivery skips that rule for the same pair.
    bool harmed;
  } cases[] = {
      {"bolt, monster to monster", units::kDeliverBolt, 2, false},
      {"bolt, monster to player", units::kDeliverBolt, 0, true},
      {"self, monster to monster", units::kDeliverSelf, 2, true},
  };
  database::SpellRecord& spell = addSpell(41);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body(1, kMonsterKind, 2);
    Unit& target = body(2, kMonsterKind, c.targetFaction);
    spell.spellProp = c.delivery;
    // No duration is set, so the harm lands in current health at once.
    spell.effects = {definition(units::kStatLife, -10.0f)};
    units::applySkillToTarget(use(1, 2, 41), spell, 1, target, 1.0f);
    EXPECT_EQ(target.current.health < 100.0f, c.harmed);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(SkillEffects, ATiredFighterHitsSofter) {
  const struct {
    float stamina;
    float staminaMax;
    // Power is stamina over its maximum, but never under 0.05: 2 of 100 would be 0.02 and is
    // raised. A unit with no stamina maximum strikes at full power, which also avoids dividing by
    // zero.
    float power;
  } cases[] = {{100.0f, 100.0f, 1.0f}, {10.0f, 100.0f, 0.1f}, {2.0f, 100.0f, 0.05f}, {0.0f, 0.0f, 1.0f}};
  database::SpellRecord& spell = addSpell(42);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamina);
    Unit& source = body(1, kMonsterKind, 2);
    source.current.stamina = c.stamina;
    source.current.staminaMax = c.staminaMax;
    // Of the other side, as harm to its own faction would be spared.
    Unit& target = body(2, kPlayerKind, 0);
    spell.spellProp = units::kDeliverTarget;
    spell.effects = {definition(units::kStatLife, -10.0f)};
    spell.effects[0].damageType = units::kDamageEdged;
    spell.effects[0].durationAndRate[0] = 5.0f;  // timed, so the record stays listed
    core::RandomChannels& random = core::gRandomChannels();
    // Looks ahead at the spread the strike will use, then puts the channel back so the strike
    // draws it again. This holds only while that is the strike's first draw from the channel.
    const uint32_t state = random.randomChannelState(core::kRandomUnit);
    const float spread = random.randomFloat(core::kRandomUnit, 0.5f, 1.5f);
    random.setRandomChannelState(core::kRandomUnit, state);
    units::applySkillToTarget(use(1, 2, 42), spell, 1, target, 1.0f);
    units::EffectRecord* r = listed(target);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->magnitude, -10.0f * spread * c.power, 1e-4f);
    EXPECT_EQ(r->timed, 1);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(SkillEffects, ACastReachesItsTargetAndTheCasterPays) {
  Unit& caster = body(1, kPlayerKind, 0);
  Unit& target = body(2, kPlayerKind, 0);
  target.current.health = target.stats.health = 50.0f;
  database::SpellRecord& spell = addSpell(43);
  spell.spellProp = units::kDeliverTarget;
  spell.repeatDelay = 1.5f;
  // One list holds both effects: the gain goes to the target, 50 + 20 = 70, and the priced one to
  // the caster, 100 - 30 = 70.
  spell.effects = {definition(units::kStatLife, 20.0f), definition(units::kStatMana, -30.0f)};
  spell.effects[1].price = true;
  EXPECT_TRUE(units::applyCastSkill(use(1, 2, 43)));
  EXPECT_FLOAT_EQ(target.current.health, 70.0f);
  EXPECT_FLOAT_EQ(caster.current.mana, 70.0f) << "the price goes to the caster, not the target";
  EXPECT_FLOAT_EQ(target.current.mana, 100.0f);
  EXPECT_FLOAT_EQ(caster.ai.recastTimer, 1.5f);

  // Both copies go below the price of 30. The timer is cleared too, so that a restart by the
  // unpaid cast would show.
  caster.current.mana = caster.stats.mana = 20.0f;
  caster.ai.recastTimer = 0.0f;
  EXPECT_TRUE(units::applyCastSkill(use(1, 2, 43)));
  EXPECT_TRUE(fizzled());
  EXPECT_FLOAT_EQ(target.current.health, 70.0f) << "an unpaid cast does nothing";
  EXPECT_FLOAT_EQ(caster.ai.recastTimer, 0.0f);
  // True does not mean the spell worked: it is also returned for an unpaid or a missing spell.
  // Only a use whose caster is not in the table gives false.
  EXPECT_TRUE(units::applyCastSkill(use(1, 2, 99))) << "a missing spell cancels silently";
  EXPECT_FALSE(units::applyCastSkill(use(9, 2, 43)));
}

TEST_F(SkillEffects, AnItemCastFromAShrineReplacesTheShrineBuff) {
  Unit& player = body(1, kPlayerKind, 0);
  body(5, kShrineKind, 4);
  database::SpellRecord& spell = addSpell(44);
  spell.spellProp = units::kDeliverTarget;
  spell.repeatDelay = 2.0f;
  spell.effects = {definition(units::kStatLife, 10.0f)};
  player.current.health = player.stats.health = 40.0f;
  const int32_t oldBuff = effect(units::kStatTalents, 1.0f);
  player.effects.special[units::kShrineBuffSlot] = oldBuff;
  // The buff sits in two places, the shrine slot and the active list. The slot is what marks it
  // for replacement.
  core::appendToIdArray(player.effects.lists[units::kActiveEffects], oldBuff);
  units::SkillUseRecord u = use(1, 1, 44);
  // A source of shrine kind is what makes the cast clear the old buff. The recast delay then also
  // goes to the shrine, not the player.
  u.source = 5;
  EXPECT_TRUE(units::applyItemSkill(u));
  EXPECT_FLOAT_EQ(player.current.health, 50.0f);
  EXPECT_EQ(units::effectAt(oldBuff), nullptr);
  // The new effect is spent at once and leaves no record, so the slot ends up empty.
  EXPECT_EQ(player.effects.special[units::kShrineBuffSlot], -1);
  EXPECT_FLOAT_EQ(units::gUnitTable().unitAt(5)->ai.recastTimer, 2.0f);
  EXPECT_FALSE(units::applyItemSkill(use(9, 1, 44)));
}

TEST_F(SkillEffects, ReachByDeliveryKind) {
  database::SpellRecord& spell = addSpell(45);
  spell.rangeAndRate[0] = 4.0f;
  spell.rangeAndRate[1] = 1.0f;
  spell.durationAndRate[0] = 2.0f;
  spell.durationAndRate[1] = 0.5f;
  const struct {
    int32_t delivery;
    // Level 3 is two steps above the first. The flash reaches by its duration, 2 + 2 x 0.5 = 3,
    // the local spell by its range, 4 + 2 x 1 = 6, and a plain bolt has no reach of its own.
    float reach;
  } cases[] = {{units::kDeliverBolt, 0.0f}, {units::kDeliverBoltFlash, 3.0f}, {units::kDeliverLocal, 6.0f}};
  for (const auto& c : cases) {
    spell.spellProp = c.delivery;
    EXPECT_FLOAT_EQ(units::skillReachAtLevel(spell, 3), c.reach) << c.delivery;
  }
}

TEST_F(SkillEffects, TalentAndMasteryPurchasesNeedPointsAndLevel) {
  Unit& u = body(1, kPlayerKind, 0);
  addSpell(46).minimumLevel = 5;
  u.current.level = 4;
  // Both conditions fail here, but only the missing points are reported, because they are checked
  // before the level.
  EXPECT_FALSE(units::canBuyTalent(u, 46));
  u.skills.talentPoints = 1;
  u.skills.masteryPoints = 1;
  EXPECT_FALSE(units::canBuyTalent(u, 46));
  EXPECT_FALSE(units::canBuyMastery(u, 46));
  u.skills.masteryPoints = 0;
  EXPECT_FALSE(units::canBuyMastery(u, 46));
  u.current.level = 5;
  EXPECT_TRUE(units::canBuyTalent(u, 46));
  // Four refusals give one text each, and the purchase that is allowed adds none.
  EXPECT_EQ(services_.messages,
            (std::vector<std::string>{"No talent points to spend", "You must be level 5 to buy this talent",
                                      "You must be level 5 to buy this mastery", "No mastery points to spend"}));
  EXPECT_EQ(u.skills.talentPoints, 1u) << "checking spends nothing";
}

}  // namespace

// Casts from the selected skill, from effects and from items, carried
// through a client that hands each skill use straight back as its message
// would; then the deliveries that strike an arc or create units.
#include "units/skill_casting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "tests/units/stats_world.h"
#include "tests/units/support/combat_client.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/skill_cast_seams.h"
#include "units/skill_deliveries.h"
#include "units/skill_effects.h"
#include "units/skill_use_record.h"
#include "units/unit_client_slots.h"
#include "units/unit_effects.h"
#include "units/unit_seams.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace {

using namespace units;

// Keeps every skill use and, when asked, applies it as the client's
// message processor would on its arrival.
struct LoopbackSeams : SkillCastSeams {
  // Switched off by tests that only want to read the use that was sent, leaving targets and pools
  // untouched.
  bool deliver = true;
  bool hasCursor = false;
  core::Vector3 cursor{};
  int32_t cursorRoom = 0;
  std::vector<SkillUseRecord> casts;
  std::vector<SkillUseRecord> itemCasts;

  int32_t sendSkillUse(int32_t caster, int32_t dungeon, int32_t room, int32_t skill, int32_t level,
                       const core::Vector3& position, const core::Vector3& direction, int32_t target) override {
    // A skill cast by a unit itself has that unit as caster, source and user alike.
    SkillUseRecord u{caster, caster, caster, target, dungeon, room, skill, level, position, direction};
    casts.push_back(u);
    // Applied before the send returns, so damage, price and timers can be checked straight after
    // the cast call.
    if (deliver) applyCastSkill(u);
    return 1;
  }
  int32_t sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeon, int32_t room, int32_t skill,
                           int32_t level, const core::Vector3& position, const core::Vector3& direction,
                           int32_t target) override {
    // Here the three roles can differ: the source is the item or shrine whose spell it is, while
    // the caster and user may be the unit holding it.
    SkillUseRecord u{caster, source, user, target, dungeon, room, skill, level, position, direction};
    itemCasts.push_back(u);
    if (deliver) applyItemSkill(u);
    return 1;
  }
  bool cursorPoint(core::Vector3& point, int32_t& room) const override {
    // The point and room are written even when there is no cursor, so only the returned value says
    // whether they count.
    point = cursor;
    room = cursorRoom;
    return hasCursor;
  }
};

// Carries a cast the whole way round: the unit code checks and sends it, LoopbackSeams records it
// and may apply it at once, and units it creates land in client_.creations. Spell 40 is the common
// example, costing 10 mana for 10 fire damage over time.
class SkillCasting : public units_testing::StatsWorld {
 protected:
  static constexpr int32_t kFireball = 40;
  static constexpr int32_t kProjectileType = 128;

  void SetUp() override {
    StatsWorld::SetUp();
    // fizzled() reads this trace, since a fizzle shows only as a sound call.
    core::gCallTrace = &trace_;
    setSkillCastSeams(&seams_);
    setUnitClientSlots(&client_);
    auto owned = std::make_unique<world::DungeonInstance>();
    instance_ = owned.get();
    // The registry takes the instance over. instance_ is only a borrowed pointer, valid until the
    // registry is cleared.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    // A fixed seed makes the random draws the same in each run.
    core::gRandomChannels().initRandomChannel(core::kRandomUnit, 7, 0, 0);
    addType(kProjectileType, kProjectileKind);
    database::SpellRecord& fireball = addSpell(kFireball);
    fireball.spellProp = kDeliverTarget;
    database::EffectDefinition burn = definition(kStatLife, -10.0f);
    burn.damageType = kDamageFire;
    burn.durationAndRate[0] = 5.0f;  // timed, so the record stays to be read
    fireball.effects.push_back(burn);
    // Lies in the same effect list as the burn. The price flag is what sends it to the caster
    // instead of the target.
    database::EffectDefinition cost = definition(kStatMana, -10.0f);
    cost.price = true;
    fireball.effects.push_back(cost);
  }
  void TearDown() override {
    setUnitClientSlots(nullptr);
    setSkillCastSeams(nullptr);
    core::gCallTrace = nullptr;
    // Has to come before the registry is cleared, because instance_ must not be used after that.
    instance_->unitIds.clear();
    world::clearDungeonRegistry();
    StatsWorld::TearDown();
  }
  // Looks through the whole trace so far, so a test with several cases clears it before each one.
  bool fizzled() const { return std::count(trace_.begin(), trace_.end(), "playUiSound 2") > 0; }

  // Fills both the current and the base pools, because the price check and the damage code do not
  // read the same copy. The unit is also listed in the dungeon instance, so a loop that clears the
  // unit table must clear unitIds too before it reuses an id.
  Unit& body(int32_t id, int32_t kind, uint32_t faction) {
    Unit& u = make(id, kind);
    u.item.faction = faction;
    u.current.health = u.stats.health = u.current.healthMax = 100.0f;
    u.current.mana = u.stats.mana = u.current.manaMax = 100.0f;
    u.current.stamina = u.stats.stamina = u.current.staminaMax = 100.0f;
    u.current.level = 1;
    u.spawn.dungeonIndex = world::gDungeonRegistry().currentIndex;
    instance_->unitIds.push_back(id);
    return u;
  }
  // The damage record on the unit's active list, null without one.
  static const EffectRecord* damageOn(const Unit& u) {
    // Skips records of other kinds and ids whose record is gone, and returns the first life
    // record. Damage without a duration would leave nothing here to find.
    for (uint32_t i = 0; i < u.effects.lists[kActiveEffects].count; ++i) {
      const EffectRecord* r = effectAt(u.effects.lists[kActiveEffects].items[i]);
      if (r && r->kind == kStatLife) return r;
    }
    return nullptr;
  }
  // Writes just the forward row of the rotation, so yaw 0 faces along +z and a growing yaw turns
  // towards +x.
  static void face(Unit& u, float yaw) {
    u.rotationMatrix.m[2][0] = std::sin(yaw);
    u.rotationMatrix.m[2][1] = 0.0f;
    u.rotationMatrix.m[2][2] = std::cos(yaw);
  }

  static constexpr int32_t kProjectileKind = 46;
  std::vector<std::string> trace_;
  LoopbackSeams seams_;
  units_testing::CombatClient client_;
  world::DungeonInstance* instance_ = nullptr;
};

TEST_F(SkillCasting, TheSelectedSkillCastsThroughTheMessagesAndThePricePays) {
  Unit& caster = body(1, kPlayerKind, 0);
  Unit& target = body(2, kMonsterKind, 2);
  caster.skills.selectedSkill = kFireball;
  caster.skills.levels[kFireball] = 1;
  caster.spawn.targetUnitId = 2;
  // Casting copies this delay into the recast timer, which then blocks the second cast below.
  caster.current.recastDelay = 1.5f;
  castSelectedSkill(caster);
  ASSERT_EQ(seams_.casts.size(), 1u);
  EXPECT_EQ(seams_.casts[0].target, 2);
  EXPECT_EQ(seams_.casts[0].skillLevel, 1);
  EXPECT_FLOAT_EQ(caster.ai.recastTimer, 1.5f);
  const EffectRecord* burn = damageOn(target);
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(burn->sourceUnit, 1);
  EXPECT_LT(burn->magnitude, 0.0f);
  EXPECT_FLOAT_EQ(caster.stats.mana, 90.0f) << "the caster paid 10 mana";

  castSelectedSkill(caster);
  EXPECT_EQ(seams_.casts.size(), 1u) << "the recast timer is still running";
}

TEST_F(SkillCasting, TheSelectedSkillIsRefusedOrFizzles) {
  const struct {
    // Only the unpaid cast makes a sound; the other refusals are silent. At 9 mana the price of 10
    // is short by one, and everything else about that cast is valid.
    const char* name;
    int32_t skill;
    float mana;
    bool conscious;
    bool fizzles;
  } cases[] = {
      {"no skill", -1, 100.0f, true, false},
      {"the melee attack", kMeleeAttackSkill, 100.0f, true, false},
      {"the ranged attack", kRangedAttackSkill, 100.0f, true, false},
      {"no spell record", 77, 100.0f, true, false},
      {"9 mana against 10", kFireball, 9.0f, true, true},
      {"knocked out", kFireball, 100.0f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    seams_.casts.clear();
    Unit& caster = body(1, kPlayerKind, 0);
    caster.skills.selectedSkill = c.skill;
    caster.skills.levels[kFireball] = 1;
    caster.stats.mana = c.mana;
    if (!c.conscious) caster.lifeState = kLifeKnockedOut;
    // Refused cases send nothing, so delivery plays no part in them.
    castSelectedSkill(caster);
    EXPECT_TRUE(seams_.casts.empty());
    EXPECT_EQ(fizzled(), c.fizzles);
    gUnitTable().clearUnitTable();
    instance_->unitIds.clear();
  }
}

TEST_F(SkillCasting, ATalentShrineBuffRaisesTheCastLevel) {
  const struct {
    float magnitude;
    int32_t kind;
    // The buff is added to the learned level 2 and the sum is rounded: 4.4 casts at 4 and 4.6 at
    // 5. A masteries buff of the same size leaves the level at 2.
    int32_t level;
  } cases[] = {{2.4f, kStatTalents, 4}, {2.6f, kStatTalents, 5}, {2.6f, kStatMasteries, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magnitude);
    seams_.casts.clear();
    Unit& caster = body(1, kPlayerKind, 0);
    caster.skills.selectedSkill = kFireball;
    caster.skills.levels[kFireball] = 2;
    caster.effects.special[kShrineBuffSlot] = effect(c.kind, c.magnitude);
    // Stays off for the rest of the test, so the uses are recorded but never applied.
    seams_.deliver = false;
    castSelectedSkill(caster);
    ASSERT_EQ(seams_.casts.size(), 1u);
    EXPECT_EQ(seams_.casts[0].skillLevel, c.level);
    gUnitTable().clearUnitTable();
    instance_->unitIds.clear();
  }
  Unit& caster = body(1, kPlayerKind, 0);
  caster.skills.selectedSkill = kFireball;
  caster.skills.levels[kFireball] = 2;
  int32_t gone = effect(kStatTalents, 1.0f);
  // The slot keeps its own copy of the id, so it still names the record after removal.
  caster.effects.special[kShrineBuffSlot] = gone;
  removeEffect(gone);
  seams_.casts.clear();
  castSelectedSkill(caster);
  EXPECT_TRUE(seams_.casts.empty()) << "a buff slot naming a freed record cancels the cast";
}

TEST_F(SkillCasting, AParryStepsBackAndDropsTheTarget) {
  addSpell(31).spellProp = kDeliverSelf;
  Unit& caster = body(1, kPlayerKind, 0);
  caster.skills.selectedSkill = 31;
  caster.spawn.targetUnitId = 5;
  caster.spawn.position = {2.0f, 0.0f, 3.0f};
  face(caster, 0.0f);
  seams_.deliver = false;
  castSelectedSkill(caster);
  ASSERT_EQ(seams_.casts.size(), 1u);
  // The use is filled in before the target is dropped. No unit 5 exists, which does not stop a
  // cast on the caster itself.
  EXPECT_EQ(seams_.casts[0].target, 5) << "the use names the target it was cast at";
  EXPECT_EQ(caster.spawn.targetUnitId, kNoUnit);
  EXPECT_FLOAT_EQ(caster.spawn.goalPoint.x, 2.0f);
  // Facing +z from z = 3, the goal lies 1.5 behind the caster.
  EXPECT_FLOAT_EQ(caster.spawn.goalPoint.z, 1.5f);
}

TEST_F(SkillCasting, AnEffectCastsFromItsHolderAndUsesUpACharge) {
  Unit& holder = body(1, kPlayerKind, 0);
  holder.spawn.roomIndex = 3;
  holder.spawn.targetUnitId = 2;
  body(2, kMonsterKind, 2);
  // The wand is carried, so caster and user come out as the holder while the source remains the
  // wand.
  Unit& wand = carried(9, 13, holder, 12);
  wand.flags.hasStack = 1;
  // One charge in the stack: the first cast leaves 0, and the second finds none.
  wand.spawn.stackCount = 1;
  EffectRecord& record = *effectAt(effect(kStatCast, 0.0f));
  record.spellId = kFireball;
  // A level below zero means the record has none of its own, so the wand's level 3 set below is
  // used.
  record.level = -1;
  wand.current.level = 3;
  seams_.deliver = false;
  castEffectSpell(wand, record);
  ASSERT_EQ(seams_.itemCasts.size(), 1u);
  const SkillUseRecord& u = seams_.itemCasts[0];
  EXPECT_EQ(u.caster, 1);
  EXPECT_EQ(u.source, 9);
  EXPECT_EQ(u.user, 1);
  EXPECT_EQ(u.roomIndex, 3) << "the holder's room, the wand having none";
  EXPECT_EQ(u.skillLevel, 3) << "a negative record level takes the unit's";
  EXPECT_EQ(wand.spawn.stackCount, 0u);

  castEffectSpell(wand, record);
  EXPECT_EQ(seams_.itemCasts.size(), 1u);
  EXPECT_TRUE(fizzled()) << "a used-up charge fizzles";
}

TEST_F(SkillCasting, AnUnpaidEffectCastWarnsAndSendsNothing) {
  Unit& trap = body(1, kTrapKind, 3);
  // The price is 10 mana, so nothing can be paid.
  trap.stats.mana = 0.0f;
  EffectRecord& record = *effectAt(effect(kStatCast, 0.0f));
  record.spellId = kFireball;
  record.level = 1;
  castEffectSpell(trap, record);
  EXPECT_TRUE(seams_.itemCasts.empty());
  // 50 mana covers the price, so only the running timer can refuse this one.
  trap.stats.mana = 50.0f;
  trap.ai.recastTimer = 0.5f;
  castEffectSpell(trap, record);
  EXPECT_TRUE(seams_.itemCasts.empty()) << "the recast timer runs";
}

TEST_F(SkillCasting, AnItemCastsEveryNamedSpellAtItsUser) {
  Unit& user = body(1, kPlayerKind, 0);
  user.current.level = 4;
  user.spawn.targetUnitId = 2;
  body(2, kMonsterKind, 2);
  database::UnitTypeRecord& potion = addType(250, 14);
  potion.spell[0] = kFireball;
  // Slot 1 is left unset on purpose: the gap must not end the search, and two casts are expected.
  potion.spell[2] = kFireball;
  Unit& item = make(9, 14, 250);
  // Below zero again, but an item used this way falls back to its user's level, 4.
  item.current.level = -1;
  seams_.deliver = false;
  EXPECT_TRUE(useItemSpells(user, item));
  ASSERT_EQ(seams_.itemCasts.size(), 2u);
  EXPECT_EQ(seams_.itemCasts[1].source, 9);
  EXPECT_EQ(seams_.itemCasts[1].caster, 1);
  EXPECT_EQ(seams_.itemCasts[1].target, 2);
  EXPECT_EQ(seams_.itemCasts[1].skillLevel, 4);

  user.lifeState = kLifeDead;
  EXPECT_FALSE(useItemSpells(user, item));
  // The count is unchanged from before, so a dead user sends nothing at all.
  EXPECT_EQ(seams_.itemCasts.size(), 2u);
}

// The power of a kLocal strike shows in the damage it leaves, against the
// damage a strike straight ahead leaves with the same draws.
TEST_F(SkillCasting, ALocalSpellStrikesItsArcWithPowerByWidth) {
  database::SpellRecord& nova = addSpell(41);
  nova.spellProp = kDeliverLocal;
  nova.rangeAndRate[0] = 5.0f;
  // Copies the fireball's effects, including the mana price checked at the end of each case.
  nova.effects = database::gDatabase().spellById(kFireball)->effects;
  const float offAxis = 0.5f;  // radians from the facing
  const struct {
    float arc;
    float reach;
    // At 0.5 radians off axis the widest arc strikes with full power and the arc of 1.0 with cos
    // 0.5, about 0.88. The arc of 0.3 misses. The last row has the widest arc but almost no reach,
    // so it misses on distance alone.
    float power;  // of the off-axis unit; 0: not struck
  } cases[] = {{3.0f, 5.0f, 1.0f}, {1.0f, 5.0f, std::cos(offAxis)}, {0.3f, 5.0f, 0.0f}, {3.0f, 0.0009f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arc);
    nova.angleAndRate[0] = c.arc;
    nova.rangeAndRate[0] = c.reach;
    Unit& caster = body(1, kPlayerKind, 0);
    face(caster, 0.0f);
    Unit& ahead = body(2, kMonsterKind, 2);
    ahead.spawn.position = {0.0f, 0.0f, 2.0f};
    Unit& aside = body(3, kMonsterKind, 2);
    aside.spawn.position = {2.0f * std::sin(offAxis), 0.0f, 2.0f * std::cos(offAxis)};
    Unit& far = body(4, kMonsterKind, 2);
    far.spawn.position = {0.0f, 0.0f, 6.0f};
    SkillUseRecord use{1, 1, 1, -1, 0, 0, 41, 1, {}, {0.0f, 0.0f, 1.0f}};
    // The same draws for each struck unit.
    core::RandomChannels& random = core::gRandomChannels();
    // Damage is partly random. Saving both channels here and restoring them after the reference
    // strike gives the second strike the same draws, so the two magnitudes differ only by power.
    const uint32_t unitState = random.randomChannelState(core::kRandomUnit);
    const uint32_t combatState = random.randomChannelState(core::kRandomCombat);
    applySkillToTarget(use, nova, 1, ahead, 1.0f);
    // Read as a number now, because the next line removes the record it comes from.
    const float full = damageOn(ahead)->magnitude;
    removeEffectList(ahead.effects.lists[kActiveEffects]);
    random.setRandomChannelState(core::kRandomUnit, unitState);
    random.setRandomChannelState(core::kRandomCombat, combatState);
    aside.spawn.position = {2.0f * std::sin(offAxis), 0.0f, 2.0f * std::cos(offAxis)};
    // The unit ahead lies in the arc too. Letting it take no hit keeps it from using up draws
    // before the off-axis unit gets its own.
    gUnitTable().unitAt(2)->flags.takesHitEffects = 0;  // only the off-axis unit draws
    applySkillInArc(use, nova, 1);
    EXPECT_EQ(damageOn(far), nullptr) << "beyond the reach";
    const EffectRecord* hit = damageOn(aside);
    if (c.power == 0.0f) {
      EXPECT_EQ(hit, nullptr);
    } else {
      ASSERT_NE(hit, nullptr);
      // Dividing by the full strike cancels the random part and leaves the power.
      EXPECT_NEAR(hit->magnitude / full, c.power, 1e-4f);
    }
    // Just 10 mana has gone, however many units the arc struck: the price is taken once, not per
    // target.
    EXPECT_FLOAT_EQ(caster.stats.mana, 90.0f) << "the source pays";
    gUnitTable().clearUnitTable();
    instance_->unitIds.clear();
  }
}

TEST_F(SkillCasting, ASummonFansItsUnitsAcrossTheSpread) {
  database::SpellRecord& summon = addSpell(42);
  summon.spellProp = kDeliverSummon;
  summon.visualID = kProjectileType;
  // The spread runs from -30 to +30 degrees, divided into count - 1 steps: 5 units stand 60 / 4 =
  // 15 degrees apart. A single unit has no step and stands at the first edge, not in the middle.
  summon.angleAndRate[0] = 30.0f;
  const struct {
    int32_t count;
    std::vector<float> degrees;
  } cases[] = {
      {1, {-30.0f}}, {2, {-30.0f, 30.0f}}, {3, {-30.0f, 0.0f, 30.0f}}, {5, {-30.0f, -15.0f, 0.0f, 15.0f, 30.0f}}};
  Unit& caster = body(1, kPlayerKind, 0);
  // Adds up with the 0.2 gap to a distance of exactly 1, so the offsets below are plain sine and
  // cosine.
  caster.motion.radius = 0.8f;
  caster.spawn.position = {1.0f, 0.0f, 1.0f};
  face(caster, 0.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    summon.spawnCount = c.count;
    client_.creations.clear();
    // The room comes from the use record, here 2, while the position comes from the caster.
    applySkillEffects({1, 1, 1, -1, 0, 2, 42, 1, {}, {}}, summon, 1);
    ASSERT_EQ(client_.creations.size(), c.degrees.size());
    for (size_t i = 0; i < c.degrees.size(); ++i) {
      const UnitSpawnRecord& s = client_.creations[i].spawn;
      const float a = c.degrees[i] * 3.14159265f / 180.0f;
      EXPECT_NEAR(s.rotation.y, a, 1e-4f);
      EXPECT_NEAR(s.position.x, 1.0f + 1.0f * std::sin(a), 1e-4f) << "radius + 0.2 out";
      EXPECT_NEAR(s.position.z, 1.0f + 1.0f * std::cos(a), 1e-4f);
      EXPECT_EQ(s.unitTypeId, kProjectileType);
      EXPECT_EQ(s.roomIndex, 2);
      EXPECT_EQ(s.creatorId, 1);
      EXPECT_EQ(s.spellId, 42);
    }
  }
  summon.spawnCount = 40;
  client_.creations.clear();
  applySkillEffects({1, 1, 1, -1, 0, 2, 42, 1, {}, {}}, summon, 1);
  EXPECT_EQ(client_.creations.size(), static_cast<size_t>(kMaxSummoned)) << "one data line cannot flood the table";
  // This type was never added, unlike kProjectileType.
  summon.visualID = 9999;
  client_.creations.clear();
  applySkillEffects({1, 1, 1, -1, 0, 2, 42, 1, {}, {}}, summon, 1);
  EXPECT_TRUE(client_.creations.empty()) << "no unit type, nothing created";
}

TEST_F(SkillCasting, BoltsAndBombsLeaveAlongTheAim) {
  database::SpellRecord& bolt = addSpell(43);
  bolt.spellProp = kDeliverBolt;
  bolt.visualID = kProjectileType;
  database::SpellRecord& bomb = addSpell(44);
  bomb.spellProp = kDeliverBomb;
  bomb.visualID = kProjectileType;
  Unit& caster = body(1, kPlayerKind, 0);
  // Makes the caster the player, which the cursor aim further down depends on.
  services_.player = 1;
  caster.spawn.position = {1.0f, 0.0f, 1.0f};
  // A sideways velocity, so that it can be told apart from the aim, which has no x part in these
  // casts.
  caster.spawn.velocity = {0.5f, 0.0f, 0.0f};
  caster.current.level = 6;
  face(caster, 0.0f);
  Unit& target = body(2, kMonsterKind, 2);
  // The offset from the caster is (0, 3, 4), of length 5, so the direction is (0, 0.6, 0.8). At
  // speed 7 that gives 4.2 up and 5.6 forward.
  target.spawn.position = {1.0f, 3.0f, 5.0f};
  caster.spawn.targetUnitId = 2;

  applySkillEffects({1, 1, 1, -1, 0, 0, 43, 2, {}, {}}, bolt, 2);
  ASSERT_EQ(client_.creations.size(), 1u);
  const UnitSpawnRecord& shot = client_.creations[0].spawn;
  EXPECT_NEAR(shot.velocity.y, 7.0f * 0.6f, 1e-4f) << "at the target, 7 a second";
  EXPECT_NEAR(shot.velocity.z, 7.0f * 0.8f, 1e-4f);
  EXPECT_NEAR(shot.rotation.x, std::atan2(0.6f, 0.8f), 1e-4f);
  EXPECT_EQ(shot.targetUnitId, 2) << "the caster's target when the use names none";
  // The bolt takes the level of the skill, 2, and not the caster's 6.
  EXPECT_EQ(shot.level, 2);

  // The player without a target aims at the cursor; a cursor on the
  // origin keeps the facing.
  caster.spawn.targetUnitId = kNoUnit;
  seams_.hasCursor = true;
  // A cursor exactly on the caster gives an aim of length zero, which has no direction to
  // normalize, so the facing along +z is kept.
  seams_.cursor = caster.spawn.position;
  // Ends the life of the record that shot refers to, so shot must not be read after this.
  client_.creations.clear();
  applySkillEffects({1, 1, 1, -1, 0, 0, 44, 2, {}, {}}, bomb, 2);
  ASSERT_EQ(client_.creations.size(), 1u);
  const UnitSpawnRecord& thrown = client_.creations[0].spawn;
  EXPECT_FLOAT_EQ(thrown.velocity.x, 0.5f) << "the caster's own velocity carries";
  EXPECT_FLOAT_EQ(thrown.velocity.y, 5.0f) << "half the aim's 10 upward";
  EXPECT_FLOAT_EQ(thrown.velocity.z, 10.0f);
  EXPECT_EQ(thrown.level, 6) << "at the caster's level";

  database::SpellRecord& cloud = addSpell(45);
  cloud.spellProp = kDeliverCloud;
  cloud.visualID = kProjectileType;
  client_.creations.clear();
  applySkillEffects({1, 1, 1, -1, 0, 0, 45, 2, {}, {}}, cloud, 2);
  ASSERT_EQ(client_.creations.size(), 1u);
  const UnitSpawnRecord& mist = client_.creations[0].spawn;
  EXPECT_FLOAT_EQ(mist.position.x, 1.0f) << "where the caster stands";
  EXPECT_FLOAT_EQ(mist.velocity.x, 0.5f) << "moving with it";
  EXPECT_EQ(mist.level, 6);
  // The created unit carries two levels: its own, from the caster, and that of the spell that made
  // it.
  EXPECT_EQ(mist.spellLevel, 2);
}

TEST_F(SkillCasting, ATrapAimsFromHalfItsHeightAtItsTarget) {
  Unit& trap = body(1, kTrapKind, 3);
  trap.motion.height = 2.0f;
  trap.spawn.position = {0.0f, 0.0f, 0.0f};
  trap.spawn.targetUnitId = 2;
  // No unit 2 exists, so the aim rests on this stored point. Its height equals the expected
  // origin's, which makes the line level and the distance exactly 10.
  trap.spawn.targetPoint = {0.0f, 0.9f, 10.0f};
  // Turned well away from the target, so an aim taken from the facing would fail the check on z.
  face(trap, 1.0f);
  core::Vector3 origin;
  core::Vector3 direction;
  EXPECT_FLOAT_EQ(skillAimPoint(trap, origin, direction), 10.0f);
  EXPECT_FLOAT_EQ(origin.y, 0.9f);
  // The wobble tilts the direction slightly, which hardly changes its largest component, hence the
  // wider tolerance here and the strict one on the length.
  EXPECT_NEAR(direction.z, 1.0f, 1e-3f) << "at the target point, within the small wobble";
  EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z), 1.0f,
              1e-5f);
}

}  // namespace

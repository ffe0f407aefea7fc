// Hit chance, the hit list, choosing targets, and what a hit does to life.
#include "units/unit_damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "tests/units/physics_world.h"
#include "tests/units/stats_world.h"
#include "tests/units/support/combat_client.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/unit_effects.h"
#include "units/unit_physics.h"
#include "units/unit_stats.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using units::Unit;

// Tests the stages of a strike one by one on hand-made units. hitChance weighs two units,
// buildHitEffects turns the attacker's current numbers into a list of effect records,
// resolveStrike picks the targets and hands them that list through the client, and applyDamage
// carries one record into life, push and sounds. The client and the trace are reached through
// globals that point at fixture members, so TearDown resets them first. Damage and hits are drawn
// from one combat channel, so the order of the calls decides which number each one gets.
class UnitDamage : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    units::setUnitClientSlots(&client_);
    core::gCallTrace = &trace_;
  }
  void TearDown() override {
    core::gCallTrace = nullptr;
    units::setUnitClientSlots(nullptr);
    StatsWorld::TearDown();
  }
  bool traced(const std::string& line) const { return std::find(trace_.begin(), trace_.end(), line) != trace_.end(); }

  // A unit of the kind with full life, facing +z at the point.
  Unit& body(int32_t id, int32_t kind, core::Vector3 at, float life = 100.0f) {
    Unit& u = make(id, kind);
    u.spawn.position = at;
    u.current.health = u.stats.health = life;
    // The maximum stays 100 whatever life is given, so a life of 20 makes a unit at a fifth of its
    // life.
    u.current.healthMax = u.stats.healthMax = 100.0f;
    return u;
  }
  static void face(Unit& u, float x, float z) {
    const float l = std::sqrt(x * x + z * z);
    u.rotationMatrix.m[2][0] = x / l;
    u.rotationMatrix.m[2][1] = 0.0f;
    u.rotationMatrix.m[2][2] = z / l;
  }
  // A hit of the magnitude and damage kind from a source at the point.
  static units::EffectRecord hit(float magnitude, int32_t damageKind, core::Vector3 from, int32_t source = 9) {
    units::EffectRecord r;
    r.kind = units::kEffectLife;
    r.magnitude = magnitude;
    r.damageKind = damageKind;
    r.sourcePosition = from;
    r.sourceUnit = source;
    return r;
  }
  // A melee attacker at the origin facing +z.
  Unit& attacker(int32_t kind, float reach = 2.0f) {
    Unit& a = body(1, kind, {0.0f, 0.0f, 0.0f});
    // A reach of 0 is a case of its own: the strike then goes directly at the attacker's target.
    a.ai.attackReach = {reach, 0.0f, 0.0f};
    a.current.attackArc = 1.0f;
    // Equal ends fix the damage roll at 10.
    a.current.primaryMin = a.current.primaryMax = 10.0f;
    return a;
  }

  units_testing::CombatClient client_;
  std::vector<std::string> trace_;
};

TEST_F(UnitDamage, HitChanceOverLevelsRatingsAndClamps) {
  const struct {
    const char* name;
    int32_t attackerLevel, defenderLevel;
    float rating, armour;
    float chance;
  } cases[] = {{"even", 1, 1, 50.0f, 50.0f, 0.5f},
               {"a level above", 2, 1, 50.0f, 50.0f, 0.5f * 4.0f / 3.0f},
               {"a negative rating moves to the armour", 1, 1, -10.0f, 30.0f, 0.05f},
               {"a negative armour moves to the rating", 1, 1, 30.0f, -10.0f, 0.95f},
               {"both 0", 1, 1, 0.0f, 0.0f, 0.95f},
               {"far below", 1, 10, 50.0f, 50.0f, 2.0f / 11.0f * 0.5f},
               {"both levels 0", 0, 0, 30.0f, 10.0f, 0.75f}};
  Unit& a = make(1, kMonsterKind);
  Unit& d = make(2, kMonsterKind);
  // Needed for the table: against a unit that does not propel itself the chance is 1 whatever the
  // numbers.
  d.flags.selfPropelled = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.current.level = c.attackerLevel;
    d.current.level = c.defenderLevel;
    a.current.attackRating = c.rating;
    d.current.armour = c.armour;
    // The chance is rating / (rating + armour) times twice the attacker's share of the two levels,
    // held between 0.05 and 0.95. Levels 2 and 1 give 0.5 x 4/3. A rating of -10 against 30
    // becomes 0 against 40, so 0.05. With both levels 0 the level factor is 1, leaving 30 / 40 =
    // 0.75.
    EXPECT_FLOAT_EQ(units::hitChance(a, d), c.chance);
  }
  d.flags.selfPropelled = 0;
  EXPECT_EQ(units::hitChance(a, d), 1.0f) << "what does not move is always hit";
  d.flags.selfPropelled = 1;
  Unit& bolt = make(3, 46);
  EXPECT_EQ(units::hitChance(bolt, d), 1.0f) << "a projectile always hits";
}

TEST_F(UnitDamage, ResistancesScaleTheHitAndAHitResistedToNothingDoesNothing) {
  Unit& u = body(2, kMonsterKind, {0.0f, 0.0f, 0.0f});
  u.current.resistances[units::kResistFire] = 20.0f;
  u.current.resistances[units::kResistMagic] = 10.0f;
  units::EffectRecord fire = hit(-100.0f, units::kDamageFire, {0.0f, 0.0f, 5.0f});
  units::applyDamage(u, fire);
  // Magic resistance applies on top of the resistance to the damage's own kind: 100 x 0.8 x 0.9 =
  // 72.
  EXPECT_NEAR(u.current.health, 100.0f - 72.0f, 1e-4f);
  EXPECT_EQ(u.refs.lastAttacker, 9);
  EXPECT_EQ(u.strike.hitsTaken, 1u);

  Unit& immune = body(3, kMonsterKind, {0.0f, 0.0f, 0.0f});
  // Full resistance leaves a hit of 0, which ends before the push, the hit count and the sound.
  immune.current.resistances[units::kResistFire] = 100.0f;
  trace_.clear();
  units::EffectRecord blocked = hit(-50.0f, units::kDamageFire, {0.0f, 0.0f, 5.0f});
  units::applyDamage(immune, blocked);
  EXPECT_EQ(immune.current.health, 100.0f);
  EXPECT_EQ(immune.spawn.velocity.z, 0.0f) << "no push";
  EXPECT_EQ(immune.strike.hitsTaken, 0u);
  EXPECT_TRUE(trace_.empty()) << "no sound";

  // A heal only changes life.
  units::EffectRecord heal = hit(10.0f, units::kDamageFire, {0.0f, 0.0f, 5.0f});
  units::applyDamage(u, heal);
  // 28 + 10 = 38: the fire resistance does not reduce a heal of the fire kind, and the heal is not
  // counted as a hit.
  EXPECT_NEAR(u.current.health, 38.0f, 1e-4f);
  EXPECT_EQ(u.strike.hitsTaken, 1u);
}

TEST_F(UnitDamage, FromBehindAMonsterTakesDoubleAndStandsButAPlayerIsPushed) {
  const struct {
    const char* name;
    int32_t kind;
    float life;
    bool pushed;
  } cases[] = {{"monster", kMonsterKind, 80.0f, false}, {"player", kPlayerKind, 90.0f, true}};
  int32_t id = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unit& u = body(id++, c.kind, {0.0f, 0.0f, 0.0f});
    trace_.clear();
    // The source stands behind: the blow comes along the facing.
    units::EffectRecord blow = hit(-10.0f, units::kDamageEdged, {0.0f, 0.0f, -5.0f});
    units::applyDamage(u, blow);
    // The monster loses twice 10 and stays in place. The player loses a plain 10 and is pushed
    // along +z, away from the source.
    EXPECT_NEAR(u.current.health, c.life, 1e-4f);
    EXPECT_EQ(u.spawn.velocity.z > 0.0f, c.pushed);
    EXPECT_TRUE(traced("playUnitAudible " + std::to_string(u.unitId) + " 38 0"));
  }
}

TEST_F(UnitDamage, AShieldTakesSevenTenthsOfABlowDuringASwing) {
  Unit& u = body(2, kPlayerKind, {0.0f, 0.0f, 0.0f});
  // The shield counts only while this is set; the second half of the test repeats the blow without
  // it.
  u.strike.swing = 1;
  // An item of kind 4, the shield, with id 3 goes into the off-hand container 5.
  carried(3, 4, u, 5);
  units::EffectRecord blow = hit(-20.0f, units::kDamageEdged, {0.0f, 0.0f, 5.0f});
  units::applyDamage(u, blow);
  // Three tenths of 20 get through: 100 - 6 = 94.
  EXPECT_NEAR(u.current.health, 94.0f, 1e-4f);
  EXPECT_TRUE(traced("playUnitAudible 2 37 0")) << "blocked";
  // Without a swing the unit only cries out.
  u.strike.swing = 0;
  trace_.clear();
  units::EffectRecord again = hit(-20.0f, units::kDamageEdged, {0.0f, 0.0f, 5.0f});
  units::applyDamage(u, again);
  EXPECT_NEAR(u.current.health, 74.0f, 1e-4f);
  // The whole trace is compared, which also shows that the blocking sound, slot 37, is absent.
  EXPECT_EQ(trace_, (std::vector<std::string>{"playUnitAudible 2 28 0", "playUnitAudible 2 38 0"}));
}

TEST_F(UnitDamage, PoisonSetsPoisonedAndMakesNoNoise) {
  Unit& u = body(2, kMonsterKind, {0.0f, 0.0f, 0.0f});
  u.current.resistances[units::kResistPoison] = 50.0f;
  units::EffectRecord poison = hit(-10.0f, units::kDamagePoison, {0.0f, 0.0f, 5.0f});
  units::applyDamage(u, poison);
  EXPECT_NEAR(u.current.health, 95.0f, 1e-4f);
  EXPECT_EQ(u.current.statusFlags[units::kPoisoned], 1);
  // An edged blow plays slots 28 and 38; poison leaves out 28. Half of the 10 is resisted, hence
  // 95.
  EXPECT_EQ(trace_, (std::vector<std::string>{"playUnitAudible 2 38 0"}));
}

// The x in the cases is the damage as a share of the maximum life of 100, so 350 gives 3.5. That
// pushes by sqrt(3.5) x 2.3 = 4.30 and throws up by 1.5 times as much, 6.45.
TEST_F(UnitDamage, PushAndHeavyHitThresholds) {
  const struct {
    const char* name;
    float life, magnitude;
    core::Vector3 velocity;
  } cases[] = {
      // x = 0.72: pushed by sqrt(0.72) x 2.3 away from the source.
      {"a light hit", 100.0f, -72.0f, {0.0f, 0.0f, -std::sqrt(0.72f) * 2.3f}},
      // x = 3.5 > 3: thrown up by 1.5 x the horizontal push.
      {"a heavy hit", 100.0f, -350.0f, {0.0f, 1.5f * std::sqrt(3.5f) * 2.3f, -std::sqrt(3.5f) * 2.3f}},
      // Life 0.2 of its maximum below x = 0.5: pushed 3 and up 5.
      {"a hit past the life left", 20.0f, -50.0f, {0.0f, 5.0f, -3.0f}},
      // x = 0.005: a push of 0.16 moves nothing.
      {"a scratch", 100.0f, -0.5f, {0.0f, 0.0f, 0.0f}},
  };
  int32_t id = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two of the cases take more life than the unit has, and the push is set all the same.
    Unit& u = body(id++, kMonsterKind, {0.0f, 0.0f, 0.0f}, c.life);
    units::EffectRecord blow = hit(c.magnitude, units::kDamageBlunt, {0.0f, 0.0f, 5.0f});
    units::applyDamage(u, blow);
    EXPECT_NEAR(u.spawn.velocity.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(u.spawn.velocity.y, c.velocity.y, 1e-4f);
    EXPECT_NEAR(u.spawn.velocity.z, c.velocity.z, 1e-4f);
    EXPECT_EQ(u.motion.contactType, units::kModeFly) << "every hit sets the unit tumbling";
    // The hurt adds up the same share x, even for the scratch that moves nothing.
    EXPECT_NEAR(u.strike.accumulatedHurt, -c.magnitude / 100.0f, 1e-5f);
  }
}

TEST_F(UnitDamage, AMasslessSelfPropelledUnitTakesTheHitUnmoved) {
  Unit& u = body(2, kMonsterKind, {0.0f, 0.0f, 0.0f});
  u.flags.selfPropelled = 1;
  // A push divided by this mass would be infinite or not a number, which is why the velocity is
  // checked for being finite as well as 0.
  u.motion.mass = 0.0f;
  units::EffectRecord blow = hit(-50.0f, units::kDamageBlunt, {0.0f, 0.0f, 5.0f});
  units::applyDamage(u, blow);
  EXPECT_NEAR(u.current.health, 50.0f, 1e-4f);
  EXPECT_TRUE(std::isfinite(u.spawn.velocity.z));
  EXPECT_EQ(u.spawn.velocity.z, 0.0f);
  EXPECT_EQ(u.strike.angularImpulse.y, 0.0f);
}

TEST_F(UnitDamage, ThePlayersHitListPaysItsCostsAndDealsTheElements) {
  Unit& a = attacker(kPlayerKind);
  a.current.staminaCost = 4.0f;
  // A cost of 0 adds no record, so stamina is the only price in the expected list.
  a.current.manaCost = 0.0f;
  a.current.damageType = units::kDamageEdged;
  a.current.elementalAdds[0] = 3.0f;   // fire
  // A percentage of the main damage: half of 10 gives the 5 of lightning.
  a.current.elementalPcts[3] = 50.0f;  // lightning
  a.current.elementalAdds[2] = 0.5f;   // poison, raised to 1
  const int32_t weHit = effect(units::kStatBlind, 1.0f, units::kUsageWeHit);
  units::addEffectToUnit(a, weHit);
  units::buildHitEffects(a);
  std::vector<std::pair<int32_t, float>> got;
  const core::IdArray& list = a.effects.lists[units::kPrimaryHitEffects];
  for (uint32_t i = 0; i < list.count; ++i) {
    const units::EffectRecord* r = units::effectAt(list.items[i]);
    // Packs each record into one number: a price becomes its negated kind, anything else is kind x
    // 100 + damage kind. The last expected entry ends in -1 because that effect has no damage
    // kind.
    got.emplace_back(r->price ? -r->kind : r->kind * 100 + r->damageKind, r->magnitude);
  }
  // The order is part of the check: the price first, then the weapon's own damage, the elements,
  // and last the effect carried for hits.
  const std::vector<std::pair<int32_t, float>> expected = {
      {-units::kStatStamina, -4.0f},           {1800 + units::kDamageEdged, -10.0f},
      {1800 + units::kDamageFire, -3.0f},      {1800 + units::kDamagePoison, -1.0f},
      {1800 + units::kDamageLightning, -5.0f}, {units::kStatBlind * 100 - 1, 1.0f}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(a.strike.attackStyle, units::kStyleBestInArc);
  // A second strike replaces the list.
  units::buildHitEffects(a);
  // The list is a reference into the unit, so it shows the rebuilt content without being fetched
  // again.
  EXPECT_EQ(list.count, expected.size());
}

TEST_F(UnitDamage, TheSkillStrikeAddsItsHitEffectsAtTheSkillLevel) {
  database::SpellRecord& skill = addSpell(27);
  database::EffectDefinition hit = definition(units::kStatAttack, 2.0f, 1.0f);
  hit.effectUsage = units::kUsageWeHit;
  hit.durationAndRate[0] = 1.0f;
  database::EffectDefinition price = hit;
  price.price = true;
  database::EffectDefinition carried = hit;
  carried.effectUsage = units::kUsageCarry;
  // Only the first of the three may join the hit list: the second is a price and the third has
  // another usage.
  skill.effects = {hit, price, carried};
  Unit& a = attacker(kMonsterKind);
  a.skills.levels[27] = 3;
  const core::IdArray& list = a.effects.lists[units::kPrimaryHitEffects];
  units::buildHitEffects(a);
  // Having the skill at level 3 is not enough; the strike itself has to be marked as a skill
  // strike.
  EXPECT_EQ(list.count, 1u) << "the flag is clear";
  a.strike.skill27Strike = 1;
  units::buildHitEffects(a);
  ASSERT_EQ(list.count, 2u);
  const units::EffectRecord* r = units::effectAt(list.items[1]);
  EXPECT_EQ(r->kind, units::kStatAttack);
  // Base 2 plus 1 for each level above the first: 2 + 1 x (3 - 1) = 4.
  EXPECT_FLOAT_EQ(r->magnitude, 4.0f);
  EXPECT_EQ(r->timed, 1);
  // A damage roll of nothing keeps the earlier list and adds the skill's again.
  a.current.primaryMin = a.current.primaryMax = 0.0f;
  units::buildHitEffects(a);
  // The two earlier records plus the skill's effect once more.
  EXPECT_EQ(list.count, 3u);
}

TEST_F(UnitDamage, TheBestScoreInTheArcIsTheOnlyOneHit) {
  Unit& a = attacker(kMonsterKind);
  body(2, kMonsterKind, {0.0f, 0.0f, 1.5f});   // ahead: 1 / 1.5
  // About 1.08 away and 22 degrees aside; being nearer outweighs the angle against unit 2.
  body(3, kMonsterKind, {0.4f, 0.0f, 1.0f});   // close, a little aside: better
  body(4, kMonsterKind, {0.0f, 0.0f, -1.0f});  // behind
  body(5, kMonsterKind, {0.0f, 0.0f, 3.0f});   // beyond reach
  units::buildHitEffects(a);
  EXPECT_TRUE(units::resolveStrike(a, a.effects.lists[units::kPrimaryHitEffects]));
  ASSERT_EQ(client_.hits.size(), 1u);
  EXPECT_EQ(client_.hits[0].target, 3);
  EXPECT_EQ(client_.hits[0].records[0].magnitude, -10.0f);
}

TEST_F(UnitDamage, OtherStylesHitEveryoneInTheArcOrOnlyTheirTarget) {
  Unit& a = attacker(kTrapKind);
  body(2, kMonsterKind, {0.0f, 0.0f, 1.5f});
  body(3, kMonsterKind, {0.4f, 0.0f, 1.0f});
  a.current.primaryMin = a.current.primaryMax = 0.0f;
  const int32_t handle = effect(units::kEffectLife, -5.0f);
  // The list is filled by hand, so buildHitEffects neither chooses the style nor adds records
  // here.
  core::appendToIdArray(a.effects.lists[units::kSecondaryHitEffects], handle);
  core::IdArray& list = a.effects.lists[units::kSecondaryHitEffects];
  a.strike.attackStyle = 20;
  EXPECT_TRUE(units::resolveStrike(a, list));
  EXPECT_EQ(client_.hits.size(), 2u) << "every unit in the arc";
  client_.hits.clear();
  // Unit 3 is still within the arc but is passed over, since only the attacker's own target
  // counts.
  a.strike.attackStyle = units::kStyleOwnTarget;
  a.spawn.targetUnitId = 2;
  EXPECT_TRUE(units::resolveStrike(a, list));
  ASSERT_EQ(client_.hits.size(), 1u);
  EXPECT_EQ(client_.hits[0].target, 2);
  a.spawn.targetUnitId = -1;
  EXPECT_FALSE(units::resolveStrike(a, list)) << "no target of its own";
}

TEST_F(UnitDamage, AMissedSwingCostsAFifthOfTheCost) {
  const struct {
    const char* name;
    bool target;
    float stamina;
  } cases[] = {{"hit", true, 40.0f}, {"missed", false, 48.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the earlier attacker and target. A unit left over from the hit case would turn the
    // miss into a hit.
    units::gUnitTable().clearUnitTable();
    Unit& a = attacker(kPlayerKind);
    a.current.stamina = a.stats.stamina = a.current.staminaMax = 50.0f;
    a.current.staminaCost = 10.0f;
    if (c.target) body(2, kMonsterKind, {0.0f, 0.0f, 1.0f});
    units::buildHitEffects(a);
    EXPECT_EQ(units::resolveStrike(a, a.effects.lists[units::kPrimaryHitEffects]), c.target);
    // A hit pays the whole 10, 50 - 10 = 40; a miss pays a fifth of it, 50 - 2 = 48.
    EXPECT_NEAR(a.current.stamina, c.stamina, 1e-4f);
    if (c.target) {
      ASSERT_EQ(client_.hits.size(), 1u);
      EXPECT_EQ(client_.hits[0].records[0].price, 1) << "the client leaves the price out";
    }
    client_.hits.clear();
  }
}

TEST_F(UnitDamage, ADirectStrikeDrawsTheSquareRootOfTheChance) {
  Unit& a = attacker(kMonsterKind, 0.0f);
  Unit& d = body(2, kMonsterKind, {0.0f, 0.0f, 1.0f});
  d.flags.selfPropelled = 1;
  a.current.level = d.current.level = 1;
  a.current.attackRating = 1.0f;
  // 1 / (1 + 3) = 0.25, and the square root of that is 0.5.
  d.current.armour = 3.0f;  // chance 0.25: a draw below 0.5 hits
  a.spawn.targetUnitId = 2;
  units::buildHitEffects(a);
  ASSERT_EQ(a.strike.attackStyle, units::kStyleDirect) << "no reach: a direct strike";
  core::RandomChannels& random = core::gRandomChannels();
  int hits = 0, misses = 0;
  for (int i = 0; i < 40; ++i) {
    // Looks ahead: the state is saved, one number drawn and the state put back, so that
    // resolveStrike draws the same number and its outcome can be foretold.
    const uint32_t state = random.randomChannelState(core::kRandomCombat);
    const float draw = random.randomUniform(core::kRandomCombat);
    random.setRandomChannelState(core::kRandomCombat, state);
    client_.hits.clear();
    trace_.clear();
    const bool hit = units::resolveStrike(a, a.effects.lists[units::kPrimaryHitEffects]);
    EXPECT_EQ(hit, draw < 0.5f) << draw;
    EXPECT_EQ(client_.hits.size(), hit ? 1u : 0u);
    EXPECT_EQ(traced("playUnitAudible 1 29 0"), !hit) << "a miss swings through the air";
    (hit ? hits : misses)++;
  }
  // Without both outcomes the loop would have tested only one side of the threshold.
  EXPECT_GT(hits, 0);
  EXPECT_GT(misses, 0);
}

TEST_F(UnitDamage, TheCombatChannelDrawsTheDamageThenTheHit) {
  Unit& a = attacker(kMonsterKind);
  a.current.primaryMin = 2.0f;
  a.current.primaryMax = 12.0f;
  Unit& d = body(2, kMonsterKind, {0.0f, 0.0f, 1.0f});
  d.flags.selfPropelled = 1;
  d.current.level = a.current.level = 1;
  a.current.attackRating = d.current.armour = 10.0f;
  core::RandomChannels& random = core::gRandomChannels();
  // Reads the next two numbers and rewinds, so that the build and the strike draw them again.
  const uint32_t start = random.randomChannelState(core::kRandomCombat);
  const float first = random.randomUniform(core::kRandomCombat);
  const float second = random.randomUniform(core::kRandomCombat);
  random.setRandomChannelState(core::kRandomCombat, start);
  // The order is fixed: building the list takes the first number for the damage and resolving it
  // takes the second for the hit. Swapping the draws would fail both checks below.
  units::buildHitEffects(a);
  const bool hit = units::resolveStrike(a, a.effects.lists[units::kPrimaryHitEffects]);
  EXPECT_EQ(drawsSince(start), 2);
  // An arc strike uses the chance itself, 10 / 20 = 0.5, not its square root as a direct one does.
  EXPECT_EQ(hit, second < 0.5f);
  const units::EffectRecord* main = units::effectAt(a.effects.lists[units::kPrimaryHitEffects].items[0]);
  EXPECT_FLOAT_EQ(main->magnitude, -std::max(1.0f, 2.0f + first * 10.0f));
}

// Rooms 0 and 1 joined by a door in room 0's far wall (z = 10) that leads
// to room 1's z = 0.
class StrikeThroughPortals : public units_testing::PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    addRoom(0);
    addRoom(1);
    // Has no door, so nothing in it can be reached although its coordinates run over the same
    // numbers as room 0's.
    addRoom(2);
    addDoor(0, *instance_->roomAt(0), *instance_->roomAt(1));
    units::setUnitClientSlots(&client_);
  }
  void TearDown() override {
    units::setUnitClientSlots(nullptr);
    // The effect records are kept in a pool outside the fixture, so it is emptied before the next
    // test.
    units::resetEffectPool();
    PhysicsWorld::TearDown();
  }
  units_testing::CombatClient client_;
};

TEST_F(StrikeThroughPortals, ACandidateBeyondTheDoorIsMeasuredThroughIt) {
  Unit& a = make(1, kMonsterKind, 0, {5.0f, 1.0f, 9.5f});
  a.ai.attackReach = {1.5f, 0.0f, 0.0f};
  a.current.attackArc = 1.0f;
  a.current.primaryMin = a.current.primaryMax = 4.0f;
  // z 0.5 in room 1 is 10.5 in room 0, 1.0 ahead of the attacker and within its reach of 1.5.
  // Taken as plain numbers, it would lie 9 behind.
  make(2, kMonsterKind, 1, {5.0f, 1.0f, 0.5f});   // 1 m ahead, through the door
  make(3, kMonsterKind, 2, {5.0f, 1.0f, 10.0f});  // close by its numbers, but no door leads there
  a.strike.attackStyle = 20;
  units::buildHitEffects(a);
  // Set again because buildHitEffects chooses a style itself.
  a.strike.attackStyle = 20;
  EXPECT_TRUE(units::resolveStrike(a, a.effects.lists[units::kPrimaryHitEffects]));
  ASSERT_EQ(client_.hits.size(), 1u);
  EXPECT_EQ(client_.hits[0].target, 2);

  // Struck from room 1 through the door: seen from room 0 the source stands
  // in front of the unit (its own numbers would put it behind).
  Unit& victim = make(4, kMonsterKind, 0, {5.0f, 1.0f, 9.0f});
  victim.current.health = victim.stats.health = victim.current.healthMax = 100.0f;
  units::EffectRecord blow;
  blow.kind = units::kEffectLife;
  blow.magnitude = -10.0f;
  blow.damageKind = units::kDamageEdged;
  // Says whose coordinates the source position is in. Read as room 0's, z 1 would lie 8 behind the
  // unit, which faces +z, and the damage would double, leaving 80.
  blow.sourceRoom = 1;
  blow.sourcePosition = {5.0f, 1.0f, 1.0f};  // z = 11 in room 0
  units::applyDamage(victim, blow);
  EXPECT_NEAR(victim.current.health, 90.0f, 1e-4f) << "not doubled";
  EXPECT_LT(victim.spawn.velocity.z, 0.0f) << "pushed back, away from the door";
}

}  // namespace

// The stats: the effect kinds' dispatch, the order and formulas of the
// recomputation, the class rows, the clamped pools and the per-tick vitals.
#include "units/unit_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "tests/units/stats_world.h"
#include "units/effect_kinds.h"
#include "units/unit_effects.h"

namespace {

using units::Unit;
using units_testing::StatsWorld;

// Checks how level, class, effects, gear and talents become a unit's current stats, and how its
// pools and timers then move. Most tests write base values and effects, call recomputeStats and
// read the rebuilt values in current. The dispatch, pool and tick tests set current by hand and
// call the lower functions directly. Effects live in a global table and units refer to them by
// handle. The run setting and the call trace are global too, so teardown resets them.
class UnitStats : public StatsWorld {
 protected:
  void TearDown() override {
    core::gConfig().setConfigInt(cfg::kPlayerRun, 0);
    // The trace vector is a local of the test that sets it, so the pointer must not survive that
    // test.
    core::gCallTrace = nullptr;
    StatsWorld::TearDown();
  }
  // A listed effect the unit keeps through recomputations.
  static void give(Unit& unit, int32_t kind, float magnitude, int32_t damage = -1, int32_t usage = 0) {
    // A damage of -1 means no particular damage kind. Usage 0 lets an item's effect count both
    // when carried and when worn.
    const int32_t handle = effect(kind, magnitude, usage);
    units::effectAt(handle)->permanent = 1;
    units::effectAt(handle)->damageKind = damage;
    units::addEffectToUnit(unit, handle);
  }
  // Sets only the base level; current holds nothing derived from it until recomputeStats runs.
  Unit& player(int32_t id, int32_t classType, int32_t level) {
    Unit& u = make(id, kPlayerKind, classType);
    u.spawn.level = level;
    return u;
  }
};

// One effect and the place it should land; check reads the unit after a single applyEffect,
// without a recomputation.
struct DispatchCase {
  const char* name;
  int32_t kind;
  int32_t damage;
  float magnitude;
  std::function<void(const Unit&)> check;
};

// Copies the array so that a whole row is compared at once, which also proves that the other slots
// stayed 0.
std::vector<float> sums(const float* values, size_t count) { return {values, values + count}; }

TEST_F(UnitStats, EachKindGoesWhereItBelongs) {
  using V = std::vector<float>;
  // Many kinds simply add to modifierSums at their own number. Levels and level percentages are
  // rounded first (1.6 to 2, 9.5 to 10), and the kinds that act at once change the pool within its
  // limits, so 50 mana on 10 stops at the maximum of 20.
  const std::vector<DispatchCase> cases = {
      {"level rounds", 1, -1, 1.6f, [](const Unit& u) { EXPECT_EQ(u.current.levelSum, 2); }},
      {"level percent rounds", 2, -1, 9.5f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[2], 10.0f); }},
      {"dexterity", 6, -1, 3.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[6], 3.0f); }},
      {"wisdom", 10, -1, 3.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[10], 3.0f); }},
      {"life at once", 18, -1, -5.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.health, 15.0f); }},
      {"life regen percent", 22, -1, 7.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[22], 7.0f); }},
      {"stamina at once", 23, -1, -4.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.stamina, 16.0f); }},
      {"mana at once", 28, -1, 50.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.mana, 20.0f); }},
      {"armour percent", 36, -1, 5.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[36], 5.0f); }},
      {"item-use rate", 55, -1, 5.0f, [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[55], 5.0f); }},
      // Damage sums: generic, edged, blunt, fire, cold, poison, lightning.
      {"damage of any kind", 37, -1, 2.0f,
       [](const Unit& u) {
         // Without a damage kind the amount goes to the generic slot alone; it is not spread over
         // the others.
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{2, 0, 0, 0, 0, 0, 0}));
       }},
      {"edged damage", 37, 1, 2.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{0, 2, 0, 0, 0, 0, 0}));
       }},
      {"blunt damage", 37, 2, 2.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{0, 0, 2, 0, 0, 0, 0}));
       }},
      {"lightning damage", 37, 9, 2.0f,
       [](const Unit& u) {
         // Slots do not follow the numbers of the damage kinds: 9 lands in slot 6, while 10 lands
         // in slot 5.
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{0, 0, 0, 0, 0, 0, 2}));
       }},
      {"poison damage", 37, 10, 2.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{0, 0, 0, 0, 0, 2, 0}));
       }},
      {"elemental damage", 37, 15, 2.0f,
       [](const Unit& u) {
         // A group kind gives the full magnitude to each member; the 2 is not divided among the
         // four.
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{0, 0, 0, 2, 2, 2, 2}));
       }},
      {"physical damage", 37, 16, 2.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.damageSums, 7), (V{0, 2, 2, 0, 0, 0, 0}));
       }},
      {"magic damage adds nothing", 37, 11, 2.0f,
       [](const Unit& u) { EXPECT_EQ(sums(u.current.damageSums, 7), V(7, 0.0f)); }},
      {"cold damage percent", 38, 8, 2.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.damagePctSums, 7), (V{0, 0, 0, 0, 2, 0, 0}));
         // The percentage must not leak into the flat sums, which are kept in a separate array.
         EXPECT_EQ(sums(u.current.damageSums, 7), V(7, 0.0f));
       }},
      {"elemental damage percent", 38, 15, 2.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.damagePctSums, 7), (V{0, 0, 0, 2, 2, 2, 2}));
       }},
      // Resistances: fire, cold, lightning, poison, magic.
      {"fire resistance", 48, 7, 3.0f,
       [](const Unit& u) {
         EXPECT_EQ(sums(u.current.resistanceSums, 5), (V{3, 0, 0, 0, 0}));
       }},
      {"lightning resistance", 48, 9, 3.0f,
       [](const Unit& u) {
         // Resistances have an order of their own: lightning is slot 2 here but slot 6 among the
         // damage sums.
         EXPECT_EQ(sums(u.current.resistanceSums, 5), (V{0, 0, 3, 0, 0}));
       }},
      {"magic resistance", 48, 11, 3.0f,
       [](const Unit& u) {
         // Magic has a resistance slot although it has no damage slot. The elemental group, which
         // fills four damage slots, fills all five resistance slots in the next case.
         EXPECT_EQ(sums(u.current.resistanceSums, 5), (V{0, 0, 0, 0, 3}));
       }},
      {"elemental resistance", 48, 15, 3.0f,
       [](const Unit& u) { EXPECT_EQ(sums(u.current.resistanceSums, 5), V(5, 3.0f)); }},
      {"resistance to all", 48, 17, 3.0f,
       [](const Unit& u) { EXPECT_EQ(sums(u.current.resistanceSums, 5), V(5, 3.0f)); }},
      {"physical resistance is none", 48, 16, 3.0f,
       [](const Unit& u) { EXPECT_EQ(sums(u.current.resistanceSums, 5), V(5, 0.0f)); }},
      {"confuse", 75, -1, 1.0f, [](const Unit& u) { EXPECT_EQ(u.current.statusFlags[units::kConfused], 1); }},
      {"fear", 76, -1, 1.0f, [](const Unit& u) { EXPECT_EQ(u.current.statusFlags[units::kFeared], 1); }},
      {"blind", 80, -1, 1.0f, [](const Unit& u) { EXPECT_EQ(u.current.statusFlags[units::kBlinded], 1); }},
      {"deafen", 81, -1, 1.0f, [](const Unit& u) { EXPECT_EQ(u.current.statusFlags[units::kDeafened], 1); }},
      {"masteries act from the shrine slot", 11, -1, 4.0f,
       [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[11], 0.0f); }},
      {"experience acts elsewhere", 3, -1, 4.0f,
       [](const Unit& u) { EXPECT_FLOAT_EQ(u.current.modifierSums[3], 0.0f); }},
  };
  Unit& u = make(1, kMonsterKind);
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sums accumulate, so each case starts from an empty current. Mana starts at half its maximum,
    // which leaves room to see both the gain and the limit.
    u.current = {};
    u.current.health = u.current.healthMax = 20.0f;
    u.current.stamina = u.current.staminaMax = 20.0f;
    u.current.mana = 10.0f;
    u.current.manaMax = 20.0f;
    units::EffectRecord r;
    r.kind = c.kind;
    r.damageKind = c.damage;
    r.magnitude = c.magnitude;
    // True comes back even for the kinds that change nothing, so the result does not tell whether
    // a stat moved.
    EXPECT_TRUE(units::applyEffect(u, r));
    c.check(u);
  }
  Unit& trap = make(2, kTrapKind);
  units::EffectRecord fear;
  fear.kind = 76;
  // The same kind 76 set the flag on the monster above, so the difference comes from the unit's
  // kind.
  units::applyEffect(trap, fear);
  EXPECT_EQ(trap.current.statusFlags[units::kFeared], 0) << "traps know no fear";
}

// Four types, 136 to 139, have rows of their own. 135 lies just below them and 339 far above, and
// both fall back to ones.
TEST_F(UnitStats, TheClassRowsAndOneForEveryOtherType) {
  const struct {
    int32_t type;
    float row[6];
  } rows[] = {{136, {2.0f, 4.0f, 1.0f, 1.0f, 1.0f, 1.0f}}, {137, {1.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f}},
              {138, {2.0f, 3.0f, 1.0f, 1.5f, 1.5f, 1.5f}}, {139, {1.5f, 2.0f, 1.0f, 1.0f, 2.0f, 2.0f}},
              {135, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}}, {339, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    const units::ClassStatMultipliers m = units::classStatMultipliers(r.type);
    // Listed in the order of the rows, so a failing index names the multiplier.
    const float got[6] = {m.lifePerLevel,       m.lifePerVitality, m.staminaPerLevel,
                          m.staminaPerVitality, m.manaPerLevel,    m.manaPerPower};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], r.row[i]) << i;
  }
}

// A kind without a default answers -1, and so does the kind -1 itself; callers have to expect that
// value.
TEST_F(UnitStats, DefaultDamageKindsByBaseKind) {
  const struct {
    int32_t kind, damage;
  } rows[] = {{0, 1},  {5, 1},  {12, 1}, {1, 2},  {4, 2}, {7, 2}, {8, 2},  {9, 2},   {10, 2},  {35, 2},
              {37, 2}, {38, 2}, {39, 2}, {11, 3}, {3, 4}, {2, 4}, {6, -1}, {20, -1}, {41, -1}, {-1, -1}};
  for (const auto& r : rows) EXPECT_EQ(units::defaultDamageKind(r.kind), r.damage) << r.kind;
}

TEST_F(UnitStats, APlayersPoolsFollowLevelClassAndBonusPoints) {
  Unit& first = player(1, kWarrior, 1);
  units::recomputeStats(first);
  EXPECT_FLOAT_EQ(first.current.healthMax, 100.0f) << "the class's health at level 1";
  // Growth counts the levels above the first: 100 + 9 * 2.0 = 118 life and 50 + 9 * 1.0 = 59
  // stamina.
  Unit& tenth = player(2, kWarrior, 10);
  units::recomputeStats(tenth);
  EXPECT_FLOAT_EQ(tenth.current.healthMax, 118.0f) << "2.0 a level";
  EXPECT_FLOAT_EQ(tenth.current.staminaMax, 59.0f) << "1.0 a level";

  // Five points of Power from a ring: 3.0 mana each for a wizard.
  Unit& wizard = player(3, kWizard, 1);
  units::recomputeStats(wizard);
  // Taken before the ring is put on, so the test depends on the gain of 5 * 3.0 = 15 and not on
  // the class's starting mana.
  const float plain = wizard.current.manaMax;
  // Container 9 is a worn place. Kind 8 ends up in attributes[3], as the attribute kinds start at
  // 5 for index 0.
  Unit& ring = carried(4, kRing, wizard, 9);
  give(ring, 8, 5.0f);
  units::recomputeStats(wizard);
  EXPECT_FLOAT_EQ(wizard.current.manaMax - plain, 15.0f);
  EXPECT_FLOAT_EQ(wizard.current.attributes[3], 5.0f);

  // Regeneration: a percentage of the maximum a second, then the sums.
  type(kRogue).staminaRegen = 10.0f;
  Unit& rogue = player(5, kRogue, 1);
  // This base vitality adds nothing to the pools; only the 2 points from the effect below do, as
  // the expected values show.
  rogue.stats.attributes[2] = 10.0f;
  give(rogue, 7, 2.0f);     // vitality: 1.5 stamina and 3.0 life a point
  give(rogue, 24, 7.0f);    // stamina max
  give(rogue, 25, 100.0f);  // stamina max percent
  give(rogue, 26, 1.0f);    // stamina regen
  give(rogue, 27, 50.0f);   // stamina regen percent
  give(rogue, 21, 2.0f);    // life regen
  give(rogue, 22, 50.0f);   // life regen percent
  units::recomputeStats(rogue);
  // Flat gains come before the percentage: 3 from vitality, 7 from the effect and 50 of base make
  // 60, doubled to 120.
  EXPECT_FLOAT_EQ(rogue.current.staminaMax, (1.5f * 2.0f + 7.0f + 50.0f) * 2.0f);
  // 10% of the new maximum is 12, raised by half to 18; the flat 1 is added last and is not
  // raised, giving 19. The maximum must therefore be known before the regeneration is worked out.
  EXPECT_FLOAT_EQ(rogue.current.staminaRegen, 0.1f * 120.0f * 1.5f + 1.0f);
  // 100 at level 1 plus 2 points of vitality at 3.0 each.
  EXPECT_FLOAT_EQ(rogue.current.healthMax, 106.0f);
  EXPECT_FLOAT_EQ(rogue.current.healthRegen, 3.0f);
}

TEST_F(UnitStats, TheQuickItemsDelayIsTheDisplaysSelectedSlots) {
  Unit& wizard = player(1, kWizard, 1);
  wizard.flags.hasInventory = 1;
  // Quick slot n is container 12 + n, so this potion sits in slot 3.
  Unit& potion = carried(2, 21, wizard, 12 + 3);
  potion.current.itemUseDelay = 2.5f;
  units::recomputeStats(wizard);
  EXPECT_FLOAT_EQ(wizard.current.itemUseDelay, 0.0f) << "no quick slot";
  services_.quickSlot = 3;
  units::recomputeStats(wizard);
  EXPECT_FLOAT_EQ(wizard.current.itemUseDelay, 2.5f);
  // The delay must fall back to 0 and not keep the 2.5 of the slot selected before.
  services_.quickSlot = 4;  // an empty slot
  units::recomputeStats(wizard);
  EXPECT_FLOAT_EQ(wizard.current.itemUseDelay, 0.0f);
}

TEST_F(UnitStats, OtherUnitsTakeTheirTypesValuesAndKeepTheirStamina) {
  database::UnitTypeRecord& t = type(300 + kMonsterKind);
  // The second number of each pair is the growth per level above the first. At level 3 the life is
  // 20 + 4 * 2 = 28, the armour 3 + 1 * 2 = 5 and the attack rating 30 + 2 * 2 = 34 before
  // effects.
  t.hitpoints[0] = 20.0f;
  t.hitpoints[1] = 4.0f;
  t.xpmultiplier = 1.5f;
  t.attackrating[0] = 30.0f;
  t.attackrating[1] = 2.0f;
  t.armor[0] = 3.0f;
  t.armor[1] = 1.0f;
  Unit& monster = make(1, kMonsterKind);
  monster.spawn.level = 3;
  monster.stats.health = 12.0f;
  // These stamina values are set in current, with nothing in stats to rebuild them from, so they
  // show that the recomputation leaves them alone.
  monster.current.stamina = 7.0f;
  monster.current.staminaMax = 9.0f;
  monster.stats.mana = 4.0f;
  monster.stats.manaMax = 6.0f;
  give(monster, 33, 10.0f);
  give(monster, 34, 50.0f);
  units::recomputeStats(monster);
  EXPECT_FLOAT_EQ(monster.current.healthMax, 28.0f);
  EXPECT_FLOAT_EQ(monster.stats.healthMax, 28.0f);
  // Life is not refilled to the new maximum of 28.
  EXPECT_FLOAT_EQ(monster.current.health, 12.0f) << "the base life";
  // The life maximum times the type's multiplier: 28 * 1.5 = 42.
  EXPECT_EQ(monster.stats.experience, 42u);
  EXPECT_FLOAT_EQ(monster.current.stamina, 7.0f);
  EXPECT_FLOAT_EQ(monster.current.staminaMax, 9.0f);
  EXPECT_FLOAT_EQ(monster.current.manaMax, 6.0f);
  // The flat bonus of kind 33 goes in before the percentage of kind 34: 44 * 1.5 = 66.
  EXPECT_FLOAT_EQ(monster.current.attackRating, (34.0f + 10.0f) * 1.5f);
  EXPECT_FLOAT_EQ(monster.current.armour, 5.0f);
  EXPECT_FLOAT_EQ(monster.current.criticalHitChance, 0.05f);

  Unit& empty = make(2, 40);  // a type without hit points
  units::recomputeStats(empty);
  EXPECT_FLOAT_EQ(empty.current.healthMax, 0.0f);

  // Negative hit points are worth no experience rather than a wrapped count.
  type(300 + 40).hitpoints[0] = -5.0f;
  // Experience is unsigned, so the negative product has to be brought to 0 before it is stored.
  units::recomputeStats(empty);
  EXPECT_EQ(empty.stats.experience, 0u);

  Unit& potion = make(3, 21);
  potion.stats.health = 25.0f;
  units::recomputeStats(potion);
  EXPECT_FLOAT_EQ(potion.current.healthMax, 25.0f) << "a health potion's life max is its base life";
}

TEST_F(UnitStats, LevelPercentagesGiveAtLeastOneLevel) {
  const struct {
    float percent;
    int32_t level;
  } rows[] = {{10.0f, 4}, {-10.0f, 2}, {50.0f, 5}, {0.0f, 3}};
  // Level 3 with 10% would gain 0.3 and still moves a whole level, to 4; -10% moves one down, to
  // 2. 50% is 1.5, which becomes 2 levels.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.percent);
    Unit& u = make(1, kMonsterKind);
    u.spawn.level = 3;
    // The zero row means no effect at all, not an effect of magnitude 0.
    if (r.percent != 0.0f) give(u, 2, r.percent);
    units::recomputeStats(u);
    EXPECT_EQ(u.current.level, r.level);
    // Each row makes unit 1 anew, so no percentage from an earlier row is still listed on it.
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitStats, AttackDelayByDexterityAndRateWithItsFloor) {
  type(300 + kMonsterKind).attackspeed = 1;  // slow: 1.0
  Unit& u = make(1, kMonsterKind);
  u.stats.attributes[1] = 50.0f;
  units::recomputeStats(u);
  // Dexterity 50 divides the type's base of 1.0 by 1.5.
  EXPECT_NEAR(units::attackDelay(u), 1.0f / 1.5f, 1e-6f);
  give(u, 53, 95.0f);
  units::recomputeStats(u);
  // A rate of 95 would push the delay below 0.15, where it is held.
  EXPECT_FLOAT_EQ(units::attackDelay(u), 0.15f);

  // A weapon's type sets the base; one that is gone gives 0.
  addType(210, kSword).attackspeed = 0;  // very slow: 1.5
  Unit& sword = carried(2, kSword, u, 6);
  sword.spawn.unitTypeId = 210;
  // Clears what the earlier recomputations left in current; the rate effect is still listed on the
  // unit. The check below reads the base delay, before dexterity and rate.
  u.current = {};
  units::recomputeStats(u);
  EXPECT_FLOAT_EQ(u.stats.attackSpeedDelay, 1.5f);
  // Id 77 belongs to no unit. The place still counts as filled, so the base becomes 0 and does not
  // return to the unit's own 1.0.
  u.containers[6].items[0] = 77;
  units::recomputeStats(u);
  EXPECT_FLOAT_EQ(u.stats.attackSpeedDelay, 0.0f);

  Unit& slowest = make(3, kMonsterKind, 209);
  // Type 209 leaves attackspeed unset. It is added after the unit but before the recomputation,
  // which is when it is read.
  addType(209, kMonsterKind);
  units::recomputeStats(slowest);
  EXPECT_FLOAT_EQ(units::attackDelay(slowest), 5.0f);
}

// The wielder reads its weapon after the weapon's own recomputation.
TEST_F(UnitStats, ADirtyWeaponIsRecomputedFirst) {
  Unit& u = make(1, kMonsterKind);
  u.stats.defaultDamageType = 2;
  Unit& sword = carried(2, kSword, u, 6);
  sword.spawn.level = 3;
  sword.stats.attack = {4.0f, 1.0f, 0.25f};
  sword.stats.defaultDamageType = 1;
  // A stale value on purpose: if the wielder read the sword before the sword's own recomputation,
  // it would take over -1 and not 1.
  sword.current.damageType = -1;
  sword.current.dirty = 1;
  units::recomputeStats(u);
  EXPECT_EQ(sword.current.dirty, 0);
  EXPECT_EQ(u.current.damageType, 1);
  // At level 3 the sword's middle value is 4 + 1 * 2 = 6, and the spread of 0.25 makes it 4.5 to
  // 7.5.
  EXPECT_FLOAT_EQ(u.current.primaryMin, 4.5f);
  EXPECT_FLOAT_EQ(u.current.primaryMax, 7.5f);

  // Two swords wielding each other end their recomputation.
  Unit& other = carried(3, kSword, sword, 6);
  // Each sword now lies in the other's weapon container and both are dirty, so recomputing weapons
  // first could go round forever. The test is that the call returns.
  core::appendToIdArray(other.containers[6], sword.unitId);
  sword.current.dirty = other.current.dirty = 1;
  units::recomputeStats(sword);
  EXPECT_EQ(sword.current.dirty, 0);

  // Without a weapon: the unit's own attack at its base level, and strength.
  core::removeIdArrayAt(u.containers[6], 0);
  u.spawn.level = 2;
  u.stats.attack = {10.0f, 2.0f, 0.5f};
  u.stats.attributes[0] = 50.0f;
  give(u, 37, 1.0f);
  give(u, 38, 10.0f);
  units::recomputeStats(u);
  EXPECT_EQ(u.current.damageType, 2);
  // The middle is 10 + 2 * 1 = 12 and the spread of 0.5 gives 6 to 18. Strength 50 multiplies by
  // 1.5 and the percentage by 1.1; the flat damage of 1 is added last and is not multiplied.
  EXPECT_FLOAT_EQ(u.current.primaryMin, 6.0f * 1.5f * 1.1f + 1.0f);
  EXPECT_FLOAT_EQ(u.current.primaryMax, 18.0f * 1.5f * 1.1f + 1.0f);
}

TEST_F(UnitStats, TalentsAreRaisedByAMasteriesBuff) {
  database::SpellRecord& talent = addSpell(5);
  talent.effects.push_back(definition(5, 2.0f, 1.0f));  // strength 2, 1 more a level
  database::EffectDefinition price = definition(6, 9.0f);
  price.price = true;
  talent.effects.push_back(price);
  Unit& u = make(1, kMonsterKind);
  u.skills.levels[5] = 2;
  // A skill without a record must be passed over without disturbing the rest.
  u.skills.levels[6] = 4;  // no spell record
  units::recomputeStats(u);
  // At talent level 2 the strength is 2 + 1 * (2 - 1) = 3.
  EXPECT_FLOAT_EQ(u.current.attributes[0], 3.0f);
  EXPECT_FLOAT_EQ(u.current.attributes[1], 0.0f) << "a price is not the unit's own";

  const Unit& shrine = make(2, kShrineKind);
  const int32_t buff = effect(units::kStatMasteries, 1.6f);
  units::effectAt(buff)->timed = 1;
  units::effectAt(buff)->duration = 10.0f;
  // The buff counts as a timed effect whose source is a shrine; the same kind put through
  // applyEffect alone adds nothing.
  units::effectAt(buff)->sourceUnit = shrine.unitId;
  units::addEffectToUnit(u, buff);
  units::recomputeStats(u);
  // 1.6 rounds to 2, so the talent acts at level 4: 2 + 1 * 3 = 5.
  EXPECT_FLOAT_EQ(u.current.attributes[0], 5.0f) << "two levels more";
}

TEST_F(UnitStats, CarriedAndEquippedItemsCountByTheirUsage) {
  Unit& u = make(1, kMonsterKind);
  // Container 12 only carries, while container 9 below is worn; the usage of each effect decides
  // which of the two is enough.
  Unit& bagItem = carried(2, kRing, u, 12);
  give(bagItem, 5, 1.0f);                          // carried: counts
  give(bagItem, 6, 1.0f, -1, units::kUsageEquip);  // only when worn
  Unit& worn = carried(3, kRing, u, 9);
  worn.current.armour = 4.0f;
  give(worn, 7, 1.0f);
  give(worn, 8, 1.0f, -1, units::kUsageEquip);
  give(worn, 9, 1.0f, -1, units::kUsageUse);  // when used only
  // Taken just before the recomputation, so that only its own draws are counted.
  const uint32_t state = core::gRandomChannels().randomChannelState(core::kRandomCombat);
  units::recomputeStats(u);
  // The applied ones are kinds 5, 7 and 8. An effect ruled out by its usage draws nothing, so
  // rolling the chance before the usage check would shift the combat random sequence.
  EXPECT_EQ(drawsSince(state), 3) << "one chance draw for each effect applied";
  const float* a = u.current.attributes;
  EXPECT_EQ(std::vector<float>(a, a + 6), (std::vector<float>{1, 0, 1, 1, 0, 0}));
  // Armour of a worn item joins the wearer's defense sum as it stands in the item's current.
  EXPECT_FLOAT_EQ(u.current.modifierSums[units::kStatDefense], 4.0f);
}

TEST_F(UnitStats, MarkingACarriedItemMarksItsHoldersUpTheChain) {
  Unit& u = make(1, kMonsterKind);
  Unit& bag = carried(2, 32, u, 12);
  Unit& ring = carried(3, kRing, bag, 12);
  // Starts from clean flags, so the sum of 3 below can only come from the marking.
  for (Unit* x : {&u, &bag, &ring}) x->current.dirty = 0;
  units::markStatsDirty(ring);
  EXPECT_EQ(ring.current.dirty + bag.current.dirty + u.current.dirty, 3);

  // A unit in a room ends the chain.
  Unit& room = make(4, kMonsterKind);
  // The holder id is left in place although the unit is in a room, which shows that the room
  // decides and not the id.
  room.spawn.holderId = 5;
  Unit& above = make(5, kMonsterKind);
  room.current.dirty = above.current.dirty = 0;
  units::markStatsDirty(room);
  EXPECT_EQ(above.current.dirty, 0);

  // Holders that hold each other stop at the first unit seen again.
  Unit& a = make(6, kRing);
  Unit& b = make(7, kRing);
  // Without a room both count as held, so the holder ids are followed.
  a.spawn.roomIndex = b.spawn.roomIndex = -1;
  a.spawn.holderId = 7;
  b.spawn.holderId = 6;
  a.current.dirty = b.current.dirty = 0;
  units::markStatsDirty(a);
  // Each is marked once; reaching the first unit again must end the walk.
  EXPECT_EQ(a.current.dirty + b.current.dirty, 2);
}

TEST_F(UnitStats, PoolChangesAreClampedAndMoveTheBaseAlike) {
  Unit& u = make(1, kMonsterKind);
  u.current.health = u.stats.health = 50.0f;
  u.current.healthMax = 80.0f;
  units::changeLife(u, -1000.0f);
  // Life may go below zero but stops at -100, so the change really made is -150, and the base
  // moves by that and not by -1000.
  EXPECT_FLOAT_EQ(u.current.health, -100.0f);
  EXPECT_FLOAT_EQ(u.stats.health, -100.0f) << "down by 150";
  units::changeLife(u, 1000.0f);
  EXPECT_FLOAT_EQ(u.current.health, 80.0f);

  u.current.mana = u.stats.mana = 10.0f;
  u.current.manaMax = 20.0f;
  units::changeMana(u, 50.0f);
  EXPECT_FLOAT_EQ(u.current.mana, 20.0f);
  EXPECT_FLOAT_EQ(u.stats.mana, 20.0f);
  units::changeMana(u, -50.0f);
  // Mana stops at 0, unlike life.
  EXPECT_FLOAT_EQ(u.current.mana, 0.0f);

  u.current.stamina = 5.0f;
  u.stats.stamina = 8.0f;
  u.current.staminaMax = 10.0f;
  units::changeStamina(u, -7.0f);
  EXPECT_FLOAT_EQ(u.current.stamina, 0.0f);
  // The current value could lose only 5 of the 7, so the base goes from 8 to 3; taking the full 7
  // would have left 1.
  EXPECT_FLOAT_EQ(u.stats.stamina, 3.0f);
}

TEST_F(UnitStats, VitalsRegenerateCountDownAndTheRunnerLosesStamina) {
  Unit& u = player(1, kWarrior, 1);
  u.current.healthMax = 100.0f;
  u.current.health = u.stats.health = 50.0f;
  u.current.healthRegen = 2.0f;
  u.current.mana = u.stats.mana = 10.0f;
  u.current.manaMax = 20.0f;
  u.current.manaRegen = 4.0f;
  u.current.staminaMax = 100.0f;
  u.current.stamina = u.stats.stamina = 50.0f;
  u.current.staminaRegen = 5.0f;
  u.timers.hitTimer = 1.0f;
  u.timers.lifetimeTimer = 2.0f;
  services_.delta = 0.5f;
  units::tickVitalsAndEffects(u);
  // Rates are per second and the step is 0.5: life gains 2 * 0.5 = 1, mana 2 and stamina 2.5,
  // while both timers drop by 0.5.
  EXPECT_FLOAT_EQ(u.current.health, 51.0f);
  EXPECT_FLOAT_EQ(u.current.mana, 12.0f);
  EXPECT_FLOAT_EQ(u.current.stamina, 52.5f);
  EXPECT_FLOAT_EQ(u.timers.hitTimer, 0.5f);
  EXPECT_FLOAT_EQ(u.timers.lifetimeTimer, 1.5f);

  // Running: no regeneration, and 3% of the maximum a second.
  core::gConfig().setConfigInt(cfg::kPlayerRun, 1);
  u.motion.command = {0.0f, 0.0f, 1.0f};
  // Running takes the setting and a movement command; without this check a unit standing still
  // would make the next expectations meaningless.
  ASSERT_TRUE(u.isRunning());
  units::tickVitalsAndEffects(u);
  // 3% of 100 over half a second is 1.5; the 2.5 of regeneration is left out.
  EXPECT_FLOAT_EQ(u.current.stamina, 52.5f - 1.5f);
  EXPECT_FLOAT_EQ(u.stats.stamina, 51.0f);

  // A timed effect counts down on the frame delta.
  const int32_t handle = effect(units::kStatStrength, 1.0f);
  units::EffectRecord* r = units::effectAt(handle);
  // Marked as started, so the ticks below only count it down.
  r->timed = r->started = 1;
  r->duration = 0.75f;
  units::addEffectToUnit(u, handle);
  units::tickVitalsAndEffects(u);
  EXPECT_FLOAT_EQ(units::effectAt(handle)->duration, 0.25f);
  units::tickVitalsAndEffects(u);
  // 0.25 less 0.5 runs out, and the record is removed along with its place in the list. The handle
  // is asked again because r no longer points to a live record.
  EXPECT_EQ(units::effectAt(handle), nullptr);
  EXPECT_EQ(u.effects.lists[units::kActiveEffects].count, 0u);
}

TEST_F(UnitStats, ALaunchedUnitEndsAtTheEndOfItsRange) {
  std::vector<std::string> trace;
  core::gCallTrace = &trace;
  services_.delta = 0.1f;
  const struct {
    const char* name;
    uint32_t lifeState;
    uint8_t limit;
    float timer;
    bool dies, strikes_;
  } cases[] = {{"in range", 0, 1, 0.2f, false, false},
               {"past its range", 0, 1, 0.05f, true, false},
               {"striking at the end", 0, 1, 0.05f, false, true},
               {"without a range limit", 0, 0, 0.05f, false, false},
               {"knocked out", 1, 1, 0.05f, false, false}};
  // A new id for each case keeps its unit and its lines in the trace apart from the others.
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    Unit& u = make(id++, 46);
    u.current.health = u.stats.health = 5.0f;
    u.current.healthMax = 5.0f;
    u.lifeState = c.lifeState;
    u.timers.rangeLimit = c.limit;
    u.timers.strikesAtRangeEnd = c.strikes_ ? 1 : 0;
    // One tick takes off 0.1, so 0.2 stays in range and 0.05 runs out.
    u.timers.rangeTimer = c.timer;
    u.spawn.targetUnitId = 9;
    // A strike builds its hit list from the attack.
    u.current.primaryMin = u.current.primaryMax = 3.0f;
    // Running out matters only with a range limit and in life state 0; then the unit strikes if it
    // is set to and dies if not.
    units::tickVitalsAndEffects(u);
    const bool ended = c.dies || c.strikes_;
    // 9 is just a mark, as no unit has that id; both ways of ending clear it to -1.
    EXPECT_EQ(u.spawn.targetUnitId, ended ? -1 : 9);
    // This death sets life far below the -100 at which changeLife stops.
    EXPECT_EQ(u.current.health, c.dies ? -FLT_MAX : 5.0f);
    EXPECT_EQ(u.ai.aiState, c.dies ? 24 : 0);
    const std::string id_ = std::to_string(u.unitId);
    EXPECT_EQ(u.effects.lists[units::kPrimaryHitEffects].count, c.strikes_ ? 1u : 0u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "playUnitAudible " + id_ + " 2 0"), c.dies ? 1 : 0)
        << "the warning sound";
  }
}

TEST_F(UnitStats, ResistancesCritAndTheAttackValuesOfThePanel) {
  Unit& u = player(1, kCleric, 2);
  u.stats.attributes[4] = 20.0f;
  give(u, 48, 10.0f, 8);
  u.stats.thrownAttack = {4.0f, 2.0f, 0.5f};
  u.stats.attributes[1] = 100.0f;
  units::recomputeStats(u);
  // Attribute 4 at 20 gives 5 to each of the five resistances, and the cold effect adds 10 to slot
  // 1 alone.
  EXPECT_EQ(std::vector<float>(u.current.resistances, u.current.resistances + 5), (std::vector<float>{5, 15, 5, 5, 5}));
  // Dexterity 100 gives 0.2, where the monster without dexterity had 0.05.
  EXPECT_FLOAT_EQ(u.current.criticalHitChance, 0.2f);
  // At level 2 the thrown attack's middle is 4 + 2 * 1 = 6, spread by half to 3 and 9; dexterity
  // 100 then doubles both.
  EXPECT_FLOAT_EQ(u.current.secondaryMin, 3.0f * 2.0f);
  EXPECT_FLOAT_EQ(u.current.secondaryMax, 9.0f * 2.0f);
  EXPECT_FLOAT_EQ(units::secondaryAttackMaxDamage(u), 18.0f);

  // A skill in the attack slot: half and one and a half times its damage.
  database::SpellRecord& skill = addSpell(40);
  skill.effects.push_back(definition(18, -10.0f, -2.0f));
  skill.effects.push_back(definition(21, 4.0f));
  // Strength is not damage and must not count; neither must the price below, though it has the
  // same kind as the real damage.
  skill.effects.push_back(definition(5, 100.0f));
  database::EffectDefinition price = definition(18, -50.0f);
  price.price = true;
  skill.effects.push_back(price);
  u.skills.levels[40] = 3;
  u.setPrimaryAttackSkill(40);
  // At skill level 3 the life loss is 10 + 2 * 2 = 14, and kind 21 adds 4, making 18; half of that
  // is 9 and one and a half times is 27.
  EXPECT_FLOAT_EQ(units::primaryAttackMinDamage(u), 9.0f);
  EXPECT_FLOAT_EQ(units::primaryAttackMaxDamage(u), 27.0f);

  // The plain weapon formula, without a unit's bonuses: the middle is 10 + 2 * 2 = 14 at level 3,
  // and a fifth less or more gives 11.2 and 16.8.
  EXPECT_FLOAT_EQ(units::weaponMinDamage({10.0f, 2.0f, 0.2f}, 3), 11.2f);
  EXPECT_FLOAT_EQ(units::weaponMaxDamage({10.0f, 2.0f, 0.2f}, 3), 16.8f);
}

}  // namespace

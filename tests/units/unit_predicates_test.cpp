// The life-state predicates, hostility, reach, hearing and the experience
// table.
#include "units/unit_predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/units/stats_world.h"
#include "units/effect_kinds.h"
#include "units/noise_list.h"

namespace {

using units::Unit;

// Exercises the small questions other unit code asks: who is alive, who may be attacked, how far a
// unit reaches, what it hears and what experience a level takes. Each fixture test makes units,
// writes just the fields a predicate reads and compares the answer. Hearing also depends on the
// global noise list, which the test fills with pointers into the fixture. The experience table
// needs no world, so it stands outside the fixture.
class UnitPredicates : public units_testing::StatsWorld {
 protected:
  // The global list outlives the fixture, so it is emptied while noises_ still exists; otherwise a
  // later hearNoise would follow dangling pointers.
  void TearDown() override {
    units::clearNoiseList();
    StatsWorld::TearDown();
  }
  // The list holds pointers to these.
  std::vector<units::NoiseEvent> noises_ = std::vector<units::NoiseEvent>(8);
};

// State 1 separates the predicates: knocked out is not conscious, yet still alive. isAlive is
// therefore the opposite of isUnitDead, not of isKnockedOutOrDead.
TEST_F(UnitPredicates, LifeStatesAnswerEachPredicate) {
  const struct {
    uint32_t state;
    bool conscious, outOrDead, dead, alive;
  } cases[] = {{0, true, false, false, true}, {1, false, true, false, true}, {2, false, true, true, false}};
  Unit& u = make(1, kMonsterKind);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    u.lifeState = c.state;
    EXPECT_EQ(units::isConscious(u), c.conscious);
    EXPECT_EQ(units::isKnockedOutOrDead(u), c.outOrDead);
    EXPECT_EQ(units::isUnitDead(u), c.dead);
    EXPECT_EQ(units::isAlive(u), c.alive);
  }
}

// The relation is not symmetric: characters (1) are hostile to monsters (2), but monsters are not
// hostile to characters.
TEST_F(UnitPredicates, HostilityByFactionWithTrapsHatedByAll) {
  // Rows: the unit's faction; columns: the other's 0..4 and 7.
  const uint32_t factions[] = {0, 1, 2, 3, 4, 7};
  const bool hostile[6][6] = {
      {false, false, true, true, false, false},   // players
      {false, false, true, true, false, false},   // characters
      {true, false, false, true, false, false},   // monsters
      {true, true, true, false, true, true},      // traps
      {false, false, false, true, false, false},  // noncombatants
      {false, false, false, true, false, false},  // an unknown faction
  };
  Unit& a = make(1, kMonsterKind);
  Unit& b = make(2, kMonsterKind);
  // i and j are table positions, so index 5 means faction 7. Both units are of monster kind, which
  // keeps canAttack equal to isHostileTo here.
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      a.item.faction = factions[i];
      b.item.faction = factions[j];
      EXPECT_EQ(units::isHostileTo(a, b), hostile[i][j]) << factions[i] << " to " << factions[j];
      EXPECT_EQ(units::canAttack(a, b), hostile[i][j]);
    }
  }
}

TEST_F(UnitPredicates, APlayerMayBreakAContainerThatExplodes) {
  constexpr int32_t kContainerKind = 47;
  Unit& player = make(1, kPlayerKind);
  Unit& crate = make(2, kContainerKind);
  Unit& monster = make(3, kMonsterKind);
  crate.item.faction = 4;
  monster.item.faction = 2;
  // Faction 4 is not hostile to players, so only explodeOnOpen can turn this answer.
  EXPECT_FALSE(units::canAttack(player, crate));
  crate.item.explodeOnOpen = 1;
  EXPECT_TRUE(units::canAttack(player, crate));
  EXPECT_FALSE(units::isHostileTo(player, crate));
  EXPECT_FALSE(units::canAttack(monster, crate)) << "only players";
}

TEST_F(UnitPredicates, ReachAddsTheWeaponAtItsOwnLevel) {
  Unit& u = make(1, kMonsterKind);
  u.spawn.level = 3;
  u.ai.attackReach = {1.0f, 0.5f, 0.0f};
  // Base plus growth for each level above the first: 1.0 + 0.5 * 2 = 2.0 at level 3.
  EXPECT_FLOAT_EQ(units::attackReach(u), 2.0f);
  Unit& sword = carried(2, kSword, u, 6);
  // The sword's own level 2 counts, not the wielder's 3: 1.5 + 0.25 * 1 = 1.75.
  sword.spawn.level = 2;
  sword.ai.attackReach = {1.5f, 0.25f, 0.0f};
  EXPECT_FLOAT_EQ(units::attackReach(u), 2.0f + 1.75f);
}

TEST_F(UnitPredicates, StacksAndRecentDamage) {
  Unit& u = make(1, kSword);
  u.spawn.stackCount = 1;
  units::consumeOneFromStack(u);
  units::consumeOneFromStack(u);
  EXPECT_EQ(u.spawn.stackCount, 0u) << "never below 0";
  EXPECT_FLOAT_EQ(units::addRecentDamage(u, 2.5f), 2.5f);
  EXPECT_FLOAT_EQ(units::addRecentDamage(u, 1.0f), 3.5f);
}

TEST_F(UnitPredicates, HearingTakesTheLoudestNoiseOfItsRoomInRange) {
  Unit& u = make(1, kMonsterKind);
  u.spawn.position = {0.0f, 0.0f, 0.0f};
  u.ai.auralPerceptionRadius = 10.0f;
  u.ai.noiseSensitivity = 2.0f;
  u.ai.alertnessLevel = 1.0f;
  size_t used = 0;
  auto noise = [&](float strength, float x, uint32_t source, uint32_t room) {
    noises_[used] = units::NoiseEvent{strength, x, 0.0f, 0.0f, source, room};
    // Pointers are stored, so noises_ has its full size from the start and must not grow while the
    // list is in use.
    core::appendToPtrArray(units::gNoiseList(), &noises_[used++]);
  };
  noise(100.0f, 2.0f, 1, 0);    // its own
  noise(100.0f, 2.0f, 5, 1);    // another room
  noise(1000.0f, 20.0f, 5, 0);  // beyond the radius
  noise(4.0f, 2.0f, 5, 0);      // loudness 1
  noise(9.0f, 3.0f, 6, 0);      // also 1: not louder
  // Loudness is strength over squared distance: 4 / 2² and 9 / 3² are both 1, and the first one
  // stays. The three rejected noises would be louder (25, 25 and 2.5), so a missing filter shows.
  units::hearNoise(u);
  EXPECT_FLOAT_EQ(u.refs.heardLoudness, std::log(100.0f) * 2.0f);
  EXPECT_FLOAT_EQ(u.refs.heardPosition.x, 2.0f);
  EXPECT_FLOAT_EQ(u.ai.alertnessLevel, 1.0f + std::log(100.0f) * 2.0f);
  u.current.statusFlags[units::kDeafened] = 1;
  // Zeroed first, as the earlier result would otherwise remain; the noises are still listed, so
  // only the flag can silence them.
  u.refs.heardLoudness = 0.0f;
  units::hearNoise(u);
  EXPECT_EQ(u.refs.heardLoudness, 0.0f) << "deafened";
}

// Totals exist for levels 1 to 98; outside that range the answer is the largest uint32_t, which no
// experience count can exceed.
TEST(ExperienceTable, EndsAndTheLevelsWhereRoundingWouldDisagree) {
  const struct {
    int32_t level;
    uint32_t total;
  } cases[] = {{1, 500u},        {2, 1500u},        {9, 57715u},      {14, 176132u},     {16, 275207u},
               {17, 344008u},    {23, 1312287u},    {27, 3203826u},   {97, 3229426756u}, {98, 3520485254u},
               {0, 0xFFFFFFFFu}, {99, 0xFFFFFFFFu}, {-5, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    EXPECT_EQ(units::xpForLevel(c.level), c.total) << c.level;
    EXPECT_EQ(units::levelXpThreshold(c.level), c.total) << c.level;
  }
  for (int32_t level = 1; level < 98; ++level) {
    EXPECT_LT(units::xpForLevel(level), units::xpForLevel(level + 1)) << level;
  }
}

}  // namespace

// Knock-out, its penalties and recovery, death, and kill experience.
#include "units/life_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "tests/units/stats_world.h"
#include "tests/units/support/combat_client.h"
#include "units/unit_effects.h"

namespace {

using units::Unit;

// Runs the life-state update and the kill payout directly on units built with a chosen life, then
// reads the outcome from the unit's own fields, the message list in services_ and the commands
// caught by client_. A life below zero starts a fall: a player is knocked out and recovers as its
// behaviour timer runs down, while a monster or a crate dies for good. The messages, commands and
// unit table outlive a single case, so looping tests clear what they are about to check or give
// each unit a fresh id.
class LifeState : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    units::setUnitClientSlots(&client_);
  }
  void TearDown() override {
    // The slot holds a plain pointer to a member of this fixture, so it is emptied before the
    // fixture goes away.
    units::setUnitClientSlots(nullptr);
    StatsWorld::TearDown();
  }
  // Life is written to both the current and the base stats, with a maximum of 100 in each, so half
  // life is 50 and a negative argument makes a unit that falls on its next update.
  Unit& body(int32_t id, int32_t kind, float life) {
    Unit& u = make(id, kind);
    u.current.health = u.stats.health = life;
    u.current.healthMax = u.stats.healthMax = 100.0f;
    return u;
  }
  units_testing::CombatClient client_;
};

TEST_F(LifeState, AKnockedOutPlayerLosesATenthOfGoldAndExperience) {
  // Each loss is a tenth rounded to the nearest whole, halves upward: 5 gold loses 1 (0.5), 14
  // experience loses 1 (1.4) and 25 gold loses 3 (2.5). A purse or experience of 0 loses nothing
  // and adds no message of its own.
  const struct {
    uint32_t gold, experience;
    uint32_t goldLeft, experienceLeft;
    std::vector<std::string> messages;
  } cases[] = {
      {0, 0, 0, 0, {"You've been knocked out"}},
      {5, 14, 4, 13, {"You've been knocked out", "1 of your gold pieces vanish", "1 of your experience points vanish"}},
      {25,
       1000,
       22,
       900,
       {"You've been knocked out", "3 of your gold pieces vanish", "100 of your experience points vanish"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gold);
    services_.messages.clear();
    // The player takes id 1 again in each case, so the one from the case before has to leave the
    // table first.
    units::gUnitTable().clearUnitTable();
    Unit& player = body(1, kPlayerKind, -5.0f);
    // Both flags start at 1 so that the zeros checked below can only come from the knock-out.
    player.flags.selfPropelled = player.flags.collides = 1;
    player.gold = c.gold;
    player.stats.experience = c.experience;
    player.spawn.position = {3.0f, 0.0f, 4.0f};
    // A real target id, so that -1 afterwards shows the player let go of it.
    player.spawn.targetUnitId = 7;
    units::updateLifeState(player);
    EXPECT_EQ(player.lifeState, units::kLifeKnockedOut);
    EXPECT_EQ(player.gold, c.goldLeft);
    EXPECT_EQ(player.stats.experience, c.experienceLeft);
    EXPECT_EQ(services_.messages, c.messages);
    EXPECT_EQ(player.flags.selfPropelled, 0);
    EXPECT_EQ(player.flags.collides, 0);
    EXPECT_EQ(player.spawn.targetUnitId, -1);
    // The goal becomes the player's own position, so it has nowhere left to walk.
    EXPECT_FLOAT_EQ(player.spawn.goalPoint.x, 3.0f);
    EXPECT_FLOAT_EQ(player.ai.behaviorTimer, 10.0f);
  }
}

TEST_F(LifeState, AMonsterThatKnockedThePlayerOutIsToldToRob) {
  // The attacker's faction decides: 2 is sent the command, 1 is not, though both are the same kind
  // of unit.
  const struct {
    uint32_t faction;
    bool robs;
  } cases[] = {{2, true}, {1, false}};
  for (const auto& c : cases) {
    units::gUnitTable().clearUnitTable();
    client_.commands.clear();
    Unit& monster = make(2, kMonsterKind);
    monster.item.faction = c.faction;
    Unit& player = body(1, kPlayerKind, -1.0f);
    player.refs.lastAttacker = 2;
    units::updateLifeState(player);
    ASSERT_EQ(client_.commands.size(), c.robs ? 1u : 0u);
    if (c.robs) {
      EXPECT_EQ(client_.commands[0].type, 105u);
      // The command carries the id of the monster that is to rob, not that of its victim.
      EXPECT_EQ(client_.commands[0].a, 2);
    }
  }
  // A last attacker that names no unit sends nothing.
  client_.commands.clear();
  Unit& lone = body(3, kPlayerKind, -1.0f);
  lone.refs.lastAttacker = 40;
  units::updateLifeState(lone);
  EXPECT_TRUE(client_.commands.empty());
}

TEST_F(LifeState, TheKnockedOutPlayerRegainsHalfItsLifeOverTenSeconds) {
  Unit& player = body(1, kPlayerKind, -1.0f);
  units::updateLifeState(player);
  // Drops the knock-out message, so that the list compared at the end holds only the one for
  // waking up.
  services_.messages.clear();
  // The behaviour timer counts down with the AI; life follows it.
  int ticks = 0;
  // The limit of 200 ticks ends the loop if the player never gets up; the tick count check then
  // fails instead of the test hanging.
  while (player.lifeState == units::kLifeKnockedOut && ticks < 200) {
    // Only the life update is called here, so the test lowers the timer itself. From 10 seconds in
    // steps of 0.1 it takes about 100 ticks to run out, and float rounding may shift that by one.
    player.ai.behaviorTimer -= 0.1f;
    units::updateLifeState(player);
    ++ticks;
  }
  EXPECT_EQ(player.lifeState, units::kLifeUp);
  EXPECT_NEAR(ticks, 101, 1) << "up on the tick after life reached half";
  EXPECT_EQ(services_.messages, (std::vector<std::string>{"You come to your senses"}));
  EXPECT_EQ(player.flags.selfPropelled, 1);
  EXPECT_EQ(player.flags.collides, 1);
  EXPECT_GE(player.current.health, 50.0f - 1e-3f);
}

TEST_F(LifeState, OthersDieOnceAndTheDeadPlayerIsTold) {
  Unit& monster = body(2, kMonsterKind, -1.0f);
  units::updateLifeState(monster);
  EXPECT_EQ(monster.lifeState, units::kLifeDead);
  // Half of the maximum is the life at which a knocked-out player gets up, yet it does not bring
  // back a dead unit.
  monster.current.health = 50.0f;
  units::updateLifeState(monster);
  EXPECT_EQ(monster.lifeState, units::kLifeDead) << "never back";

  Unit& player = body(1, kPlayerKind, -1.0f);
  player.lifeState = units::kLifeDead;
  player.flags.selfPropelled = 1;
  units::updateLifeState(player);
  EXPECT_TRUE(services_.messages.empty()) << "already dead on entry";

  Unit& crate = body(3, 47, -1.0f);
  crate.refs.lastAttacker = 1;
  std::vector<std::string> trace;
  // The trace points at a local vector, so it is reset right after the call and before the vector
  // goes out of scope.
  core::gCallTrace = &trace;
  units::updateLifeState(crate);
  core::gCallTrace = nullptr;
  EXPECT_EQ(crate.lifeState, units::kLifeDead);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "openContainer unit=3 opener=1"), trace.end())
      << "its last attacker opens it";
}

TEST_F(LifeState, AUnitWithoutALifeMaximumStillFalls) {
  // With a maximum of 0 the limit is life strictly below 0: the monster at -1 dies, the other at
  // exactly 0 stays up.
  Unit& monster = body(2, kMonsterKind, -1.0f);
  monster.current.healthMax = 0.0f;
  units::updateLifeState(monster);
  EXPECT_EQ(monster.lifeState, units::kLifeDead);
  Unit& other = body(3, kMonsterKind, 0.0f);
  other.current.healthMax = 0.0f;
  units::updateLifeState(other);
  EXPECT_EQ(other.lifeState, units::kLifeUp);
}

TEST_F(LifeState, AKillPaysThePlayerOnce) {
  // Hit points grow by the second value for each level above the first, and the multiplier turns
  // them into experience. Level 1 gives 10 x 0.04 = 0.4, level 21 gives (10 + 20 x 5) x 0.04 =
  // 4.4; the fraction is dropped, but the pay is at least 1.
  database::UnitTypeRecord& t = type(300 + kMonsterKind);
  t.hitpoints[0] = 10.0f;
  t.hitpoints[1] = 5.0f;
  t.xpmultiplier = 0.04f;
  const struct {
    int32_t level;
    int32_t xp;
  } cases[] = {{1, 1}, {21, 4}};  // 0.4 raised to 1; 110 x 0.04 = 4.4
  Unit& player = make(1, kPlayerKind);
  // The table is not cleared between cases because the player must keep its kill count, so each
  // victim takes the next free id.
  int32_t id = 2;
  for (const auto& c : cases) {
    client_.commands.clear();
    Unit& monster = body(id++, kMonsterKind, -1.0f);
    monster.item.faction = 2;
    monster.current.level = c.level;
    monster.refs.lastAttacker = 1;
    units::awardKillExperience(monster);
    ASSERT_EQ(client_.commands.size(), 1u);
    EXPECT_EQ(client_.commands[0].type, 70u);
    EXPECT_EQ(client_.commands[0].a, 1);
    EXPECT_EQ(client_.commands[0].b, c.xp);
    EXPECT_EQ(monster.item.killExperienceAwarded, 1);
  }
  EXPECT_EQ(player.strike.killCount, 2u);
  // Run by the per-tick update: once paid, never again.
  Unit& paid = body(id, kMonsterKind, -1.0f);
  paid.item.faction = 2;
  paid.refs.lastAttacker = 1;
  paid.lifeState = units::kLifeDead;
  client_.commands.clear();
  // Three updates of the same dead monster send one command. Its kill brings the count to 3, after
  // the two from the cases above.
  for (int i = 0; i < 3; ++i) paid.updateUnit();
  EXPECT_EQ(client_.commands.size(), 1u);
  EXPECT_EQ(player.strike.killCount, 3u);
}

// The first victim is of a paying faction but was killed by a monster; the second was killed by a
// player but is of faction 1. Either condition alone is enough to stop the pay.
TEST_F(LifeState, NoPayForAKillByANonPlayerOrOfANonMonster) {
  Unit& monster = make(1, kMonsterKind);
  Unit& victim = body(2, kMonsterKind, -1.0f);
  victim.item.faction = 2;
  victim.refs.lastAttacker = 1;
  units::awardKillExperience(victim);
  Unit& player = make(3, kPlayerKind);
  Unit& character = body(4, kMonsterKind, -1.0f);
  character.item.faction = 1;
  character.refs.lastAttacker = 3;
  units::awardKillExperience(character);
  EXPECT_TRUE(client_.commands.empty());
  EXPECT_EQ(monster.strike.killCount + player.strike.killCount, 0u);
  // The mark is set even though nothing was paid, so a refused kill counts as settled too.
  EXPECT_EQ(character.item.killExperienceAwarded, 1);
}

}  // namespace

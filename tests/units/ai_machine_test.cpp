// The AI's per-frame machine: perception, alertness, level matching and the
// decision, on monsters and player units in box rooms.
#include "units/ai_machine.h"

#include <cmath>

#include "core/config_table.h"
#include "tests/units/support/ai_world.h"
#include "units/ai_state.h"
#include "units/effect_kinds.h"
#include "units/unit_seams.h"

namespace {

using units::AiState;
using units::Unit;
using units_testing::AiWorld;

// The machine's aiState field is compared as an int32_t throughout, so expected values are
// converted here once instead of at each comparison.
int32_t state(AiState s) { return static_cast<int32_t>(s); }

// Fixture for the alertness and decision tests. Those that loop over cases call watcher once per
// row and clear the unit table at the end of the row, so ids 1 and 2 can be made afresh. A
// reference from watcher must not be used after that clear.
class AiMachine : public AiWorld {
 protected:
  // A monster at the origin of room 0 whose target is the player 10 m away.
  Unit& watcher(float alertness, bool seen) {
    // The player has to exist as unit 1 before the monster's target id points at it. Only x
    // differs, 20 against 10, which gives the 10 m.
    Unit& p = player(1, {10.0f, 0.9f, 20.0f});
    (void)p;
    Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
    // Target, alertness and sight are written directly, so a test can call one stage of the
    // machine without running perception first.
    m.spawn.targetUnitId = 1;
    m.ai.alertnessLevel = alertness;
    m.ai.targetSeen = seen ? 1 : 0;
    return m;
  }
};

TEST_F(AiMachine, UnseenTargetThresholdsPickTaskLookOrSeek) {
  const struct {
    float alertness;
    int32_t expected;
    bool toTask;
  } cases[] = {
      {0.1f, state(AiState::Idle), false}, {0.2f, state(AiState::Task), true},     {0.3f, state(AiState::Look), false},
      {0.5f, state(AiState::Look), false}, {0.5001f, state(AiState::Seek), false}, {1.2f, state(AiState::Seek), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alertness);
    Unit& m = watcher(c.alertness, false);
    // 9 differs from both values expected below, so a timer that was never written cannot pass.
    m.ai.behaviorTimer = 9.0f;
    EXPECT_EQ(units::chooseByAlertness(m), c.toTask);
    EXPECT_EQ(m.ai.aiState, c.expected);
    if (c.toTask) {
      EXPECT_EQ(m.spawn.targetUnitId, -1) << "the task drops the target";
      EXPECT_FLOAT_EQ(m.ai.behaviorTimer, 4.0f) << "the task delay";
    } else if (c.expected == state(AiState::Look) || c.expected == state(AiState::Seek)) {
      EXPECT_FLOAT_EQ(m.ai.behaviorTimer, -0.01f) << "looking and seeking act at once";
    }
    units::gUnitTable().clearUnitTable();
  }
}

// With the target in sight the bands are: up to 0.3 the state is kept, up to 0.5 Watch, then
// Track, and at 0.7 Engage. The last step also needs room around the target: with 7 engaged one
// more may join, with 8 the unit stays in Track although 0.9 is well past the threshold.
TEST_F(AiMachine, SeenTargetThresholdsAndTheEngageCap) {
  const struct {
    float alertness;
    uint32_t engaged;
    int32_t before;
    int32_t expected;
  } cases[] = {
      {0.3f, 0, state(AiState::Idle), state(AiState::Idle)},
      {0.31f, 0, state(AiState::Idle), state(AiState::Watch)},
      {0.5f, 0, state(AiState::Idle), state(AiState::Watch)},
      {0.51f, 0, state(AiState::Idle), state(AiState::Track)},
      {0.7f, 0, state(AiState::Track), state(AiState::Engage)},
      {0.7f, 7, state(AiState::Track), state(AiState::Engage)},
      // The ninth would-be engager keeps what it was doing.
      {0.9f, 8, state(AiState::Track), state(AiState::Track)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alertness << " engaged " << c.engaged);
    Unit& m = watcher(c.alertness, true);
    // The starting state matters in the rows that expect no change: Idle at 0.3 and Track at the
    // full cap must both come through untouched.
    m.ai.aiState = c.before;
    // The count of engagers is kept on the target, not on the monster, so it is set on player 1.
    units::gUnitTable().unitAt(1)->engagedCount = c.engaged;
    EXPECT_FALSE(units::chooseByAlertness(m));
    EXPECT_EQ(m.ai.aiState, c.expected);
    units::gUnitTable().clearUnitTable();
  }
}

// The gain depends on the distance band and stops once the unit is alert enough for it. At 4 m,
// inside the aggro radius, 0.3 gains 0.47 but 0.71 gains nothing; at 10 m the gain is 0.27 and
// 0.51 gets none; at 15 m it is 0.17; at 25 m, beyond sight, only the calming of 0.0004 is left.
TEST_F(AiMachine, AlertnessRisesBySeenDistanceAndDamage) {
  // Aggro 5, sight 20: the middle band ends at 12.5. Full health calms by
  // step x 0.008 a frame.
  const float calm = 0.05f * 0.008f;
  const struct {
    float distance;
    float before;
    float after;
  } cases[] = {
      {4.0f, 0.3f, 0.77f - calm},   {4.0f, 0.71f, 0.71f - calm}, {10.0f, 0.3f, 0.57f - calm},
      {10.0f, 0.51f, 0.51f - calm}, {15.0f, 0.2f, 0.37f - calm}, {25.0f, 0.3f, 0.3f - calm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " from " << c.before);
    Unit& m = watcher(c.before, true);
    m.aiExtra.targetDistance = c.distance;
    units::updateAlertness(m);
    EXPECT_NEAR(m.ai.alertnessLevel, c.after, 1e-6f);
    units::gUnitTable().clearUnitTable();
  }
  Unit& hit = watcher(0.2f, false);
  // Damage counts three times over: 0.2 + 3 x 0.2 = 0.8, less one frame of calming. The target is
  // unseen, so distance adds nothing.
  hit.motion.recentDamage = 0.2f;
  units::updateAlertness(hit);
  EXPECT_NEAR(hit.ai.alertnessLevel, 0.8f - calm, 1e-6f);
  hit.ai.alertnessLevel = 3.0f;
  units::updateAlertness(hit);
  EXPECT_FLOAT_EQ(hit.ai.alertnessLevel, 1.5f) << "the ceiling";
  // The damage has to be cleared first, or its 0.6 would lift the level and hide the lower bound.
  hit.motion.recentDamage = 0.0f;
  hit.ai.alertnessLevel = 0.0f;
  units::updateAlertness(hit);
  EXPECT_FLOAT_EQ(hit.ai.alertnessLevel, 0.05f) << "never below the arousal level";
  // A unit without maximum health does not divide by zero: it just stays.
  hit.current.health = hit.current.healthMax = 0.0f;
  hit.ai.alertnessLevel = 0.4f;
  units::updateAlertness(hit);
  EXPECT_FLOAT_EQ(hit.ai.alertnessLevel, 0.4f);
}

// The stages must run in order within one frame. Perception finds the player at 4 m, that distance
// raises alertness from 0.3 to 0.7696, and the decision then reads the new value, which is over
// the 0.7 needed to engage. Deciding before the rise would have left the unit idle at 0.3.
TEST_F(AiMachine, OneFrameSpotsANearbyPlayerAndEngages) {
  player(1, {20.0f, 0.9f, 24.0f});
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  m.ai.alertnessLevel = 0.3f;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.spawn.targetUnitId, 1);
  EXPECT_EQ(m.ai.targetSeen, 1);
  EXPECT_FLOAT_EQ(m.aiExtra.targetDistance, 4.0f);
  EXPECT_GT(m.ai.alertnessLevel, 0.76f);
  EXPECT_EQ(m.ai.aiState, state(AiState::Engage));
  EXPECT_EQ(m.aiExtra.levelMatched, 1);
}

// Player 1 is 15 m away in slot 0 and player 3 is 3 m away in slot 5, so a search that stopped at
// the first filled slot would choose wrongly. Player 4 stands in room 1 and must lose to both.
TEST_F(AiMachine, PerceptionPicksTheNearestSlotAndLosesWhatItCannotSee) {
  player(1, {20.0f, 0.9f, 35.0f}, 0);
  player(3, {20.0f, 0.9f, 23.0f}, 5);
  Unit& far = player(4, {1.0f, 0.9f, 1.0f}, 2, 1);
  addRoom(1);
  (void)far;
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  units::updatePerception(m);
  EXPECT_EQ(m.spawn.targetUnitId, 3) << "same room and nearest, whatever its slot";
  EXPECT_EQ(units::nearestPlayerUnit(m), 3);

  // Blindness takes away the sight of a player only 3 m off, and the distance goes back to the
  // no-target value instead of keeping the old 3.
  m.current.statusFlags[units::kBlinded] = 1;
  units::updatePerception(m);
  EXPECT_EQ(m.ai.targetSeen, 0);
  EXPECT_FLOAT_EQ(m.aiExtra.targetDistance, units::kNoTargetDistance);
  m.current.statusFlags[units::kBlinded] = 0;

  units::gUnitTable().unitAt(3)->lifeState = units::kLifeKnockedOut;
  // Raised well above 0.1 so that the drop caused by the knocked-out target shows.
  m.ai.alertnessLevel = 1.0f;
  units::updatePerception(m);
  EXPECT_FLOAT_EQ(m.ai.alertnessLevel, 0.1f) << "a beaten target calms the unit";
  EXPECT_EQ(m.ai.targetSeen, 0);
}

TEST_F(AiMachine, APlayerInAnotherRoomIsTakenOnlyWithNoneCloser) {
  addRoom(1);
  player(4, {1.0f, 0.9f, 1.0f}, 0, 1);
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  units::updatePerception(m);
  EXPECT_EQ(m.spawn.targetUnitId, 4);
  // No portal joins the rooms: perception stops before it places the target.
  EXPECT_EQ(m.ai.targetSeen, 0);
  EXPECT_FLOAT_EQ(m.aiExtra.targetDistance, 0.0f);

  // Only the slots are emptied; unit 4 is still in the unit table. Perception therefore has to
  // find players through the slots, and an empty set of them drops the target already held.
  for (int32_t& slot : ai_.slots) slot = -1;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.spawn.targetUnitId, -1);
  EXPECT_EQ(m.ai.aiState, state(AiState::Idle)) << "no player units: idle";
}

// Calls the decision alone, on one unit that carries its state from step to step, so each block
// changes just what its rule needs. The order of precedence shows in the results: death comes
// before robbing, and a beaten target before alertness.
TEST_F(AiMachine, DecisionRulesFearDeathAndDefeatedTargets) {
  Unit& m = watcher(0.4f, true);
  m.current.statusFlags[units::kFeared] = 1;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Flee)) << "fear alone, at full health";
  // At 0.6 a seen target means Track, so the result proves that the choice went back to alertness
  // while the fear flag is still set.
  m.ai.hasFled = 1;
  m.ai.alertnessLevel = 0.6f;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Track)) << "once fled it no longer flees";

  m.current.statusFlags[units::kFeared] = 0;
  m.current.health = 1.0f;
  m.ai.alertnessLevel = 0.4f;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Watch)) << "low health alone never flees";

  units::gUnitTable().unitAt(1)->lifeState = units::kLifeDead;
  // Against a living target 0.9 would mean Engage. The dead one sends the unit to its task and
  // calms it to 0.1.
  m.ai.alertnessLevel = 0.9f;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Task));
  EXPECT_FLOAT_EQ(m.ai.alertnessLevel, 0.1f);
  EXPECT_EQ(m.ai.targetSeen, 0);

  m.ai.robbing = 1;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Rob)) << "a thief robs a beaten target";

  // The robbing flag is still set and the target still dead, so Death here also shows that it
  // outranks Rob.
  m.current.health = 0.0f;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Death)) << "health exactly 0";
}

TEST_F(AiMachine, AnUnseenHitIsSeenInTheSameFramesDecision) {
  player(1, {20.0f, 0.9f, 38.0f});
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  m.spawn.targetUnitId = 1;
  // The player is 18 m away, outside this 10 m radius, so sight alone would not find it; the hit
  // does. Alertness ends at 0.3496: the base 0.05 plus three times the damage of 0.1, less the
  // calming.
  m.ai.visualPerceptionRadius = 10.0f;
  m.motion.recentDamage = 0.1f;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.targetSeen, 1);
  EXPECT_NEAR(m.ai.alertnessLevel, 0.05f + 0.3f - 0.05f * 0.008f, 1e-6f);
}

TEST_F(AiMachine, DyingRunsThroughDeathDeadAndDecay) {
  Unit& m = watcher(0.4f, true);
  m.current.health = -1.0f;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Death));
  EXPECT_EQ(m.spawn.targetUnitId, -1);
  // Less than one step of 0.05, so the very next frame runs the timer out and moves the unit on.
  // The same shortcut is used for the wait in Dead below.
  m.ai.behaviorTimer = 0.04f;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Dead));
  EXPECT_GE(m.ai.behaviorTimer, 6.0f);
  EXPECT_LE(m.ai.behaviorTimer, 10.0f);
  EXPECT_EQ(m.flags.collides, 0);
  m.ai.behaviorTimer = 0.01f;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::CompletelyDead)) << "Decay's handler ends the sequence";
}

// Everything here argues for another state: a seen target at alertness 1.0 would mean Engage and
// health 0 would mean Death. The type has to be tested before both. The decision also refreshes
// halfHeight from height, 3 / 2 = 1.5.
TEST_F(AiMachine, TypeOneFiftyFiveAlwaysFollowsTheCursor) {
  Unit& m = watcher(1.0f, true);
  m.spawn.unitTypeId = 155;
  m.motion.height = 3.0f;
  m.current.health = 0.0f;
  units::decideBehavior(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::FollowCursor));
  EXPECT_FLOAT_EQ(m.motion.halfHeight, 1.5f);
}

TEST_F(AiMachine, NoAiRunsOnlyTheTimers) {
  player(1, {20.0f, 0.9f, 22.0f});
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  // Fully alert with a player 2 m away, this unit would engage in a normal frame, so Idle and the
  // missing target show that perception and decision were both skipped. The timers still lose one
  // step of 0.05.
  m.ai.alertnessLevel = 1.0f;
  m.ai.behaviorTimer = 1.0f;
  m.ai.attackTimer = -3.0f;
  core::gConfig().setConfigInt(cfg::kNoAI, 1);
  units::updateUnitAi(&m);
  EXPECT_FLOAT_EQ(m.ai.behaviorTimer, 0.95f);
  EXPECT_FLOAT_EQ(m.ai.attackTimer, -3.05f) << "no lower bound";
  EXPECT_EQ(m.spawn.targetUnitId, -1);
  EXPECT_EQ(m.ai.aiState, state(AiState::Idle));
}

// Types 140 .. 213 remember the level of the first player they met.
TEST_F(AiMachine, LevelMemoryKeepsTheFirstLevelWithinSix) {
  // The second unit takes the remembered level if its own is at most six away: 9 against 3 is six
  // and becomes 3, while 10 is seven away and stays 10. The last row shows the same from above, 7
  // being raised to 12.
  const struct { int32_t first, second, expectedSecond; } cases[] = {{3, 8, 3}, {3, 9, 3}, {3, 10, 10}, {12, 7, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    // The memory belongs to the instance, so clearing the unit table between rows does not empty
    // it.
    units::clearLevelMemory(*instance_);
    Unit& a = monster(2, {1.0f, 0.9f, 1.0f});
    Unit& b = monster(3, {2.0f, 0.9f, 1.0f});
    // The table starts at type 140, so type 150 uses entry 10, the one read below.
    a.spawn.unitTypeId = b.spawn.unitTypeId = 150;
    units::matchLevelToTarget(a, static_cast<float>(c.first));
    units::matchLevelToTarget(b, static_cast<float>(c.second));
    EXPECT_EQ(a.spawn.level, c.first);
    EXPECT_EQ(b.spawn.level, c.expectedSecond);
    EXPECT_EQ(b.current.level, c.expectedSecond);
    EXPECT_FLOAT_EQ(instance_->levelTable[10], static_cast<float>(c.first)) << "the memory keeps the first";
    EXPECT_EQ(b.aiExtra.levelMatched, 1);
    // Health grows by 2 a level from 10 at level 1: level 3 gives 14, level 10 gives 28.
    const float healthAtLevel = 10.0f + 2.0f * static_cast<float>(c.expectedSecond - 1);
    EXPECT_FLOAT_EQ(b.current.healthMax, healthAtLevel) << "stats recomputed at the new level";
    EXPECT_FLOAT_EQ(b.current.health, healthAtLevel);
    EXPECT_FLOAT_EQ(b.stats.health, healthAtLevel);
    units::gUnitTable().clearUnitTable();
  }
  // An entry of -1 means that no level is remembered for the type.
  units::clearLevelMemory(*instance_);
  for (float v : instance_->levelTable) EXPECT_FLOAT_EQ(v, -1.0f);
}

TEST_F(AiMachine, LevelMemoryPassesOverBossesAndOtherTypes) {
  Unit& boss = monster(2, {1.0f, 0.9f, 1.0f});
  boss.spawn.unitTypeId = 150;
  boss.spawn.affixIds[4] = 17;
  units::matchLevelToTarget(boss, 7.4f);
  EXPECT_EQ(boss.spawn.level, 7);
  EXPECT_FLOAT_EQ(instance_->levelTable[10], -1.0f) << "an affixed unit leaves the memory alone";

  Unit& other = monster(3, {1.0f, 0.9f, 1.0f});
  // One past the last remembered type, 213, so no entry may change.
  other.spawn.unitTypeId = 214;
  units::matchLevelToTarget(other, 4.5f);
  EXPECT_EQ(other.spawn.level, 5) << "rounded half up";
  for (float v : instance_->levelTable) EXPECT_FLOAT_EQ(v, -1.0f);
}

// Whole frames as the think pass runs them: a monster grows alert as the
// player closes in, fights, flees in fear, dies, sinks and goes.
TEST_F(AiMachine, FramesFromFirstSightToTheCorpsesRelease) {
  Unit& p = player(1, {20.0f, 0.9f, 35.0f});
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  m.spawn.targetUnitId = 1;  // met before: no level matching
  // One frame is run at each distance: 15, 10 and 4 m, one in each of the three alertness bands.
  // Alertness carries over between frames, which is why the states climb in order.
  const struct {
    float playerZ;
    int32_t expected;
  } approach[] = {{35.0f, state(AiState::Watch)}, {30.0f, state(AiState::Track)}, {24.0f, state(AiState::Engage)}};
  for (const auto& step : approach) {
    SCOPED_TRACE(step.playerZ);
    p.spawn.position.z = step.playerZ;
    units::updateUnitAi(&m);
    EXPECT_EQ(m.ai.targetSeen, 1);
    EXPECT_EQ(m.ai.aiState, step.expected);
  }
  // Engage (its stand-in for now) closes in on the target.
  EXPECT_FLOAT_EQ(m.spawn.goalPoint.z, 24.0f);

  // The flag is left set for the rest of the test. With nowhere to run the first frame sets
  // hasFled, and that alone keeps the second from choosing Flee again.
  m.current.statusFlags[units::kFeared] = 1;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Flee));
  EXPECT_EQ(m.ai.hasFled, 1) << "no portal out of the room: cornered";
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Engage)) << "still feared, the cornered unit turns to fight";

  m.current.health = 0.0f;
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Death));
  units::updateUnitAi(&m);
  EXPECT_EQ(m.ai.aiState, state(AiState::Dead));
  // Taken on entering Dead, before the body starts to sink.
  const float bodyY = m.spawn.position.y;
  int frames = 0;
  // The limit of 400 frames is 20 seconds, twice the longest stay in Dead, so a unit stuck in the
  // state fails the test instead of hanging it.
  while (m.ai.aiState == state(AiState::Dead) && frames < 400) {
    units::updateUnitAi(&m);
    ++frames;
  }
  // Six to ten seconds at 0.05 a step are 120 to 200 frames; one frame either way allows for
  // rounding in the timer.
  EXPECT_GE(frames, 6 / 0.05 - 1);
  EXPECT_LE(frames, 10 / 0.05 + 1);
  // The last five seconds sink the 2 m body by 0.05 a frame.
  EXPECT_NEAR(m.spawn.position.y, bodyY - 0.05f * (5.0f / 0.05f), 0.1f);
  EXPECT_EQ(m.ai.aiState, state(AiState::CompletelyDead));
  ai_.shutting = true;
  // Runs the state's handler directly, without the rest of the frame, and expects it to queue
  // nothing.
  units::runBehaviorState(m);
  EXPECT_EQ(units::gUnitTable().pending.count, 0u) << "nothing runs once completely dead";
}

}  // namespace

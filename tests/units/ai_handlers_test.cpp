// The behaviour handlers and the state setters: goals, look points, timers
// and the draws they make, on units in box rooms.
#include "units/ai_handlers.h"

#include <cmath>
#include <vector>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "tests/units/support/ai_world.h"
#include "units/ai_enter.h"
#include "units/ai_machine.h"
#include "units/ai_state.h"
#include "units/effect_kinds.h"
#include "units/loot_generator.h"
#include "units/unit_seams.h"
#include "world/portals/portal.h"

namespace {

using core::Vector3;
using units::AiState;
using units::Unit;
using units_testing::AiWorld;

// Units keep their state as a plain int32_t, so the scoped enum has to be converted for
// assignments and comparisons.
int32_t state(AiState s) { return static_cast<int32_t>(s); }

void expectPoint(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class AiHandlers : public AiWorld {
 protected:
  // Both random channels get fixed seeds after the world is set up, so the points and pauses the
  // handlers draw are the same on each run.
  void SetUp() override {
    AiWorld::SetUp();
    core::gRandomChannels().initRandomChannel(core::kRandomUnit, 7, 0, 0);
    core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 11, 0, 0);
  }
  // A test's loot factory must not outlive the locals it writes to.
  void TearDown() override {
    units::gLootGenerator().restoreDefaults();
    AiWorld::TearDown();
  }
  // A flier: its fly drive is at least its foot drive.
  static void makeFlier(Unit& u) { u.motion.driveForces[3] = u.motion.driveForces[0]; }
  // Rooms 1 and 2 joined by door 5 at room 1's far wall (z = 10).
  world::Portal& joinedRooms() {
    // Each side of the door has its own face: z = 10 seen from room 1 and z = 0 seen from room 2,
    // both centred on x = 5, y = 1.5. The flee and hunt goals below are worked out from these
    // faces and the 0.2 wall.
    world::Room& a = addRoom(1);
    world::Room& b = addRoom(2);
    world::Portal& door = addDoor(5, a, b);
    door.sides[0].innerFace = {{4.0f, 0.0f, 10.0f}, {6.0f, 3.0f, 10.0f}};
    door.sides[0].wallAcross = {0.0f, 0.0f, 1.0f};
    door.sides[0].wallThickness = 0.2f;
    door.sides[1].innerFace = {{4.0f, 0.0f, 0.0f}, {6.0f, 3.0f, 0.0f}};
    door.sides[1].wallAcross = {0.0f, 0.0f, -1.0f};
    return door;
  }
};

TEST_F(AiHandlers, EnterSettersStartTheirTimers) {
  // The timers tell the setters apart: 1.25 is the animation's length set in the loop, 2.0 is
  // Bored's own time, and -0.01 has already run out, so that the handler picks a point on its
  // first run. 9.0 is the loop's starting value, left alone by the setter.
  const struct {
    void (*enter)(Unit&);
    int32_t state;
    float timer;
  } cases[] = {
      {units::enterTask, state(AiState::Task), 1.25f},
      {units::enterIdle, state(AiState::Idle), 1.25f},
      {units::enterBored, state(AiState::Bored), 2.0f},
      {units::enterLook, state(AiState::Look), -0.01f},
      {units::enterSeek, state(AiState::Seek), -0.01f},
      {units::enterWatch, state(AiState::Watch), 9.0f},
      {units::enterTrack, state(AiState::Track), 9.0f},
      {units::enterApproach, state(AiState::Approach), 9.0f},
      {units::enterEngage, state(AiState::Engage), 9.0f},
      {units::enterDodge, state(AiState::Dodge), 9.0f},
      {units::enterRetreat, state(AiState::Retreat), 9.0f},
      {units::enterFlee, state(AiState::Flee), 9.0f},
      {units::enterHunt, state(AiState::Hunt), 9.0f},
      {units::enterAmble, state(AiState::Amble), 9.0f},
      {units::enterFlit, state(AiState::Flit), 9.0f},
      {units::enterSoar, state(AiState::Soar), 9.0f},
      {units::enterLurk, state(AiState::Lurk), 9.0f},
      {units::enterPatrol, state(AiState::Patrol), 9.0f},
      {units::enterDefend, state(AiState::Defend), 9.0f},
      {units::enterDecay, state(AiState::Decay), 9.0f},
      {units::enterRob, state(AiState::Rob), 9.0f},
      {units::enterFollowCursor, state(AiState::FollowCursor), 9.0f},
      {units::enterCompletelyDead, state(AiState::CompletelyDead), 9.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(units::aiStateName(c.state));
    Unit& m = monster(2, {5.0f, 0.9f, 5.0f});
    // The unit starts in Watch, or in Idle for the Watch row, so the expected state never holds
    // before the setter is called.
    m.ai.aiState = state(AiState::Watch) == c.state ? state(AiState::Idle) : state(AiState::Watch);
    m.animation.duration = 1.25f;
    m.ai.behaviorTimer = 9.0f;
    c.enter(m);
    EXPECT_EQ(m.ai.aiState, c.state);
    EXPECT_FLOAT_EQ(m.ai.behaviorTimer, c.timer);
    // The next row makes its monster under id 2 again, so the table is emptied first.
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(AiHandlers, EnterSettersSideEffects) {
  Unit& m = monster(2, {5.0f, 0.9f, 5.0f});
  m.ai.idleAnimTimer = 3.0f;
  m.ai.aiState = state(AiState::Watch);
  units::enterIdle(m);
  EXPECT_FLOAT_EQ(m.ai.idleAnimTimer, 0.0f) << "reset when coming from another state";
  m.ai.idleAnimTimer = 3.0f;
  // Entering Idle from Idle is no change of state, so the timer keeps its 3.0.
  units::enterIdle(m);
  EXPECT_FLOAT_EQ(m.ai.idleAnimTimer, 3.0f);

  m.aiExtra.robStep = 3;
  units::enterRob(m);
  EXPECT_EQ(m.aiExtra.robStep, 0) << "a new theft starts at its first step";
  m.aiExtra.robStep = 3;
  units::enterRob(m);
  EXPECT_EQ(m.aiExtra.robStep, 3) << "Rob again keeps its step";

  // From (5, 0.9, 5), points 1 and 2 are both 1 m away on the ground, and the lower index wins.
  // For a flier the 6.1 m of height counts too, making point 1 about 6.2 m away, so point 2 is
  // nearest.
  m.refs.patrolPoints = {{9.0f, 0.9f, 9.0f}, {5.0f, 7.0f, 6.0f}, {5.0f, 0.9f, 6.0f}, {1.0f, 0.9f, 1.0f}};
  units::enterPatrol(m);
  EXPECT_EQ(m.refs.patrolIndex, 1) << "a walker ignores the height; the first on a tie";
  makeFlier(m);
  units::enterPatrol(m);
  EXPECT_EQ(m.refs.patrolIndex, 2);
  // With no points the index falls back to 0 instead of keeping the 2 from before.
  m.refs.patrolPoints.clear();
  units::enterPatrol(m);
  EXPECT_EQ(m.refs.patrolIndex, 0);

  Unit& trap = make(3, 45, 0, {1.0f, 0.0f, 1.0f});
  trap.ai.aiState = state(AiState::Dead);
  units::enterDecay(trap);
  EXPECT_EQ(trap.ai.aiState, state(AiState::Dead)) << "traps stay dead";
  units::enterDead(trap);
  EXPECT_EQ(trap.flags.collides, 1) << "a dead trap still collides";
}

TEST_F(AiHandlers, DefaultBehaviourStartsItsStateAndRunsItOnce) {
  // Indexed by the type's defaultAIBehavior. Both 0 and 1 mean Idle, and 21, one past the table,
  // falls back to Idle as well.
  const AiState expected[] = {AiState::Idle,     AiState::Idle,   AiState::Bored,  AiState::Task,    AiState::Look,
                              AiState::Seek,     AiState::Hunt,   AiState::Amble,  AiState::Flit,    AiState::Soar,
                              AiState::Lurk,     AiState::Patrol, AiState::Defend, AiState::Watch,   AiState::Track,
                              AiState::Approach, AiState::Engage, AiState::Dodge,  AiState::Retreat, AiState::Flee,
                              AiState::Death};
  database::UnitTypeRecord* type = database::gDatabase().unitTypeById(339);
  for (int32_t behaviour = 0; behaviour <= 21; ++behaviour) {
    SCOPED_TRACE(behaviour);
    // startDefaultBehavior looks the behaviour up in the type's record by the id it is given, so
    // the loop changes the record and not the unit.
    type->defaultAIBehavior = behaviour;
    Unit& m = monster(2, {5.0f, 0.9f, 5.0f});
    m.ai.aiState = state(AiState::Task);
    units::startDefaultBehavior(m, 339);
    EXPECT_EQ(m.ai.aiState, state(behaviour < 21 ? expected[behaviour] : AiState::Idle));
    units::gUnitTable().clearUnitTable();
  }
  // The handler ran once: Lurk's goal is the no-goal point.
  type->defaultAIBehavior = 10;
  Unit& lurker = monster(2, {5.0f, 0.9f, 5.0f});
  units::startDefaultBehavior(lurker, 339);
  expectPoint(lurker.spawn.goalPoint, units::kNoGoalPoint, "lurk");
}

TEST_F(AiHandlers, DeathHandsBackStolenItemsAndDropsLoot) {
  Unit& p = player(1, {2.0f, 0.9f, 2.0f});
  // The player's level is above the thief's 4, which shows whose level sets the gold.
  p.current.level = 6;
  Unit& thief = monster(2, {7.0f, 0.9f, 8.0f});
  thief.spawn.dungeonIndex = 0;
  thief.current.level = 4;
  thief.spawn.targetUnitId = 1;
  thief.markers.textures[0] = 77;
  Unit& ring = item(10);
  Unit& gem = item(11);
  ring.spawn.holderId = gem.spawn.holderId = 2;
  // The stolen items sit in two different containers, so handing back only the first one found
  // would fail.
  core::appendToIdArray(thief.containers[12], 10);
  core::appendToIdArray(thief.containers[15], 11);
  thief.animation.duration = 1.5f;
  // Draws fixed at 0.5 and the low end: not an empty death, no item, and
  // the run's first drop of kind 9 still gives one pile.
  std::vector<units::LootCreation> made;
  units::LootGenerator& loot = units::gLootGenerator();
  loot.restoreDefaults();  // the had-gold flags of earlier deaths in this process
  loot.uniform = [] { return 0.5f; };
  loot.randomInt = [](int32_t lo, int32_t) { return lo; };
  // Records each drop instead of creating a unit, so the test can read what the death asked for.
  loot.create = [&made](const units::LootCreation& c) {
    made.push_back(c);
    return 0;
  };
  units::enterDeath(thief);
  EXPECT_EQ(thief.ai.aiState, state(AiState::Death));
  EXPECT_FLOAT_EQ(thief.ai.behaviorTimer, 1.5f);
  // A dying unit lets go of its target.
  EXPECT_EQ(thief.spawn.targetUnitId, -1);
  // The items come to lie where the thief died: no holder, the thief's room and its x and z.
  for (const Unit* it : {&ring, &gem}) {
    EXPECT_EQ(it->spawn.holderId, -1);
    EXPECT_EQ(it->spawn.roomIndex, 0);
    EXPECT_NEAR(it->spawn.position.x, 7.0f, 1e-4f);
    EXPECT_NEAR(it->spawn.position.z, 8.0f, 1e-4f);
  }
  EXPECT_EQ(thief.containers[12].count + thief.containers[15].count, 0u);
  // One message for each item handed back, not one for the whole death.
  EXPECT_EQ(ai_.messages, (std::vector<std::string>{"You found your stolen items", "You found your stolen items"}));
  EXPECT_EQ(thief.markers.textures[0], render::kNoTexture) << "the stolen-item icon goes";
  // Gold of the larger level 6 at factor 2, halved by the 0.5 draws.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].spec.unitType, units::kGoldUnitType);
  // 6 * 2 * 0.5 = 6. The thief's own level 4 would have given 4.
  EXPECT_EQ(made[0].spec.stackCount, 6u);
  EXPECT_EQ(made[0].dungeon, 0);
  EXPECT_EQ(made[0].room, 0);
  // Emptied so that a drop by the bolt below could not hide behind the thief's.
  made.clear();

  Unit& bolt = make(3, 46, 0, {1.0f, 0.5f, 1.0f});
  bolt.item.faction = 2;
  bolt.animation.duration = 1.5f;
  units::enterDeath(bolt);
  // A projectile does not play out its 1.5 s animation: its timer is 0 and it disappears at once.
  EXPECT_FLOAT_EQ(bolt.ai.behaviorTimer, 0.0f);
  EXPECT_EQ(bolt.flags.visible, 0);
  EXPECT_TRUE(made.empty()) << "projectiles drop nothing";
}

TEST_F(AiHandlers, DeadBodiesSinkInTheirLastFiveSecondsAndDecayReleases) {
  Unit& m = monster(2, {5.0f, 0.9f, 5.0f});
  // Element [3][1] is the matrix's height. It is set to match the position because sinking must
  // move the two together.
  m.worldMatrix.m[3][1] = 0.9f;
  m.ai.behaviorTimer = 6.0f;
  units::runDead(m);
  EXPECT_FLOAT_EQ(m.spawn.position.y, 0.9f) << "above 5 s the body lies still";
  // Exactly 5 s already counts as sinking; only longer times leave the body alone.
  m.ai.behaviorTimer = 5.0f;
  units::runDead(m);
  // The extent box is 2 high: 2 x 0.05 x 0.5 a frame.
  EXPECT_FLOAT_EQ(m.spawn.position.y, 0.85f);
  // The half height is set to the new height along with the position, from 0.9 down to 0.85.
  EXPECT_FLOAT_EQ(m.motion.halfHeight, 0.85f);
  EXPECT_FLOAT_EQ(m.worldMatrix.m[3][1], 0.85f);
  EXPECT_EQ(m.aiExtra.ignoresGround, 1);

  ai_.shutting = true;
  units::runDecay(m);
  EXPECT_EQ(m.ai.aiState, state(AiState::CompletelyDead));
  // The unit is not removed on the spot: its id waits in the table's pending list, so m can still
  // be read after the handler returns.
  ASSERT_EQ(units::gUnitTable().pending.count, 1u);
  EXPECT_EQ(units::gUnitTable().pending.items[0], 2);
}

TEST_F(AiHandlers, AmbleWalksPausesAndPicksAgain) {
  Unit& m = monster(2, {5.0f, 0.9f, 5.0f});
  m.motion.floorHeight = 0.0f;
  // A positive timer means a pause, and the goal is then the unit's own position.
  m.ai.behaviorTimer = 1.0f;
  units::runAmble(m);
  expectPoint(m.spawn.goalPoint, {5.0f, 0.9f, 5.0f}, "pausing on the spot");
  expectPoint(m.motion.lookPoint, m.spawn.goalPoint, "look at the goal");

  m.ai.behaviorTimer = -0.01f;  // the first frame after the pause
  units::runAmble(m);
  const Vector3 goal = m.spawn.goalPoint;
  EXPECT_GE(goal.x, 0.0f);
  EXPECT_LE(goal.x, 40.0f);
  EXPECT_FLOAT_EQ(goal.y, 0.9f) << "a walker's goal at ground + half height";
  EXPECT_LT(m.ai.behaviorTimer, 0.0f) << "still far from the goal";

  // Further below zero the unit is on its way, so no new goal is drawn. Only the first frame after
  // the pause or an arrival changes anything.
  m.ai.behaviorTimer = -0.2f;
  units::runAmble(m);
  expectPoint(m.spawn.goalPoint, goal, "a goal it walks to is kept");
  // About 0.42 m from the goal on the ground counts as arrived. The height of 4.0 must not matter
  // to a walker. Arriving starts a new pause of 0.2 to 3 s.
  m.spawn.position = {goal.x + 0.3f, 4.0f, goal.z + 0.3f};
  units::runAmble(m);
  EXPECT_GE(m.ai.behaviorTimer, 0.2f);
  EXPECT_LE(m.ai.behaviorTimer, 3.0f);
}

TEST_F(AiHandlers, PatrolAdvancesOnlyStrictlyInsideHalfAMetre) {
  Unit& m = monster(2, {5.0f, 0.9f, 5.0f});
  // The first point is exactly 0.5 m from the unit, the distance that must not yet count as
  // reached.
  m.refs.patrolPoints = {{5.0f, 0.9f, 5.5f}, {9.0f, 0.9f, 9.0f}};
  m.refs.patrolIndex = 0;
  units::runPatrol(m);
  EXPECT_EQ(m.refs.patrolIndex, 0) << "exactly 0.5 away";
  expectPoint(m.spawn.goalPoint, {5.0f, 0.9f, 5.5f}, "goal");
  EXPECT_FLOAT_EQ(m.motion.lookPoint.y, 1.3f) << "looking at ground + 1.3";
  // Now 0.49 m away on the ground, though more than 2 m above the point.
  m.spawn.position = {5.0f, 3.0f, 5.01f + 0.0f};
  units::runPatrol(m);
  EXPECT_EQ(m.refs.patrolIndex, 1) << "height ignored for a walker";
  m.spawn.position = {9.0f, 0.9f, 9.0f};
  units::runPatrol(m);
  EXPECT_EQ(m.refs.patrolIndex, 0) << "back to the first after the last";

  // An empty list must not be indexed; the unit's own position becomes the goal.
  m.refs.patrolPoints.clear();
  m.spawn.position = {3.0f, 0.9f, 4.0f};
  units::runPatrol(m);
  expectPoint(m.spawn.goalPoint, {3.0f, 0.9f, 4.0f}, "no points: stays where it is");
}

TEST_F(AiHandlers, FlitStaysInsideTheRoomAndSoarFliesAtFive) {
  // One metre from the wall at x = 0 and, with the velocity set below, flying straight at it.
  Unit& m = monster(2, {1.0f, 3.0f, 20.0f});
  makeFlier(m);
  m.spawn.velocity = {-4.0f, 0.0f, 0.0f};
  m.motion.floorHeight = 0.0f;
  for (int frame = 0; frame < 20; ++frame) {
    // Flit picks a goal only when its timer has run out, so the timer is reset before each call.
    // The handler sets goals but does not move the unit, so each round starts from the same place.
    m.ai.behaviorTimer = -0.01f;
    units::runFlit(m);
    SCOPED_TRACE(frame);
    const Vector3& g = m.spawn.goalPoint;
    // Heading into the wall at x = 0: clamped to 0.5, then pushed 2.9 toward the middle.
    EXPECT_GT(g.x, 0.5f + 2.0f);
    EXPECT_LE(g.y, 6.0f) << "under the ceiling";
    EXPECT_GE(g.y, 1.0f) << "a flier keeps a metre above the ground";
    EXPECT_GE(m.ai.behaviorTimer, 0.2f);
    EXPECT_LE(m.ai.behaviorTimer, 0.4f);
    expectPoint(m.motion.lookPoint, g, "look at the goal");
  }
  EXPECT_FLOAT_EQ(m.flight.leanFactor, 2.0f);
  // The last round left a timer of at least 0.2 s, so this call must change nothing.
  const Vector3 kept = m.spawn.goalPoint;
  units::runFlit(m);
  expectPoint(m.spawn.goalPoint, kept, "no new goal while the timer runs");

  Unit& w = monster(3, {20.0f, 0.9f, 20.0f});
  w.motion.floorHeight = 0.0f;
  w.ai.behaviorTimer = -0.01f;
  units::runFlit(w);
  EXPECT_FLOAT_EQ(w.spawn.goalPoint.y, 0.9f) << "a walker's goal at ground + half height";

  // Starts at height 2, so the goal height of 5 cannot come from the unit's own position.
  Unit& s = monster(4, {20.0f, 2.0f, 20.0f});
  makeFlier(s);
  for (int frame = 0; frame < 5; ++frame) {
    s.ai.behaviorTimer = -0.01f;
    units::runSoar(s);
    EXPECT_FLOAT_EQ(s.spawn.goalPoint.y, 5.0f);
    EXPECT_LT(std::fabs(s.spawn.goalPoint.x - 20.0f), 2.91f);
  }
}

// robStep carries the theft from call to call: 0 starts it, 1 waits for the animation, 2 walks to
// the victim, 3 waits again before taking, 4 finishes. A call moves at most one step on.
TEST_F(AiHandlers, RobStealsInFiveSteps) {
  Unit& victim = player(1, {10.0f, 0.9f, 10.0f});
  victim.lifeState = units::kLifeKnockedOut;
  Unit& loot = item(10);
  loot.spawn.unitTypeId = -1;
  core::appendToIdArray(victim.containers[13], 10);
  Unit& thief = monster(2, {10.0f, 0.9f, 14.0f});
  thief.spawn.targetUnitId = 1;
  // robbing and targetSeen are set here so that the last step can be seen to clear them.
  thief.ai.robbing = 1;
  thief.ai.targetSeen = 1;
  thief.aiExtra.lastTargetPosition = victim.spawn.position;
  units::enterRob(thief);
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 1);
  thief.ai.behaviorTimer = 0.1f;
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 1) << "the idle animation plays out first";
  thief.ai.behaviorTimer = -0.1f;
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 2);

  thief.aiExtra.targetDistance = 1.5f;  // 0.4 + 0.4 + 0.7: not yet within
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 2);
  expectPoint(thief.spawn.goalPoint, victim.spawn.position, "walks to the victim");
  // The limit is the sum 1.5 and must be undercut, so 1.49 is the first distance tried that moves
  // the theft on.
  thief.aiExtra.targetDistance = 1.49f;
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 3);
  expectPoint(thief.spawn.goalPoint, thief.spawn.position, "stops where it stands");

  // Step 3 has its own wait, so the timer is run out again by hand before the item is taken.
  thief.ai.behaviorTimer = -0.1f;
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 4);
  // The theft is told and asked of the server; the item moves when it answers.
  ASSERT_FALSE(ai_.messages.empty());
  EXPECT_NE(ai_.messages.back().find("was looted while you were knocked out"), std::string::npos)
      << ai_.messages.back();
  units::runRob(thief);
  EXPECT_EQ(thief.aiExtra.robStep, 5);
  EXPECT_EQ(thief.ai.robbing, 0);
  EXPECT_EQ(thief.ai.targetSeen, 0);
  // The thief does not go through enterDeath here, which would drop the marker icon, so the test
  // releases it itself.
  render::releaseTexture(&thief.markers.textures[0]);
}

TEST_F(AiHandlers, FleeTakesAPortalOrTurnsToFightWhenCornered) {
  joinedRooms();
  // The player at z = 2 and the door at z = 10 lie on opposite sides of the monster at z = 5, so
  // the door leads away.
  Unit& p = player(1, {5.0f, 0.9f, 2.0f}, 0, 1);
  Unit& m = monster(2, {5.0f, 0.9f, 5.0f}, 1);
  m.spawn.targetUnitId = 1;
  m.aiExtra.lastTargetPosition = p.spawn.position;
  units::runFlee(m);
  // The middle of the door's face: (4 + 6) / 2 = 5 across and 3 / 2 = 1.5 up.
  expectPoint(m.spawn.goalPoint, {5.0f, 1.5f, 10.0f}, "the door away from the player");
  EXPECT_EQ(m.ai.hasFled, 0);
  // Half a metre from the door the goal moves beyond it, to 10 + 2 + 0.2 = 12.2, so that the
  // monster walks through and does not stop in the doorway.
  m.spawn.position = {5.0f, 0.9f, 9.5f};
  units::runFlee(m);
  expectPoint(m.spawn.goalPoint, {5.0f, 1.5f, 12.2f}, "through the open door: 2 + the wall beyond");

  // Room 0 has no door, so there is nowhere to flee to.
  Unit& cornered = monster(3, {20.0f, 0.9f, 20.0f});
  player(4, {22.0f, 0.9f, 20.0f}, 1);
  cornered.spawn.targetUnitId = 4;
  cornered.spawn.goalPoint = {1.0f, 2.0f, 3.0f};
  units::runFlee(cornered);
  EXPECT_EQ(cornered.ai.hasFled, 1);
  EXPECT_FLOAT_EQ(cornered.ai.alertnessLevel, 1.2f);
  // Looks at the attacker's position raised by 0.5: 0.9 + 0.5 = 1.4.
  expectPoint(cornered.motion.lookPoint, {22.0f, 1.4f, 20.0f}, "faces its attacker");
  expectPoint(cornered.spawn.goalPoint, {1.0f, 2.0f, 3.0f}, "goal unchanged");
  cornered.ai.targetSeen = 1;
  cornered.current.statusFlags[units::kFeared] = 1;  // but it has fled once
  // Reads what runFlee left behind: hasFled and the raised alertness outweigh the fear set just
  // above.
  units::decideBehavior(cornered);
  EXPECT_EQ(cornered.ai.aiState, state(AiState::Engage)) << "alertness 1.2 turns it to fight";
}

TEST_F(AiHandlers, RetreatWithoutAPortalKeepsItsGoal) {
  Unit& m = monster(2, {20.0f, 0.9f, 20.0f});
  m.spawn.goalPoint = {3.0f, 0.9f, 3.0f};
  // The look point is still updated, to the old goal raised by 0.5, so the unit faces the way it
  // keeps walking.
  units::runRetreat(m);
  expectPoint(m.spawn.goalPoint, {3.0f, 0.9f, 3.0f}, "no portal: goal unchanged");
  expectPoint(m.motion.lookPoint, {3.0f, 1.4f, 3.0f}, "looks at its goal raised");
}

// As written: with no target the origin is the threat, and a target in
// another room puts the threat at the no-goal point.
TEST_F(AiHandlers, DefendStandsBetweenTheThreatAndTheWard) {
  addRoom(1);
  Unit& ward = monster(3, {10.0f, 0.9f, 10.0f});
  Unit& guard = monster(2, {12.0f, 0.9f, 10.0f});
  guard.refs.defendedUnitId = 3;
  units::runDefend(guard);
  // The goal is 1.8 m from the threat on the line to the ward. The ward is about 14.17 m from the
  // origin, so k is about 0.127 and the goal about (1.27, 0.11, 1.27).
  const float k = 1.8f / std::sqrt(10.0f * 10.0f + 0.9f * 0.9f + 10.0f * 10.0f);
  expectPoint(guard.spawn.goalPoint, {10.0f * k, 0.9f * k, 10.0f * k}, "threat at the origin");

  player(1, {10.0f, 0.9f, 20.0f});
  guard.spawn.targetUnitId = 1;
  units::runDefend(guard);
  // The target stands at z = 20 and the ward at z = 10, so 20 - 1.8 = 18.2.
  expectPoint(guard.spawn.goalPoint, {10.0f, 0.9f, 18.2f}, "1.8 from the target toward the ward");

  Unit& elsewhere = player(4, {1.0f, 0.9f, 1.0f}, 1, 1);
  guard.spawn.targetUnitId = elsewhere.unitId;
  units::runDefend(guard);
  // From the no-goal point (10000, 1, 10000) to the ward. The goal lands 1.8 m along this line,
  // still near 10000 and far from any room.
  const Vector3 d{10.0f - 10000.0f, 0.9f - 1.0f, 10.0f - 10000.0f};
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  expectPoint(guard.spawn.goalPoint,
              {10000.0f + d.x * 1.8f / len, 1.0f + d.y * 1.8f / len, 10000.0f + d.z * 1.8f / len},
              "threat at the no-goal point");

  // No unit has id 99. A ward that cannot be found gives the no-goal point itself, without the 1.8
  // m step.
  guard.refs.defendedUnitId = 99;
  units::runDefend(guard);
  expectPoint(guard.spawn.goalPoint, units::kNoGoalPoint, "nothing to guard");
  (void)ward;
}

TEST_F(AiHandlers, WatchApproachAndDodgeFollowTheTarget) {
  Unit& p = player(1, {10.0f, 0.9f, 20.0f});
  Unit& m = monster(2, {10.0f, 0.9f, 10.0f});
  m.spawn.targetUnitId = 1;
  units::runWatch(m);
  expectPoint(m.motion.lookPoint, {10.0f, 1.4f, 20.0f}, "watch looks at the target raised");
  units::runApproach(m);
  expectPoint(m.spawn.goalPoint, {10.0f, 0.9f, 20.0f}, "approach goes to the target");
  EXPECT_EQ(m.flags.holdAtGoal, 1);
  // A reach of 2 m puts the dodge goal at 20 - 2 = 18, on the monster's side of the target.
  p.ai.attackReach = {2.0f, 0.0f, 0.0f};
  units::runDodge(m);
  expectPoint(m.spawn.goalPoint, {10.0f, 0.9f, 18.0f}, "just outside the attacker's reach");

  // A target in a room no portal reaches changes nothing.
  addRoom(3);
  p.spawn.roomIndex = 3;
  // Known points are set first, so that a handler writing anything at all would show.
  m.setLookPoint({1.0f, 1.0f, 1.0f});
  m.setGoalPoint({2.0f, 2.0f, 2.0f}, false);
  units::runTrack(m);
  units::runApproach(m);
  expectPoint(m.motion.lookPoint, {1.0f, 1.0f, 1.0f}, "look unchanged");
  expectPoint(m.spawn.goalPoint, {2.0f, 2.0f, 2.0f}, "goal unchanged");
}

TEST_F(AiHandlers, LookAndSeekPreferALoudNoiseOnce) {
  Unit& m = monster(2, {10.0f, 0.9f, 10.0f});
  m.ai.behaviorTimer = -0.01f;
  units::runLook(m);
  const Vector3 look = m.motion.lookPoint;
  EXPECT_TRUE(look.x >= 0.0f && look.x <= 40.0f && look.z >= 0.0f && look.z <= 40.0f) << "a point of the room";
  // Picking a look point also draws how long to keep it, between 0.5 and 1.5 s.
  EXPECT_GE(m.ai.behaviorTimer, 0.5f);
  EXPECT_LT(m.ai.behaviorTimer, 1.5f);
  units::runLook(m);
  expectPoint(m.motion.lookPoint, look, "kept while the timer runs");

  // Loud enough to lead the unit. Seek then lowers it to 0.05, which no longer does, so the next
  // goal is drawn at random.
  m.refs.heardLoudness = 0.2f;
  m.refs.heardPosition = {30.0f, 1.0f, 5.0f};
  m.ai.behaviorTimer = -0.01f;
  units::runSeek(m);
  expectPoint(m.spawn.goalPoint, {30.0f, 1.0f, 5.0f}, "seek goes to the noise");
  EXPECT_FLOAT_EQ(m.refs.heardLoudness, 0.05f) << "the noise leads only once";
  m.ai.behaviorTimer = -0.01f;
  units::runSeek(m);
  EXPECT_NE(m.spawn.goalPoint.x, 30.0f) << "then a random point";
}

TEST_F(AiHandlers, TaskHuntLurkAndFollowCursorGoals) {
  Unit& m = monster(2, {10.0f, 0.9f, 10.0f});
  m.refs.taskPoint = {10.5f, 0.9f, 10.0f};
  m.refs.taskLookPoint = {10.5f, 1.5f, 12.0f};
  // Just short of pi, so one turn of 0.025 passes it: 3.165 - 6.283 gives about -3.118.
  m.setUnitYaw(3.14f);
  units::runTask(m);
  expectPoint(m.spawn.goalPoint, m.refs.taskPoint, "task goal");
  expectPoint(m.motion.lookPoint, m.refs.taskLookPoint, "task look");
  EXPECT_NEAR(m.unitYaw(), 3.14f + 0.025f - 2.0f * 3.14159265f, 1e-4f) << "turns slowly and wraps";

  // Without a door there is no trail to follow, and the goal is the unit's own position.
  units::runHunt(m);
  expectPoint(m.spawn.goalPoint, {10.0f, 0.9f, 10.0f}, "no player trail: stays");
  units::runLurk(m);
  expectPoint(m.spawn.goalPoint, units::kNoGoalPoint, "lurk");

  m.motion.halfHeight = 0.9f;
  ai_.cursor = {15.0f, 0.0f, 12.0f};
  ai_.cursorRoomId = 0;
  units::runFollowCursor(m);
  // 0 + 0.9 + 0.03: the cursor's height plus the unit's half height and a small gap.
  expectPoint(m.spawn.goalPoint, {15.0f, 0.93f, 12.0f}, "the cursor point, lifted off the floor");
}

TEST_F(AiHandlers, HuntFollowsThePlayersTrailThroughTheDoor) {
  world::Portal& door = joinedRooms();
  // The passage time marks this door as one the player has used, which is what Hunt follows.
  door.lastPlayerPassageTime = 3.0f;
  Unit& m = monster(2, {5.0f, 0.9f, 2.0f}, 1);
  m.motion.floorHeight = 0.0f;
  units::runHunt(m);
  // The centre in x and z only; the height is the floor plus 1.3, not the door's middle at 1.5
  // that Flee uses.
  expectPoint(m.spawn.goalPoint, {5.0f, 1.3f, 10.0f}, "this room's side of the door, 1.3 up");
  expectPoint(m.motion.lookPoint, {5.0f, 1.8f, 10.0f}, "looking at the goal raised");
  // At 0.8 m from the door the goal changes to the other side's face, whose z is 0 in room 2, so
  // the hunter goes on through.
  m.spawn.position = {5.0f, 0.9f, 9.2f};
  units::runHunt(m);
  expectPoint(m.spawn.goalPoint, {5.0f, 1.3f, 0.0f}, "at the door: the far side's centre");
}

}  // namespace

// The per-tick update: movement modes, forces, thrust and the integrator.
#include "units/unit_physics.h"

#include <cmath>
#include <limits>

#include "tests/units/physics_world.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// The expected values below are worked out from these two constants rather than read from the
// world, so they must agree with the gravity and time step that the fixture hands the update. One
// tick of free fall changes the speed by 15 x 0.05 = 0.75.
constexpr float kG = 15.0f;
constexpr float kDt = 0.05f;

// The empty subclass only gives this suite its own name; walker, item, trace_ and services_ come
// from the fixture.
class UnitPhysics : public PhysicsWorld {};

// Every rule of the five modes at its threshold. The walker stands with its
// centre h above the floor; its walking speed is 4 and H = 0.9.
TEST_F(UnitPhysics, ModesSwitchAtTheirThresholds) {
  // The field h becomes the y position, and flyDrive goes into the fourth drive force, the one for
  // mode 3. The fields speed and velocity are set separately, so a row can show which of them a
  // rule reads.
  struct Case {
    const char* name;
    int32_t mode;
    bool propelled;
    bool rigid;
    float flyDrive;
    float h;
    float speed;
    core::Vector3 velocity;
    int32_t expected;
  };
  const float H = 0.9f;
  // Most rows come in pairs, one on the threshold and one just past it, which fixes whether the
  // comparison is strict. With a walking speed of 4, the factors 1.5, 1.2 and 0.2 give 6, 4.8 and
  // 0.8. The value 0.45 is half of H, and 320 is the walker's leg drive: a fly drive of 320 does
  // not count as weaker, and 400 makes the unit a flyer.
  const Case cases[] = {
      {"foot, pushed: at H + 0.01 it slides", 0, false, false, 0, H + 0.01f, 0, {}, 2},
      {"foot, pushed: above H + 0.01 it flies", 0, false, false, 0, H + 0.011f, 0, {}, 3},
      {"foot: standing stays afoot", 0, true, false, 0, H, 0, {}, 0},
      {"foot: at 1.5 walking speed stays", 0, true, false, 0, H, 6.0f, {}, 0},
      {"foot: above 1.5 walking speed flies", 0, true, false, 0, H, 6.01f, {}, 3},
      {"foot: lifted 0.05 stays", 0, true, false, 0, H + 0.05f, 0, {}, 0},
      {"foot: lifted more flies", 0, true, false, 0, H + 0.051f, 0, {}, 3},
      {"foot: a flyer never stays afoot", 0, true, false, 400.0f, H, 0, {}, 3},
      {"skate: at 1.2 walking speed keeps skating", 1, true, false, 0, H, 4.8f, {}, 1},
      {"skate: slower walks", 1, true, false, 0, H, 4.79f, {}, 0},
      {"slide, pushed: at H + 0.05 keeps sliding", 2, false, false, 0, H + 0.05f, 0, {}, 2},
      {"slide, pushed: above flies", 2, false, false, 0, H + 0.051f, 0, {}, 3},
      {"slide: ground speed 2 keeps sliding", 2, true, false, 0, H, 2.0f, {2.0f, 0, 0}, 2},
      {"slide: slower walks", 2, true, false, 0, H, 1.99f, {1.99f, 0, 0}, 0},
      {"slide: a rigid body never walks", 2, true, true, 0, H, 1.0f, {1.0f, 0, 0}, 2},
      {"slide: a flyer flies", 2, true, false, 400.0f, H, 0, {}, 3},
      {"slide: lifted flies", 2, true, false, 0, H + 0.051f, 0, {}, 3},
      {"fly, pushed: at H + 0.03 keeps flying", 3, false, false, 0, H + 0.03f, 0, {0, -1.0f, 0}, 3},
      {"fly, pushed: lower lands sliding", 3, false, false, 0, H + 0.029f, 0, {0, -1.0f, 0}, 2},
      {"fly, low: rising at 0.1 keeps flying", 3, true, false, 0, 0.45f + 0.01f, 0, {0, 0.1f, 0}, 3},
      {"fly, low: slower slides", 3, true, false, 0, 0.45f + 0.01f, 0, {0, 0.09f, 0}, 2},
      {"fly, high: near the floor and slow walks", 3, true, false, 0, H + 0.039f, 0, {4.79f, 0, 0}, 0},
      {"fly, high: at H + 0.04 keeps flying", 3, true, false, 0, H + 0.04f, 0, {}, 3},
      {"fly, high: at 1.2 walking speed keeps flying", 3, true, false, 0, H, 0, {4.8f, 0, 0}, 3},
      {"fly, high: a rigid body keeps flying", 3, true, true, 0, H, 0, {}, 3},
      {"fly, high: fly drive equal to the leg drive keeps flying", 3, true, false, 320.0f, H, 0, {}, 3},
      {"float: slow and low walks", 4, true, false, 0, H - 0.01f, 0.79f, {}, 0},
      {"float: at 0.2 walking speed near the floor slides", 4, true, false, 0, 0.41f, 0.8f, {}, 2},
      {"float: at radius + 0.02 keeps floating", 4, true, false, 0, 0.4f + 0.02f, 0.8f, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit& u = walker(1);
    u.motion.contactType = c.mode;
    u.flags.selfPropelled = c.propelled;
    u.flags.rigidBody = c.rigid;
    u.motion.driveForces[3] = c.flyDrive;
    u.spawn.position.y = c.h;
    // The landing rows for mode 3 leave this at 0 and vary only the velocity, so the 4.8 that
    // keeps a unit flying must come from the velocity. The foot and skate rows do the reverse.
    u.motion.speed = c.speed;
    u.spawn.velocity = c.velocity;
    // The trace is emptied so that a sound left by an earlier row cannot satisfy, or spoil, the
    // check on this one.
    trace_.clear();
    units::updateMovementMode(u);
    EXPECT_EQ(u.motion.contactType, c.expected);
    // A pushed body arrives with a downward speed of 1, and landing must remove it; otherwise it
    // would carry that speed into the slide.
    if (c.mode == 3 && c.expected == 2 && !c.propelled) EXPECT_EQ(u.spawn.velocity.y, 0.0f);
    // This checks both ways: the sound must play when flight ends on foot, and must be absent for
    // every other change, including flight that ends in a slide.
    EXPECT_EQ(traced("playUnitAudible 1 24 0"), c.mode == 3 && c.expected == 0) << "the landing sound";
    // Every row builds unit 1 again, so the table is emptied to keep state from leaking into the
    // next row.
    units::gUnitTable().clearUnitTable();
  }
}

// Both units start afoot and differ only in kind and in who is the player. With the setting on,
// the monster falls under the rules for pushed bodies, which have no walking, so mode 0 becomes 2.
TEST_F(UnitPhysics, NoAiLeavesOnlyThePlayersUnitsSelfPropelled) {
  Unit& monster = walker(1);
  Unit& player = walker(2, kPlayerKind);
  services_.player = 2;
  core::gConfig().setConfigInt(cfg::kNoAI, 1);
  for (Unit* u : {&monster, &player}) {
    u->motion.contactType = 0;
    units::updateMovementMode(*u);
  }
  EXPECT_EQ(monster.motion.contactType, 2) << "treated as pushed: it slides";
  EXPECT_EQ(player.motion.contactType, 0);
}

// At y = 0.25 and with no vertical speed the item is low enough to land by the rule for pushed
// bodies. Landing ends the tumble and clears the target's pitch and roll, so the body levels out,
// while the yaw of 1.2 is left alone.
TEST_F(UnitPhysics, ATumblingObjectThatLandsSettlesFlatAndKeepsItsYaw) {
  addRoom(0);
  Unit& u = item(1, 0, {5.0f, 0.25f, 5.0f});
  u.flags.tumbling = 1;
  u.motion.contactType = 3;
  u.motion.targetHeading = {0.7f, 1.2f, -0.4f};
  units::updateMovementMode(u);
  EXPECT_EQ(u.motion.contactType, 2);
  EXPECT_EQ(u.flags.tumbling, 0);
  EXPECT_FLOAT_EQ(u.motion.targetHeading.x, 0.0f);
  EXPECT_FLOAT_EQ(u.motion.targetHeading.y, 1.2f);
  EXPECT_FLOAT_EQ(u.motion.targetHeading.z, 0.0f);
}

TEST_F(UnitPhysics, DriveByModeRunningAndAutoRun) {
  Unit& player = walker(1, kPlayerKind);
  // A maximum of 1 makes the stamina value equal to its fraction, so 0.5 means 50% and 0.02 means
  // 2%.
  player.current.staminaMax = 1.0f;
  player.current.stamina = 0.5f;
  EXPECT_FLOAT_EQ(units::driveForce(player), 320.0f);
  core::gConfig().setConfigInt(cfg::kPlayerRun, 1);
  EXPECT_FLOAT_EQ(units::driveForce(player), 640.0f) << "running doubles it";
  // Exactly 2% already fails, so running needs strictly more than that.
  player.current.stamina = 0.02f;
  EXPECT_FLOAT_EQ(units::driveForce(player), 320.0f) << "not with 2% stamina or less";
  core::gConfig().setConfigInt(cfg::kPlayerRun, 0);
  core::gConfig().setConfigInt(cfg::kAutoRun, 1);
  // Auto run gives about 326.7 instead of the leg drive of 320. Stamina is still at 2% here, so
  // auto run does not depend on it as running does.
  EXPECT_FLOAT_EQ(units::driveForce(player), 100.0f * 3.2666667f);
  player.motion.contactType = 2;
  EXPECT_FLOAT_EQ(units::driveForce(player), 100.0f);
  // The modes run from 0 to 4. A value past the end must give no drive rather than index beyond
  // the drive forces.
  player.motion.contactType = 5;
  EXPECT_FLOAT_EQ(units::driveForce(player), 0.0f);
}

// The mass is set during the tick, not at creation, so each half runs updateUnit before looking at
// it. The second half moves the local player to a fresh unit and turns auto run on, and the mass
// stays at 100.
TEST_F(UnitPhysics, TheLocalPlayerWeighs125UnlessAutoRunning) {
  Unit& player = walker(1, kPlayerKind);
  services_.player = 1;
  // The setting starts at 0 so that the 1 found afterwards can only have been written by the tick.
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
  ASSERT_TRUE(player.updateUnit());
  EXPECT_FLOAT_EQ(player.motion.mass, 125.0f);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::k3rdPersonCamera), 1) << "the tick brings the third person back";

  Unit& runner = walker(2, kPlayerKind);
  services_.player = 2;
  core::gConfig().setConfigInt(cfg::kAutoRun, 1);
  trace_.clear();
  ASSERT_TRUE(runner.updateUnit());
  EXPECT_FLOAT_EQ(runner.motion.mass, 100.0f);
}

TEST_F(UnitPhysics, PlayerTimersRunDownWithoutALowerBound) {
  Unit& player = walker(1, kPlayerKind);
  Unit& monster = walker(2);
  for (Unit* u : {&player, &monster}) {
    u->ai.behaviorTimer = 1.0f;
    // Starting at 0, and below at 0.01, which is less than one step, exposes any clamp: the timers
    // must end at -0.05 and -0.04. Code that reads them has to test for zero or less, not for
    // equality with zero.
    u->ai.attackTimer = 0.0f;
    u->ai.recastTimer = 0.01f;
    u->ai.itemUseTime = 2.0f;
    u->updateUnit();
  }
  EXPECT_FLOAT_EQ(player.ai.behaviorTimer, 1.0f - kDt);
  EXPECT_FLOAT_EQ(player.ai.attackTimer, -kDt);
  EXPECT_FLOAT_EQ(player.ai.recastTimer, 0.01f - kDt);
  EXPECT_FLOAT_EQ(player.ai.itemUseTime, 2.0f - kDt);
  EXPECT_FLOAT_EQ(monster.ai.behaviorTimer, 1.0f) << "the AI counts the others";
}

TEST_F(UnitPhysics, APausedTickMovesNothingAndRunsNoTimer) {
  Unit& player = walker(1, kPlayerKind);
  services_.player = 1;
  services_.step = 0.0f;
  services_.paused = true;
  // In a normal tick this speed would carry the player 0.15 along x, so an unchanged position
  // shows that the pause held it.
  player.spawn.velocity = {3.0f, 0.0f, 0.0f};
  player.spawn.position = {5.0f, 0.9f, 5.0f};
  player.ai.attackTimer = 1.0f;
  player.updateUnit();
  EXPECT_FLOAT_EQ(player.spawn.position.x, 5.0f);
  EXPECT_FLOAT_EQ(player.spawn.position.y, 0.9f);
  EXPECT_FLOAT_EQ(player.ai.attackTimer, 1.0f);
}

// The early way out for static units must leave the upkeep running: vitals, life state and the
// recomputation of stats still happen. Steering, impulses and movement do not, even though the
// door has both a velocity and an impulse waiting.
TEST_F(UnitPhysics, AStaticUnitIsUpdatedButNeverMoved) {
  Unit& door = walker(1);
  door.flags.isStatic = 1;
  door.spawn.velocity = {1.0f, 0.0f, 0.0f};
  door.motion.impulse = {0.0f, 2.0f, 0.0f};
  door.current.dirty = 1;
  door.updateUnit();
  EXPECT_TRUE(traced("tickVitalsAndEffects 1"));
  EXPECT_TRUE(traced("updateLifeState 1"));
  EXPECT_EQ(door.current.dirty, 0) << "stats recomputed";
  EXPECT_FLOAT_EQ(door.spawn.position.x, 0.0f);
  // Had the impulse been applied, the y velocity would be 2.
  EXPECT_FLOAT_EQ(door.spawn.velocity.y, 0.0f) << "the impulse waits";
  EXPECT_FALSE(traced("computeSteering 1"));
}

// A monster marks its award when dead or knocked out, but not while up. The flag is what makes it
// happen once, so it must survive later ticks.
TEST_F(UnitPhysics, KillExperienceOnceForTheKindsThatGiveIt) {
  struct Case {
    int32_t kind;
    uint32_t life;
    uint8_t awarded;
    bool expected;
  } cases[] = {{kMonsterKind, units::kLifeDead, 0, true}, {kMonsterKind, units::kLifeKnockedOut, 0, true},
               {kMonsterKind, units::kLifeUp, 0, false},  {kMonsterKind, units::kLifeDead, 1, false},
               {kPlayerKind, units::kLifeDead, 0, false}, {kProjectileKind, units::kLifeDead, 0, false},
               {51, units::kLifeDead, 0, false},          {12, units::kLifeDead, 0, false},
               {47, units::kLifeDead, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Unit& u = walker(1, c.kind);
    u.lifeState = c.life;
    u.item.killExperienceAwarded = c.awarded;
    trace_.clear();
    u.updateUnit();
    // For the row that starts with the flag set, nothing new is expected, but the flag must still
    // be set afterwards.
    EXPECT_EQ(u.item.killExperienceAwarded, c.expected || c.awarded);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitPhysics, AnItemFallsAndOneResting_OnTheFloorStaysThere) {
  // A constructed item has no hover: in flight it feels its whole weight.
  Unit& falling = item(1);
  falling.motion.contactType = 3;
  falling.spawn.position.y = 2.0f;
  falling.updateUnit();
  EXPECT_FLOAT_EQ(falling.spawn.velocity.y, -kG * kDt);
  // The new velocity moves the body, not the old one: -0.75 x 0.05 = -0.0375, so it ends at
  // 1.9625. Using the old velocity would leave it at 2 for this tick.
  EXPECT_FLOAT_EQ(falling.spawn.position.y, 2.0f - kG * kDt * kDt);

  Unit& resting = item(2);
  resting.motion.contactType = 2;
  resting.spawn.position.y = 0.25f;
  // Twenty ticks are one second, long enough for a small sinking or bouncing error to build up and
  // show.
  for (int i = 0; i < 20; ++i) resting.updateUnit();
  EXPECT_FLOAT_EQ(resting.spawn.position.y, 0.25f);
  EXPECT_FLOAT_EQ(resting.spawn.velocity.y, 0.0f);

  // A bolt's hover carries its weight.
  Unit& bolt = item(3);
  // Hover cancels the weight and nothing else here slows the bolt, so both velocity components
  // must come through unchanged.
  bolt.flags.hover = 1;
  bolt.motion.contactType = 3;
  bolt.spawn.velocity = {4.0f, 0.0f, 0.0f};
  bolt.updateUnit();
  EXPECT_FLOAT_EQ(bolt.spawn.velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(bolt.spawn.velocity.x, 4.0f);
}

TEST_F(UnitPhysics, SlidingStopsDeadAtLowSpeedAndDeceleratesAtThreeQuartersOfG) {
  struct Case {
    float vx;
    float expected;
  } cases[] = {{0.17f, 0.0f}, {0.1f, 0.0f}, {3.0f, 3.0f - 0.75f * kG * kDt}};
  // Friction takes 0.75 x 15 x 0.05 = 0.5625 off the speed in a tick, so 3 becomes 2.4375. Taking
  // that from 0.17 would send the body backwards, which is why low speeds are set to zero instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vx);
    Unit& u = item(1);
    u.motion.contactType = 2;
    u.spawn.position.y = 0.25f;
    u.spawn.velocity = {c.vx, 0.0f, 0.0f};
    u.updateUnit();
    EXPECT_FLOAT_EQ(u.spawn.velocity.x, c.expected);
    units::gUnitTable().clearUnitTable();
  }
}

// The cutoff applies to the size of the vertical speed in either direction: 0.69 is ignored and
// 0.7 is not. Horizontal drag acts in all four rows.
TEST_F(UnitPhysics, ASlidingObjectsSmallVerticalSpeedEscapesDrag) {
  struct Case {
    float vy;
    bool dragged;
  } cases[] = {{0.69f, false}, {-0.69f, false}, {0.7f, true}, {-0.8f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vy);
    Unit& u = item(1);
    u.motion.contactType = 2;
    // Without drag the vertical force would be zero in every row and the check would tell nothing.
    u.motion.airDrag = 0.1f;
    u.spawn.velocity = {3.0f, c.vy, 0.0f};
    units::accumulateForces(u);
    EXPECT_EQ(u.motion.force.y != 0.0f, c.dragged);
    // The item's mass is 2, so friction alone is -0.75 x 15 x 2 = -22.5. The strict comparison
    // demands that drag adds to it.
    EXPECT_LT(u.motion.force.x, -0.75f * kG * 2.0f) << "friction and drag both hold it back";
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitPhysics, TheWeightPullsAPushedBodyDownASlope) {
  Unit& u = item(1);
  u.motion.contactType = 0;
  const float s = std::sqrt(0.5f);
  // The normal leans 45 degrees toward +x. G.n is -30s, so (G.n) n is (-15, -15, 0), and removing
  // it from the weight leaves only the part along the slope.
  u.motion.contactNormal = {s, s, 0.0f};
  units::accumulateForces(u);
  // G - (G.n) n with G = (0, -30, 0): (15, -15, 0).
  EXPECT_NEAR(u.motion.force.x, 15.0f, 1e-4f);
  EXPECT_NEAR(u.motion.force.y, -15.0f, 1e-4f);
  Unit& w = walker(2);
  w.motion.contactNormal = {s, s, 0.0f};
  units::accumulateForces(w);
  EXPECT_FLOAT_EQ(w.motion.force.x, 0.0f) << "a walker holds its ground";
}

TEST_F(UnitPhysics, TheExternalForceCountsOnce) {
  Unit& u = item(1);
  // In mode 1 a resting item gets no other force along x, so the 4 is the external force alone.
  u.motion.contactType = 1;
  u.motion.externalForce = {4.0f, 0.0f, 0.0f};
  units::accumulateForces(u);
  EXPECT_FLOAT_EQ(u.motion.force.x, 4.0f);
  // The first call uses the force up and clears it, so whoever wants a lasting push has to set it
  // again before each accumulation.
  units::accumulateForces(u);
  EXPECT_FLOAT_EQ(u.motion.force.x, 0.0f);
}

TEST_F(UnitPhysics, TheHeightSpringReachesTwoTenthsAboveStandingHeight) {
  Unit& u = walker(1);
  // The stiffness is 15 x 320 x 0.66 = 3168, proportional to the leg drive, so a unit with
  // stronger legs is held more firmly at its height.
  const float K = kG * 320.0f * 0.66f;
  u.spawn.position.y = 0.9f + 0.2f;
  units::computeThrust(u);
  EXPECT_FLOAT_EQ(u.motion.thrust.y, 0.0f);
  u.spawn.position.y = 0.9f + 0.19f;
  units::computeThrust(u);
  // Just inside the reach the thrust is -0.19 x 3168, about -602. The spring pulls a lifted walker
  // down, and it lets go abruptly rather than fading to zero at the limit.
  EXPECT_NEAR(u.motion.thrust.y, (0.9f - u.spawn.position.y) * K, 0.05f);
  // Left alone it settles at its half height above the floor.
  for (int i = 0; i < 200; ++i) u.updateUnit();
  EXPECT_NEAR(u.spawn.position.y, 0.9f, 1e-3f);
}

TEST_F(UnitPhysics, AFlyerWithoutACommandStopsInOneTickUnlessSteered) {
  for (bool steered : {false, true}) {
    SCOPED_TRACE(steered);
    Unit& u = walker(1);
    // With damping off, only the stopping rule can change the horizontal speed, so the steered
    // unit must keep its 0.01 exactly.
    u.motion.speedDamping = 0.0f;
    u.motion.driveForces[3] = 100.0f;  // below the leg drive: no altitude hold
    u.motion.contactType = 3;
    u.flags.steering = steered;
    u.spawn.position.y = 3.0f;
    u.spawn.velocity = {0.01f, 0.0f, 0.01f};
    u.updateUnit();
    EXPECT_FLOAT_EQ(u.spawn.velocity.x, steered ? 0.01f : 0.0f);
    EXPECT_FLOAT_EQ(u.spawn.velocity.z, steered ? 0.01f : 0.0f);
    EXPECT_FLOAT_EQ(u.spawn.velocity.y, -kG * kDt) << "gravity alone";
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitPhysics, AProjectileFliesStraightAndNeverTurns) {
  Unit& u = walker(1, kProjectileKind);
  u.motion.speedDamping = 0.0f;
  // A drive this weak gives no altitude hold, so the level flight checked below comes from the
  // projectile's own rule, which cancels its weight.
  u.motion.driveForces[3] = 10.0f;
  u.motion.contactType = 3;
  u.spawn.position.y = 2.0f;
  u.spawn.velocity = {5.0f, 0.0f, 0.0f};
  // The target differs from the current heading on two axes, so a projectile that did turn would
  // show it within the four ticks.
  u.motion.targetHeading = {0.5f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) u.updateUnit();
  EXPECT_FLOAT_EQ(u.spawn.velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(u.spawn.position.y, 2.0f);
  EXPECT_FLOAT_EQ(u.spawn.rotation.x, 0.0f);
  EXPECT_FLOAT_EQ(u.spawn.rotation.y, 0.0f);
}

// A hovering flyer at rest: thrust carries its weight at
// goal + m / D - m / ((r + 0.8) D), and the spring is 1.8 / 0.8 stiffer at
// full life than at none.
TEST_F(UnitPhysics, TheAltitudeSpringCarriesTheWeightAndWeakensWithLife) {
  // The fly drive must exceed the leg drive of 320, or there would be no altitude hold to measure.
  const float m = 100.0f, D = 400.0f;
  float stiffness[2];
  for (int i = 0; i < 2; ++i) {
    const float r = i == 0 ? 1.0f : 0.0f;
    SCOPED_TRACE(r);
    Unit& u = walker(1);
    u.motion.driveForces[3] = D;
    u.motion.contactType = 3;
    u.motion.speedDamping = 0.0f;
    u.current.healthMax = 10.0f;
    u.current.health = 10.0f * r;
    u.spawn.goalPoint = {0.0f, 3.0f, 0.0f};
    // The stiffness is (r + 0.8) x 15 x 400. At full life that is 10800, the rest height is
    // 3.1111, and 10800 x 0.1389 gives the weight of 1500. At no life it is 4800, the rest height
    // is 2.9375, and 4800 x 0.3125 gives 1500 again.
    const float rest = 3.0f + m / D - m / ((r + 0.8f) * D);
    u.spawn.position.y = rest;
    units::computeThrust(u);
    EXPECT_NEAR(u.motion.thrust.y, kG * m, 0.05f);
    u.spawn.position.y = rest + 0.1f;
    units::computeThrust(u);
    // Rising by 0.1 costs 1080 of thrust at full life and 480 at none. Dividing by the distance
    // recovers each stiffness, and their ratio is 2.25.
    stiffness[i] = (kG * m - u.motion.thrust.y) / 0.1f;
    units::gUnitTable().clearUnitTable();
  }
  EXPECT_NEAR(stiffness[0] / stiffness[1], 1.8f / 0.8f, 1e-3f);
}

TEST_F(UnitPhysics, OneTickOfTheIntegratorUnderAVelocityDependentForce) {
  // A walker high above the floor with nothing commanded: only its speed
  // damping (20) and air drag (5) act, F(v) = -25 |v| v on a mass of 100.
  Unit& u = walker(1);
  u.spawn.position.y = 5.0f;
  u.motion.airDrag = 5.0f;
  u.spawn.velocity = {10.0f, 0.0f, 0.0f};
  // Thrust comes first, then the sum of forces, then the integration, since each step works on
  // what the one before it stored.
  units::computeThrust(u);
  units::accumulateForces(u);
  units::integrateUnitPhysics(u);
  // a(10) = -25, dv1 = -1.25; a(8.75) = -19.140625;
  // v = 10 + 0.625 dv1 + 0.375 dt a(8.75).
  EXPECT_NEAR(u.spawn.velocity.x, 10.0f - 0.78125f - 0.375f * kDt * 19.140625f, 1e-5f);
  EXPECT_NEAR(u.spawn.position.x, u.spawn.velocity.x * kDt, 1e-5f);
}

TEST_F(UnitPhysics, OneTicksThrustTargetHeadingAndTurnByKindModeAndFlags) {
  // NaN marks a column that a row skips. It never equals anything, itself included, so the checks
  // below have to use isnan and not a comparison.
  const float nan = std::numeric_limits<float>::quiet_NaN();  // not looked at
  // The weight is 100 x 15 = 1500, so the body pitches by about -0.21 radians, some 12 degrees.
  const float kLean = std::atan2(-320.0f, 1500.0f);
  struct Case {
    const char* what;
    int32_t kind;
    int32_t type;  // -1: the kind's own
    int32_t mode;
    float flyDrive;
    bool fallenOver;
    core::Vector3 command;
    float spin;     // the starting yaw rate, toward a target yaw of 0.5 (0 for items)
    float thrustY;  // after the thrust alone
    float thrustZ;
    float leanX;    // the target heading's x after the thrust
    // The monster's trial rate is 1.875, where damping of 20 x 1.875 = 37.5 just balances the
    // spring's 75 x 0.5, so the second stage adds nothing. The upright item starts at 2 and loses
    // 40 x 0.05 = 2, so its trial rate is 0 and 2 - 0.625 x 2 leaves 0.75.
    float yawRate;  // after the whole tick
  } cases[] = {
      // k = 75, c = 20: dw1 = dt 75 0.5, and the trial step brings no more.
      {"a monster at 75", kMonsterKind, -1, 0, 100.0f, false, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.625f * 1.875f},
      {"the controlled player at 150", kPlayerKind, -1, 0, 100.0f, false, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.625f * 3.75f},
      // No spring about y, damping 4: 2 - 0.625 (0.4) - 0.375 dt (4 x 1.6).
      {"a fallen-over item damps its yaw at 4", kItemKind, -1, 0, 0.0f, true, {}, 2.0f, nan, nan, nan, 1.63f},
      {"an upright item at 75 and 20", kItemKind, -1, 0, 0.0f, false, {}, 2.0f, nan, nan, nan, 0.75f},
      // Thrust 320 along z against a weight of 1500 leans the body.
      {"the lean", kMonsterKind, -1, 0, 100.0f, false, {0, 0, 1}, 0.0f, 0.0f, 320.0f, kLean, nan},
      // Sliding with the fly drive first: k = 1.8 x 15 x 400, height m / D over the goal.
      {"a slider holds its altitude", kMonsterKind, -1, 2, 400.0f, false, {}, 0.0f, 0.25f * 10800.0f, 0.0f, 0.0f, nan},
      {"a slider without the fly drive", kMonsterKind, -1, 2, 100.0f, false, {}, 0.0f, 0.0f, 0.0f, 0.0f, nan},
      {"a flyer holds its altitude", kMonsterKind, -1, 3, 400.0f, false, {}, 0.0f, 0.25f * 10800.0f, 0.0f, 0.0f, nan},
      {"type 273 flies straight instead", kMonsterKind, 273, 3, 400.0f, false, {}, 0.0f, 1500.0f, 0.0f, 0.0f, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit& u = c.kind == kItemKind ? item(1) : walker(1, c.kind);
    if (c.type >= 0) u.spawn.unitTypeId = c.type;
    // This is far beyond the reach of the height spring, so any vertical thrust comes from the
    // flight rules. The goal is at the same height, which leaves the offset m / D = 0.25.
    u.spawn.position.y = 5.0f;
    u.spawn.goalPoint = {0.0f, 5.0f, 0.0f};
    // Full life gives the altitude spring its factor of 1.8, on which the 10800 in the table
    // rests.
    u.current.healthMax = u.current.health = 10.0f;
    u.motion.contactType = c.mode;
    u.motion.driveForces[3] = c.flyDrive;
    u.motion.command = c.command;
    u.flags.steering = 1;
    u.item.fallenOver = c.fallenOver ? 1 : 0;
    u.motion.angularVelocity.y = c.spin;
    u.motion.targetHeading.y = c.kind == kItemKind ? 0.0f : 0.5f;
    units::computeThrust(u);
    if (!std::isnan(c.thrustY)) EXPECT_NEAR(u.motion.thrust.y, c.thrustY, 0.01f);
    if (!std::isnan(c.thrustZ)) EXPECT_NEAR(u.motion.thrust.z, c.thrustZ, 1e-3f);
    if (!std::isnan(c.leanX)) EXPECT_NEAR(u.motion.targetHeading.x, c.leanX, 1e-5f);
    if (!std::isnan(c.yawRate)) {
      // The thrust may have written a lean into the target. Pitch and roll are cleared so that
      // only the yaw spring is at work, while the yaw target is kept.
      u.motion.targetHeading = {0.0f, u.motion.targetHeading.y, 0.0f};
      units::accumulateForces(u);
      units::integrateUnitPhysics(u);
      EXPECT_NEAR(u.motion.angularVelocity.y, c.yawRate, 1e-5f);
    }
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitPhysics, ThrustIsCappedAndNonFiniteValuesReset) {
  Unit& u = walker(1);
  // A full command with this drive asks for 100000, well over the limit of 70000.
  u.motion.driveForces[0] = 100000.0f;
  u.spawn.position.y = 5.0f;
  u.motion.command = {1.0f, 0.0f, 0.0f};
  units::computeThrust(u);
  EXPECT_FLOAT_EQ(u.motion.thrust.x, 70000.0f);
  // The command is still set, so the zero thrust checked below comes from the reset and not from a
  // lack of input. The velocity has to be cleaned too, or the NaN would return on the next tick.
  u.spawn.velocity = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
  units::computeThrust(u);
  EXPECT_EQ(u.spawn.velocity.x, 0.0f);
  EXPECT_EQ(u.motion.thrust.x, 0.0f);
  EXPECT_EQ(u.motion.thrust.y, 0.0f);
}

TEST_F(UnitPhysics, SpeedAbove2500IsStoredAsOne) {
  struct Case {
    float impulse;
    float speed;
  } cases[] = {{2500.0f, 2500.0f}, {2600.0f, 1.0f}};
  for (const Case& c : cases) {
    Unit& u = item(1);
    // The impulse is a change of velocity and is not divided by the mass: the item weighs 2, yet
    // its velocity rises by the full amount. Only the stored speed is replaced above the limit;
    // the velocity keeps its 2600.
    u.motion.impulse = {c.impulse, 0.0f, 0.0f};
    units::applyImpulses(u);
    EXPECT_FLOAT_EQ(u.motion.speed, c.speed);
    EXPECT_FLOAT_EQ(u.spawn.velocity.x, c.impulse);
    EXPECT_FLOAT_EQ(u.motion.impulse.x, 0.0f);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitPhysics, ABodyWithoutMassOrDriveIsNeitherMovedNorSteered) {
  Unit& u = item(1);
  // Dividing a force by this mass would give infinite or NaN values, so the body must be left out
  // before the integration. Its waiting impulse is not added either, and the velocity stays at 1.
  u.motion.mass = 0.0f;
  u.motion.contactType = 3;
  u.spawn.velocity = {1.0f, 0.0f, 0.0f};
  u.motion.impulse = {1.0f, 0.0f, 0.0f};
  u.motion.command = {1.0f, 0.0f, 0.0f};
  u.updateUnit();
  EXPECT_EQ(u.spawn.position.x, 0.0f);
  EXPECT_EQ(u.spawn.velocity.x, 1.0f);
  EXPECT_TRUE(std::isfinite(u.spawn.position.y));
  EXPECT_EQ(u.motion.command.x, 0.0f) << "no drive, no command";
}

TEST_F(UnitPhysics, TheBodyTurnsTowardItsTargetAndYawWraps) {
  Unit& u = walker(1);
  u.motion.targetHeading = {0.0f, 0.5f, 0.0f};
  for (int i = 0; i < 100; ++i) u.updateUnit();
  EXPECT_NEAR(u.spawn.rotation.y, 0.5f, 1e-3f);

  Unit& w = walker(2);
  w.spawn.rotation.y = 3.5f;
  // The target equals the current yaw, so no turning is involved and the change seen after one
  // tick is the wrap alone: 3.5 is beyond pi and becomes about -2.783.
  w.motion.targetHeading = {0.0f, 3.5f, 0.0f};
  w.updateUnit();
  EXPECT_NEAR(w.spawn.rotation.y, 3.5f - 6.2831853f, 1e-5f);
}

TEST_F(UnitPhysics, ATumblingBodyTurnsItsQuaternionByTheSpin) {
  Unit& u = item(1);
  u.flags.tumbling = 1;
  u.motion.contactType = 3;
  u.spawn.position.y = 3.0f;
  u.motion.angularVelocity = {0.0f, 2.0f, 0.0f};
  u.updateUnit();
  // From the identity, q' = normalise(1, 0.5 dt w): a turn about y.
  const float* q = u.motion.tumbleRotation;
  // The half step is 0.5 x 0.05 x 2 = 0.05 about y. The quaternion is stored as x, y, z, w, so the
  // y part lands in q[1] and the scalar part in q[3].
  const float n = std::sqrt(1.0f + 0.05f * 0.05f);
  EXPECT_NEAR(q[1], 0.05f / n, 1e-6f);
  EXPECT_NEAR(q[3], 1.0f / n, 1e-6f);
  EXPECT_FLOAT_EQ(q[0], 0.0f);
  EXPECT_FLOAT_EQ(u.spawn.rotation.y, 0.0f) << "the heading stays";
}

}  // namespace

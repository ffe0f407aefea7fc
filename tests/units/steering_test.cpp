// The AI's steering: the spring toward the goal, its limits, the facing and
// the lean of each kind of body.
#include "units/steering.h"

#include <cmath>

#include "tests/units/physics_world.h"
#include "units/unit_physics.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

constexpr float kPi = 3.14159265358979f;

// Each test changes a few inputs of one creature, calls computeSteering and reads the result from
// the same unit: the command, the target heading or the lean factor. The command is in units of
// the drive force, so 1 means full drive.
class Steering : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    addRoom(0);
  }
  // A creature of mass 100 with leg drive 320, at (5, 0.9, 5), alert.
  Unit& creature(int32_t type = 339) {
    Unit& u = walker(1, kMonsterKind, 0, {5.0f, 0.9f, 5.0f});
    u.spawn.unitTypeId = type;
    u.unitClass = units::kClassActor;
    // Goal and look point start at the creature's own position. It has nowhere to go and nothing
    // to face until a test moves one of them, which keeps each cause separate.
    u.spawn.goalPoint = u.spawn.position;
    u.motion.lookPoint = u.spawn.position;
    return u;
  }
};

TEST_F(Steering, TheSpringPullsTowardTheGoalAndDampsTheVelocity) {
  Unit& u = creature();
  // The offsets are small enough to stay under the limit: x is about 0.123 and z about -0.785, a
  // length near 0.79. The raw spring and damping terms can therefore be compared directly.
  u.spawn.goalPoint = {5.01f, 0.95f, 5.0f};
  u.spawn.velocity = {0.0f, 0.0f, 0.1f};
  units::computeSteering(u);
  // k = 4 pi^2 M, c = 8 pi M, over the drive of 320.
  EXPECT_NEAR(u.motion.command.x, 4.0f * kPi * kPi * 100.0f * 0.01f / 320.0f, 1e-5f);
  EXPECT_NEAR(u.motion.command.z, -8.0f * kPi * 100.0f * 0.1f / 320.0f, 1e-5f);
  EXPECT_FLOAT_EQ(u.motion.command.y, 0.0f) << "a walker is not pulled up";
  EXPECT_EQ(u.flags.steering, 1);

  // Four metres away the spring alone would ask for about 49 times the drive, so this result can
  // only come from the limit.
  u.spawn.goalPoint = {9.0f, 0.9f, 5.0f};
  u.spawn.velocity = {};
  units::computeSteering(u);
  EXPECT_NEAR(core::vectorLength(u.motion.command), 1.0f, 1e-5f) << "at most 1";

  // A flier that flies more than it walks is pulled up as well.
  u.motion.contactType = units::kModeFly;
  // The flying drive of 400 exceeds the walking drive of 320, and that comparison is what allows a
  // vertical pull. The goal is only 0.01 higher, so the pull shows in y alone.
  u.motion.driveForces[units::kModeFly] = 400.0f;
  u.spawn.goalPoint = {5.0f, 0.91f, 5.0f};
  units::computeSteering(u);
  EXPECT_GT(u.motion.command.y, 0.0f);
}

TEST_F(Steering, ForcesOnAnActorAreSubtractedAndSidewaysDriftIsCancelled) {
  Unit& u = creature();
  // The sideways force becomes -32 / 320 = -0.1. The 50 along y must leave no trace, since this
  // creature walks.
  u.motion.force = {32.0f, 50.0f, 0.0f};
  units::computeSteering(u);
  EXPECT_NEAR(u.motion.command.x, -0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(u.motion.command.y, 0.0f);

  // Far goal along +x, moving at 3 across it: the step of 0.05 cancels the drift.
  u.motion.force = {};
  u.spawn.goalPoint = {15.0f, 0.9f, 5.0f};
  u.spawn.velocity = {0.0f, 0.0f, 3.0f};
  // The speed is stored apart from the velocity, so the test sets both to the same 3.
  u.motion.speed = 3.0f;
  units::computeSteering(u);
  const float spring = -8.0f * kPi * 100.0f * 3.0f / 320.0f;  // before the limit
  const float base = spring / std::hypot(4.0f * kPi * kPi * 100.0f * 10.0f / 320.0f, spring);
  // The drift term is added after the limit. The limited spring gives about -0.19 and the
  // cancelling term -100 * 3 / 0.05 / 320 = -18.75, so the command is far longer than 1 here.
  EXPECT_NEAR(u.motion.command.z, base - 100.0f * 3.0f / 0.05f / 320.0f, 1e-3f);
}

TEST_F(Steering, NothingIsAskedOfUnitsThatCannotOrMayNotSteer) {
  Unit& u = creature();
  u.spawn.goalPoint = {9.0f, 0.9f, 5.0f};
  u.ai.alertnessLevel = -0.5f;
  units::computeSteering(u);
  EXPECT_FLOAT_EQ(core::vectorLength(u.motion.command), 0.0f);
  EXPECT_EQ(u.flags.steering, 0);

  // Each step restores the value spoiled by the one before, so that a zero command points to a
  // single cause.
  u.ai.alertnessLevel = 0.0f;
  u.motion.driveForces[units::kModeFoot] = 1e-8f;
  units::computeSteering(u);
  EXPECT_FLOAT_EQ(core::vectorLength(u.motion.command), 0.0f) << "no drive to divide by";
  EXPECT_TRUE(std::isfinite(u.motion.command.x));

  u.motion.driveForces[units::kModeFoot] = 320.0f;
  u.motion.mass = 0.0f;
  units::computeSteering(u);
  EXPECT_FLOAT_EQ(core::vectorLength(u.motion.command), 0.0f) << "no mass";

  u.motion.mass = 100.0f;
  // The command is cleared by hand, so the last check shows that a dead unit is given no new
  // command. It does not show that an old one would be wiped.
  u.motion.command = {};
  u.lifeState = units::kLifeDead;
  units::computeSteering(u);
  EXPECT_FLOAT_EQ(core::vectorLength(u.motion.command), 0.0f);
}

TEST_F(Steering, TheUnitFacesItsLookPoint) {
  Unit& u = creature();
  u.motion.lookPoint = {8.0f, 0.9f, 5.0f};
  units::computeSteering(u);
  // The heading is atan2(x, z), measured from +z toward +x. A point straight along +x gives a
  // quarter turn.
  EXPECT_NEAR(u.motion.targetHeading.y, kPi / 2.0f, 1e-5f);
  const core::Vector3 f = u.unitFacingDirection();
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  EXPECT_NEAR(f.z, 0.0f, 1e-5f);

  u.motion.lookPoint = {5.1f, 0.9f, 2.0f};
  units::computeSteering(u);
  EXPECT_NEAR(u.motion.targetHeading.y, std::atan2(0.1f, -3.0f), 1e-5f);
  // The look point is now about 0.14 away, and the heading must keep its previous value instead of
  // swinging to an eighth of a turn.
  u.motion.lookPoint = {5.1f, 0.9f, 5.1f};  // too near to turn for
  units::computeSteering(u);
  EXPECT_NEAR(u.motion.targetHeading.y, std::atan2(0.1f, -3.0f), 1e-5f);
}

TEST_F(Steering, EachBodyLeansItsOwnWay) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t mode;
    // The drive for flying, set against the walking drive of 320. In the air, 400 makes a flier
    // with factor 1 and 10 makes a jumper with factor 0.
    float fly;
    float factor;
    bool followsGround;
  } cases[] = {
      {"scorpion", 146, units::kModeFoot, 0.0f, 0.3f, true},
      {"dungeon vermin spider", 272, units::kModeFoot, 0.0f, 0.3f, true},
      {"snow ankle-biter spider", 200, units::kModeFoot, 0.0f, 0.3f, true},
      {"skeleton", 171, units::kModeFoot, 0.0f, -1.0f, false},
      {"snow skeleton caster", 188, units::kModeFoot, 0.0f, -1.0f, false},
      {"schismatic", 167, units::kModeFoot, 0.0f, 0.4f, false},
      {"any other", 339, units::kModeFoot, 0.0f, 0.7f, false},
      {"a flier in the air", 339, units::kModeFly, 400.0f, 1.0f, false},
      {"a jumper in the air", 339, units::kModeFly, 10.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case stores its creature under the same id 1, so the previous one has to leave the
    // table first.
    units::gUnitTable().clearUnitTable();
    Unit& u = creature(c.type);
    u.motion.contactType = c.mode;
    u.motion.driveForces[units::kModeFly] = c.fly;
    // The ground slopes in both directions by different amounts, so swapped axes would show. The
    // normal's z sets the pitch, about -0.199, and its x sets the roll, about -0.101.
    u.motion.contactNormal = {0.1f, 0.99f, 0.2f};
    units::computeSteering(u);
    EXPECT_FLOAT_EQ(u.flight.leanFactor, c.factor);
    if (c.followsGround) {
      EXPECT_NEAR(u.motion.targetHeading.x, std::atan(-0.2f / 0.99f), 1e-5f);
      EXPECT_NEAR(u.motion.targetHeading.z, std::atan(-0.1f / 0.99f), 1e-5f);
    } else {
      EXPECT_FLOAT_EQ(u.motion.targetHeading.x, 0.0f);
    }
  }
}

}  // namespace

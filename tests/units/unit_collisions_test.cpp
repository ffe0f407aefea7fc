// Collisions between two units: which pairs are never tested, the push by
// mass, the bounce and the ram, and movers against static units.
#include "units/unit_collisions.h"

#include <cmath>

#include "tests/units/physics_world.h"
#include "units/unit_stats.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// Puts two bodies close together, calls collideUnits once and reads back positions, impulses and
// contact marks. The numbers rest on a walker radius of 0.4, so two walkers touch at a distance of
// 0.8. Between two movers an overlap shifts the positions at once and the bounce goes into
// motion.impulse, whereas a static unit changes the mover's velocity directly. A true result does
// not mean that something moved. Each call moves the bodies apart, so a test that collides the
// same pair again puts them back first.
class UnitCollisions : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    addRoom(0);
    addRoom(1);
  }
  // A walker of the given mass standing still at the point, moved there a tick ago.
  Unit& body(int32_t id, core::Vector3 at, float mass = 100.0f, int32_t room = 0, int32_t kind = kMonsterKind) {
    Unit& u = walker(id, kind, room, at);
    u.motion.mass = mass;
    // No movement since the last tick, so the contact check, which looks at previous positions,
    // sees the same distance as the test sets up.
    u.aiExtra.previousPosition = at;
    // All bodies start in one faction. A test that wants noise or a contact attack gives one of
    // them another.
    u.item.faction = 2;
    return u;
  }
};

TEST_F(UnitCollisions, PairsThatAreNeverTestedStayWhereTheyAre) {
  struct Case {
    const char* name;
    int32_t kindA, kindB;
    int32_t roomB;
    bool bPickupable, bCarriesA, aShotByB;
    bool tested;
  } cases[] = {
      {"two walkers", kMonsterKind, kMonsterKind, 0, false, false, false, true},
      {"other room, same coordinates", kMonsterKind, kMonsterKind, 1, false, false, false, false},
      {"projectile through an item", kProjectileKind, kItemKind, 0, true, false, false, false},
      {"projectile through a projectile", kProjectileKind, kProjectileKind, 0, false, false, false, false},
      {"thrown dagger through an item", 12, kItemKind, 0, true, false, false, false},
      {"projectile through vermin", kProjectileKind, 37, 0, false, false, false, false},
      {"vermin through a projectile", 37, kProjectileKind, 0, false, false, false, false},
      {"carried item and its carrier", kItemKind, kMonsterKind, 0, false, true, false, false},
      {"projectile and its shooter", kProjectileKind, kMonsterKind, 0, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the table so that ids 1 and 2 can be used again in the next case.
    units::gUnitTable().clearUnitTable();
    Unit& a = body(1, {5.0f, 0.9f, 5.0f}, 100.0f, 0, c.kindA);
    // Only 0.1 apart, so a pair that is tested has to move. An unchanged x therefore means that
    // the pair was skipped.
    Unit& b = body(2, {5.1f, 0.9f, 5.0f}, 100.0f, c.roomB, c.kindB);
    b.flags.pickupable = c.bPickupable ? 1 : 0;
    if (c.bCarriesA) a.spawn.holderId = 2;
    if (c.aShotByB) a.spawn.creatorId = 2;
    units::collideUnits(a, b);
    // The tested pair is checked on both sides: a moves, and b records a as the unit it bumped.
    EXPECT_EQ(a.spawn.position.x != 5.0f, c.tested);
    EXPECT_EQ(b.refs.lastBumped == 1, c.tested);
  }
}

TEST_F(UnitCollisions, OverlappingUnitsArePushedApartByMass) {
  struct Case {
    const char* name;
    float massA, massB;
    core::Vector3 b;
    float moveA, moveB;  // along +x
  } cases[] = {
      {"equal masses, 0.2 deep", 100.0f, 100.0f, {5.6f, 0.9f, 5.0f}, -0.1f, 0.1f},
      {"mass 3 against mass 1", 3.0f, 1.0f, {5.6f, 0.9f, 5.0f}, -0.05f, 0.15f},
      {"no mass at all splits it", 0.0f, 0.0f, {5.6f, 0.9f, 5.0f}, -0.1f, 0.1f},
      {"one point: along +x", 100.0f, 100.0f, {5.0f, 0.9f, 5.0f}, -0.4f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    Unit& a = body(1, {5.0f, 0.9f, 5.0f}, c.massA);
    Unit& b = body(2, c.b, c.massB);
    const float bx = c.b.x;
    // Each body moves by the other's share of the mass. With 3 against 1 and a depth of 0.2, a
    // moves 0.2 x 1/4 = 0.05 and b 0.2 x 3/4 = 0.15. With no mass on either side the depth is
    // halved, and with no direction between the centres +x is taken, 0.8 deep.
    EXPECT_TRUE(units::collideUnits(a, b));
    EXPECT_NEAR(a.spawn.position.x - 5.0f, c.moveA, 1e-5f);
    EXPECT_NEAR(b.spawn.position.x - bx, c.moveB, 1e-5f);
    EXPECT_FLOAT_EQ(a.spawn.position.z, 5.0f);
    EXPECT_EQ(a.flags.touching, 1);
    EXPECT_EQ(b.flags.touching, 1);
    EXPECT_EQ(a.refs.lastBumped, 2);
    EXPECT_EQ(b.refs.lastBumped, 1);
  }
}

TEST_F(UnitCollisions, UnitsThatDoNotOverlapInHeightOrReachAreLeftAlone) {
  Unit& a = body(1, {5.0f, 0.9f, 5.0f});
  // Only 0.3 away in x, well within 0.8, so the height alone keeps the two from being pushed.
  Unit& flier = body(2, {5.3f, 3.0f, 5.0f});
  EXPECT_TRUE(units::collideUnits(a, flier)) << "tested, but above";
  EXPECT_FLOAT_EQ(a.spawn.position.x, 5.0f);
  // At the same height but 1.0 away, beyond the 0.8 at which they would touch.
  Unit& far = body(3, {6.0f, 0.9f, 5.0f});
  EXPECT_TRUE(units::collideUnits(a, far));
  EXPECT_FLOAT_EQ(a.spawn.position.x, 5.0f);
  EXPECT_EQ(a.refs.lastBumped, -1);
}

TEST_F(UnitCollisions, ApproachingUnitsBounceByTheAverageBounce) {
  Unit& a = body(1, {5.0f, 0.9f, 5.0f}, 1.0f);
  Unit& b = body(2, {5.7f, 0.9f, 5.0f}, 1.0f);
  a.spawn.velocity = {1.0f, 0.0f, 0.0f};
  b.spawn.velocity = {-1.0f, 0.0f, 0.0f};
  a.motion.bounce = 0.25f;
  b.motion.bounce = 0.75f;
  // Different factions, so that the impact can make a noise.
  b.item.faction = 0;
  units::collideUnits(a, b);
  // vn = -2, e = 0.5: j = 1.5 / (1 + 1) x 2 = 1.5.
  EXPECT_NEAR(a.motion.impulse.x, -1.5f, 1e-5f);
  EXPECT_NEAR(b.motion.impulse.x, 1.5f, 1e-5f);
  EXPECT_TRUE(traced("emitNoise 1 0 4.0000")) << "a noise of vn squared";
  a.item.faction = b.item.faction;
  // The first call pushed the pair apart, so both go back to be 0.1 deep again. The velocities
  // still stand, because the bounce went into the impulses.
  a.spawn.position = {5.0f, 0.9f, 5.0f};
  b.spawn.position = {5.7f, 0.9f, 5.0f};
  trace_.clear();
  units::collideUnits(a, b);
  EXPECT_FALSE(traced("emitNoise 1 0 4.0000")) << "no noise within a faction";
  EXPECT_TRUE(traced("playUnitAudible 1 24 0"));

  // A body of no mass takes no impulse; the other takes all of it.
  Unit& ghost = body(5, {8.0f, 0.9f, 8.0f}, 0.0f);
  Unit& solid = body(6, {8.7f, 0.9f, 8.0f}, 2.0f);
  // Closing at 1 towards the resting ghost, so vn is -1.
  solid.spawn.velocity = {-1.0f, 0.0f, 0.0f};
  units::collideUnits(ghost, solid);
  EXPECT_FLOAT_EQ(ghost.motion.impulse.x, 0.0f);
  EXPECT_NEAR(solid.motion.impulse.x, 1.0f, 1e-5f) << "-(1 + 0) vn, all to the massive one";

  // Moving apart: pushed, but no impulse.
  Unit& c = body(3, {1.0f, 0.9f, 1.0f}, 1.0f);
  Unit& d = body(4, {1.7f, 0.9f, 1.0f}, 1.0f);
  // Still 0.1 deep, but the gap is opening, so there is nothing to bounce.
  d.spawn.velocity = {1.0f, 0.0f, 0.0f};
  units::collideUnits(c, d);
  EXPECT_FLOAT_EQ(c.motion.impulse.x, 0.0f);
  EXPECT_FLOAT_EQ(d.motion.impulse.x, 0.0f);
}

TEST_F(UnitCollisions, ARamKnocksBackBySquareRootOfItsDamageWhileConscious) {
  Unit& a = body(1, {5.0f, 0.9f, 5.0f}, 1.0f);
  Unit& ram = body(2, {5.7f, 0.9f, 5.0f}, 1000.0f);
  // The knock is 2.3 times the square root of the damage: sqrt(4) = 2 gives 4.6, away from the
  // ram.
  ram.stats.ramDamage = {4.0f, 0.0f};
  ram.spawn.velocity = {-3.0f, 0.0f, 0.0f};
  units::collideUnits(a, ram);
  EXPECT_NEAR(a.motion.impulse.x, -2.3f * 2.0f, 1e-5f) << "regardless of masses";
  EXPECT_FLOAT_EQ(a.motion.recentDamage, 4.0f);
  EXPECT_GT(ram.motion.impulse.x, 0.0f) << "the ram itself bounces by impulse";

  // The earlier result is wiped and the bodies are put back, so that anything found afterwards
  // comes from the second call.
  a.motion.impulse = {};
  a.motion.recentDamage = 0.0f;
  a.spawn.position = {5.0f, 0.9f, 5.0f};
  ram.spawn.position = {5.7f, 0.9f, 5.0f};
  ram.lifeState = units::kLifeKnockedOut;
  units::collideUnits(a, ram);
  // The zero covers the ordinary bounce as well as the knock.
  EXPECT_FLOAT_EQ(a.motion.impulse.x, 0.0f);
  EXPECT_FLOAT_EQ(a.motion.recentDamage, 0.0f);
}

TEST_F(UnitCollisions, ADeadBodyIsNotPushedButStillGetsTheContactCheck) {
  Unit& biter = body(1, {5.0f, 0.9f, 5.0f});
  Unit& dead = body(2, {5.3f, 0.9f, 5.0f});
  dead.lifeState = units::kLifeDead;
  dead.item.faction = 0;
  biter.ai.aggroRadius = 1.0f;
  // Below 0, and together with the armed contact and the differing faction it leaves the dead
  // target as the reason why no attack follows.
  biter.ai.attackTimer = -1.0f;
  biter.strike.contactArmed = 1;
  biter.current.attackDelay = 1.5f;
  EXPECT_FALSE(units::collideUnits(biter, dead));
  EXPECT_FLOAT_EQ(biter.spawn.position.x, 5.0f);
  EXPECT_FLOAT_EQ(dead.spawn.position.x, 5.3f);
  // The check ran; a dead target is not struck, so the timer is untouched.
  EXPECT_FLOAT_EQ(biter.ai.attackTimer, -1.0f);

  Unit& live = body(3, {1.0f, 0.9f, 1.0f});
  live.item.faction = 0;
  Unit& other = body(4, {1.3f, 0.9f, 1.0f});
  other.ai.aggroRadius = 1.0f;
  other.ai.attackTimer = -1.0f;
  other.strike.contactArmed = 1;
  other.current.attackDelay = 1.5f;
  // The attacker is the second unit here and was the first one above: the check does not depend on
  // the order of the pair. Its timer takes the attack delay, 1.5.
  units::collideUnits(live, other);
  EXPECT_FLOAT_EQ(other.ai.attackTimer, 1.5f) << "a contact attack on the previous positions";
}

class StaticCollisions : public UnitCollisions {
 protected:
  // The box is centred on the position, so a crate on the floor is placed at half its height: 0.2
  // for 0.4, 0.5 for 1.0. The world matrix is filled in by hand to match the position.
  Unit& crate(int32_t id, core::Vector3 at, float height) {
    Unit& u = make(id, 49, 0, at);
    u.flags.isStatic = 1;
    u.motion.radius = 0.5f;
    u.motion.height = height;
    u.bounds.mainLocalBox = {{-0.5f, -height * 0.5f, -0.5f}, {0.5f, height * 0.5f, 0.5f}};
    platform::d3dx::matrixTranslation(&u.worldMatrix, at.x, at.y, at.z);
    return u;
  }
};

TEST_F(StaticCollisions, AWalkerStepsOverALowCrateButNotOverAHighOne) {
  Unit& w = body(1, {5.0f, 0.9f, 5.0f});
  w.motion.floorHeight = 0.0f;
  w.aiExtra.previousPosition = {4.0f, 0.9f, 5.0f};
  Unit& low = crate(2, {5.2f, 0.2f, 5.0f}, 0.4f);  // top 0.4, below 0 + 0.45
  EXPECT_FALSE(units::collideUnits(w, low));
  EXPECT_FLOAT_EQ(w.spawn.position.x, 5.0f);
  // Its top at 1.0 is above the step limit of 0.45. It stands where the low one does, but only the
  // pair passed in is tested.
  Unit& high = crate(3, {5.2f, 0.5f, 5.0f}, 1.0f);
  w.spawn.velocity = {2.0f, 0.0f, 0.0f};
  w.motion.bounce = 0.5f;
  w.aiExtra.previousPosition = {4.2f, 0.9f, 5.0f};
  // The box begins at 4.7 and the walker now reaches 4.85. A tick ago it reached only 4.6, so it
  // came from the -x side and is put back there, at 4.3.
  w.spawn.position = {4.45f, 0.9f, 5.0f};
  EXPECT_TRUE(units::collideUnits(w, high));
  EXPECT_NEAR(w.spawn.position.x, 5.2f - 0.5f - 0.4f, 1e-5f) << "held its radius outside the box";
  EXPECT_EQ(w.refs.lastBumped, 3);
  EXPECT_NEAR(w.spawn.velocity.x, -1.0f, 1e-5f) << "bounced back by half";
}

TEST_F(StaticCollisions, ACylinderPushesTheMoverOutAndReflectsItsVelocity) {
  Unit& w = body(1, {5.5f, 0.9f, 5.0f});
  w.spawn.velocity = {-2.0f, 0.0f, 0.0f};
  w.motion.bounce = 0.5f;
  Unit& pillar = crate(2, {5.0f, 1.0f, 5.0f}, 2.0f);
  pillar.flags.cylindrical = 1;
  pillar.item.overlap = 0.5f;
  // The scale counts towards the reach: overlap 0.5 x radius 0.5 x scale 2 = 0.5, plus the
  // walker's own 0.4, is 0.9 from the axis.
  pillar.spawn.scale = {2.0f, 2.0f, 2.0f};
  // Out to 0.4 + 0.5 x 0.5 x 2.
  EXPECT_TRUE(units::collideUnits(pillar, w));
  EXPECT_NEAR(w.spawn.position.x, 5.9f, 1e-5f);
  EXPECT_NEAR(w.spawn.velocity.x, 1.0f, 1e-5f) << "-(1 + bounce) vn along the normal";
  EXPECT_TRUE(traced("playUnitAudible 1 24 0"));
}

}  // namespace

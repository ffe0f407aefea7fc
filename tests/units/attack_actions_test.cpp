// The attack actions: swings and strikes, the ranged launch, contact
// strikes, and what a unit does when it hits something.
#include "units/attack_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "tests/units/stats_world.h"
#include "tests/units/support/combat_client.h"
#include "units/unit_seams.h"

namespace {

using units::Unit;

constexpr int32_t kProjectileKind = 46;
constexpr int32_t kContainerKind = 47;
constexpr int32_t kVerminKind = 37;
// The container in which ranged attacks look for their weapon.
constexpr uint32_t kWeaponContainer = 6;

// Fixture that records what an attack causes outside the unit: creation and release messages go to
// client_, and sounds and other traced calls go to trace_ as text lines.
class AttackActions : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    units::setUnitClientSlots(&client_);
    core::gCallTrace = &trace_;
    // A fixed seed gives every test the same sequence of random numbers.
    core::gRandomChannels().initRandomChannel(core::kRandomUnit, 7, 0, 0);
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    core::gCallTrace = nullptr;
    units::setUnitClientSlots(nullptr);
    StatsWorld::TearDown();
  }
  bool traced(const std::string& line) const { return std::find(trace_.begin(), trace_.end(), line) != trace_.end(); }
  // A release is only a message carrying the unit's id in b. The unit itself is still in the table
  // afterwards, so tests can go on reading it.
  bool released(int32_t id) const {
    return std::any_of(client_.commands.begin(), client_.commands.end(),
                       [&](const auto& c) { return c.type == units::kMsgDeleteUnit && c.b == id; });
  }
  // A conscious unit ready to attack.
  Unit& fighter(int32_t id, int32_t kind, core::Vector3 at = {16.0f, 0.0f, 8.0f}) {
    Unit& u = make(id, kind);
    u.spawn.position = at;
    // A timer below zero means that the unit may attack. An attack sets it to attackDelay, so 0.75
    // afterwards tells that one took place and an unchanged value that it did not.
    u.ai.attackTimer = -1.0f;
    u.current.attackDelay = 0.75f;
    u.current.health = u.stats.health = u.current.healthMax = 10.0f;
    return u;
  }

  units_testing::CombatClient client_;
  std::vector<std::string> trace_;
};

// A swing is a flag that blocks a second swing until the attack itself clears it. The attack then
// leaves a pending strike and restarts the timer.
TEST_F(AttackActions, ASwingStartsOnceAndTheAttackEndsIt) {
  Unit& p = fighter(1, kPlayerKind);
  EXPECT_TRUE(units::startAttackSwing(p));
  EXPECT_FALSE(units::startAttackSwing(p)) << "already swinging";
  EXPECT_EQ(p.strike.swing, 1);
  units::performMeleeAttack(p);
  EXPECT_EQ(p.strike.swing, 0);
  EXPECT_EQ(p.strike.pending, 1);
  EXPECT_FLOAT_EQ(p.ai.attackTimer, 0.75f);
  // The timer stands at 0.75 here, so starting a swing does not wait for it; only the swing flag
  // matters.
  EXPECT_TRUE(units::startAttackSwing(p));
}

// Both conditions must hold. When either fails nothing is written: no strike is pending and the
// timer keeps its old value.
TEST_F(AttackActions, AttacksWaitForTheTimerAndConsciousness) {
  const struct {
    const char* name;
    float timer;
    uint32_t life;
    bool strikes;
  } cases[] = {{"ready", -0.1f, 0, true}, {"timer running", 0.2f, 0, false}, {"knocked out", -0.1f, 1, false}};
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unit& u = fighter(id++, kMonsterKind);
    u.ai.attackTimer = c.timer;
    u.lifeState = c.life;
    units::startSkillAttack(u);
    EXPECT_EQ(u.strike.pending, c.strikes);
    EXPECT_EQ(u.strike.skillStrike, c.strikes);
    EXPECT_FLOAT_EQ(u.ai.attackTimer, c.strikes ? 0.75f : c.timer);
  }
}

TEST_F(AttackActions, RangedAttacksNeedAWeaponThatCanBeThrown) {
  Unit& p = fighter(1, kPlayerKind);
  units::fireRangedAttack(p);
  EXPECT_TRUE(client_.creations.empty());
  EXPECT_FLOAT_EQ(p.ai.attackTimer, -1.0f) << "an empty hand does nothing";
  // A stack of three in the right container is still refused, so it is the weapon and not a lack
  // of items that stops the shot. The refusal costs neither an item nor a creation message.
  Unit& rock = carried(2, kSword, p, kWeaponContainer);
  rock.spawn.stackCount = 3;
  units::fireRangedAttack(p);
  EXPECT_TRUE(traced("playUiSound 3")) << "the refusal";
  EXPECT_EQ(rock.spawn.stackCount, 3u);
  EXPECT_TRUE(client_.creations.empty());
}

// The shot's direction is the aim minus the start, divided by a distance measured from the thrower
// and not from the start, so it need not have length 1. For the target 10 m ahead it is (-0.01,
// -0.09, 0.94). Times 20, plus the thrower's 1 along x and a lift of 0.28 x 10, that makes a
// velocity of (0.8, 1.0, 18.8).
TEST_F(AttackActions, TheLaunchGeometryWithAndWithoutATarget) {
  // From (16, 0, 8) facing +z, 2 tall, radius 0.5: the start is 0.6 ahead,
  // 0.1 to the side and 0.9 up.
  const core::Vector3 start{16.1f, 0.9f, 8.6f};
  const struct {
    const char* name;
    int32_t target;
    float distance;
    core::Vector3 aim;  // the target's place; the shot goes (aim - start) / distance
  } cases[] = {{"no target", -1, 15.0f, {start.x, start.y, start.z + 15.0f}},
               {"a target 10 m ahead", 3, 10.0f, {16.0f, 0.0f, 18.0f}},
               // Close and level: the distance along the ground, 1.5, not 1.58.
               {"a close target", 4, 1.5f, {16.0f, 0.5f, 9.5f}},
               {"a target where it stands", 5, 15.0f, {start.x, start.y, start.z + 15.0f}}};
  Unit& p = fighter(1, kPlayerKind);
  p.motion.radius = 0.5f;
  p.motion.height = 2.0f;
  p.motion.halfHeight = 1.0f;
  // Sideways movement of the thrower, which the projectile must take over.
  p.spawn.velocity = {1.0f, 0.0f, 0.0f};
  Unit& dagger = carried(2, 12, p, kWeaponContainer);
  dagger.stats.thrownAttack = {4.0f, 0.0f, 0.0f};
  dagger.spawn.stackCount = 10;
  dagger.current.level = 3;
  make(3, kMonsterKind).spawn.position = {16.0f, 0.0f, 18.0f};
  Unit& close = make(4, kMonsterKind);
  // Half a metre up and 1.5 m ahead: the full distance would be 1.58, but the expected velocity
  // only fits the 1.5 along the ground.
  close.spawn.position = {16.0f, 0.5f, 9.5f};
  close.motion.height = 2.0f;
  close.motion.halfHeight = 1.0f;
  // At distance zero there is no direction to divide out, so this target is treated like none at
  // all: straight ahead with a distance of 15.
  make(5, kMonsterKind).spawn.position = p.spawn.position;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each launch leaves a record and restarts the timer, so both are reset to make record 0
    // belong to this row.
    client_.creations.clear();
    p.ai.attackTimer = -1.0f;
    p.spawn.targetUnitId = c.target;
    units::launchProjectile(p);
    ASSERT_EQ(client_.creations.size(), 1u);
    const units::CreationRecord& r = client_.creations[0];
    EXPECT_EQ(r.extension.reason, units::kReasonProjectile);
    EXPECT_EQ(r.spawn.unitTypeId, dagger.spawn.unitTypeId) << "the weapon itself is thrown";
    EXPECT_EQ(r.spawn.level, 3);
    EXPECT_EQ(r.spawn.holderId, 1);
    // The holder is the thrower, unit 1, and the creator is the dagger, unit 2.
    EXPECT_EQ(r.spawn.creatorId, 2);
    EXPECT_NEAR(r.spawn.position.x, start.x, 1e-5f);
    EXPECT_NEAR(r.spawn.position.y, start.y, 1e-5f);
    EXPECT_NEAR(r.spawn.position.z, start.z, 1e-5f);
    const core::Vector3 d{(c.aim.x - start.x) / c.distance, (c.aim.y - start.y) / c.distance,
                          (c.aim.z - start.z) / c.distance};
    EXPECT_NEAR(r.spawn.velocity.x, d.x * 20.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(r.spawn.velocity.y, d.y * 20.0f + 0.28f * c.distance, 1e-4f) << "farther is shot higher";
    EXPECT_NEAR(r.spawn.velocity.z, d.z * 20.0f, 1e-4f);
    // The goal lies far along the same direction, a thousand times d from the start, without the
    // lift or the thrower's own movement.
    EXPECT_NEAR(r.spawn.goalPoint.z, start.z + d.z * 1000.0f, 1e-2f);
    EXPECT_EQ(p.strike.pending, 1);
  }
  // Four launches from a stack of ten, one item each.
  EXPECT_EQ(dagger.spawn.stackCount, 6u);
}

TEST_F(AttackActions, TheLastOfAStackIsReleasedWhenThrown) {
  Unit& p = fighter(1, kPlayerKind);
  Unit& dagger = carried(2, 12, p, kWeaponContainer);
  dagger.stats.thrownAttack = {4.0f, 0.0f, 0.0f};
  dagger.flags.hasStack = 1;
  // With a single item left the throw uses up the whole stack, so the weapon unit itself has to be
  // released.
  dagger.spawn.stackCount = 1;
  units::launchProjectile(p);
  EXPECT_TRUE(released(2));
  EXPECT_EQ(p.containers[kWeaponContainer].items[0], 2) << "the slot empties when the release arrives";
}

// Each threshold is tried 5 percent below and 5 percent above. A vase, at 5.5, stands at an impact
// of -5.225 and falls at -5.775. Impacts are negative, so it is their size that counts.
TEST_F(AttackActions, KnockOverThresholdsByKindAndType) {
  const struct {
    const char* name;
    int32_t kind, type;
    float threshold;
  } cases[] = {{"quiver", 13, -1, 1.0f},
               {"vase", kContainerKind, 258, 5.5f},
               {"crate", kContainerKind, 260, 7.0f},
               {"barrel", kContainerKind, 263, 5.7f},
               {"chest", kContainerKind, 255, 4.0f},
               {"sword", kSword, -1, 0.1f}};
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (float scale : {0.95f, 1.05f}) {
      Unit& u = make(id++, c.kind, c.type);
      u.motion.bounce = 0.5f;
      // An other id of -1 stands for the world, not a unit.
      units::onImpact(u, -1, -c.threshold * scale);
      EXPECT_EQ(u.item.fallenOver, scale > 1.0f) << scale;
    }
  }
  Unit& still = make(id, kSword);
  // Nine is above every threshold in the table, so only the missing bounce can keep the sword
  // upright.
  units::onImpact(still, -1, -9.0f);
  EXPECT_EQ(still.item.fallenOver, 0) << "without bounce nothing falls";
}

// The angle between the arrow's point and its velocity decides. (4, 0, 5) is about 39 degrees off
// and sticks; (6, 0, 2) is about 72 degrees off and falls. At rest there is no direction of
// flight, and the arrow falls as well.
TEST_F(AttackActions, AnArrowPointFirstSticksAndAtAGlanceFallsAndSpins) {
  const struct {
    const char* name;
    core::Vector3 velocity;
    bool sticks;
  } cases[] = {{"head on", {0.0f, 0.0f, 6.0f}, true},
               {"within 45 degrees", {4.0f, 0.0f, 5.0f}, true},
               {"glancing", {6.0f, 0.0f, 2.0f}, false},
               {"at rest", {0.0f, 0.0f, 0.0f}, false}};
  int32_t id = 1;
  core::RandomChannels& random = core::gRandomChannels();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unit& arrow = make(id++, kProjectileKind, 127);
    arrow.motion.bounce = 0.2f;
    arrow.spawn.velocity = c.velocity;
    arrow.spawn.position = {1.0f, 1.0f, 1.0f};
    arrow.worldMatrix.m[1][0] = 0.0f;
    arrow.worldMatrix.m[1][1] = 0.0f;
    arrow.worldMatrix.m[1][2] = 1.0f;  // it points along +z
    // Draws the two numbers that the impact will use, then puts the channel back so that onImpact
    // gets the same ones. The order matters: the first picks the side of the spin, the second its
    // speed between 15 and 20.
    const uint32_t state = random.randomChannelState(core::kRandomUnit);
    const float side = random.randomUniform(core::kRandomUnit);
    const float speed = 15.0f + random.randomUniform(core::kRandomUnit) * 5.0f;
    random.setRandomChannelState(core::kRandomUnit, state);
    units::onImpact(arrow, -1, -6.0f);
    EXPECT_EQ(arrow.flags.isStatic, c.sticks);
    EXPECT_EQ(arrow.item.fallenOver, !c.sticks);
    if (c.sticks) {
      const float l = std::sqrt(c.velocity.x * c.velocity.x + c.velocity.z * c.velocity.z);
      // The arrow moves 0.15 along its flight. Head on, z becomes 1.15; at (4, 0, 5), whose length
      // is 6.4, it becomes about 1.117.
      EXPECT_NEAR(arrow.spawn.position.z, 1.0f + 0.15f * c.velocity.z / l, 1e-5f) << "driven in";
      EXPECT_EQ(arrow.motion.angularVelocity.y, 0.0f);
    } else {
      EXPECT_FLOAT_EQ(arrow.motion.angularVelocity.y, side <= 0.5f ? -speed : speed);
      EXPECT_FLOAT_EQ(arrow.spawn.position.x, 1.0f) << "not moved";
    }
  }
}

// A sound needs an impact of at least 2: -2.0 is heard and -1.9 is not. What was hit picks it: 43
// for a monster, 44 for the world or a factionless unit, none for vermin.
TEST_F(AttackActions, ImpactSoundsBySpeedAndWhatWasHit) {
  const struct {
    const char* name;
    int32_t kind, otherKind;
    uint32_t otherFaction;
    float impact;
    const char* sound;
  } cases[] = {{"the world", kSword, -1, 0, -2.0f, "playUnitAudible 1 44 0"},
               {"too slow", kSword, -1, 0, -1.9f, nullptr},
               {"a monster", kSword, kMonsterKind, 2, -3.0f, "playUnitAudible 1 43 0"},
               {"vermin", kSword, kVerminKind, 2, -3.0f, nullptr},
               {"a factionless unit", kSword, kSword, 9, -3.0f, "playUnitAudible 1 44 0"},
               {"a player against a factionless unit", kPlayerKind, kSword, 9, -3.0f, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    Unit& u = make(1, c.kind);
    // A running timer keeps the unit from attacking, so the rows test the impact sound alone.
    u.ai.attackTimer = 1.0f;
    if (c.otherKind >= 0) make(2, c.otherKind).item.faction = c.otherFaction;
    trace_.clear();
    units::onImpact(u, c.otherKind >= 0 ? 2 : -1, c.impact);
    // Looks for any unit sound, so a silent row also fails when the wrong sound is played.
    const bool anySound = std::any_of(trace_.begin(), trace_.end(),
                                      [](const std::string& l) { return l.rfind("playUnitAudible", 0) == 0; });
    EXPECT_EQ(anySound, c.sound != nullptr);
    if (c.sound) EXPECT_TRUE(traced(c.sound));
  }
}

// Every refused row differs from the first in just one value, so each condition is shown to be
// necessary by itself.
TEST_F(AttackActions, ContactStrikesNeedAnArmedUnitAndAnotherFaction) {
  const struct {
    const char* name;
    uint8_t armed;
    uint32_t otherFaction;
    int32_t otherKind;
    float distance;
    bool strikes;
  } cases[] = {{"armed, an enemy", 1, 2, kMonsterKind, 0.5f, true},
               {"beyond its radius", 1, 2, kMonsterKind, 1.5f, false},
               {"unarmed", 0, 2, kMonsterKind, 0.5f, false},
               {"its own faction", 1, 0, kMonsterKind, 0.5f, false},
               {"vermin", 1, 2, kVerminKind, 0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    Unit& bolt = fighter(1, kProjectileKind);
    // The aggro radius serves as the reach of the contact: 0.5 is inside it and 1.5 is not.
    bolt.ai.aggroRadius = 1.0f;
    bolt.strike.contactArmed = c.armed;
    Unit& other = fighter(2, c.otherKind);
    other.item.faction = c.otherFaction;
    units::contactAttackCheck(bolt, other, c.distance);
    // A strike makes the touched unit the target; a refusal leaves the bolt with no target and its
    // timer untouched.
    EXPECT_EQ(bolt.spawn.targetUnitId, c.strikes ? 2 : -1);
    EXPECT_FLOAT_EQ(bolt.ai.attackTimer, c.strikes ? 0.75f : -1.0f);
  }
}

// Any one of the three rules is enough. The first two strike even at a slight impact of -0.5,
// while the head-on rule also looks at the unit's own speed: at the same impact, 5 strikes and 3
// does not.
TEST_F(AttackActions, AnImpactStrikesByTheUnitsContactRules) {
  const struct {
    const char* name;
    uint8_t any, active, headOn;
    float impact, speed;
    bool strikes;
  } cases[] = {{"any contact", 1, 0, 0, -0.5f, 0.0f, true},
               {"an active unit", 0, 1, 0, -0.5f, 0.0f, true},
               {"head on and fast", 0, 0, 1, -5.0f, 5.0f, true},
               {"head on but slow", 0, 0, 1, -5.0f, 3.0f, false},
               {"no rule", 0, 0, 0, -5.0f, 5.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    Unit& u = fighter(1, kSword);
    u.strike.strikesOnAnyContact = c.any;
    u.strike.strikesOnActiveContact = c.active;
    u.strike.strikesOnHeadOn = c.headOn;
    u.spawn.velocity = {0.0f, 0.0f, c.speed};
    Unit& other = fighter(2, kMonsterKind);
    // This is what makes the other unit active. It is set in every row, so the last one shows that
    // an active unit alone, without a rule, causes no strike.
    other.flags.selfPropelled = 1;
    units::onImpact(u, 2, c.impact);
    EXPECT_EQ(u.spawn.targetUnitId, c.strikes ? 2 : -1);
    EXPECT_FLOAT_EQ(u.ai.attackTimer, c.strikes ? 0.75f : -1.0f);
  }
}

// A spent unit ends in one of two ways. The knife is released at once, whereas the projectile goes
// through its death: it flares to ten times its light, stops, turns invisible and stays in the
// table.
TEST_F(AttackActions, ASpentSingleUseUnitGoesOrDies) {
  Unit& knife = fighter(1, kSword);
  knife.strike.singleUse = 1;
  knife.timers.lifetimeTimer = -0.1f;
  EXPECT_FALSE(units::performStrike(knife));
  EXPECT_TRUE(released(1)) << "a thrown knife goes at once";

  Unit& bolt = fighter(2, kProjectileKind);
  bolt.strike.singleUse = 1;
  // Already dead before the strike, so the later 23 shows that the unit is put back at the start
  // of its death.
  bolt.ai.aiState = 24;  // dead
  bolt.spawn.velocity = {0.0f, 0.0f, 9.0f};
  bolt.lighting.lightBlocks[0].a = 2.0f;
  bolt.lighting.lightBlocks[1].a = 3.0f;
  units::performStrike(bolt);
  EXPECT_FLOAT_EQ(bolt.lighting.lightBlocks[0].a, 20.0f) << "it flares";
  EXPECT_FLOAT_EQ(bolt.lighting.lightBlocks[1].a, 30.0f);
  EXPECT_FALSE(released(2));
  EXPECT_EQ(bolt.current.health, -FLT_MAX);
  EXPECT_EQ(bolt.ai.aiState, 23) << "it dies";
  EXPECT_EQ(bolt.flags.visible, 0);
  EXPECT_EQ(bolt.spawn.velocity.z, 0.0f);

  Unit& out = fighter(3, kMonsterKind);
  // Single use and out of lifetime like the knife, so being knocked out is what prevents the
  // release.
  out.lifeState = units::kLifeKnockedOut;
  out.strike.singleUse = 1;
  out.timers.lifetimeTimer = -1.0f;
  EXPECT_FALSE(units::performStrike(out));
  EXPECT_FALSE(released(3)) << "the knocked out do not strike";
}

}  // namespace

// Engage: the combat style, where each style stands and when it attacks,
// the summoner's cap, and the strike window with its hit-pause.
#include "units/engage.h"

#include <cmath>

#include "database/dbase.h"
#include "tests/units/fake_visual.h"
#include "tests/units/physics_world.h"
#include "units/attack_actions.h"
#include "units/effect_pool.h"
#include "units/unit_effects.h"
#include "units/unit_physics.h"
#include "units/unit_table.h"
#include "world/seams/world_units.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// Places a fighter and a target in one room, runs the combat code on the fighter and reads back
// what it decided: the style, the goal point and whether to hold there, the look point, and
// whether a strike is pending. fight() builds the pair that most tests start from, and tables of
// cases empty the world before each row. EngageTimeline adds an animated visual and steps the
// attack timer frame by frame, to check when a strike resolves and how the animation follows it.
constexpr int32_t kType = 339;  // the walkers' type
constexpr uint32_t kWeaponContainer = 6;

class Engage : public PhysicsWorld {
 protected:
  // The base world comes first, then the room that units are placed in and the type record that
  // the walkers refer to.
  void SetUp() override {
    PhysicsWorld::SetUp();
    addRoom(0);
    units::installTableWorldUnits();
    addType(kType);
  }
  // Undone in reverse, with the base last: the world's link to the units is cut before the
  // database and the effect pool are emptied.
  void TearDown() override {
    world::setWorldUnits(nullptr);
    database::gDatabase().freeDatabase();
    units::resetEffectPool();
    PhysicsWorld::TearDown();
  }
  // The record is stored at the index equal to its id, which is how the database finds it. The
  // database holds it from then on; the returned reference is only for filling in fields.
  static database::UnitTypeRecord& addType(int32_t id) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
    return *record;
  }
  // A fighter at (5, 0.9, 2) facing +z and a target straight ahead at the
  // distance; both of radius 0.4. The fighter knows where the target is.
  Unit& fight(float distance, int32_t style = units::kStyleCloseCombat) {
    Unit& u = walker(1, kMonsterKind, 0, {5.0f, 0.9f, 2.0f});
    Unit& t = walker(2, kPlayerKind, 0, {5.0f, 0.9f, 2.0f + distance});
    // An identity matrix makes the fighter face +z, straight at the target, so the arc check
    // passes unless a test moves the target.
    platform::d3dx::matrixIdentity(&u.worldMatrix);
    u.spawn.targetUnitId = 2;
    u.aiExtra.lastTargetPosition = t.spawn.position;
    u.aiExtra.combatStyle = style;
    // Expected distances follow from this reach R = 2: half of it is 1.0 and three quarters is
    // 1.5. The delay of 1 is the value the timer restarts from when a swing begins.
    u.current.attackReach = 2.0f;
    u.current.attackArc = 1.0f;
    u.current.attackDelay = 1.0f;
    // Below zero the timer has run out, so an attack may start on the very first call.
    u.ai.attackTimer = -1.0f;
    return u;
  }
  // Looked up afresh on each call, because tables of cases clear the unit table and build a new
  // unit 2. It needs fight() to have run first.
  Unit& target() { return *units::gUnitTable().unitAt(2); }
  // The weapon's reach goes in the first component of the item's own attackReach and is separate
  // from the body reach in u.current. The container holds the item's id, not a pointer.
  void wield(Unit& u, float reach) {
    Unit& weapon = item(10);
    weapon.ai.attackReach = {reach, 0.0f, 0.0f};
    core::appendToIdArray(u.containers[kWeaponContainer], 10);
  }
};

// Style 1 is melee, 2 ranged and 6 summoning. Equal rates go to ranged. With the sword 9 beats 3,
// with the bow 8 beats 5, and the shield leaves 0.5 as the only rate that counts. In the negative
// case -1 is above -2, yet melee is chosen. Types 209 and 211 summon whatever their rates are.
TEST_F(Engage, TheStyleFollowsTheBetterRateTheWeaponAndTheType) {
  struct Case {
    const char* name;
    int32_t type;
    float primary, secondary;
    int32_t weaponKind;  // -1 none
    float weaponPrimary, weaponSecondary;
    int32_t style;
  } cases[] = {
      {"melee rate higher", kType, 5.0f, 3.0f, -1, 0.0f, 0.0f, 1},
      {"ranged rate as high", kType, 3.0f, 3.0f, -1, 0.0f, 0.0f, 2},
      {"a sword's rate counts as melee", kType, 1.0f, 3.0f, 0, 9.0f, 0.0f, 1},
      {"a bow's rate counts as ranged", kType, 5.0f, 1.0f, 3, 0.0f, 8.0f, 2},
      {"a shield takes the ranged rate away", kType, 0.5f, 9.0f, 4, 0.0f, 0.0f, 1},
      {"a negative ranged rate never wins", kType, -2.0f, -1.0f, -1, 0.0f, 0.0f, 1},
      {"summoner 209", 209, 9.0f, 0.0f, -1, 0.0f, 0.0f, 6},
      {"summoner 211", 211, 9.0f, 0.0f, 0, 9.0f, 0.0f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case makes units 1 and 10 again, so the previous pair has to go first.
    units::gUnitTable().clearUnitTable();
    Unit& u = walker(1);
    u.spawn.unitTypeId = c.type;
    u.current.primaryDps = c.primary;
    u.current.secondaryDps = c.secondary;
    if (c.weaponKind >= 0) {
      Unit& w = make(10, c.weaponKind);
      w.current.primaryDps = c.weaponPrimary;
      w.current.secondaryDps = c.weaponSecondary;
      core::appendToIdArray(u.containers[kWeaponContainer], 10);
    }
    // The choice is both returned and stored on the unit, and the two must agree.
    EXPECT_EQ(units::chooseCombatStyle(u), c.style);
    EXPECT_EQ(u.aiExtra.combatStyle, c.style);
  }
}

TEST_F(Engage, AUnitCastingASpellFightsAtRange) {
  Unit& u = walker(1);
  u.current.primaryDps = 100.0f;
  // Settles that the rates alone give melee, so the change to ranged below can come only from the
  // cast effect.
  EXPECT_EQ(units::chooseCombatStyle(u), 1);
  int32_t handle = -1;
  // The record belongs to the effect pool and the unit's list keeps just the handle; TearDown
  // resets the pool.
  units::EffectRecord* record = units::newEffect(&handle);
  ASSERT_NE(record, nullptr);
  record->kind = units::kEffectCast;
  core::appendToIdArray(u.effects.lists[units::kActiveEffects], handle);
  EXPECT_EQ(units::chooseCombatStyle(u), 2);
}

TEST_F(Engage, CloseCombatStandsAtItsStrikeDistanceAndSwingsWithinReach) {
  struct Case {
    const char* name;
    float weapon;  // 0 none
    float bodyReach;
    float targetRadius;
    float distance;
    float standOff;  // the goal's distance short of the target; -1: the target itself
    bool swings;
  } cases[] = {
      {"far: walk the route", 0.0f, 2.0f, 0.4f, 3.0f, -1.0f, false},
      {"reach 2 swings below 2 from the target's edge", 0.0f, 2.0f, 0.4f, 2.3f, -1.0f, true},
      {"just outside", 0.0f, 2.0f, 0.4f, 2.5f, -1.0f, false},
      {"within S = R / 2: stop 1.0 short", 0.0f, 2.0f, 0.4f, 0.9f, 1.0f, true},
      {"the contact distance when larger", 0.0f, 2.0f, 1.0f, 1.2f, 1.41f, true},
      {"weapon 1.5 on reach 1: S = 1.75", 1.5f, 1.0f, 0.4f, 1.5f, 1.75f, true},
      {"weapon 1.5 on reach 1: A = 2.5 swings", 1.5f, 1.0f, 0.4f, 3.3f, -1.0f, true},
      {"weapon 1.5 on reach 1: too far", 1.5f, 1.0f, 0.4f, 3.5f, -1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    // The room keeps its own list of ids, so it is emptied along with the unit table; otherwise
    // ids from the previous case could remain in it.
    instance_->roomAt(0)->unitIds.clear();
    Unit& u = fight(c.distance);
    u.current.attackReach = c.bodyReach;
    target().motion.radius = c.targetRadius;
    if (c.weapon > 0.0f) wield(u, c.weapon);
    units::runEngage(u);
    const Unit& t = target();
    EXPECT_NEAR(u.aiExtra.targetDistance, c.distance, 1e-5f);
    if (c.standOff < 0.0f) {
      EXPECT_NEAR(u.spawn.goalPoint.z, t.spawn.position.z, 1e-5f);
      EXPECT_EQ(u.flags.holdAtGoal, 0);
    } else {
      // At distance 0.9 with a stand-off of 1.0 the target is at z 2.9 and the goal at 1.9, so the
      // fighter, standing at 2.0, backs away slightly.
      EXPECT_NEAR(t.spawn.position.z - u.spawn.goalPoint.z, c.standOff, 1e-5f);
      EXPECT_EQ(u.flags.holdAtGoal, 1);
    }
    EXPECT_EQ(u.strike.pending, c.swings ? 1 : 0);
    // A swing restarts the timer at the attack delay of 1; without one it keeps the -1 it was
    // given.
    EXPECT_FLOAT_EQ(u.ai.attackTimer, c.swings ? 1.0f : -1.0f);
  }
}

TEST_F(Engage, CloseCombatWithoutASightLineFollowsTheRoute) {
  Unit& u = fight(0.9f);
  // The pillar at z 2.5 stands between the fighter at 2.0 and the target at 2.9. Without it this
  // same distance makes the fighter hold 1.0 short, so the change of goal is due to the lost sight
  // line.
  Unit& pillar = make(5, 49, 0, {5.0f, 0.9f, 2.5f});
  pillar.flags.cylindrical = 1;
  pillar.item.overlappingObstruction = 1;
  pillar.motion.radius = 0.1f;
  units::runEngage(u);
  EXPECT_NEAR(u.spawn.goalPoint.z, target().spawn.position.z, 1e-5f);
  EXPECT_EQ(u.flags.holdAtGoal, 0);
}

TEST_F(Engage, AFlierAttacksFromAboveWhileHealthyAndLowerWhenHurt) {
  for (float health : {1.0f, 0.5f}) {
    SCOPED_TRACE(health);
    units::gUnitTable().clearUnitTable();
    instance_->roomAt(0)->unitIds.clear();
    Unit& u = fight(0.9f);
    // A drive force for the flying mode is what makes this fighter a flier; the rest of its setup
    // is that of a walker.
    u.motion.driveForces[units::kModeFly] = 400.0f;
    u.current.healthMax = 10.0f;
    u.current.health = 10.0f * health;
    units::runEngage(u);
    // The height above the target falls with the share of health left. At full health it is (0.6 -
    // 0.1) x 1.8 = 0.9, so y = 1.8; at half it is (0.3 - 0.1) x 1.8 = 0.36, so y = 1.26.
    EXPECT_NEAR(u.spawn.goalPoint.y, 0.9f + (health * 0.6f - 0.1f) * 1.8f, 1e-5f);
  }
}

// Moving sideways at speed 2 while far away, the fighter looks 6 ahead along its path: x = 5 + 6 =
// 11. When near, or when already moving towards the target, it looks at the target, at z 2 + 2.5 =
// 4.5 or 2 + 5 = 7.
TEST_F(Engage, ItLooksWhereItGoesWhenMovingSidewaysFarFromTheTarget) {
  struct Case {
    const char* name;
    float distance;
    core::Vector3 velocity;
    core::Vector3 look;
  } cases[] = {
      {"far, sideways", 5.0f, {2.0f, 0.0f, 0.0f}, {11.0f, 0.9f, 2.0f}},
      {"far, straight on", 5.0f, {0.0f, 0.0f, 2.0f}, {5.0f, 0.9f, 7.0f}},
      {"near, sideways", 2.5f, {2.0f, 0.0f, 0.0f}, {5.0f, 0.9f, 4.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    instance_->roomAt(0)->unitIds.clear();
    Unit& u = fight(c.distance);
    u.spawn.velocity = c.velocity;
    // Speed is a field of its own beside the velocity, so the two are set to agree.
    u.motion.speed = core::vectorLength(c.velocity);
    units::runEngage(u);
    EXPECT_NEAR(u.motion.lookPoint.x, c.look.x, 1e-5f);
    EXPECT_NEAR(u.motion.lookPoint.z, c.look.z, 1e-5f);
  }
}

TEST_F(Engage, OnTheTargetsOwnSpotItBacksOffAlongItsFacing) {
  Unit& u = fight(0.0f);
  // With both units on one spot there is no direction from one to the other, so the facing is used
  // instead; the identity rotation makes that +z.
  platform::d3dx::matrixIdentity(&u.rotationMatrix);
  units::runEngage(u);
  EXPECT_NEAR(u.spawn.goalPoint.z, 2.0f - 1.0f, 1e-5f);
  // Normalising a zero-length direction would give a value that is not a number. The z check above
  // would catch that on its own axis, and this one covers x.
  EXPECT_TRUE(std::isfinite(u.spawn.goalPoint.x));
}

// Standing and firing are decided separately. With reach 6, a visible target 4 away makes the unit
// stand, but one off to the side lies outside the arc and is not fired at. A target 7 away is
// approached and the strike starts all the same, while a hidden one is approached without a
// strike.
TEST_F(Engage, ARangedUnitFiresOnlyWithASightLineAndInsideItsArc) {
  struct Case {
    const char* name;
    core::Vector3 target;
    bool blocked;
    bool stands, fires;
  } cases[] = {
      {"in reach, seen, ahead", {5.0f, 0.9f, 6.0f}, false, true, true},
      {"in reach, hidden", {5.0f, 0.9f, 6.0f}, true, false, false},
      {"in reach, seen, to the side", {9.0f, 0.9f, 2.0f}, false, true, false},
      {"out of reach", {5.0f, 0.9f, 9.0f}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    instance_->roomAt(0)->unitIds.clear();
    Unit& u = fight(1.0f, units::kStyleRanged);
    u.current.attackReach = 6.0f;
    // The target is moved after fight() has placed it, so its real position and the one the
    // fighter remembers must both be changed.
    target().spawn.position = c.target;
    u.aiExtra.lastTargetPosition = c.target;
    if (c.blocked) {
      Unit& pillar = make(5, 49, 0, {5.0f, 0.9f, 4.0f});
      pillar.flags.cylindrical = 1;
      pillar.item.overlappingObstruction = 1;
      pillar.motion.radius = 0.3f;
    }
    units::runEngage(u);
    if (c.stands) {
      EXPECT_NEAR(u.spawn.goalPoint.z, 2.0f, 1e-5f);
      // In the case to the side the target's z is 2 as well, so the goal's z can't tell standing
      // from approaching there; this flag does.
      EXPECT_EQ(u.flags.holdAtGoal, 1);
    } else {
      EXPECT_NEAR(u.spawn.goalPoint.z, c.target.z, 1e-5f);
      EXPECT_EQ(u.flags.holdAtGoal, 0);
    }
    EXPECT_EQ(u.strike.pending, c.fires ? 1 : 0);
    EXPECT_NEAR(u.motion.lookPoint.x, c.target.x, 1e-5f) << "it looks at the target";
  }
}

TEST_F(Engage, ASummonerStopsAtFourCompanionsInItsRoom) {
  constexpr int32_t kSummoner = 209, kImp = 340, kSpell = 7;
  // The companions to count are found through the type: its first spell is 7, that spell's
  // visualID is 340, and units of type 340 in the room count towards the cap.
  addType(kSummoner).spell[0] = kSpell;
  addType(kImp);
  auto* spell = new database::SpellRecord;
  spell->id = kSpell;
  spell->visualID = kImp;
  core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(kSpell), spell);
  for (int32_t companions : {3, 4}) {
    SCOPED_TRACE(companions);
    units::gUnitTable().clearUnitTable();
    instance_->roomAt(0)->unitIds.clear();
    Unit& u = fight(1.5f, units::kStyleSummoning);
    u.spawn.unitTypeId = kSummoner;
    for (int32_t i = 0; i < companions; ++i) make(20 + i, kMonsterKind, 0, {1.0f, 0.9f, 1.0f}).spawn.unitTypeId = kImp;
    units::runEngage(u);
    // Three companions leave room for one more and the summoner starts a strike; with four it
    // starts none.
    EXPECT_EQ(u.strike.pending, companions < 4 ? 1 : 0);
    EXPECT_EQ(u.flags.holdAtGoal, 1) << "between R / 2 and R it stands";
  }

  // Too close: it backs off to 0.75 R from the target, then waits 2.5 s.
  units::gUnitTable().clearUnitTable();
  instance_->roomAt(0)->unitIds.clear();
  Unit& u = fight(0.5f, units::kStyleSummoning);
  // The behaviour timer has to have run out for the retreat to be chosen and the 2.5 s wait to be
  // set.
  u.ai.behaviorTimer = -1.0f;
  units::runEngage(u);
  // The distance of 0.5 is below R / 2 = 1. The target stands at z 2.5 and the goal is 0.75 x 2 =
  // 1.5 short of it, at z 1.0.
  EXPECT_NEAR(target().spawn.position.z - u.spawn.goalPoint.z, 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(u.ai.behaviorTimer, 2.5f);
}

// Adds a visual with chosen strike times and advances timer and animation together. The rate k is
// animation length over attack delay, so with length 1 and delay 2 one frame of 0.1 s moves the
// animation by 0.05. An event at time t falls at timer 2 - t / k.
class EngageTimeline : public Engage {
 protected:
  // An animated fighter whose attack animation lasts `length` with the
  // strike events at t5 and t6 (none when negative); attack delay 2.
  Unit& swinging(float length, float t5, float t6) {
    database::gDatabase().unitTypeById(kType)->animated = true;
    // At distance 5 the target is beyond the reach of 2, so a resolved strike finds nobody and
    // landed stays 0 unless a test sets it.
    Unit& u = fight(5.0f);
    u.current.attackDelay = 2.0f;
    visual_.addAnimation(1, 1.0f);  // walk
    visual_.addAnimation(3, length);
    if (t5 >= 0.0f) {
      visual_.addEvent(3, 5, t5);
      visual_.addEvent(3, 6, t6);
    }
    // The visual must be attached before the attack animation is played, since the animation's
    // length and events come from it.
    visual_.attachTo(u);
    u.playUnitAnimation(units::kAnimAttack, false);
    u.ai.attackTimer = 2.0f;
    u.strike.pending = 1;
    services_.step = 0.1f;
    return u;
  }
  // One frame: the AI's countdown, then Engage.
  void frame(Unit& u) {
    // The countdown comes first, so the strike is judged on the new timer value; the frame counts
    // and expected timers in these tests rely on that order.
    u.ai.attackTimer -= services_.step;
    units::runEngage(u);
  }
  // Units point at this visual's reference without owning it. As a fixture member it stays alive
  // until TearDown has finished.
  units_testing::FakeVisual visual_;
};

TEST_F(EngageTimeline, TheStrikeResolvesWhenTheTimerPassesTheFirstEvent) {
  // k = 1 / 2: event 5 at 0.4 is 0.8 s into the attack, timer 1.2.
  Unit& u = swinging(1.0f, 0.4f, 0.6f);
  // Starting halfway between tenths keeps rounding from deciding the result: frame 7 gives 1.25,
  // still above 1.2, and frame 8 gives 1.15.
  u.ai.attackTimer = 1.95f;
  int frames = 0;
  // The limit of 30 ends the loop if the strike never resolves, so a failure shows up as a wrong
  // count and not as a hang.
  while (u.strike.pending && frames < 30) {
    frame(u);
    ++frames;
  }
  EXPECT_EQ(frames, 8) << "timer 1.15 is the first below 1.2";
  EXPECT_EQ(u.strike.landed, 0) << "nothing in reach to hit";
  EXPECT_NEAR(u.animation.time, 8 * 0.05f, 1e-4f) << "the animation runs at k";
}

TEST_F(EngageTimeline, ALandedBlowHoldsItsPoseWhileTheTimerRunsDouble) {
  Unit& u = swinging(1.0f, 0.4f, 0.6f);  // window 1.2 .. 0.8
  // With nobody in reach no blow can land by itself, so the state after a hit is set by hand.
  u.strike.pending = 0;
  u.strike.landed = 1;
  u.ai.attackTimer = 1.25f;
  struct Step {
    float timer, time;
  } expected[] = {{1.05f, 0.4f}, {0.85f, 0.4f}, {0.75f, 0.6f}, {0.65f, 0.65f}};
  // Inside the window each frame takes 0.1 twice, 1.25 to 1.05 to 0.85, while the pose stays at
  // event 5, time 0.4. At 0.75 the timer is past the window's end of 0.8: it drops by 0.1 again
  // and the animation goes on from event 6, at 0.6, then 0.65.
  for (const Step& s : expected) {
    frame(u);
    EXPECT_NEAR(u.ai.attackTimer, s.timer, 1e-4f);
    EXPECT_NEAR(u.animation.time, s.time, 1e-4f);
  }
}

TEST_F(EngageTimeline, AnAttackWithoutStrikeEventsOrLengthStillStrikes) {
  struct Case {
    const char* name;
    float length;
    float timer;
    bool resolves;
  } cases[] = {
      // No events: t5 = 0.465 at k = 1 / 2, window start 2 - 0.93.
      {"no events, before the window", 1.0f, 1.1f, false},
      {"no events, inside", 1.0f, 1.05f, true},
      // No length: k = 1, t5 = 0.465, start 1.535.
      {"no length, before", 0.0f, 1.6f, false},
      {"no length, inside", 0.0f, 1.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The visual is shared by all the cases, so the slots of the previous one are removed before
    // swinging() fills them again.
    visual_.animations.clear();
    units::gUnitTable().clearUnitTable();
    instance_->roomAt(0)->unitIds.clear();
    Unit& u = swinging(c.length, -1.0f, -1.0f);
    u.ai.attackTimer = c.timer;
    // Called directly and not through frame(), so the timer is judged exactly as the case gives
    // it: 1.1 lies before the start at 1.07 and 1.05 after it.
    units::runEngage(u);
    EXPECT_EQ(u.strike.pending, c.resolves ? 0 : 1);
  }
}

}  // namespace

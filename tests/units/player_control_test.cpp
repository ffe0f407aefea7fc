// The player's control: intent and mouse samples, edge turning and the
// listener, the goal steering's spring and travel, the pursuit of a click's
// target and the use of objects by their kind.
#include <cmath>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "database/unit_vocabulary.h"
#include "tests/units/physics_world.h"
#include "tests/units/support/combat_client.h"
#include "units/attack_skills.h"
#include "units/first_person_control.h"
#include "units/object_activation.h"
#include "units/player_camera.h"
#include "units/player_steering.h"
#include "units/skill_aim.h"
#include "units/unit_client_slots.h"

namespace {

using units::Unit;
using units_testing::PhysicsServices;
using units_testing::PhysicsWorld;

constexpr float kPi = 3.14159265f;

// Adds the camera, cursor and inventory answers that control code asks for. The frame and real
// deltas differ on purpose, so a result shows which of the two was used.
struct ControlServices : PhysicsServices {
  float frame = 0.05f;
  float real = 0.02f;
  bool left = false;
  bool right = false;
  bool inventoryOpen = false;
  int32_t held = -1;
  core::Vector3 listener{};
  core::Vector3 front{};
  // Pairs of kind and argument, in the order they were asked for.
  std::vector<std::array<int32_t, 2>> levelMoves;
  float frameDelta() const override { return frame; }
  float realFrameDelta() const override { return real; }
  void cursorAtScreenEdge(bool* l, bool* r) const override {
    *l = left;
    *r = right;
  }
  void placeListener(const core::Vector3& at, const core::Vector3& f, const core::Vector3&) override {
    listener = at;
    front = f;
  }
  bool inventoryScreenOpen() const override { return inventoryOpen; }
  int32_t heldItem() const override { return held; }
  void requestLevelMove(int32_t kind, int32_t argument) override { levelMoves.push_back({kind, argument}); }
};

// Records a command that carries only a type, with zeros in the other two fields, so it lands in
// the same ordered list as commands that name a unit.
struct ActivationClient : units_testing::CombatClient {
  int32_t sendCommand(uint32_t type) override {
    commands.push_back({type, 0, 0});
    return 1;
  }
};

// Puts control_ in the place of the base fixture's services_. Tests here must set the player, the
// pause and the step on control_; changes to services_ have no effect.
class PlayerControl : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    units::setUnitServices(&control_);
    units::setUnitClientSlots(&client_);
  }
  void TearDown() override {
    // The client is a member of this fixture, so the global slot is emptied before it goes away.
    units::setUnitClientSlots(nullptr);
    auto& config = core::gConfig();
    for (auto key : {cfg::kMouseSmoothing, cfg::kCameraRotateLeft, cfg::kCameraRotateRight, cfg::kMouseSensitivity}) {
      // These go back to their defaults, while the base fixture writes 0 to its own keys.
      config.resetConfigToDefault(key);
    }
    PhysicsWorld::TearDown();
  }
  // Makes unit 1 and names it the local player. Room 0 is only a number here: unless the test has
  // added that room, the unit is in no room's list.
  Unit& player(int32_t room = 0, core::Vector3 at = {5.0f, 0.9f, 5.0f}) {
    Unit& u = walker(1, kPlayerKind, room, at);
    control_.player = 1;
    return u;
  }

  ControlServices control_;
  ActivationClient client_;
};

TEST_F(PlayerControl, IntentBitsAndMouseSamplesLastOneFrame) {
  units::MoveIntent intent;
  intent.intendForward();
  intent.intendTurnRight();
  intent.intendPanLeft();
  // The three requests set separate bits, so they add up without disturbing one another.
  EXPECT_EQ(intent.flags, 1 | 8 | 256);
  intent.addMouseWheel(3);
  intent.addMouseWheel(-1);
  // Wheel steps within a frame are summed: 3 - 1 = 2.
  EXPECT_EQ(intent.wheel, 2);

  core::gConfig().setConfigInt(cfg::kMouseSmoothing, 1);
  intent.recordMouseMove(10, -4);
  intent.recordMouseMove(20, 4);
  // The newer sample weighs 0.625 and the older 0.375: 20 x 0.625 + 10 x 0.375 = 16.25, and for y
  // 4 x 0.625 - 4 x 0.375 = 1.0.
  EXPECT_FLOAT_EQ(intent.smoothedMouseX(), 16.25f);
  EXPECT_FLOAT_EQ(intent.smoothedMouseY(), 1.0f);
  core::gConfig().setConfigInt(cfg::kMouseSmoothing, 0);
  EXPECT_FLOAT_EQ(intent.smoothedMouseX(), 20.0f);

  // The flags move to previousFlags and the current samples are cleared. The mouse samples are not
  // shifted along: previousMouseX stays 10 and does not become 20.
  intent.endIntentFrame();
  EXPECT_EQ(intent.flags, 0);
  EXPECT_EQ(intent.previousFlags, 1 | 8 | 256);
  EXPECT_EQ(intent.mouseX, 0);
  EXPECT_EQ(intent.wheel, 0);
  EXPECT_EQ(intent.previousMouseX, 10) << "the older sample stays for the blend";
  // Unlike the end of a frame, a reset forgets the previous values too.
  intent.resetMoveIntent();
  EXPECT_EQ(intent.previousFlags, 0);
  EXPECT_EQ(intent.previousMouseX, 0);
  EXPECT_EQ(intent.previousMouseY, 0);
}

TEST_F(PlayerControl, TheCameraTurnsAtTheEdgesOnTheRealTimeWhilePaused) {
  Unit& u = player();
  const struct {
    bool left, right, paused;
    int32_t rotateLeft;
    // The turning speed is 0.6 pi per second: 0.0942 for a frame of 0.05, and 0.0377 for the real
    // delta of 0.02 while paused.
    float turn;
  } cases[] = {
      {true, false, false, 0, -1.8849558f * 0.05f},  {false, true, false, 0, 1.8849558f * 0.05f},
      {false, true, true, 0, 1.8849558f * 0.02f},  // paused: the real delta
      {false, false, false, 1, -1.8849558f * 0.05f}, {false, false, false, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << c.right << c.paused << c.rotateLeft);
    control_.left = c.left;
    control_.right = c.right;
    control_.paused = c.paused;
    // The rotate setting turns by the same amount as the left edge, but for one call only; the
    // call writes it back to 0.
    core::gConfig().setConfigInt(cfg::kCameraRotateLeft, c.rotateLeft);
    u.motion.cameraYaw = 1.0f;
    units::turnCameraByEdge(u);
    EXPECT_NEAR(u.motion.cameraYaw, 1.0f + c.turn, 1e-6f);
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kCameraRotateLeft), 0) << "a one-shot request";
  }
  // The yaw stays within [-pi, pi].
  control_.paused = false;
  control_.right = true;
  // The turn ends 0.0842 past pi, and taking off a full circle leaves -pi + 0.0842.
  u.motion.cameraYaw = kPi - 0.01f;
  units::turnCameraByEdge(u);
  EXPECT_NEAR(u.motion.cameraYaw, kPi - 0.01f + 1.8849558f * 0.05f - 2.0f * kPi, 1e-5f);
}

TEST_F(PlayerControl, TheListenerFollowsTheUnitInThirdPersonAndTheEyeInFirst) {
  Unit& u = player();
  // A yaw of a quarter turn carries +z onto +x, which is the front expected in third person.
  u.motion.cameraYaw = kPi / 2;
  u.motion.cameraDistance = 10.0f;
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 1);
  units::updatePlayerCamera(&u);
  EXPECT_FLOAT_EQ(control_.listener.x, 5.0f);
  EXPECT_FLOAT_EQ(control_.listener.y, 0.9f);
  EXPECT_NEAR(control_.front.x, 1.0f, 1e-6f);
  EXPECT_NEAR(control_.front.z, 0.0f, 1e-6f);

  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
  // No rotation means facing +z. The yaw is still a quarter turn, so a front along +z shows that
  // first person reads the rotation matrix and not the camera's yaw.
  platform::d3dx::matrixRotationY(&u.rotationMatrix, 0.0f);
  units::updatePlayerCamera(&u);
  EXPECT_FLOAT_EQ(control_.listener.y, 0.9f + 0.7f) << "at the eye";
  EXPECT_NEAR(control_.front.z, 1.0f, 1e-6f) << "along the rotation's forward row";
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 1);
}

TEST_F(PlayerControl, TheGoalSpringSettlesOnTheGoalAndTravelKeepsTo7PerSecond) {
  addRoom(0, 40.0f, 4.0f, 40.0f);
  Unit& u = player(0, {5.0f, 0.9f, 5.0f});
  // The velocity is along z and the goal is off along x, so each axis shows one term alone: the
  // spring in x, the damping in z.
  u.spawn.velocity = {0.0f, 0.0f, 0.01f};
  // Hold: K = m x 80.568207, c = 1.3 x sqrt(4 K m), over the drive 320.
  u.setGoalPoint({5.01f, 0.9f, 5.0f}, true);
  units::steerToGoal(u);
  const float k = 100.0f * 80.568207f;
  // sqrt(4 K m) is the critical damping of a spring; 1.3 times that settles without swinging past
  // the goal. Here K is about 8057 and c about 2334, which gives commands of about 0.252 and
  // -0.073.
  const float c = 1.3f * std::sqrt(4.0f * k * 100.0f);
  EXPECT_NEAR(u.motion.command.x, k * 0.01f / 320.0f, 1e-4f);
  EXPECT_NEAR(u.motion.command.z, -c * 0.01f / 320.0f, 1e-4f) << "damped by the velocity";
  EXPECT_EQ(u.flags.steering, 1);

  // Travel far: toward 7 along the goal, capped at length 1.
  u.spawn.velocity = {};
  // From standing, the missing speed of 7 would ask for 7 x 0.8 x 100 / 0.05 / 320 = 35, so the
  // cap at 1 decides.
  u.setGoalPoint({25.0f, 0.9f, 5.0f}, false);
  units::steerToGoal(u);
  EXPECT_NEAR(u.motion.command.x, 1.0f, 1e-5f);
  EXPECT_NEAR(u.motion.command.z, 0.0f, 1e-5f);
  // Near the speed the command is only what is missing: (7 - 6.9) x 0.8 x m / dt / D.
  u.spawn.velocity = {6.9f, 0.0f, 0.0f};
  units::steerToGoal(u);
  // The missing 0.1 gives 0.1 x 0.8 x 100 / 0.05 / 320 = 0.5, below the cap.
  EXPECT_NEAR(u.motion.command.x, 0.1f * 0.8f * 100.0f / 0.05f / 320.0f, 1e-4f);
  // Inside 0.75 the aim shrinks with the distance: no drive asked at the goal.
  u.spawn.velocity = {};
  u.setGoalPoint({5.0f, 0.9f, 5.0f}, false);
  units::steerToGoal(u);
  EXPECT_FLOAT_EQ(u.motion.command.x, 0.0f);
  EXPECT_FLOAT_EQ(u.motion.command.y, 0.0f) << "a walker does not steer vertically";
}

TEST_F(PlayerControl, AKnockedOutUnitOrOneInNoRoomIsNotSteered) {
  Unit& u = player(-1);
  // A command set beforehand shows that steerToGoal returns without touching it, rather than
  // clearing it.
  u.motion.command = {0.5f, 0.0f, 0.0f};
  u.setGoalPoint({9.0f, 0.9f, 5.0f}, false);
  units::steerToGoal(u);
  EXPECT_FLOAT_EQ(u.motion.command.x, 0.5f);
  addRoom(0);
  // The unit was made without a room, so it is moved into the new one by hand. From here on the
  // knocked-out state is the only reason left not to steer.
  u.spawn.roomIndex = 0;
  u.lifeState = units::kLifeKnockedOut;
  units::steerToGoal(u);
  EXPECT_FLOAT_EQ(u.motion.command.x, 0.5f);
}

TEST_F(PlayerControl, APursuitWalksIntoSkillRangeOfAMonster) {
  addRoom(0, 20.0f, 4.0f, 20.0f);
  Unit& u = player(0, {5.0f, 0.9f, 5.0f});
  u.item.faction = 0;
  u.current.attackReach = 2.0f;
  // The wide arc keeps the direction the unit faces from deciding the result; only the distance
  // matters.
  u.current.attackArc = kPi;
  Unit& monster = walker(2, kMonsterKind, 0, {15.0f, 0.9f, 5.0f});
  monster.item.faction = 2;
  u.skills.selectedSkill = 311;
  u.spawn.targetUnitId = 2;
  u.spawn.targetRoomId = -1;
  u.flags.actionPending = 1;
  units::pursueActionTarget(u);
  float range = 0.0f, arc = 0.0f;
  // The range is asked from the skill code rather than written down, so the expected goal follows
  // the skill's own data.
  ASSERT_TRUE(units::skillRangeAndArc(u, 311, range, arc));
  // The stopping distance is half a unit inside the range, but at least the two radii of 0.4 plus
  // 0.01, so the bodies do not have to overlap.
  const float reach = std::fmax(range - 0.5f, 0.4f + 0.4f + 0.01f);
  // The goal lies another 0.1 closer than the reach, so that arriving there is surely within it.
  EXPECT_NEAR(u.spawn.goalPoint.x, 15.0f - (reach - 0.1f), 1e-4f);
  EXPECT_EQ(u.flags.holdAtGoal, 1);
  EXPECT_EQ(u.flags.actionPending, 1) << "still walking";
  EXPECT_TRUE(client_.commands.empty());

  // In range and in the arc: the attack is asked for and the action ends.
  u.spawn.position = {15.0f - range + 0.5f, 0.9f, 5.0f};
  units::pursueActionTarget(u);
  EXPECT_EQ(u.flags.actionPending, 0);
  ASSERT_EQ(client_.commands.size(), 1u);
  EXPECT_EQ(client_.commands[0].type, 48u) << "the melee attack's message";
}

TEST_F(PlayerControl, TheSkillAClickMadePendingIsTheOneThePursuitStarts) {
  addRoom(0, 20.0f, 4.0f, 20.0f);
  Unit& u = player(0, {5.0f, 0.9f, 5.0f});
  u.item.faction = 0;
  u.current.attackReach = 2.0f;
  u.current.attackArc = kPi;
  // Only 1.0 away, so the first call can attack without walking.
  Unit& monster = walker(2, kMonsterKind, 0, {6.0f, 0.9f, 5.0f});
  monster.item.faction = 2;
  // Nothing is selected yet; the pursuit must take over the pending skill before it chooses what
  // to send.
  u.skills.selectedSkill = -1;
  units::setUnitPendingSkill(u, 311);
  u.spawn.targetUnitId = 2;
  u.spawn.targetRoomId = -1;
  u.flags.actionPending = 1;
  units::pursueActionTarget(u);
  EXPECT_EQ(u.skills.selectedSkill, 311);
  ASSERT_EQ(client_.commands.size(), 1u) << "the monster is in reach";
  EXPECT_EQ(client_.commands[0].type, 48u) << "the melee attack, not the cast of skill -1";
}

TEST_F(PlayerControl, ATargetReleasedBeforeItIsReachedEndsTheAction) {
  addRoom(0);
  Unit& u = player();
  u.spawn.targetUnitId = 7;  // no such unit
  u.flags.actionPending = 1;
  // Copied before the call, to show that giving up the target does not set a new goal.
  const core::Vector3 goal = u.spawn.goalPoint;
  units::pursueActionTarget(u);
  EXPECT_EQ(u.flags.actionPending, 0);
  EXPECT_EQ(u.spawn.targetUnitId, units::kNoUnit);
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, goal.x);
}

TEST_F(PlayerControl, AClickOnTheFloorWalksThereAndAnAttackInPlaceAimsAtChestHeight) {
  addRoom(0, 20.0f, 4.0f, 20.0f);
  Unit& u = player(0, {5.0f, 0.9f, 5.0f});
  u.current.attackArc = kPi;
  u.skills.selectedSkill = 311;
  // No target unit is named, so the pursuit works with this point alone.
  u.spawn.targetPoint = {12.0f, 0.0f, 5.0f};
  u.flags.actionPending = 1;
  units::pursueActionTarget(u);
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 12.0f);
  EXPECT_FLOAT_EQ(u.motion.lookPoint.x, 12.0f);
  EXPECT_EQ(u.flags.actionPending, 1);

  // The same click now attacks from the spot: the goal goes back to the unit's own position, the
  // action ends after one command, and the floor's y of 0.0 is raised so the attack is not aimed
  // at the ground.
  u.flags.attackInPlace = 1;
  units::pursueActionTarget(u);
  EXPECT_FLOAT_EQ(u.motion.lookPoint.y, 1.0f) << "a point below 0.1 is raised to 1.0";
  EXPECT_EQ(u.flags.actionPending, 0);
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 5.0f) << "it stays where it stands";
  EXPECT_EQ(u.flags.holdAtGoal, 1);
  ASSERT_EQ(client_.commands.size(), 1u);
}

TEST_F(PlayerControl, EachObjectKindIsUsedByItsRule) {
  using database::UnitKind;
  const struct {
    int32_t kind;
    int32_t type;
    uint32_t faction;
    bool pickupable;
    bool inventoryOpen;
    int32_t held;
    // The types of the messages expected, in order. For an item the inventory decides: 63 with the
    // screen closed, 61 with it open, and 62 before 61 when something is already held. Gold
    // ignores both the open screen and the held item.
    std::vector<uint32_t> sent;
  } cases[] = {
      {static_cast<int32_t>(UnitKind::kFurniture), 300, 1, false, false, -1, {53}},  // a character is talked to
      {static_cast<int32_t>(UnitKind::kLever), 300, 0, false, false, -1, {54}},
      {static_cast<int32_t>(UnitKind::kDoor), 395, 0, false, false, -1, {55}},
      {static_cast<int32_t>(UnitKind::kDoor), 300, 0, false, false, -1, {57}},  // closed and idle: opened
      {static_cast<int32_t>(UnitKind::kContainer), 300, 0, false, false, -1, {58}},
      {static_cast<int32_t>(UnitKind::kCollectable), 300, 0, true, false, -1, {}},
      {static_cast<int32_t>(UnitKind::kGold), 300, 0, true, true, 9, {60}},  // gold goes to the purse
      {kItemKind, 300, 0, false, false, -1, {}},
      {kItemKind, 300, 0, true, false, -1, {63}},
      {kItemKind, 300, 0, true, true, -1, {61}},
      {kItemKind, 300, 0, true, true, 9, {62, 61}},  // the held item is dropped first
      {static_cast<int32_t>(UnitKind::kLevelTransition), units::kDungeonExitType, 0, false, false, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
    // Units from the row before must go, since id 5 is used again.
    units::gUnitTable().clearUnitTable();
    client_.commands.clear();
    Unit& target = make(5, c.kind, 0, {});
    target.spawn.unitTypeId = c.type;
    target.item.faction = c.faction;
    target.flags.pickupable = c.pickupable ? 1 : 0;
    control_.inventoryOpen = c.inventoryOpen;
    control_.held = c.held;
    units::activateObject(5);
    std::vector<uint32_t> sent;
    for (const auto& command : client_.commands) sent.push_back(command.type);
    EXPECT_EQ(sent, c.sent);
    // Message 62 concerns the held item, not the object, so it is not expected to name it.
    if (!sent.empty() && sent.back() != 62) {
      EXPECT_EQ(client_.commands.back().a, 5) << "the message names the object";
    }
  }
  // The list is not cleared between rows, so a single entry also shows that no other kind asked
  // for a level move.
  ASSERT_EQ(control_.levelMoves.size(), 1u);
  EXPECT_EQ(control_.levelMoves[0], (std::array<int32_t, 2>{1, -1}));
  client_.commands.clear();
  units::activateObject(42);  // names no unit
  EXPECT_TRUE(client_.commands.empty());
}

// Gives the same state for whichever unit is asked about, so a row sets the door by assigning one
// field.
struct DoorSeams : units::ObjectUseSeams {
  units::DoorState state;
  units::DoorState doorState(const Unit&) const override { return state; }
};

TEST_F(PlayerControl, ALockedOrMovingDoorIgnoresThePlayer) {
  DoorSeams seams;
  // The seams object is local to the test and has to be taken out again before the test ends.
  units::setObjectUseSeams(&seams);
  make(5, static_cast<int32_t>(database::UnitKind::kDoor), 0, {});
  const struct {
    // The values read locked, open, moving. Only a door at rest and not locked answers: 56 if it
    // is open, 57 if it is closed. Moving wins over open, so the fourth row sends nothing.
    units::DoorState state;
    std::vector<uint32_t> sent;
  } cases[] = {{{true, false, false}, {}},
               {{false, true, false}, {56}},
               {{false, false, true}, {}},
               {{false, true, true}, {}},
               {{false, false, false}, {57}}};
  for (const auto& c : cases) {
    client_.commands.clear();
    seams.state = c.state;
    units::activateObject(5);
    std::vector<uint32_t> sent;
    for (const auto& command : client_.commands) sent.push_back(command.type);
    EXPECT_EQ(sent, c.sent) << c.state.locked << c.state.open << c.state.moving;
  }
  units::setObjectUseSeams(nullptr);
}

TEST_F(PlayerControl, ARangedAttackAtAPointFiresWithAFireableWeaponAndWalksWithout) {
  addRoom(0, 20.0f, 4.0f, 20.0f);
  for (bool fireable : {true, false}) {
    SCOPED_TRACE(fireable);
    // The loop makes units 1 and 9 again, so the table starts empty in both rounds.
    units::gUnitTable().clearUnitTable();
    client_.commands.clear();
    Unit& u = player(0, {5.0f, 0.9f, 5.0f});
    u.current.attackArc = kPi;
    Unit& bow = item(9);
    // The base of the thrown attack is all that differs between the two rounds: 4.0 lets the
    // weapon fire, 0.0 does not.
    bow.stats.thrownAttack.base = fireable ? 4.0f : 0.0f;
    // The weapon is found through the player's container 6, by its id.
    core::appendToIdArray(u.containers[6], 9);
    u.skills.selectedSkill = 312;
    u.spawn.targetPoint = {13.0f, 1.0f, 5.0f};
    // The goal begins at the unit's own position, so the checks can tell a goal left alone at x =
    // 5 from one moved to the click at x = 13.
    u.setGoalPoint(u.spawn.position, true);
    u.flags.actionPending = 1;
    units::pursueActionTarget(u);
    EXPECT_FLOAT_EQ(u.motion.lookPoint.x, 13.0f);
    if (fireable) {
      EXPECT_EQ(u.flags.actionPending, 0) << "fired from where it stands";
      EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 5.0f);
      EXPECT_EQ(client_.commands.size(), 1u);
    } else {
      EXPECT_EQ(u.flags.actionPending, 1) << "walks to the point instead";
      EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 13.0f);
      EXPECT_TRUE(client_.commands.empty());
    }
  }
}

TEST_F(PlayerControl, FirstPersonKeysWalkStrafeAndBrakeAlongTheHead) {
  const struct {
    const char* name;
    uint16_t bits;
    float yaw;
    core::Vector3 velocity;
    // Two keys together are scaled back to length 1, hence 0.7071 on both axes. Without a key the
    // brake is speed x 0.5 x m / dt / D: a speed of 2.0 would ask for 6.25 and is capped at 1,
    // while 0.05 asks for 0.156.
    core::Vector3 command;
    uint8_t steering;
  } cases[] = {
      {"forward, the head turned to +x", 1, kPi / 2, {}, {1.0f, 0.0f, 0.0f}, 1},
      {"strafe right facing +z", 512, 0.0f, {}, {1.0f, 0.0f, 0.0f}, 1},
      {"forward and strafe: one diagonal", 1 | 256, 0.0f, {}, {-0.70710678f, 0.0f, 0.70710678f}, 1},
      {"backward from standing is slower", 2, 0.0f, {}, {0.0f, 0.0f, -0.4f}, 1},
      {"no key brakes the motion along the body", 0, 0.0f, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -1.0f}, 0},
      {"no key brakes the motion across it",
       0,
       0.0f,
       {0.05f, 0.0f, 0.0f},
       {-0.05f * 0.5f * 100.0f / 0.05f / 320.0f, 0.0f, 0.0f},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    // The default velocity and intent are overwritten below; a new unit per row keeps the brake of
    // one row out of the next.
    Unit& u = player();
    u.timers.hitTimer = -1.0f;
    u.motion.headHeading.y = c.yaw;
    u.spawn.velocity = c.velocity;
    u.intent.flags = c.bits;
    units::steerFirstPerson(u);
    EXPECT_NEAR(u.motion.command.x, c.command.x, 1e-5f);
    EXPECT_NEAR(u.motion.command.y, c.command.y, 1e-5f);
    EXPECT_NEAR(u.motion.command.z, c.command.z, 1e-5f);
    EXPECT_EQ(u.flags.steering, c.steering);
    EXPECT_EQ(u.intent.flags, 0) << "the frame of intent ends";
    EXPECT_EQ(u.intent.previousFlags, c.bits);
    // The head's yaw becomes the body's target in braking rows as well, not only while a key is
    // down.
    EXPECT_FLOAT_EQ(u.motion.targetHeading.y, c.yaw);
    EXPECT_FLOAT_EQ(u.ai.alertnessLevel, 1.0f);
  }
}

TEST_F(PlayerControl, FirstPersonJumpsAreAtLeastHalfASecondApart) {
  Unit& u = player();
  u.timers.hitTimer = -1.0f;
  // Just below zero means the wait since the last jump is over. The jump itself sets it to 0.5,
  // and the test then moves it by hand instead of letting time pass.
  u.ai.behaviorTimer = -0.01f;
  // In first person the pan-up request is the jump key. It is asked for again before each call,
  // because steering ends the frame of intent.
  u.intent.intendPanUp();
  units::steerFirstPerson(u);
  EXPECT_FLOAT_EQ(u.spawn.velocity.y, 8.0f);
  EXPECT_EQ(u.motion.contactType, 3);
  EXPECT_FLOAT_EQ(u.ai.behaviorTimer, 0.5f);
  // Still on the ground but within the half second: no second jump.
  u.ai.behaviorTimer = 0.45f;
  u.intent.intendPanUp();
  units::steerFirstPerson(u);
  EXPECT_FLOAT_EQ(u.spawn.velocity.y, 8.0f);
  // Flying high above the floor, past the half second: none either.
  u.ai.behaviorTimer = -0.01f;
  // With a half height of 0.9 the feet are 2.1 above the floor; the timer would allow a jump, so
  // the height alone prevents it.
  u.spawn.position.y = 3.0f;
  u.intent.intendPanUp();
  units::steerFirstPerson(u);
  EXPECT_FLOAT_EQ(u.spawn.velocity.y, 8.0f);
  // Back near the floor: it jumps again.
  u.spawn.position.y = 0.95f;
  u.intent.intendPanUp();
  units::steerFirstPerson(u);
  EXPECT_FLOAT_EQ(u.spawn.velocity.y, 16.0f);
}

TEST_F(PlayerControl, FirstPersonMouseTurnsTheHeadWithinItsPitchAndTheWheelMovesTheCamera) {
  Unit& u = player();
  // Without smoothing the sample counts in full; with it, a first sample of 100 would weigh only
  // 62.5.
  core::gConfig().setConfigInt(cfg::kMouseSmoothing, 0);
  core::gConfig().setConfigFloat(cfg::kMouseSensitivity, 0.0f);  // below the least: 1.0
  u.intent.recordMouseMove(100, -1000);
  u.motion.cameraDistance = 10.0f;
  u.intent.addMouseWheel(1);
  units::steerFirstPerson(u);
  // At the least sensitivity of 1.0 a mouse step turns 0.007, so 100 steps give 0.7. The 1000
  // steps upward go far past the pitch limit.
  EXPECT_NEAR(u.motion.headHeading.y, 0.7f, 1e-5f);
  EXPECT_FLOAT_EQ(u.motion.headHeading.x, 1.0833079f) << "the pitch is clamped";
  EXPECT_NEAR(u.motion.cameraDistance, 9.0f, 1e-5f);
  // The turn key past pi wraps the yaw once; a wheel toward the player
  // below 5 gives 5.01.
  u.motion.headHeading.y = kPi - 0.01f;
  // The mouse sample and the wheel were cleared at the end of the last call, so only the keys turn
  // the head now. They turn it 1.125 x 0.05 = 0.05625, which takes the yaw 0.04625 past pi and
  // round to the negative side.
  u.intent.intendTurnRight();
  u.intent.intendLookDown();
  u.motion.cameraDistance = 3.0f;
  u.intent.addMouseWheel(-1);
  units::steerFirstPerson(u);
  EXPECT_NEAR(u.motion.headHeading.y, kPi - 0.01f + 1.125f * 0.05f - 2.0f * kPi, 1e-5f);
  EXPECT_NEAR(u.motion.headHeading.x, 1.0833079f - 1.125f * 0.05f, 1e-5f);
  EXPECT_FLOAT_EQ(u.motion.cameraDistance, 5.01f);
}

TEST_F(PlayerControl, AKnockedOutPlayerSinksToTheFloorAndDoesNotSteer) {
  Unit& u = player();
  u.timers.hitTimer = -1.0f;
  u.lifeState = units::kLifeKnockedOut;
  u.intent.intendForward();
  // The heights shrink tick by tick, and twenty ticks are enough to bring both down to the lower
  // limit of -0.2. The forward request, made once before the loop, is ignored.
  for (int i = 0; i < 20; ++i) units::steerFirstPerson(u);
  EXPECT_FLOAT_EQ(u.motion.halfHeight, -0.2f);
  EXPECT_FLOAT_EQ(u.motion.quarterHeight, -0.2f);
  EXPECT_FLOAT_EQ(u.motion.command.z, 0.0f);
  EXPECT_EQ(u.flags.steering, 0);
  // Up again, the eye rises back by the tick step.
  u.lifeState = units::kLifeUp;
  units::steerFirstPerson(u);
  // One tick of 0.05 up from -0.2. The quarter height does not creep back like this: it is set at
  // once to an eighth of the height, 0.225.
  EXPECT_NEAR(u.motion.halfHeight, -0.15f, 1e-6f);
  EXPECT_FLOAT_EQ(u.motion.quarterHeight, 1.8f * 0.125f);
}

// Writes down which use was asked for and with which id. The cabinet gives its own id; the others
// give the unit they are aimed at, which shows that the player was written into the object's
// target before the call.
struct RecordingUseSeams : units::ObjectUseSeams {
  std::vector<std::string> used;
  void openTradeCabinet(Unit& u) override { used.push_back("cabinet " + std::to_string(u.unitId)); }
  void useShrine(Unit& u) override { used.push_back("shrine " + std::to_string(u.spawn.targetUnitId)); }
  void useIdentifyShrine(Unit& u) override { used.push_back("identify " + std::to_string(u.spawn.targetUnitId)); }
  void usePool(Unit& u) override { used.push_back("pool " + std::to_string(u.spawn.targetUnitId)); }
};

TEST_F(PlayerControl, CabinetsShrinesPoolsTorchesAndDeadMonstersByTheirRules) {
  using database::UnitKind;
  RecordingUseSeams seams;
  units::setObjectUseSeams(&seams);
  const struct {
    const char* name;
    int32_t kind;
    int32_t type;
    std::string used;
    std::vector<uint32_t> sent;
  } cases[] = {
      {"the trade cabinet", static_cast<int32_t>(UnitKind::kTradeCabinet), 396, "cabinet 5", {}},
      {"a shrine, aimed at the player", static_cast<int32_t>(UnitKind::kShrine), 300, "shrine 1", {}},
      {"an identify shrine", static_cast<int32_t>(UnitKind::kShrineSingleShot), 300, "identify 1", {}},
      {"a pool", static_cast<int32_t>(UnitKind::kPool), 300, "pool 1", {}},
      {"a lit torch goes out", static_cast<int32_t>(UnitKind::kFurniture), 300, "", {59}},
      {"a dead monster is not taken", kMonsterKind, 300, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::gUnitTable().clearUnitTable();
    client_.commands.clear();
    seams.used.clear();
    // The table was just emptied, so the player is made anew; shrines and pools need unit 1 as
    // their target.
    player();
    Unit& target = make(5, c.kind, 0, {});
    target.spawn.unitTypeId = c.type;
    // Only the furniture row is lit. It has no faction set here, so it is put out with 59 instead
    // of being talked to with 53.
    target.lighting.lightcaster = c.kind == static_cast<int32_t>(UnitKind::kFurniture) ? 1 : 0;
    if (c.kind == kMonsterKind) {
      target.item.faction = 2;
      target.lifeState = units::kLifeDead;
      // Marked as pickupable on purpose: being a dead monster must outweigh the flag.
      target.flags.pickupable = 1;
    }
    units::activateObject(5);
    // A row uses at most one seam, and an empty string stands for none.
    EXPECT_EQ(seams.used.empty() ? std::string() : seams.used[0], c.used);
    std::vector<uint32_t> sent;
    for (const auto& command : client_.commands) sent.push_back(command.type);
    EXPECT_EQ(sent, c.sent);
  }
  units::setObjectUseSeams(nullptr);
}

TEST_F(PlayerControl, EachLevelTransitionAsksForItsMove) {
  using database::UnitKind;
  const struct {
    int32_t type;
    // The kind of move and its argument. The two entries pass on the id of the object used, 5,
    // while the exit and the next level pass -1.
    std::array<int32_t, 2> move;
  } cases[] = {{units::kDungeonExitType, {1, -1}},
               {units::kDungeonNextLevelType, {2, -1}},
               {units::kDungeonEntryType, {3, 5}},
               {units::kCryptEntryType, {4, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    units::gUnitTable().clearUnitTable();
    // Cleared for every row, so the count of one below belongs to this transition alone.
    control_.levelMoves.clear();
    client_.commands.clear();
    Unit& exit = make(5, static_cast<int32_t>(UnitKind::kLevelTransition), 0, {});
    exit.spawn.unitTypeId = c.type;
    units::activateObject(5);
    ASSERT_EQ(control_.levelMoves.size(), 1u);
    EXPECT_EQ(control_.levelMoves[0], c.move);
    EXPECT_TRUE(client_.commands.empty()) << "neither furniture nor an item: nothing is sent";
  }
}

}  // namespace

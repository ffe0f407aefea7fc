/*
 * Parses one probe line about the player's control, then either changes a unit's state or prints
 * its steering, camera or animation. The command word picks the branch in runPlayerCommand, which
 * reads the unit id from the stream first and then that command's own arguments, so the order of
 * the reads is the line's format. The return value tells whether the word was recognised, while ok
 * tells whether its arguments could be used.
 */
#include "tools/unitprobe/player_commands.h"

#include <cstdint>
#include <cstdio>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "units/object_activation.h"
#include "units/player_camera.h"
#include "units/skill_aim.h"
#include "units/unit.h"
#include "units/unit_table.h"

namespace unitprobe {

namespace {

units::Unit* readUnit(std::istringstream& in) {
  int32_t id = -1;
  // The stream is tested, not the id: reading a word such as "x" as a number stores 0, which would
  // otherwise address unit 0.
  return in >> id ? units::gUnitTable().unitAt(id) : nullptr;
}

double d(float f) { return static_cast<double>(f); }

// act <id> <skill> unit <target> | point <x y z> [inplace]: what a click sets.
bool act(std::istringstream& in) {
  units::Unit* unit = readUnit(in);
  int32_t skill = -1;
  std::string what;
  // All arguments are checked before the first write to the unit, so a rejected line leaves it
  // unchanged.
  if (!unit || !(in >> skill) || skill < 0 || !(in >> what)) return false;
  int32_t target = units::kNoUnit;
  core::Vector3 point{};
  if (what == "unit") {
    if (!(in >> target) || !units::gUnitTable().unitAt(target)) return false;
    // Takes the target's position at this moment; a point click instead leaves target at kNoUnit.
    point = units::gUnitTable().unitAt(target)->spawn.position;
  } else if (what != "point" || !(in >> point.x >> point.y >> point.z)) {
    return false;
  }
  std::string word;
  bool inPlace = false;
  if (in >> word) {
    if (word != "inplace") return false;
    inPlace = true;
  }
  units::setUnitPendingSkill(*unit, skill);
  // Written in both cases, so an act without "inplace" clears the flag left by an earlier one.
  unit->flags.attackInPlace = inPlace ? 1 : 0;
  unit->flags.actionPending = 1;
  unit->spawn.targetUnitId = target;
  unit->spawn.targetPoint = point;
  unit->spawn.targetRoomId = unit->spawn.roomIndex;
  return true;
}

void printSteer(const units::Unit& u) {
  const core::Vector3& g = u.spawn.goalPoint;
  const core::Vector3& l = u.motion.lookPoint;
  const core::Vector3& c = u.motion.command;
  std::printf("steer goal=%.4f,%.4f,%.4f hold=%d look=%.4f,%.4f,%.4f command=%.4f,%.4f,%.4f pending=%d target=%d\n",
              d(g.x), d(g.y), d(g.z), u.flags.holdAtGoal, d(l.x), d(l.y), d(l.z), d(c.x), d(c.y), d(c.z),
              u.flags.actionPending, u.spawn.targetUnitId);
}

void printCamera(units::Unit& u, const ListenerPlace& listener) {
  // Runs before the printing so that distance, yaw and eye are current, which means this command
  // changes the unit. The listener is printed as the caller passed it.
  units::updatePlayerCamera(&u);
  const int32_t third = core::gConfig().getConfigInt(cfg::k3rdPersonCamera);
  const core::Vector3 eye = third != 0 ? units::thirdPersonEye(u) : units::firstPersonEye(u);
  std::printf(
      "camera distance=%.4f yaw=%.4f third=%d eye=%.4f,%.4f,%.4f listener=%.4f,%.4f,%.4f front=%.4f,%.4f,%.4f\n",
      d(u.motion.cameraDistance), d(u.motion.cameraYaw), third, d(eye.x), d(eye.y), d(eye.z), d(listener.at.x),
      d(listener.at.y), d(listener.at.z), d(listener.front.x), d(listener.front.y), d(listener.front.z));
}

void printAnimation(const units::Unit& u) {
  const units::UnitAnimationState& a = u.animation;
  std::printf("anim action=%d animation=%d time=%.4f rate=%.4f length=%.4f\n", a.action, a.animation, d(a.time),
              d(a.rate), d(a.duration));
}

}  // namespace

bool runPlayerCommand(const std::string& command, std::istringstream& in, bool& ok, const ListenerPlace& listener,
                      int32_t& localPlayer) {
  if (command == "act") {
    ok = act(in);
  } else if (command == "steer" || command == "camera" || command == "anim") {
    units::Unit* unit = readUnit(in);
    ok = unit != nullptr;
    if (ok && command == "steer") printSteer(*unit);
    if (ok && command == "camera") printCamera(*unit, listener);
    if (ok && command == "anim") printAnimation(*unit);
  } else if (command == "activate") {
    units::Unit* player = readUnit(in);
    int32_t target = units::kNoUnit;
    ok = player && static_cast<bool>(in >> target);
    if (ok) {
      // activateObject is passed only the target, not the acting unit, so localPlayer is set
      // before the call.
      localPlayer = player->unitId;
      units::activateObject(target);
    }
  } else if (command == "intent") {
    units::Unit* unit = readUnit(in);
    long bits = -1;
    // The range check ensures that the cast to 16 bits below loses nothing.
    ok = unit && static_cast<bool>(in >> bits) && bits >= 0 && bits <= 0xFFFF;
    // Bits are added to those already set: flags 1 with bits 4 gives 5, and 0 changes nothing.
    if (ok) unit->intent.flags = static_cast<uint16_t>(unit->intent.flags | bits);
  } else if (command == "mouse") {
    units::Unit* unit = readUnit(in);
    int32_t x = 0, y = 0;
    ok = unit && static_cast<bool>(in >> x >> y);
    if (ok) unit->intent.recordMouseMove(x, y);
  } else {
    // ok is left as the caller had it.
    return false;
  }
  return true;
}

}  // namespace unitprobe

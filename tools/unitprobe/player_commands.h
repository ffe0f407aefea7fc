#pragma once
// The probe's lines for the player's control: a click's action, the goal
// steering's points, the camera, object use, the animation and the intent.
#include <sstream>
#include <string>

#include "core/math_types.h"

namespace unitprobe {

// Where the last camera update put the sound listener.
struct ListenerPlace {
  core::Vector3 at{};
  core::Vector3 front{};
};

// False when the command is not one of these; ok false when its arguments
// are not understood. activate makes the player the local player's unit.
bool runPlayerCommand(const std::string& command, std::istringstream& in, bool& ok, const ListenerPlace& listener,
                      int32_t& localPlayer);

}  // namespace unitprobe

#pragma once
// The probe's lines for the inventory, item names, experience and attack
// skills.
#include <cstdint>
#include <sstream>
#include <string>

namespace unitprobe {

// False when the command is not one of these; ok false when its arguments
// are not understood.
bool runInventoryCommand(const std::string& command, std::istringstream& in, bool& ok);

}  // namespace unitprobe

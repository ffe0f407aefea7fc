#pragma once
// The probe's lines for loot, held items and merchant prices.
#include <sstream>
#include <string>

namespace unitprobe {

// False when the command is not one of these; ok false when its arguments
// are not understood.
bool runLootCommand(const std::string& command, std::istringstream& in, bool& ok);

}  // namespace unitprobe

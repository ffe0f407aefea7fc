#pragma once
// The probe's lines for save games and for moving units between dungeon
// instances.
#include <sstream>
#include <string>

namespace unitprobe {

// False when the command is not one of these; ok false when its arguments
// are not understood.
bool runSaveCommand(const std::string& command, std::istringstream& in, bool& ok);

}  // namespace unitprobe

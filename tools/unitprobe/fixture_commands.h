#pragma once
// The probe's lines for shrines, pools, doors, gates, levers and props.
#include <sstream>
#include <string>

namespace units {
class Unit;
}

namespace unitprobe {

// False when the command is not one of these; ok false when its arguments
// are not understood.
bool runFixtureCommand(const std::string& command, std::istringstream& in, bool& ok);
// One line of what the fixture holds; false when the unit is none of them.
bool showFixture(units::Unit& unit);

}  // namespace unitprobe

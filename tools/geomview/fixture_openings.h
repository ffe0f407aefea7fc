#pragma once
// The openings a fixture lists, built into the slots of its walls after the
// room's own surfaces, so that each kind can be looked at on its own.
#include <vector>

#include "tests/geometry/support/room_fixture.h"
#include "world/rooms/room.h"

namespace geomview {

// Builds each opening into the room's wall range (which then holds only
// them) and its mouldings into the trims' ranges. While the room's trim records carry no cross-sections, the
// viewer lofts the arch trims' square profile from their sizes. False when
// a batch cannot be opened, a top word is unknown or a build fails.
bool buildFixtureOpenings(world::Room& room, const std::vector<geometry_testing::FixtureOpening>& openings);

}  // namespace geomview

#pragma once
// The openings a fixture lists, built into the slots of its walls after the
// room's own surfaces, so that each kind can be looked at on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/geometry/support/room_fixture.h"
#include "world/rooms/room.h"

namespace geomview {

// What one fixture opening built: its result, the main writer's and each
// arch trim writer's vertices and triangles, its Terrain draws and the
// bounds of its main-writer vertices in room space.
struct OpeningReport {
  int32_t wall = 0, slot = 0;
  std::string kind;
  bool result = false;
  uint32_t vertices = 0, triangles = 0;
  uint32_t trims[3][2] = {};  // archvertical, archhorizontal, archthreshold
  int64_t terrainDraws = 0;
  bool hasBounds = false;
  float min[3] = {}, max[3] = {};
};

// The openings' reports as JSON entries, one a line.
std::string openingReportsJson(const std::vector<OpeningReport>& reports);

// Builds each opening into the room's wall range (which then holds only
// them) and its mouldings into the trims' ranges. While the room's trim records carry no cross-sections, the
// viewer lofts the arch trims' square profile from their sizes. False when
// a batch cannot be opened, a top word is unknown or a build fails. A
// crenel stands on the wall's top, as the walls place theirs, and takes a
// named model as its crenel model. With reports, one is added an opening.
bool buildFixtureOpenings(world::Room& room, const std::vector<geometry_testing::FixtureOpening>& openings,
                          std::vector<OpeningReport>* reports = nullptr);

}  // namespace geomview

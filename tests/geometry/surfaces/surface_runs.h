#pragma once
// One surface builder run on its own in a fixture room whose surfaces were
// deferred: what it returned, drew and took from the Terrain channel, so a
// test can build a surface twice from the same state and compare.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "geometry/surfaces/surface_dispatch.h"
#include "tests/geometry/support/geometry_world.h"
#include "tests/geometry/support/mesh_check.h"
#include "world/rooms/room.h"

namespace geometry_testing {

struct SurfaceRun {
  bool result = false;
  SurfaceData data;
  world::DrawRange range;
  uint32_t draws = 0;  // Terrain draws the build made
};

// The fixture room, finished with its surfaces pending (walls, panel counts
// and a white tint in place); null when the fixture does not apply.
world::Room* deferredRoom(GeometryWorld& w, const std::string& text);

// Gives the room's slot back, sets the Terrain channel to state and runs
// the builder; the range is the room's range of that index afterwards.
SurfaceRun runSurface(GeometryWorld& w, world::Room& room, geometry::SurfaceBuilderFunction builder,
                      uint32_t rangeIndex, uint32_t state = 4242u);

// Tests of one surface builder over rooms without a ceiling style unless
// their text gives one.
struct PendingSurfaces : testing::Test {
  GeometryWorld w;
  world::Room* room(const std::string& text) {
    world::Room* r = deferredRoom(w, "ceilingstyle = none ;\n" + text);
    EXPECT_NE(r, nullptr);
    return r;
  }
};

}  // namespace geometry_testing

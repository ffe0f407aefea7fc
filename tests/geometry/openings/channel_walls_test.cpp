// The side walls of a sunken channel, which the tiled floor hands to the
// openings: they close the step between the floor and the channel's floor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/surfaces/surface_batch.h"
#include "tests/geometry/support/mesh_check.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using geometry_testing::MeshCheck;

TEST(ChannelWalls, TheSideWallsRunFromTheChannelFloorUpToTheFloor) {
  for (const char* box : {"box 0 0 0 12 4 8", "box 0 0 0 8 4 12", "box 0 1 0 12 5 8"}) {
    SCOPED_TRACE(box);
    geometry_testing::GeometryWorld w;
    world::Room* room = geometry_testing::fixtureRoom(w, std::string(box) + "\nceilingstyle = none ;\n");
    ASSERT_NE(room, nullptr);
    room->plan.floorTexture = geometry_testing::makeTexture({});
    room->plan.channelFloorTexture = geometry_testing::makeTexture({});
    room->plan.wallTexture = geometry_testing::makeTexture({});
    room->plan.floorTess = 4;
    room->plan.channelDepth = 0.5f;
    room->plan.channelStyle = 2;
    ASSERT_TRUE(w.finish(*room, true));
    const float floorY = room->plan.box.min.y;

    const geometry_testing::SurfaceData walls = w.surfaceData(*room, geometry::kSurfaceChannelWall);
    const world::DrawRange& range = room->drawRanges[world::kChannelWallRange];
    ASSERT_GT(range.vertexCount, 0);
    MeshCheck check(walls, range);
    EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
    const geometry_testing::Bounds b = check.bounds();
    EXPECT_NEAR(b.min[1], floorY - 0.5f, 1e-5f);
    EXPECT_NEAR(b.max[1], floorY, 1e-5f);

    // The channel's cells lie 2 to 4 across and 2 to 10 along its length.
    // From inside it at mid-depth, a ray meets each long side wall once and
    // an end wall beside its arch once; through the arch it passes.
    const bool alongX = room->plan.box.max.x > room->plan.box.max.z;
    const float mid = floorY - 0.25f;
    auto ray = [&](float along, float across, float dAlong, float dAcross) {
      return alongX ? geometry_testing::Ray{{along, mid, across}, {dAlong, 0, dAcross}}
                    : geometry_testing::Ray{{across, mid, along}, {dAcross, 0, dAlong}};
    };
    const std::vector<geometry_testing::Ray> once = {ray(6, 3, 0, 1), ray(6, 3, 0, -1), ray(6, 2.2f, 1, 0),
                                                     ray(6, 2.2f, -1, 0)};
    EXPECT_EQ(check.rayCoverage(once), std::vector<std::string>{});
    EXPECT_EQ(check.rayCoverage({ray(6, 3, 1, 0)}), std::vector<std::string>{"ray 0 meets the surface 0 times"});
  }
}

}  // namespace

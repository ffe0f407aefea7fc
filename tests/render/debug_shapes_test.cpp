// Debug shapes through the main buffer: the axis markers, the segments and
// the outline of a screen rectangle.
#include <gtest/gtest.h>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

namespace {

// The base set-up runs first because the lines after it use device. The records are cleared last,
// so a test counts its draws from zero.
struct DebugShapes : DrawingFixture {
  void SetUp() override {
    DrawingFixture::SetUp();
    device->beginScene();
    device->clearRecords();
  }
};

}  // namespace

// Each marker is a draw of its own. An axis takes three lines, the shaft from -1 to +1 and two
// barbs that meet at the positive tip, so three axes make nine.
TEST_F(DebugShapes, EachPointGetsNineLinesOfItsThreeAxes) {
  TestRenderer& r = *renderer;
  r.debugPoints.append({1.0f, 2.0f, 3.0f});
  r.debugPoints.append({-5.0f, 0.0f, 0.0f});
  r.drawDebugPointMarkers();
  ASSERT_EQ(device->draws().size(), 2u);
  for (const DrawRecord& d : device->draws()) {
    EXPECT_EQ(d.primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(d.primitiveCount, 9u);
    EXPECT_EQ(d.declaration, r.litVertexDeclaration);
  }
  // A line list shares no vertices, so nine lines take 18. The point is (1, 2, 3), and entry 2 of
  // the table, the start of the first barb on x, is expected at (1.75, 2.25, 3).
  const std::vector<LitVertex> v = litVertices(device->draws()[0]);
  ASSERT_EQ(v.size(), 18u);
  // (offset from the point, colour) of each vertex.
  const float expected[18][4] = {
      {-1, 0, 0, 0}, {1, 0, 0, 0}, {0.75f, 0.25f, 0, 0},  {1, 0, 0, 0}, {0.75f, -0.25f, 0, 0}, {1, 0, 0, 0},
      {0, -1, 0, 1}, {0, 1, 0, 1}, {-0.25f, 0.75f, 0, 1}, {0, 1, 0, 1}, {0.25f, 0.75f, 0, 1},  {0, 1, 0, 1},
      {0, 0, -1, 2}, {0, 0, 1, 2}, {0, -0.25f, 0.75f, 2}, {0, 0, 1, 2}, {0, 0.25f, 0.75f, 2},  {0, 0, 1, 2},
  };
  // Indexed by the fourth column of the table: red for x, green for y, blue for z, as ARGB with
  // full alpha.
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, 1.0f + expected[i][0]);
    EXPECT_EQ(v[i].y, 2.0f + expected[i][1]);
    EXPECT_EQ(v[i].z, 3.0f + expected[i][2]);
    EXPECT_EQ(v[i].colour, colours[static_cast<int>(expected[i][3])]);
    EXPECT_EQ(v[i].u, 0.0f);
    EXPECT_EQ(v[i].nx, 0.0f);
  }
  // One entry for two points: the binding is done once for the whole list and not again for the
  // second marker.
  EXPECT_EQ(trace, std::vector<std::string>{"bindDrawShader " + std::to_string(r.redTexture) + " kind 6"});
  EXPECT_EQ(r.debugPoints.count, 2u);  // markers stay
}

TEST_F(DebugShapes, SegmentsRunGreenToRedAndTheListEmpties) {
  TestRenderer& r = *renderer;
  r.drawDebugSegments();  // empty: nothing at all
  EXPECT_TRUE(device->draws().empty());
  EXPECT_TRUE(trace.empty());
  r.debugPointsAlt.append({{0, 0, 0}, {1, 1, 1}});
  r.debugPointsAlt.append({{2, 0, 0}, {3, 0, 0}});
  r.drawDebugSegments();
  ASSERT_EQ(device->draws().size(), 2u);
  const std::vector<LitVertex> v = litVertices(device->draws()[1]);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 2.0f);
  EXPECT_EQ(v[0].colour, 0xFF00FF00u);
  EXPECT_EQ(v[1].x, 3.0f);
  EXPECT_EQ(v[1].colour, 0xFFFF0000u);
  EXPECT_EQ(r.debugPointsAlt.count, 0u);

  // A pending screenshot with no clutter draws neither, and still empties the segments.
  r.debugPointsAlt.append({{0, 0, 0}, {1, 1, 1}});
  // Both lists hold something here, so the missing draws below come from the screenshot setting
  // and not from an empty list.
  r.debugPoints.append({0, 0, 0});
  r.screenshotRequested = 1;
  core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, 1);
  r.drawDebugSegments();
  r.drawDebugPointMarkers();
  EXPECT_EQ(device->draws().size(), 2u);
  EXPECT_EQ(r.debugPointsAlt.count, 0u);

  // A failed binding draws nothing, with its error line.
  r.screenshotRequested = 0;
  // The marker added above is still in the list, so the call gets as far as the binding. With the
  // screenshot still pending it would have stopped earlier, without the error line.
  r.bindSucceeds = false;
  r.drawDebugPointMarkers();
  EXPECT_EQ(device->draws().size(), 2u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(502)\n"), 1u) << output();
}

TEST_F(DebugShapes, AScreenRectangleIsFourLinesAlongItsEdges) {
  TestRenderer& r = *renderer;
  const float rect[4] = {10, 20, 110, 70};
  const float colour[4] = {1, 1, 0, 1};
  // The lines go round from the top left corner, each starting where the last one ended. With left
  // 10, top 20, right 110 and bottom 70 the first runs from (10, 20) to (110, 20), and the fourth
  // closes the outline.
  EXPECT_TRUE(r.drawScreenRect(rect, colour));
  const std::vector<std::vector<float>> expected = {
      {10, 20, 110, 20, 1, 1}, {110, 20, 110, 70, 1, 1}, {110, 70, 10, 70, 1, 1}, {10, 70, 10, 20, 1, 1}};
  EXPECT_EQ(r.screenLines, expected);
}

TEST_F(DebugShapes, ABoxIsTwelveEdgesOfTheInflatedCornersInItsWorld) {
  TestRenderer& r = *renderer;
  const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1}, colour[4] = {0, 1, 0, 1};
  // Identity with a translation of (7, 8, 9) in its last row. The vertices below stay in the box's
  // own space, so the move comes from the bound matrix alone.
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  r.forceUnlit = 0;
  // The margin goes outwards on both corners: 0 - 0.5 = -0.5 and 1 + 0.5 = 1.5.
  ASSERT_TRUE(r.drawBox(lo, hi, colour, world, 0.5f));
  EXPECT_EQ(r.forceUnlit, 0) << "forced unlit only while bound";
  EXPECT_EQ(r.drawKind, -1);
  EXPECT_EQ(r.lastWorld[12], 7.0f) << "bound with the box's world matrix";
  ASSERT_EQ(device->draws().size(), 1u);
  const DrawRecord& d = device->draws()[0];
  EXPECT_EQ(d.primitiveType, D3DPT_LINELIST);
  EXPECT_EQ(d.primitiveCount, 12u);
  const std::vector<LitVertex> v = litVertices(d);
  ASSERT_EQ(v.size(), 24u);
  // a = -0.5, b = 1.5: top ring, bottom ring, uprights (x, y, z of each end).
  const float a = -0.5f, b = 1.5f;
  // Twelve edges with two ends each: the first two rows are the rings at y = b and y = a, four
  // edges apiece, and the third joins them with the uprights.
  const float expected[24][3] = {
      {a, b, a}, {a, b, b}, {a, b, b}, {b, b, b}, {b, b, b}, {b, b, a}, {b, b, a}, {a, b, a},
      {a, a, a}, {a, a, b}, {a, a, b}, {b, a, b}, {b, a, b}, {b, a, a}, {b, a, a}, {a, a, a},
      {a, b, a}, {a, a, a}, {a, b, b}, {a, a, b}, {b, b, b}, {b, a, b}, {b, b, a}, {b, a, a},
  };
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].z, expected[i][2]);
    EXPECT_EQ(v[i].colour, 0xFF00FF00u);
  }
}

TEST_F(DebugShapes, StripsAndCrossesDrawTheirPointsThroughTheMainBuffer) {
  TestRenderer& r = *renderer;
  const float colour[4] = {1, 0, 0, 1};
  PointArray points{16};
  EXPECT_TRUE(r.drawDebugLineStrip(points, colour));
  EXPECT_TRUE(r.drawDebugCrosses(points, colour));
  EXPECT_TRUE(trace.empty()) << "an empty list binds and locks nothing";
  EXPECT_EQ(device->calls(DeviceCall::VertexBufferLock), 0u);

  points.append({0, 0, 0});
  EXPECT_TRUE(r.drawDebugLineStrip(points, colour));
  EXPECT_TRUE(device->draws().empty()) << "one point makes no line, and a draw of none is refused";
  points.append({1, 2, 3});
  ASSERT_TRUE(r.drawDebugLineStrip(points, colour));
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].primitiveType, D3DPT_LINESTRIP);
  // A strip of n points has n - 1 lines, so two points give one.
  EXPECT_EQ(device->draws()[0].primitiveCount, 1u);

  points.append({-4, 0, 4});
  device->clearRecords();
  ASSERT_TRUE(r.drawDebugCrosses(points, colour));
  ASSERT_EQ(device->draws().size(), 3u) << "one draw a point";
  for (const DrawRecord& d : device->draws()) {
    EXPECT_EQ(d.primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(d.primitiveCount, 3u);
  }
  const std::vector<LitVertex> v = litVertices(device->draws()[2]);
  ASSERT_EQ(v.size(), 6u);
  // The third point is (-4, 0, 4), and the arms reach 0.25 to either side of it along each axis,
  // so the x arm runs from -4.25 to -3.75.
  const float arms[6][3] = {{-4.25f, 0, 4}, {-3.75f, 0, 4}, {-4, -0.25f, 4},
                            {-4, 0.25f, 4}, {-4, 0, 3.75f}, {-4, 0, 4.25f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].x, arms[i][0]) << i;
    EXPECT_EQ(v[i].y, arms[i][1]) << i;
    EXPECT_EQ(v[i].z, arms[i][2]) << i;
  }

  // A line in world space; a list longer than the main buffer is not drawn.
  device->clearRecords();
  const float from[3] = {1, 1, 1}, to[3] = {2, 2, 2};
  ASSERT_TRUE(r.drawLine(from, to, colour));
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].primitiveCount, 1u);
  EXPECT_EQ(litVertices(device->draws()[0])[1].x, 2.0f);
  PointArray many{16};
  for (int i = 0; i < 8193; ++i) many.append({static_cast<float>(i), 0, 0});
  EXPECT_FALSE(r.drawDebugLineStrip(many, colour));
  EXPECT_EQ(device->draws().size(), 1u);

  // The unused clearing routine frees both lists.
  r.debugPoints.append({0, 0, 0});
  r.debugPointsAlt.append({{0, 0, 0}, {1, 1, 1}});
  r.clearDebugPointLists();
  EXPECT_EQ(r.debugPoints.count, 0u);
  // Capacity zero tells freed storage from a list that was merely emptied, where count would be
  // zero as well.
  EXPECT_EQ(r.debugPoints.capacity(), 0u);
  EXPECT_EQ(r.debugPointsAlt.capacity(), 0u);
}

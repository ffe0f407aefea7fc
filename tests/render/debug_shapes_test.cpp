// Debug shapes through the main buffer: the axis markers, the segments and
// the outline of a screen rectangle.
#include <gtest/gtest.h>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

namespace {

struct DebugShapes : DrawingFixture {
  void SetUp() override {
    DrawingFixture::SetUp();
    device->beginScene();
    device->clearRecords();
  }
};

}  // namespace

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
  const std::vector<LitVertex> v = litVertices(device->draws()[0]);
  ASSERT_EQ(v.size(), 18u);
  // (offset from the point, colour) of each vertex.
  const float expected[18][4] = {
      {-1, 0, 0, 0}, {1, 0, 0, 0}, {0.75f, 0.25f, 0, 0},  {1, 0, 0, 0}, {0.75f, -0.25f, 0, 0}, {1, 0, 0, 0},
      {0, -1, 0, 1}, {0, 1, 0, 1}, {-0.25f, 0.75f, 0, 1}, {0, 1, 0, 1}, {0.25f, 0.75f, 0, 1},  {0, 1, 0, 1},
      {0, 0, -1, 2}, {0, 0, 1, 2}, {0, -0.25f, 0.75f, 2}, {0, 0, 1, 2}, {0, 0.25f, 0.75f, 2},  {0, 0, 1, 2},
  };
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
  r.debugPoints.append({0, 0, 0});
  r.screenshotRequested = 1;
  core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, 1);
  r.drawDebugSegments();
  r.drawDebugPointMarkers();
  EXPECT_EQ(device->draws().size(), 2u);
  EXPECT_EQ(r.debugPointsAlt.count, 0u);

  // A failed binding draws nothing, with its error line.
  r.screenshotRequested = 0;
  r.bindSucceeds = false;
  r.drawDebugPointMarkers();
  EXPECT_EQ(device->draws().size(), 2u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(502)\n"), 1u) << output();
}

TEST_F(DebugShapes, AScreenRectangleIsFourLinesAlongItsEdges) {
  TestRenderer& r = *renderer;
  const float rect[4] = {10, 20, 110, 70};
  const float colour[4] = {1, 1, 0, 1};
  EXPECT_TRUE(r.drawScreenRect(rect, colour));
  const std::vector<std::vector<float>> expected = {
      {10, 20, 110, 20, 1, 1}, {110, 20, 110, 70, 1, 1}, {110, 70, 10, 70, 1, 1}, {10, 70, 10, 20, 1, 1}};
  EXPECT_EQ(r.screenLines, expected);
}

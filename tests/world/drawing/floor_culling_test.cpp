/*
 * Tests floor culling at three levels: turning block flags into runs of cells, judging a box
 * against a clip matrix, and drawing a height-map floor through a renderer that records its
 * batches. One camera helper supplies both the fixture's renderer and the test's own projection of
 * cell corners, so the two share a view. The fixture must fill in the plan, the height map, the
 * floor's draw range and the matrices before its draw. That draw answers two questions: its return
 * value says whether the culled path took the floor on, the drawn flag whether the batches
 * succeeded.
 */
#include "world/drawing/floor_culling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "world/rooms/room.h"

namespace {

using world::CellRun;
namespace dx = platform::d3dx;

std::string runsText(const std::vector<CellRun>& runs) {
  std::string s;
  for (const CellRun& r : runs) s += std::to_string(r.first) + "+" + std::to_string(r.count) + " ";
  return s;
}

TEST(FloorCulling, VisibleBlocksBecomeRowRunsJoinedWhereTheyMeet) {
  struct Case {
    const char* what;
    int64_t nx, nz, block;
    // One flag a block, row by row along x, partial blocks included: 5 cells in blocks of 2 need 3
    // flags a row.
    std::vector<uint8_t> visible;
    std::string runs;
  };
  // Runs are in cell numbers, row times nx plus column. The middle block of the 6 x 6 grid covers
  // columns 2 and 3 of rows 2 and 3, so its runs start at 2 x 6 + 2 = 14 and 3 x 6 + 2 = 20.
  const Case cases[] = {
      {"all blocks: one run", 6, 4, 2, {1, 1, 1, 1, 1, 1}, "0+24 "},
      {"no block: no run", 6, 4, 2, {0, 0, 0, 0, 0, 0}, ""},
      {"the middle block: its two rows", 6, 6, 2, {0, 0, 0, 0, 1, 0, 0, 0, 0}, "14+2 20+2 "},
      // A row spans from its first visible block to its last, the gap too.
      {"two blocks apart: the span between", 6, 2, 2, {1, 0, 1}, "0+12 "},
      {"the last, partial block column", 5, 2, 2, {0, 0, 1}, "4+1 9+1 "},
      {"the last, partial block row", 4, 3, 2, {0, 0, 1, 1}, "8+4 "},
      {"a row ending at the edge meets the next", 4, 4, 2, {0, 1, 1, 0}, "2+2 6+4 12+2 "},
      {"too few flags: nothing", 4, 4, 2, {1}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runsText(world::visibleCellRuns(c.nx, c.nz, c.block, c.visible)), c.runs) << c.what;
  }
}

// A camera at (0, height, -10) looking along +z.
void camera(float height, dx::Matrix* view, dx::Matrix* projection) {
  const dx::Vector3 eye{0.0f, height, -10.0f}, at{0.0f, height, 0.0f}, up{0.0f, 1.0f, 0.0f};
  dx::matrixLookAtLH(view, &eye, &at, &up);
  // One radian of height at 4:3, with the far plane 100 metres from the eye, which is z = 90.
  dx::matrixPerspectiveFovLH(projection, 1.0f, 4.0f / 3.0f, 0.5f, 100.0f);
}

dx::Matrix cameraClip(float height) {
  dx::Matrix view, projection, clip;
  camera(height, &view, &projection);
  dx::matrixMultiply(&clip, &view, &projection);
  return clip;
}

TEST(FloorCulling, BoxesOutsideOnePlaneAreHiddenTheRestMayShow) {
  const dx::Matrix clip = cameraClip(2.0f);
  struct Case {
    const char* what;
    float lo[3], hi[3];
    bool visible;
  };
  // At z = 2 the view reaches about 12 x 0.55 x 4/3 = 9 metres to each side, so the box starting
  // at x = -40 is well outside.
  const Case cases[] = {
      {"ahead", {-1, 0, 0}, {1, 1, 2}, true},
      {"behind the camera", {-1, 0, -20}, {1, 1, -12}, false},
      {"far to the left", {-60, 0, 0}, {-40, 1, 2}, false},
      {"above the view", {-1, 40, 0}, {1, 41, 2}, false},
      {"beyond the far plane", {-1, 0, 300}, {1, 1, 310}, false},
      {"round the camera", {-5, -5, -15}, {5, 5, -5}, true},
      // Every corner outside, each beyond another plane: the box crosses the view.
      {"across the view, corners outside", {-100, -100, 20}, {100, 100, 21}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(world::boxMayBeVisible(clip.data(), c.lo, c.hi), c.visible) << c.what;
}

struct RecordingRenderer : render::D3D9Renderer {
  std::vector<std::pair<int32_t, int32_t>> draws;  // first vertex, vertex count
  bool failing = false;
  bool drawGeometryBatch(uint32_t, int32_t, int32_t firstVertex, int32_t vertexCount, int32_t firstIndex, int32_t,
                         render::TextureHandle, const float*, const float*, const float*) override {
    // A negative first index marks an unindexed batch, where six vertices in a row make one cell.
    EXPECT_LT(firstIndex, 0);
    // A refused batch is recorded too, so a test can count the attempts.
    draws.emplace_back(firstVertex, vertexCount);
    return !failing;
  }
};

// A 32 x 32 metre height-map floor of one cell a metre, flat at height 0
// but for a 127 metre ridge along x = -15, seen by a camera 20 metres up
// looking level: the flat ground lies below its view, the ridge's far part
// rises into it.
struct FloorFixture {
  static constexpr int64_t kCells = 32;
  static constexpr int32_t kFirstVertex = 600;
  static constexpr float kEyeHeight = 20.0f;
  world::Room room;
  RecordingRenderer renderer;
  FloorFixture() {
    world::RoomPlan& plan = room.plan;
    plan.floorStyle = 16;
    // Four tiles of 8 cells give the 32 cells a side of kCells.
    plan.floorTilesX = plan.floorTilesZ = 4;
    plan.floorTess = 8;
    plan.box = {{-16.0f, 0.0f, -5.0f}, {16.0f, 10.0f, 27.0f}};
    plan.floorCoarseness = 1.0f;
    plan.floorHeightMin = 0.0f;
    world::ImageMap& map = plan.floorHeightMap;
    map.width = map.height = kCells;
    map.pixels = std::make_unique<uint32_t[]>(kCells * kCells);
    // Grey 128 is height 0; white is 127 metres up.
    for (int64_t i = 0; i < kCells * kCells; ++i) map.pixels[i] = (i % kCells) == 1 ? 0xFFFFFFFFu : 0xFF808080u;
    // The range starts at vertex 600, not 0, so a run that leaves out the range's own offset fails
    // the checks.
    room.drawRanges[world::kFloorRange] = {kFirstVertex, static_cast<int32_t>(kCells * kCells * 6), -1, -1};
    camera(kEyeHeight, &renderer.viewMatrix, &renderer.projectionMatrix);
  }
  bool draw(bool* drawn) { return world::drawVisibleHeightmapFloor(renderer, room, 0, nullptr, drawn); }
};

TEST(FloorCulling, EveryCellWithACornerInViewIsDrawnAndHiddenOnesAreLeftOut) {
  FloorFixture f;
  bool drawn = false;
  ASSERT_TRUE(f.draw(&drawn));
  EXPECT_TRUE(drawn);
  std::vector<int> times(FloorFixture::kCells * FloorFixture::kCells, 0);
  for (const auto& [first, count] : f.renderer.draws) {
    // Runs must cover whole cells before they can be turned into cell numbers: vertex 618 is cell
    // (618 - 600) / 6 = 3.
    ASSERT_EQ((first - FloorFixture::kFirstVertex) % 6, 0);
    ASSERT_EQ(count % 6, 0);
    for (int32_t c = (first - FloorFixture::kFirstVertex) / 6; c < (first - FloorFixture::kFirstVertex + count) / 6;
         ++c) {
      // These must stop the test, since a cell outside the grid would index past the end of times.
      ASSERT_GE(c, 0);
      ASSERT_LT(c, static_cast<int32_t>(times.size()));
      ++times[c];
    }
  }
  const dx::Matrix clip = cameraClip(FloorFixture::kEyeHeight);
  int64_t seen = 0, drawnCells = 0;
  for (int64_t j = 0; j < FloorFixture::kCells; ++j) {
    for (int64_t i = 0; i < FloorFixture::kCells; ++i) {
      // The corners as laid: x and z by the cell, the height by the image column.
      bool inView = false;
      for (int k = 0; k < 4; ++k) {
        // The two bits of k pick the corner: 0 to 3 give (0,0), (1,0), (0,1) and (1,1).
        const int64_t ci = i + (k & 1), cj = j + (k >> 1);
        // There are 33 corners a side but 32 image columns, so the last corner reuses column 31.
        const int64_t column = std::min<int64_t>(ci, FloorFixture::kCells - 1);
        const float y = column == 1 ? 127.0f : 0.0f;
        const float p[3] = {-16.0f + static_cast<float>(ci), y, -5.0f + static_cast<float>(cj)};
        float q[4];
        for (int r = 0; r < 4; ++r)
          q[r] = p[0] * clip.m[0][r] + p[1] * clip.m[1][r] + p[2] * clip.m[2][r] + clip.m[3][r];
        // The Direct3D clip volume: x and y within -w to w, z within 0 to w, and w positive.
        inView |= q[3] > 0.0f && std::abs(q[0]) <= q[3] && std::abs(q[1]) <= q[3] && q[2] >= 0.0f && q[2] <= q[3];
      }
      const int times_ = times[j * FloorFixture::kCells + i];
      EXPECT_LE(times_, 1) << "cell " << i << "," << j << " drawn twice";
      // A cell can cross the view with no corner inside it, so a corner in view demands a draw but
      // its absence forbids none.
      if (inView) {
        ++seen;
        EXPECT_EQ(times_, 1) << "cell " << i << "," << j << " is in view but not drawn";
      }
      drawnCells += times_;
    }
  }
  EXPECT_GT(seen, 0);
  // The ridge's blocks and the far rows are drawn, the flat ground under the view is not.
  EXPECT_LT(drawnCells, FloorFixture::kCells * FloorFixture::kCells / 2);
  // This cell begins 15 metres ahead, where the view's lower edge is still about 20 - 15 x 0.55 =
  // 12 metres up.
  EXPECT_EQ(times[10 * FloorFixture::kCells + 20], 0);
  // Here the view spans roughly 7 to 33 metres up while the corners stand at 127 and 0: only the
  // slope between them crosses it.
  EXPECT_EQ(times[18 * FloorFixture::kCells + 1], 1);
}

TEST(FloorCulling, OtherFloorsAndOtherLayoutsAreLeftToTheWholeDraw) {
  struct Case {
    const char* what;
    uint32_t floorStyle;
    world::DrawRange range;
  };
  // The last count is one cell short of 32 x 32, so vertices no longer map to the plan's cells.
  const Case cases[] = {
      {"a tiled floor", 16 | 2, {0, 32 * 32 * 6, -1, -1}},
      {"a stairs floor", 16 | 8, {0, 32 * 32 * 6, -1, -1}},
      {"indexed", 16, {0, 32 * 32 * 6, 0, 32 * 32 * 2}},
      {"a vertex count of another grid", 16, {0, 32 * 32 * 6 - 6, -1, -1}},
  };
  for (const Case& c : cases) {
    FloorFixture f;
    f.room.plan.floorStyle = c.floorStyle;
    f.room.drawRanges[world::kFloorRange] = c.range;
    bool drawn = true;
    EXPECT_FALSE(f.draw(&drawn)) << c.what;
    // A refusal must come before any batch goes out, or the whole draw that follows would repeat
    // part of the floor.
    EXPECT_TRUE(f.renderer.draws.empty()) << c.what;
  }
}

TEST(FloorCulling, AFailedDrawIsReported) {
  FloorFixture f;
  f.renderer.failing = true;
  bool drawn = true;
  EXPECT_TRUE(f.draw(&drawn));
  EXPECT_FALSE(drawn);
  // The first refused batch ends the drawing; the remaining runs are not tried.
  EXPECT_EQ(f.renderer.draws.size(), 1u);
}

}  // namespace

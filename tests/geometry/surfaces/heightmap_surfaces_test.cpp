// Height-map floors and ceilings: cell counts and pixel steps for an image
// size, the image rows each cell row samples, u and v restarted rather than
// wrapped, the floor's rim colour and the ceiling's flattened rim, the
// failures, and the zero-cell rooms.
#include "geometry/surfaces/heightmap_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/colour.h"
#include "tests/geometry/surfaces/surface_runs.h"
#include "tests/geometry/surfaces/tiled_test_world.h"
#include "world/images/image_map.h"

namespace {

using geometry_testing::deferredRoom;
using geometry_testing::makeTexture;
using geometry_testing::MeshCheck;
using geometry_testing::runSurface;
using geometry_testing::SurfaceRun;

// Compared with the fault lists MeshCheck returns, so a failing check prints the faults themselves
// rather than a bare false.
const std::vector<std::string> kNoFaults;

// A grey that differs from column to column and row to row.
uint32_t greyAt(uint32_t x, uint32_t y) { return 60u + (x * 3u + y * 5u) % 140u; }

// Gives the map its own row-major pixels. With flat set the grey is 128, which the height formula
// below turns into exactly 0, whatever the scale.
void fillImage(world::ImageMap& map, uint16_t width, uint16_t height, bool flat = false) {
  map.width = width;
  map.height = height;
  map.pixels = std::make_unique<uint32_t[]>(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t g = flat ? 128u : greyAt(x, y);
      // One grey in the three colour channels under full alpha. greyAt stays within 60 to 199, so
      // g fits its byte and no shift spills into the next channel.
      map.pixels[size_t{y} * width + x] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
  }
}

// The height the image gives at (x, y), the last row and column standing
// in for the one past them.
float expectedHeight(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float scale) {
  // A cell corner on the far edge asks for pixel 64 of a 64-pixel side and gets 63.
  x = std::min(x, width - 1u);
  y = std::min(y, height - 1u);
  // The mean of three equal channels, centred on 128, times the coarseness. At (0, 64) of a 64 x
  // 64 image the row becomes 63, the grey 60 + 315 % 140 = 95, and a scale of 0.01 gives -0.33.
  return (static_cast<float>(3u * greyAt(x, y)) * 0.33333334f - 128.0f) * scale;
}

struct Heightmaps : geometry_testing::PendingSurfaces {};

TEST_F(Heightmaps, TheFloorSamplesItsImageUpsideDownAgainstZLessItsLowestHeight) {
  // 3 m panels: 4 by 3 panels, 2 cells each: 8 x 6 cells of 1.5 m x 1.333 m.
  world::Room* r = room("box 0 0 0 12 4 8\nsegment 3 3 2 0.5\n");
  ASSERT_NE(r, nullptr);
  r->plan.floorTexture = makeTexture({4.0f, 3.2f});
  r->plan.floorTess = 2;
  r->plan.floorCoarseness = 0.01f;
  // The base is subtracted, so -0.5 raises the floor by half a metre: the corner at x = 0, z = 0
  // ends at -0.33 + 0.5 = 0.17.
  r->plan.floorHeightMin = -0.5f;
  fillImage(r->plan.floorHeightMap, 64, 64);
  const SurfaceRun run = runSurface(w, *r, &geometry::buildHeightmapFloor, world::kFloorRange);
  ASSERT_TRUE(run.result);
  // Fatal on a mismatch, because the loop below indexes 48 cells of six vertices without checking
  // the size again.
  ASSERT_EQ(run.range.vertexCount, 8 * 6 * 6);
  EXPECT_EQ(run.range.firstIndex, -1);
  EXPECT_EQ(run.draws, 0u);
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults) << "faces up";
  // The greys put this floor between -0.18 and 1.21, so the box starts at -2 to take in the dips
  // below zero.
  const float box[6] = {0, -2, 0, 12, 4, 8};
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(box, 13, 9)), kNoFaults);

  // Integer division drops the remainder: six cell rows of 10 pixels run from row 64 down to row
  // 4, and the image's first four rows go unsampled.
  const uint32_t sx = 64 / 8, sz = 64 / 6;  // 8 and 10 pixels a cell
  const float cx = 1.5f, cz = 8.0f / 6.0f;
  const uint32_t rim = core::packColour(0.25f, 0.25f, 0.25f, 1.0f);
  // u restarts every second cell (0.75 + 0.375 > 1); v every second row (0.58 - 0.42 < 0).
  const float uLow[2] = {0.0f, 0.375f};
  const float vNear[2] = {1.0f, 1.0f - cz / 3.2f};
  for (uint32_t j = 0; j < 6; ++j) {
    for (uint32_t i = 0; i < 8; ++i) {
      // Cells lie row by row along x and share no vertices: cell (2, 1) starts at (8 + 2) * 6 =
      // 60.
      const render::LitVertex* v = &run.data.vertices[(j * 8 + i) * 6];
      const uint32_t p0 = i * sx, p1 = p0 + sx;
      // Image rows count down while z grows, so cell row 1 spans rows 54 to 44. One cell's r1 is
      // the next one's r0, which is what makes neighbouring heights meet.
      const uint32_t r0 = 64 - j * sz, r1 = r0 - sz;
      // a (x0, z1), b (x1, z1), c (x0, z0), c, b, d (x1, z0).
      const uint32_t px[6] = {p0, p1, p0, p0, p1, p1};
      const uint32_t py[6] = {r1, r1, r0, r0, r1, r0};
      const float xs[6] = {0, 1, 0, 0, 1, 1}, zs[6] = {1, 1, 0, 0, 1, 0};
      for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j) + " vertex " + std::to_string(k));
        EXPECT_NEAR(v[k].x, (static_cast<float>(i) + xs[k]) * cx, 1e-4f);
        EXPECT_NEAR(v[k].z, (static_cast<float>(j) + zs[k]) * cz, 1e-4f);
        EXPECT_FLOAT_EQ(v[k].y, expectedHeight(px[k], py[k], 64, 64, 0.01f) + 0.5f);
        EXPECT_FLOAT_EQ(v[k].u, uLow[i % 2] + xs[k] * 0.375f);
        EXPECT_FLOAT_EQ(v[k].v, vNear[j % 2] - zs[k] * cz / 3.2f);
        // Grid lines are more than a metre apart, so the 0.1 m margin absorbs rounding and still
        // picks out just the wall vertices. Here they keep the image's height and change colour;
        // the ceiling's rim does the opposite.
        const bool onRim = v[k].x < 0.1f || v[k].x > 11.9f || v[k].z < 0.1f || v[k].z > 7.9f;
        EXPECT_EQ(v[k].colour, onRim ? rim : 0xFFFFFFFFu);
      }
    }
  }
  const SurfaceRun again = runSurface(w, *r, &geometry::buildHeightmapFloor, world::kFloorRange);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(run.data, run.range, again.data, again.range));
}

TEST_F(Heightmaps, AFloorWithoutAnImageLiesAtMinusItsBaseAndOneWithoutTextureFails) {
  world::Room* r = room("box 0 0 0 4 4 4\n");
  ASSERT_NE(r, nullptr);
  r->plan.floorTess = 1;
  r->plan.floorHeightMin = 0.75f;
  // The texture is required but the image is not: this call fails for want of a texture, and the
  // same room builds below once it has one.
  EXPECT_FALSE(runSurface(w, *r, &geometry::buildHeightmapFloor, world::kFloorRange).result);
  EXPECT_EQ(r->renderCacheId, -1) << "nothing opened";
  r->plan.floorTexture = makeTexture({});
  const SurfaceRun run = runSurface(w, *r, &geometry::buildHeightmapFloor, world::kFloorRange);
  ASSERT_TRUE(run.result);
  ASSERT_EQ(run.range.vertexCount, 2 * 2 * 6);
  // With no image the height term is 0, leaving 0 - 0.75. That value is exact in a float, so plain
  // equality holds.
  for (const render::LitVertex& v : run.data.vertices) EXPECT_EQ(v.y, -0.75f);
}

TEST_F(Heightmaps, TheCeilingHasACellAWholeMetreAndSamplesTheLastRowsFirst) {
  world::Room* r = room("box 0 0 0 7.5 3 4.2\n");
  ASSERT_NE(r, nullptr);
  r->plan.ceilingCoarseness = 0.02f;
  fillImage(r->ceilingHeightImage, 64, 64);  // already held: the file is not read
  const SurfaceRun run = runSurface(w, *r, &geometry::buildHeightmapCeiling, world::kCeilingRange);
  ASSERT_TRUE(run.result);
  // 7.5 m by 4.2 m truncates to 7 by 4 cells, which are then stretched to 1.071 m and 1.05 m so
  // that they still reach the walls.
  ASSERT_EQ(run.range.vertexCount, 7 * 4 * 6);
  EXPECT_EQ(run.range.firstIndex, -1);
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults) << "faces down";
  // The heights lie between 1.64 and 4.42, above and below the room's 3 m top, so the box is
  // taller than the room.
  const float box[6] = {0, 0, 0, 7.5f, 6, 4.2f};
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(box, 11, 7)), kNoFaults);
  const float cx = 7.5f / 7.0f, cz = 1.05f;
  const uint32_t sx = 9, sz = 16;  // 64 / 7 and 64 / 4
  // Counts inner vertices that leave the box top. Without it the height checks would say little if
  // the expected heights were all flat.
  int32_t lifted = 0;
  for (uint32_t j = 0; j < 4; ++j) {
    for (uint32_t i = 0; i < 7; ++i) {
      const render::LitVertex* v = &run.data.vertices[(j * 7 + i) * 6];
      const uint32_t p0 = i * sx, p1 = p0 + sx;
      const uint32_t r0 = 64 - j * sz, r1 = r0 - sz;  // row 64 reads as 63, then 48
      // a (x0, z1), e (x0, z0), b (x1, z1), b, e, c (x1, z0).
      const uint32_t px[6] = {p0, p0, p1, p1, p0, p1};
      // Traced for cell (1, 1), vertex a: column 9, row 32, grey 60 + 187 % 140 = 107, so y is 3 -
      // 21 * 0.02 = 2.58.
      const uint32_t py[6] = {r1, r0, r1, r1, r0, r0};
      const float xs[6] = {0, 0, 1, 1, 0, 1}, zs[6] = {1, 0, 1, 1, 0, 0};
      const float us[6] = {0, 0, 1, 1, 0, 1}, vs[6] = {0, 1, 0, 0, 1, 1};
      for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j) + " vertex " + std::to_string(k));
        EXPECT_NEAR(v[k].x, (static_cast<float>(i) + xs[k]) * cx, 1e-4f);
        EXPECT_NEAR(v[k].z, (static_cast<float>(j) + zs[k]) * cz, 1e-4f);
        const bool onRim = v[k].x < 0.1f || v[k].x > 7.4f || v[k].z < 0.1f || v[k].z > 4.1f;
        const float expected = onRim ? 3.0f : 3.0f + expectedHeight(px[k], py[k], 64, 64, 0.02f);
        EXPECT_FLOAT_EQ(v[k].y, expected);
        lifted += !onRim && v[k].y != 3.0f;
        EXPECT_EQ(v[k].u, us[k]);
        EXPECT_EQ(v[k].v, vs[k]);
        EXPECT_EQ(v[k].colour, 0xFFFFFFFFu) << "the rim keeps white";
      }
    }
  }
  EXPECT_GT(lifted, 0);
}

TEST_F(Heightmaps, AMidGreyCeilingIsFlatAtTheBoxTop) {
  world::Room* r = room("box 0 1 0 5 4 3\n");
  ASSERT_NE(r, nullptr);
  fillImage(r->ceilingHeightImage, 16, 16, true);
  const SurfaceRun run = runSurface(w, *r, &geometry::buildHeightmapCeiling, world::kCeilingRange);
  ASSERT_TRUE(run.result);
  ASSERT_EQ(run.range.vertexCount, 5 * 3 * 6);
  const geometry_testing::Bounds b = MeshCheck(run.data, run.range).bounds();
  // Grey 128 gives exactly 0, so the bounds can be compared exactly. The box runs from y = 1 to y
  // = 4; a result of 3 would mean its height was used instead of its top.
  EXPECT_EQ(b.min[1], 4.0f);
  EXPECT_EQ(b.max[1], 4.0f);
}

TEST_F(Heightmaps, AMissingCeilingImageIsReportedAndFails) {
  world::Room* r = room("box 0 0 0 5 3 3\n");
  ASSERT_NE(r, nullptr);
  std::u16string name = u"nosuchceiling.png";
  // Copies the characters without a terminator, so the name ends correctly only if the rest of the
  // field is already zero.
  std::copy(name.begin(), name.end(), r->plan.ceilingHeightFieldName);
  const SurfaceRun run = runSurface(w, *r, &geometry::buildHeightmapCeiling, world::kCeilingRange);
  EXPECT_FALSE(run.result);
  EXPECT_EQ(r->renderCacheId, -1) << "nothing opened";
  const std::vector<std::string> boxes = w.boxes();
  // Fatal, since boxes[0] is read next.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Loading texture <nosuchceiling.png> failed"), std::string::npos) << boxes[0];
}

// Texture and images are supplied in both cases, so zero cells are the one reason for empty
// output, and that must count as success, not failure.
TEST_F(Heightmaps, ZeroCellsBuildNothingAndSucceed) {
  struct Case {
    const char* name;
    const char* box;
    int32_t tess;
  } cases[] = {
      {"a floor of no subdivisions", "box 0 0 0 6 3 4\n", 0},
      {"a room under a metre", "box 0 0 0 0.9 3 4\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world::Room* r = room(c.box);
    ASSERT_NE(r, nullptr);
    r->plan.floorTexture = makeTexture({});
    r->plan.floorTess = c.tess;
    fillImage(r->plan.floorHeightMap, 64, 64);
    fillImage(r->ceilingHeightImage, 64, 64);
    // The subdivision count also selects the builder: 0 tests the floor, anything else the
    // ceiling, whose 0.9 m side holds no whole metre.
    if (c.tess == 0) {
      EXPECT_TRUE(runSurface(w, *r, &geometry::buildHeightmapFloor, world::kFloorRange).result);
    } else {
      EXPECT_TRUE(runSurface(w, *r, &geometry::buildHeightmapCeiling, world::kCeilingRange).result);
    }
    // Looks at the whole array, so a range written to the wrong slot is caught as well.
    for (const world::DrawRange& range : r->drawRanges) EXPECT_EQ(range, world::DrawRange{});
  }
}

}  // namespace

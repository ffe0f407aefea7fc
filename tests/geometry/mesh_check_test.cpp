// The mesh checks the surface tests rely on find the faults they are for:
// a small square floor made right, then spoilt one way at a time.
#include "tests/geometry/support/mesh_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using geometry_testing::MeshCheck;
using geometry_testing::SurfaceData;
using world::DrawRange;

// Two vertices of padding, then a 2 x 2 square at y = 1 facing up: corners
// 0 (0,0) 1 (2,0) 2 (0,2) 3 (2,2), triangles 0 2 1 and 1 2 3.
SurfaceData square() {
  SurfaceData d;
  d.vertices.resize(2);
  for (float z : {0.0f, 2.0f}) {
    for (float x : {0.0f, 2.0f}) d.vertices.push_back({x, 1.0f, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, x, z});
  }
  d.indices = {9, 9, 9, 0, 2, 1, 1, 2, 3};
  return d;
}
const DrawRange kSquare{2, 4, 3, 2};
const float kBox[6] = {0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f};
using Faults = std::vector<std::string>;

TEST(MeshCheck, AGoodSquarePassesEveryCheck) {
  const SurfaceData d = square();
  MeshCheck check(d, kSquare);
  EXPECT_EQ(check.triangleCount(), 2u);
  EXPECT_EQ(check.basicFaults(), Faults{});
  EXPECT_EQ(check.unitNormals(), Faults{});
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(kBox, 4, 4)), Faults{});
  // A ray down the shared diagonal meets both triangles at one point: once.
  EXPECT_EQ(check.rayCoverage({{{1.0f, 5.0f, 1.0f}, {0.0f, -1.0f, 0.0f}}}), Faults{});
  EXPECT_EQ(check.withinBox(kBox, 0.0f), Faults{});
  const geometry_testing::Bounds b = check.bounds();
  EXPECT_FALSE(b.empty);
  EXPECT_EQ(std::vector<float>(b.min, b.min + 3), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(std::vector<float>(b.max, b.max + 3), (std::vector<float>{2.0f, 1.0f, 2.0f}));
}

TEST(MeshCheck, FindsEachSpoiltProperty) {
  {
    SurfaceData d = square();
    d.indices[7] = 1;  // second triangle 1 1 3: no area, left out of the winding
    d.indices[4] = 1;
    d.indices[5] = 2;  // first triangle 0 1 2: wound downwards
    EXPECT_EQ(MeshCheck(d, kSquare).windingAgainstNormals(), Faults{"triangle wound against its normals: 0"});
  }
  {
    SurfaceData d = square();
    d.vertices[4].y = std::numeric_limits<float>::quiet_NaN();
    d.vertices[5].u = std::numeric_limits<float>::infinity();
    EXPECT_EQ(MeshCheck(d, kSquare).finiteValues(),
              (Faults{"value that is not finite in vertex 4", "value that is not finite in vertex 5"}));
  }
  {
    SurfaceData d = square();
    d.indices[8] = 4;  // one past the batch's four vertices
    EXPECT_EQ(MeshCheck(d, kSquare).indicesInBatch(), Faults{"index outside the batch at 8 (4 of 4)"});
  }
  {
    SurfaceData d = square();
    d.vertices[3].ny = 0.5f;
    EXPECT_EQ(MeshCheck(d, kSquare).unitNormals(), Faults{"normal not of unit length in vertex 3"});
  }
  {
    const SurfaceData d = square();
    // Index range past the buffer.
    EXPECT_EQ(MeshCheck(d, DrawRange{2, 4, 3, 3}).rangeInBuffers(), Faults{"index range past the buffer"});
    // Outside a smaller box.
    const float small[6] = {0.0f, 0.0f, 0.0f, 2.0f, 0.5f, 2.0f};
    EXPECT_EQ(MeshCheck(d, kSquare).withinBox(small, 0.1f).size(), 2u);
  }
}

TEST(MeshCheck, RayCoverageCountsHolesAndOverlaps) {
  SurfaceData d = square();
  // The same square again, one metre higher: every ray meets it twice.
  for (uint32_t i = 2; i < 6; ++i) {
    render::LitVertex v = d.vertices[i];
    v.y = 2.0f;
    d.vertices.push_back(v);
  }
  d.indices.insert(d.indices.end(), {4, 6, 5, 5, 6, 7});
  const std::vector<geometry_testing::Ray> ray = {{{0.5f, 5.0f, 0.3f}, {0.0f, -1.0f, 0.0f}}};
  EXPECT_EQ(MeshCheck(d, DrawRange{2, 8, 3, 4}).rayCoverage(ray), Faults{"ray 0 meets the surface 2 times"});
  // Only the first triangle: a ray over the second half misses.
  const std::vector<geometry_testing::Ray> miss = {{{1.7f, 5.0f, 1.6f}, {0.0f, -1.0f, 0.0f}}};
  EXPECT_EQ(MeshCheck(d, DrawRange{2, 4, 3, 1}).rayCoverage(miss), Faults{"ray 0 meets the surface 0 times"});
}

TEST(MeshCheck, AnUnindexedRangeIsReadAsTriples) {
  SurfaceData d = square();
  d.indices.clear();
  // The square as a plain list of six corners.
  d.vertices = {d.vertices[2], d.vertices[4], d.vertices[3], d.vertices[3], d.vertices[4], d.vertices[5]};
  MeshCheck check(d, DrawRange{0, 6, -1, -1});
  EXPECT_EQ(check.triangleCount(), 2u);
  EXPECT_EQ(check.basicFaults(), Faults{});
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(kBox, 3, 3)), Faults{});
}

TEST(MeshCheck, SameBytesAndTerrainDraws) {
  const SurfaceData a = square();
  SurfaceData b = square();
  b.vertices.insert(b.vertices.begin(), render::LitVertex{});  // the same range one vertex later
  b.indices.insert(b.indices.begin(), 0);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(a, kSquare, b, DrawRange{3, 4, 4, 2}));
  b.vertices[4].u += 1e-6f;
  EXPECT_FALSE(geometry_testing::sameRangeBytes(a, kSquare, b, DrawRange{3, 4, 4, 2}));
  EXPECT_FALSE(geometry_testing::sameRangeBytes(a, kSquare, a, DrawRange{2, 4, 3, 1}));

  const uint32_t after = geometry_testing::terrainStateAfter(1234u, 17);
  EXPECT_NE(after, 1234u);
  EXPECT_EQ(geometry_testing::terrainDrawsBetween(1234u, after), 17);
  EXPECT_EQ(geometry_testing::terrainDrawsBetween(1234u, 1234u), 0);
}

}  // namespace

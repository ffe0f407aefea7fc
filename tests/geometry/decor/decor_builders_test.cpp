// The column, beam and rug meshes: counts, the worked numbers, the darkened
// rims and seam, closed tubes wound outward, the rug quad, sharing through
// the cache with the draws it makes, and sizes that cannot be built.
#include "geometry/decor/decor_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/colour.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "geometry/decor/pillar_visual.h"
#include "tests/geometry/decor/decor_test_world.h"
#include "tests/geometry/support/mesh_check.h"

namespace {

using geometry::PillarVisual;
using geometry_testing::DecorWorld;
using geometry_testing::MeshCheck;
using geometry_testing::terrainDrawCount;

// Each test gets a fresh world and stone texture. The world must stay declared first, because the
// stone initialiser calls into it. Visuals are locals of the test bodies, so they are deleted
// before the world they refer to.
struct DecorBuilders : testing::Test {
  DecorWorld world;
  render::TextureHandle stone = world.texture(2.0f, 2.0f);

  // Appends a column record of depth 0 and builds a visual from it. A refused name comes back as
  // null, while a failed build only records a test failure and still returns the visual, so
  // callers check for null before reading it.
  geometry_testing::PillarPtr built(const char16_t* name, float a, float b, int32_t style) {
    auto v = world.visual(name, world.column(a, b, 0.0f, style, stone));
    if (v) EXPECT_TRUE(v->loadVisual(true)) << style;
    return v;
  }
};

// Colours carry alpha in their top byte, so 0x4C000000 gives 76.
uint8_t alphaOf(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }

TEST_F(DecorBuilders, EachBuilderWritesItsCountsIntoAMeshOfItsCapacities) {
  // The prism counts come from outline entries of six vertices with five quads between neighbours:
  // style 0 has 9 entries, so 9 * 6 = 54 vertices and 8 * 5 * 6 = 240 indices, and style 2 has 24,
  // so 144 and 690. Their vertex capacity equals the index count and their index capacity is three
  // times that. The round column instead reserves exactly its 68 vertices.
  struct Case {
    const char16_t* name;
    int32_t style;
    uint32_t vertices, indices, vertexCapacity, indexCapacity;
  } cases[] = {
      {u"pillar", 0, 54, 240, 240, 720},   {u"pillar", 1, 68, 288, 68, 408}, {u"pillar", 2, 144, 690, 690, 2070},
      {u"pillar", 3, 102, 480, 480, 1440}, {u"rug_a", 4, 4, 6, 4, 12},       {u"crossbeam", 3, 54, 240, 240, 720},
  };
  for (const Case& k : cases) {
    // Starts from an empty table, so the mesh built next is records[0], which the capacity checks
    // below read.
    geometry::clearDecorMeshCache();
    geometry_testing::PillarPtr v;
    if (k.style == 4) {
      // A rug takes its size from its texture and not from a column record, so the index passed
      // here plays no part.
      v = world.visual(k.name, 0);
      ASSERT_NE(v, nullptr);
      v->texture = world.texture(2.0f, 4.0f);  // no rug_a.tex here
      ASSERT_TRUE(v->loadVisual(true));
    } else {
      v = built(k.name, 1.0f, 3.0f, k.style);
    }
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->vertexCount, static_cast<int32_t>(k.vertices)) << k.style;
    EXPECT_EQ(v->triangleCount * 3, static_cast<int32_t>(k.indices)) << k.style;
    EXPECT_EQ(v->firstIndex, 0);
    const auto data = world.meshData(v->meshId);
    EXPECT_EQ(data.vertices.size(), k.vertices);
    EXPECT_EQ(data.indices.size(), k.indices);
    MeshCheck check(data, DecorWorld::rangeOf(*v));
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty fault list.
    EXPECT_TRUE(check.basicFaults().empty()) << k.style << ": " << check.basicFaults().front();
    ASSERT_EQ(geometry::gDecorMeshCache().count, 1u);
    EXPECT_EQ(geometry::gDecorMeshCache().records[0].vertexCapacity, k.vertexCapacity);
    EXPECT_EQ(geometry::gDecorMeshCache().records[0].indexCapacity, k.indexCapacity);
  }
}

// The column is 1 m wide and 3 m long, centred on the origin. Its height runs from -1.5 to 1.5 and
// it bends at 0.7 of the half height, 0.7 * 1.5 = 1.05.
TEST_F(DecorBuilders, TheRoundColumnRepeatsTwiceAroundAndBendsAtItsProfileHeights) {
  auto v = built(u"pillar", 1.0f, 3.0f, geometry::kColumnRound);
  ASSERT_NE(v, nullptr);
  const auto data = world.meshData(v->meshId);
  std::set<float> heights;
  float uMin = 1e9f, uMax = -1e9f;
  for (const auto& p : data.vertices) {
    // Rounding to the millimetre folds float noise into one set entry per ring. Dividing 1050 by
    // 1000 gives the same float as the literal 1.05f, so the sets can be compared exactly.
    heights.insert(std::round(p.y * 1000.0f) / 1000.0f);
    uMin = std::fmin(uMin, p.u), uMax = std::fmax(uMax, p.u);
    EXPECT_NEAR(std::hypot(p.x, p.z), 0.5f, 1e-5f);
  }
  EXPECT_EQ(heights, (std::set<float>{-1.5f, -1.05f, 1.05f, 1.5f}));
  EXPECT_FLOAT_EQ(uMin, 0.0f);
  // The circumference is pi * 1 m on a texture of 2 m, about 1.57 repeats. Rounding to a whole
  // number gives 2, so the pattern meets itself at the seam.
  EXPECT_FLOAT_EQ(uMax, 2.0f) << "R = floor(pi / 2 + 0.5)";
  for (float x : {v->localBox.min[0], v->localBox.min[2]}) EXPECT_FLOAT_EQ(x, -0.5f);
  EXPECT_FLOAT_EQ(v->localBox.max[1], 1.5f);
}

TEST_F(DecorBuilders, TheSquareColumnSitsShrunkOnItsFlatSidesAndRepeatsByItsOutline) {
  // The repeat is the outline over the texture width, rounded, but at least one: 3.9531 / 2 = 1.98
  // gives 2, while 0.39 / 2 = 0.195 would round to 0 and is held at 1.
  struct Case {
    float width, uMax;
  } cases[] = {{1.0f, 2.0f}, {0.1f, 1.0f}};  // outline 3.9531 m and 0.39 m on a 2 m texture
  for (const Case& k : cases) {
    geometry::clearDecorMeshCache();
    auto v = built(u"pillar", k.width, 3.0f, geometry::kColumnSquare);
    ASSERT_NE(v, nullptr);
    float uMax = 0.0f;
    for (const auto& p : world.meshData(v->meshId).vertices) {
      uMax = std::fmax(uMax, p.u);
      EXPECT_TRUE(p.y >= -1.5f - 1e-5f && p.y <= 1.5f + 1e-5f);
      // A normal of exactly 1 along x picks the flat +x side and skips the corners. The side lies
      // at 0.9 of the half width, 0.9 * 0.5 = 0.45, a figure that holds only for the 1 m case.
      if (k.width == 1.0f && p.nx == 1.0f) EXPECT_FLOAT_EQ(p.x, 0.45f);
    }
    EXPECT_FLOAT_EQ(uMax, k.uMax) << k.width;
  }
}

// The round column is left out because its 68 vertices are no multiple of six, so the indexing
// below does not fit it.
TEST_F(DecorBuilders, RimsAreDarkenedAndTheCrossAlsoAlongItsSeam) {
  for (int32_t style : {geometry::kColumnSquare, geometry::kColumnCross, geometry::kColumnOctagonal}) {
    geometry::clearDecorMeshCache();
    auto v = built(u"pillar", 1.0f, 3.0f, style);
    ASSERT_NE(v, nullptr);
    const auto data = world.meshData(v->meshId);
    // Vertices are stored entry by entry around the outline, six per entry from one rim to the
    // other, so i * 6 + j is row j of entry i. Rows 0 and 5 are the rims. The cross has 144 / 6 =
    // 24 entries, and its seam is entries 0 and 23.
    const uint32_t entries = static_cast<uint32_t>(data.vertices.size()) / 6;
    for (uint32_t i = 0; i < entries; ++i) {
      for (uint32_t j = 0; j <= 5; ++j) {
        const bool seam = style == geometry::kColumnCross && (i == 0 || i == entries - 1);
        const bool dark = j == 0 || j == 5 || seam;
        EXPECT_EQ(alphaOf(data.vertices[i * 6 + j].colour), dark ? 76 : 255) << style << " " << i << "," << j;
      }
    }
  }
}

// Welded by position, a column is a tube: every edge is shared by two
// triangles except those of the top and bottom rims, and every face points
// away from the axis.
TEST_F(DecorBuilders, ColumnsAreClosedTubesWoundOutward) {
  for (int32_t style : {0, 1, 2, 3}) {
    geometry::clearDecorMeshCache();
    auto v = built(u"pillar", 1.0f, 3.0f, style);
    ASSERT_NE(v, nullptr);
    const auto data = world.meshData(v->meshId);
    MeshCheck check(data, DecorWorld::rangeOf(*v));
    // Vertices that differ only in texture coordinates or normal must count as one point, or the
    // seam would look like an open edge. Positions are keyed in steps of 0.1 mm, fine enough to
    // keep the ends of a 1 cm corner chord 100 steps apart.
    std::map<std::tuple<long, long, long>, uint32_t> welded;
    auto weld = [&](const render::LitVertex& p) {
      const auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
      // When the key is already present, emplace leaves the map alone and returns the old entry,
      // so a repeated position gets its first number back.
      return welded.emplace(key, static_cast<uint32_t>(welded.size())).first->second;
    };
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    std::map<uint32_t, float> heightOf;
    uint32_t outward = 0, faces = 0;
    for (uint32_t t = 0; t < check.triangleCount(); ++t) {
      const render::LitVertex &a = check.corner(t, 0), &b = check.corner(t, 1), &c = check.corner(t, 2);
      uint32_t w[3] = {weld(a), weld(b), weld(c)};
      // The cross lists its inner corners twice: those strips have no area.
      if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2]) continue;
      heightOf[w[0]] = a.y, heightOf[w[1]] = b.y, heightOf[w[2]] = c.y;
      for (int k = 0; k < 3; ++k) {
        const uint32_t p = w[k], q = w[(k + 1) % 3];
        // The smaller number goes first, so two triangles that walk an edge in opposite directions
        // raise the same counter.
        ++edges[{std::min(p, q), std::max(p, q)}];
      }
      const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
      // Only the x and z parts of the face normal are needed, since the axis is the vertical line
      // x = z = 0. Their dot product with the triangle's centre is positive when the face turns
      // away from the axis.
      const float nx = uy * vz - uz * vy, nz = ux * vy - uy * vx;
      const float mx = (a.x + b.x + c.x) / 3.0f, mz = (a.z + b.z + c.z) / 3.0f;
      const float facing = nx * mx + nz * mz;
      // A face nearly edge-on to the axis has no dependable sign, so it is not counted.
      if (std::fabs(facing) < 1e-9f) continue;
      ++faces;
      outward += facing > 0.0f;
    }
    for (const auto& [edge, uses] : edges) {
      if (uses == 2) continue;
      EXPECT_EQ(uses, 1) << style;
      // An edge used once is allowed only when both its ends lie within 1 mm of the top or bottom
      // at 1.5 m, because the tubes have no caps.
      const bool rim = std::fabs(heightOf[edge.first]) > 1.499f && std::fabs(heightOf[edge.second]) > 1.499f;
      EXPECT_TRUE(rim) << style << ": open edge off the rims at " << heightOf[edge.first];
    }
    EXPECT_GT(faces, 0u);
    // Either sign passes here as long as all counted faces agree. The two checks that follow tie
    // the winding to the stored normals and the normals to the outward side.
    EXPECT_TRUE(outward == faces || outward == 0) << style << ": mixed winding";
    EXPECT_TRUE(check.windingAgainstNormals().empty()) << style << ": " << check.windingAgainstNormals().front();
    for (const auto& p : data.vertices) EXPECT_GE(p.nx * p.x + p.nz * p.z, 0.0f) << style;
  }
}

TEST_F(DecorBuilders, TheOctagonOutlineHasApothemFacesAndCentimetreChords) {
  // Sixteen points, two per corner, plus a seventeenth that repeats the first. The loop reads
  // points[k + 1] up to index 16, so the arrays cannot be shorter.
  core::Vector3 points[17], normals[17];
  geometry::polygonProfile(8, 0.5f, points, normals);
  for (uint32_t k = 0; k < 16; ++k) {
    const core::Vector3 &p = points[k], &n = normals[k];
    // The 0.5 passed in is the distance to the middle of a face, so the corners lie further out:
    // 0.5 / cos(22.5 degrees) = 0.5412.
    EXPECT_NEAR(std::hypot(p.x, p.y), 0.5f / std::cos(3.1415927f / 8.0f), 1e-5f) << "circumscribed: " << k;
    EXPECT_GT(p.x * n.x + p.y * n.y, 0.5f) << "inside the face's corner: " << k;
    const core::Vector3& q = points[k + 1];
    // Even points start a face and odd points start the short chord that cuts the corner, hence
    // the 1 cm check on odd ones only.
    if (k % 2 == 1) EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), 0.01f, 1e-5f) << "corner chord " << k;
  }
  EXPECT_EQ(points[16].x, points[0].x);
  EXPECT_EQ(normals[16].y, normals[0].y);
  // Point 2 starts the second face, turned by 360 / 8 = 45 degrees, so its normal has x = 0.7071.
  EXPECT_FLOAT_EQ(normals[2].x, std::cos(6.2831855f / 8.0f));
}

TEST_F(DecorBuilders, TheRugIsOneTextureRepeatFacingUp) {
  auto v = world.visual(u"RUG_a", 0);
  ASSERT_NE(v, nullptr);
  v->texture = world.texture(2.0f, 4.0f);
  ASSERT_TRUE(v->loadVisual(true));
  const auto data = world.meshData(v->meshId);
  ASSERT_EQ(data.vertices.size(), 4u);
  // Each row is x, y, z, u, v. A 2 m by 4 m texture gives half sizes of 1 and 2, with u running
  // along z and v along x.
  const float expected[4][5] = {{-1, 0, 2, 0, 0}, {1, 0, 2, 0, 1}, {-1, 0, -2, 1, 0}, {1, 0, -2, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    const auto& p = data.vertices[k];
    EXPECT_EQ((std::vector<float>{p.x, p.y, p.z, p.u, p.v}), (std::vector<float>(expected[k], expected[k] + 5))) << k;
    EXPECT_EQ(p.ny, 1.0f);
  }
  // Both triangles have a cross product pointing up: for 0, 1, 2 the edges (2, 0, 0) and (0, 0,
  // -4) give y = 8.
  EXPECT_EQ(data.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ((std::vector<float>{v->localBox.min[0], v->localBox.min[1], v->localBox.min[2], v->localBox.max[0],
                                v->localBox.max[1], v->localBox.max[2]}),
            (std::vector<float>{-1, -0.125f, -2, 1, 0.125f, 2}));
}

// Prisms draw their tint and dirt cell before they ask the cache, so a
// shared build draws as much as the first; the round column asks first.
TEST_F(DecorBuilders, ASharedMeshIsWrittenOnceAndDrawsAsTheOrderSays) {
  for (int32_t style : {0, 1, 2, 3}) {
    geometry::clearDecorMeshCache();
    // The visuals read the same record and so have equal sizes, style and texture. The cache key
    // does not contain the shape, which is why a pillar and a beam can meet in one mesh.
    const int32_t index = world.column(1.0f, 3.0f, 0.0f, style, world.texture(2.0f, 2.0f, 4));
    auto first = world.visual(u"pillar", index);
    auto second = world.visual(u"crossbeam", index);
    ASSERT_TRUE(first && second);
    // The channel's counter keeps running, so the draws of one build are measured as a difference.
    uint32_t before = terrainDrawCount();
    ASSERT_TRUE(first->loadVisual(true));
    const uint32_t firstDraws = terrainDrawCount() - before;
    const auto written = world.meshData(first->meshId);
    before = terrainDrawCount();
    if (style == geometry::kColumnCross || style == geometry::kColumnOctagonal) {
      // A beam of these styles is a square column: another mesh.
      ASSERT_TRUE(second->loadVisual(true));
      EXPECT_NE(second->meshId, first->meshId);
      continue;
    }
    ASSERT_TRUE(second->loadVisual(true));
    const uint32_t secondDraws = terrainDrawCount() - before;
    EXPECT_EQ(second->meshId, first->meshId) << "a pillar and a beam of one builder share";
    EXPECT_EQ(geometry::gDecorMeshCache().records[0].references, 2u);
    EXPECT_EQ(second->vertexCount, first->vertexCount);
    EXPECT_EQ(second->triangleCount, first->triangleCount);
    EXPECT_EQ(world.meshData(first->meshId).vertices.size(), written.vertices.size());
    EXPECT_GT(firstDraws, 0u);
    EXPECT_EQ(secondDraws, style == geometry::kColumnRound ? 0u : firstDraws) << style;
  }
}

TEST_F(DecorBuilders, UnsoundSizesAndMissingTexturesBuildNothingAndKeepNoMesh) {
  const uint32_t meshes = world.renderMeshes();
  // An octagon 0.01 m wide has sides of 0.01 * tan(22.5 degrees) = 0.0041 m, less than the
  // centimetre chord at each corner. The other rows cover a thin square, zero, NaN and infinite
  // sizes, and the texture handle -1.
  struct Case {
    float width, length;
    int32_t style;
    bool textured;
  } cases[] = {
      {0.01f, 3.0f, 3, true},    {0.01f, 3.0f, 0, true}, {0.0f, 3.0f, 1, true},  {1.0f, std::nanf(""), 2, true},
      {1.0f, INFINITY, 1, true}, {1.0f, 3.0f, 0, false}, {1.0f, 3.0f, 1, false},
  };
  for (const Case& k : cases) {
    auto v = world.visual(u"pillar", world.column(k.width, k.length, 0.0f, k.style, k.textured ? stone : -1));
    // Creating the visual succeeds even with these sizes, since they are turned down only when the
    // mesh is built.
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->loadVisual(true)) << k.width << " " << k.style;
    EXPECT_FALSE(v->built);
    EXPECT_EQ(v->meshId, -1);
    EXPECT_EQ(geometry::gDecorMeshCache().count, 0u) << k.style;
    EXPECT_EQ(world.renderMeshes(), meshes) << k.style;
  }
}

TEST_F(DecorBuilders, ARebuiltVisualHoldsOneReferenceAndAZeroRepeatReadsAsOneMetre) {
  auto v = world.visual(u"pillar", world.column(1.0f, 3.0f, 0.0f, 0, world.texture(0.0f, 0.0f)));
  ASSERT_TRUE(v->loadVisual(true));
  // Loading again must give up the old reference when it takes the new one. Otherwise the count
  // would reach 2 and the mesh would outlive its visual.
  ASSERT_TRUE(v->loadVisual(true));
  ASSERT_EQ(geometry::gDecorMeshCache().count, 1u);
  EXPECT_EQ(geometry::gDecorMeshCache().records[0].references, 1u);
  float vMax = 0.0f;
  for (const auto& p : world.meshData(v->meshId).vertices) {
    ASSERT_TRUE(std::isfinite(p.u) && std::isfinite(p.v));
    vMax = std::fmax(vMax, p.v);
  }
  // With the zero repeat read as 1 m, the 3 m length gives v = 3 / 1 = 3. Dividing by the zero
  // itself would give values that are not finite.
  EXPECT_FLOAT_EQ(vMax, 3.0f);
}

}  // namespace

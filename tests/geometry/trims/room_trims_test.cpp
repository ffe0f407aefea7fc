// Trim cross-sections of each family and profile word (points, normals,
// length parameters), the families' flag orders, and the trim batches'
// opening and closing with their ranges.
#include "geometry/trims/room_trims.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/geometry/support/geometry_world.h"
#include "tests/geometry/surfaces/tiled_test_world.h"
#include "world/rooms/room_surface_support.h"

namespace {

using geometry::buildTrimProfile;

// One corner of an expected cross-section, or one expected normal, in the profile's own plane. The
// third coordinate is left out because the test expects exactly 0 for it on points.
struct P {
  float x, y;
};

// One row of the profile table. The size of points is also the expected return value, and normals
// must hold as many entries because both are read with the same index. Two empty lists stand for a
// word that yields no profile.
struct ProfileCase {
  const char* name;
  uint32_t placement;
  uint32_t profile;
  // Copied one to one into the trim's sizes. In the arch rows the order is height, depth, width,
  // lip; -1 stands for a size that is not given.
  float sizes[4];
  std::vector<P> points;
  std::vector<P> normals;
};

// The two diagonals differ by about 0.000007, which is less than the table's tolerance of 0.00002.
// The table therefore cannot tell them apart, and a separate test compares them exactly.
constexpr float r = 0.70710678f;
constexpr float k = 0.7071f;

// Besides the shapes, the rows pin how words are chosen. 2 | 8 gives the square and 4 | 8 the
// slope, so the earlier word wins. The wall family falls back to the square for word 1 and uses it
// for 64 too, the vault family treats 4 as square and 16 as round, and the arch family has nothing
// for 16.
std::vector<ProfileCase> profileCases() {
  using world::kTrimArchThreshold;
  using world::kTrimArchVertical;
  using world::kTrimVault;
  using world::kTrimWallBase;
  using world::kTrimWallTop;
  // The height of 0.4 is centred on zero, so y runs from -0.2 to 0.2, and x runs from the wall at
  // 0 out to the depth of 0.2. Each outer corner is cut by 0.1 both ways, as from (0.1, -0.2) to
  // (0.2, -0.1).
  const std::vector<P> wallSquare = {{0, -.2f}, {.1f, -.2f}, {.2f, -.1f}, {.2f, .1f}, {.1f, .2f}, {0, .2f}};
  // The cut corners get no normal of their own: across the first one the normal turns from (0, -1)
  // to (1, 0), so shading blends over the cut.
  const std::vector<P> wallSquareN = {{0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
  // Half the height times the sine of 45 degrees, 0.2 * 0.7071, for the points of the round wall
  // trim that lie between its axes.
  const float c45 = 0.14142136f;
  // The direction (0.9, -0.1) brought to unit length, since 0.81 + 0.01 = 0.82. That gives about
  // (0.994, -0.110) for the slanted side of the arch gable.
  const float gx = 0.9f / std::sqrt(0.82f), gy = -0.1f / std::sqrt(0.82f);
  // Some vault numbers are derived from missing input. Without a depth the square takes two thirds
  // of the height, 0.33333 for 0.5, and its corner cut is a fifth of the depth in use: 0.066666,
  // hence 0.266664 and 0.433334. With a depth of 0.4 the cut is 0.08, hence 0.32 and 0.42.
  return {
      // Wall family: height 0.4 (H 0.2), depth 0.2.
      {"wall square", kTrimWallTop, 2, {.4f, .2f, -1, -1}, wallSquare, wallSquareN},
      {"wall none given", kTrimWallBase, 1, {.4f, .2f, -1, -1}, wallSquare, wallSquareN},
      {"wall gable", kTrimWallTop, 64, {.4f, .2f, -1, -1}, wallSquare, wallSquareN},
      {"wall slope",
       kTrimWallTop,
       4,
       {.4f, .2f, -1, -1},
       {{0, -.2f}, {.04f, -.2f}, {.08f, -.16f}, {.2f, .16f}, {.16f, .2f}, {0, .2f}},
       {{0, -1}, {0, -1}, {.866f, -.5f}, {.866f, -.5f}, {0, 1}, {0, 1}}},
      {"wall round",
       kTrimWallBase,
       8,
       {.4f, .2f, -1, -1},
       {{0, -.2f}, {c45, -c45}, {.2f, 0}, {c45, c45}, {0, .2f}},
       {{0, -1}, {r, -r}, {1, 0}, {r, r}, {0, 1}}},
      {"wall smooth", kTrimWallTop, 16, {.4f, .2f, -1, -1}, {{0, -.2f}, {0, .2f}}, {{1, 0}, {1, 0}}},
      {"wall diamond",
       kTrimWallTop,
       32,
       {.4f, .2f, -1, -1},
       {{0, -.2f}, {.05f, -.2f}, {.2f, -.05f}, {.2f, .05f}, {.05f, .2f}, {0, .2f}},
       {{0, -1}, {k, -k}, {k, -k}, {k, k}, {k, k}, {0, 1}}},
      // Square wins over the later words when both are given.
      {"wall square and round", kTrimWallTop, 2 | 8, {.4f, .2f, -1, -1}, wallSquare, wallSquareN},
      {"wall slope before round",
       kTrimWallTop,
       4 | 8,
       {.4f, .2f, -1, -1},
       {{0, -.2f}, {.04f, -.2f}, {.08f, -.16f}, {.2f, .16f}, {.16f, .2f}, {0, .2f}},
       {{0, -1}, {0, -1}, {.866f, -.5f}, {.866f, -.5f}, {0, 1}, {0, 1}}},
      {"wall unknown word", kTrimWallTop, 128, {.4f, .2f, -1, -1}, {}, {}},
      // Arch family: height 1, depth 0.2, width 0.4, lip 0.05 (a fifth of the width, 0.08, is used).
      {"arch square",
       kTrimArchVertical,
       2,
       {1, .2f, .4f, .05f},
       {{-.2f, 0}, {-.2f, -.2f}, {0, -.4f}, {.2f, -.4f}, {.4f, -.2f}, {.41f, .8f}, {.21f, 1}, {0, 1}},
       {{-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}}},
      {"arch slope",
       world::kTrimArchHorizontal,
       4,
       {1, .2f, .4f, .05f},
       {{-.2f, 0}, {-.2f, -.2f}, {0, -.4f}, {.2f, -.4f}, {.4f, .6f}, {.41f, .8f}, {.21f, 1}, {0, 1}},
       {{-1, 0}, {-1, 0}, {0, -1}, {r, -r}, {r, -r}, {1, 0}, {0, 1}, {0, 1}}},
      {"arch round",
       kTrimArchThreshold,
       8,
       {1, .2f, .4f, .05f},
       {{-.2f, 0},
        {-.14142136f, -.28284271f},
        {.1f, -.4f},
        {.31213203f, -.19497475f},
        {.4f, .3f},
        {.28284271f, .70710678f},
        {0, 1}},
       {{-1, 0}, {-r, -r}, {0, -1}, {r, -r}, {1, 0}, {r, r}, {0, 1}}},
      {"arch diamond, lip below a fifth of the width",
       kTrimArchVertical,
       32,
       {1, .2f, .4f, .05f},
       {{-.2f, 0}, {-.14f, -.08f}, {-.06f, -.08f}, {.08f, .46f}, {.08f, .54f}, {0, 1}},
       {{-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {r, r}, {r, r}}},
      {"arch gable",
       kTrimArchVertical,
       64,
       {1, .2f, .4f, .05f},
       {{-.2f, 0}, {-.1f, 0}, {-.01f, .9f}, {0, 1}},
       {{0, -1}, {gx, gy}, {gx, gy}, {1, 0}}},
      {"arch smooth has no profile", kTrimArchVertical, 16, {1, .2f, .4f, .05f}, {}, {}},
      // Vault family: height 0.5.
      {"vault square without depth",
       kTrimVault,
       2,
       {.5f, -1, -1, -1},
       {{-.5f, 0}, {-.5f, -.266664f}, {-.433334f, -.33333f}, {.433334f, -.33333f}, {.5f, -.266664f}, {.5f, 0}},
       {{-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}}},
      {"vault slope as square",
       kTrimVault,
       4,
       {.5f, .4f, -1, -1},
       {{-.5f, 0}, {-.5f, -.32f}, {-.42f, -.4f}, {.42f, -.4f}, {.5f, -.32f}, {.5f, 0}},
       {{-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}}},
      {"vault round",
       kTrimVault,
       8,
       {.5f, .4f, -1, -1},
       {{-.5f * r, .5f * r},
        {-.5f, 0},
        {-.5f * r, -.5f * r},
        {0, -.5f},
        {.5f * r, -.5f * r},
        {.5f, 0},
        {.5f * r, .5f * r}},
       {{-r, r}, {-1, 0}, {-r, -r}, {0, -1}, {r, -r}, {1, 0}, {r, r}}},
      {"vault smooth as round",
       kTrimVault,
       16,
       {.5f, .4f, -1, -1},
       {{-.5f * r, .5f * r},
        {-.5f, 0},
        {-.5f * r, -.5f * r},
        {0, -.5f},
        {.5f * r, -.5f * r},
        {.5f, 0},
        {.5f * r, .5f * r}},
       {{-r, r}, {-1, 0}, {-r, -r}, {0, -1}, {r, -r}, {1, 0}, {r, r}}},
      {"vault diamond",
       kTrimVault,
       32,
       {.5f, .4f, -1, -1},
       {{-.1f, .4f}, {-.5f, .1f}, {-.5f, -.1f}, {-.2f, -.4f}, {.2f, -.4f}, {.5f, -.1f}, {.5f, .1f}, {.1f, .4f}},
       {{-r, r}, {-r, r}, {-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {r, r}, {r, r}}},
      {"vault diamond without depth uses the full height",
       kTrimVault,
       32,
       {.5f, 0, -1, -1},
       {{0, .5f}, {-.5f, 0}, {-.5f, 0}, {0, -.5f}, {0, -.5f}, {.5f, 0}, {.5f, 0}, {0, .5f}},
       {{-r, r}, {-r, r}, {-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {r, r}, {r, r}}},
      {"vault gable",
       kTrimVault,
       64,
       {.5f, .4f, -1, -1},
       {{-.5f, 0}, {-.5f, -.32f}, {-.4f, -.4f}, {-.08f, -.9f}, {.08f, -.9f}, {.4f, -.4f}, {.5f, -.32f}, {.5f, 0}},
       {{-1, 0}, {-1, 0}, {-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {1, 0}, {1, 0}}},
  };
}

// Builds the profile of each row and compares count, points, normals and lengths. The expected
// lengths are worked out here from the expected points rather than from the built ones, so an
// error in the points cannot hide an error in the lengths.
TEST(TrimProfile, PointsNormalsAndLengthsOfEachFamilyAndWord) {
  for (const ProfileCase& c : profileCases()) {
    SCOPED_TRACE(c.name);
    // A new trim for each row, so no point or count of the row before can stand in for a missing
    // one.
    world::RoomTrim trim;
    for (int i = 0; i < 4; ++i) trim.sizes[i] = c.sizes[i];
    trim.profile = c.profile;
    trim.placement = c.placement;
    const uint32_t n = buildTrimProfile(trim);
    // Fatal on purpose: the loops below index the expected lists up to n and would run past their
    // end if the counts differed. It also ends the test for the rows that follow.
    ASSERT_EQ(n, c.points.size());
    ASSERT_EQ(trim.pointCount, n);
    float total = 0.0f;
    // The distance covered up to each point, not yet divided by the total, which is known only
    // after the loop.
    std::vector<float> running(n, 0.0f);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_NEAR(trim.points[i][0], c.points[i].x, 2e-5f) << "point " << i;
      EXPECT_NEAR(trim.points[i][1], c.points[i].y, 2e-5f) << "point " << i;
      EXPECT_EQ(trim.points[i][2], 0.0f);
      EXPECT_NEAR(trim.normals[i][0], c.normals[i].x, 2e-5f) << "normal " << i;
      EXPECT_NEAR(trim.normals[i][1], c.normals[i].y, 2e-5f) << "normal " << i;
      // Straight distance between neighbouring points, also for the round shapes. The first point
      // has no predecessor and stays at 0.
      if (i > 0) total += std::hypot(c.points[i].x - c.points[i - 1].x, c.points[i].y - c.points[i - 1].y);
      running[i] = total;
    }
    // An empty profile has no first or last length; n - 1 would wrap around for an unsigned zero.
    if (n == 0) continue;
    EXPECT_EQ(trim.lengths[0], 0.0f);
    // The ends are compared exactly, not within a tolerance: the parameter has to start at 0 and
    // close at 1 however the sum was rounded.
    EXPECT_EQ(trim.lengths[n - 1], 1.0f);
    // The inner points hold their share of the whole path. For the square wall the path is 0.1 +
    // 0.1414 + 0.2 + 0.1414 + 0.1 = 0.6828, so the second point lies at 0.1 / 0.6828 = 0.1464.
    for (uint32_t i = 1; i + 1 < n; ++i) EXPECT_NEAR(trim.lengths[i], running[i] / total, 1e-5f) << "length " << i;
  }
}

// Exact float comparisons, because swapping the two constants would still pass the tolerance of
// the table test.
TEST(TrimProfile, TheWallDiagonalIsFourDecimalsTheOthersComputed) {
  world::RoomTrim wall;
  wall.sizes[0] = 0.4f, wall.sizes[1] = 0.2f, wall.profile = 32, wall.placement = world::kTrimWallTop;
  buildTrimProfile(wall);
  // Point 1 is the first with a diagonal normal in the wall diamond; point 0 still faces straight
  // down.
  EXPECT_EQ(wall.normals[1][0], 0.7071f);
  world::RoomTrim vault;
  vault.sizes[0] = 0.5f, vault.profile = 32, vault.placement = world::kTrimVault;
  buildTrimProfile(vault);
  // The expected value is computed in double and then narrowed, to land on the same float. The
  // vault diamond starts with the normal (-r, r), so its y is the positive one.
  EXPECT_EQ(vault.normals[0][1], static_cast<float>(std::sqrt(2.0) * 0.5));
}

// A height that is zero, negative or as small as 1e-8 counts as none, and a placement outside the
// wall, arch and vault families has no shape even with a good height.
TEST(TrimProfile, NoProfileWithoutHeightOrPlacement) {
  struct Case {
    float height;
    uint32_t placement;
  } cases[] = {{0.0f, world::kTrimWallTop},       {-1.0f, world::kTrimWallTop},
               {1e-8f, world::kTrimArchVertical}, {0.4f, 0},
               {0.4f, world::kTrimCeilingEdge},   {0.4f, world::kTrimFloorEdge}};
  for (const Case& c : cases) {
    world::RoomTrim trim;
    trim.sizes[0] = c.height, trim.sizes[1] = 0.2f, trim.placement = c.placement;
    trim.pointCount = 5;  // from an earlier build
    EXPECT_EQ(buildTrimProfile(trim), 0u) << c.height << " " << c.placement;
    // The old count of 5 has to be overwritten on the early way out too, or a later user of the
    // trim would take leftover points for a profile.
    EXPECT_EQ(trim.pointCount, 0u);
  }
}

// A room whose text sizes two trims, walltop and vault, so the tests can tell trims in use from
// unused ones. A fatal failure in SetUp keeps the test body from running, which is why the tests
// use room without checking it.
struct TrimBatches : testing::Test {
  geometry_testing::GeometryWorld w;
  world::Room* room = nullptr;
  void SetUp() override {
    room = geometry_testing::fixtureRoom(w,
                                         "ceilingstyle = none ;\n"
                                         "trim walltop { width = 0.3 ; depth = 0.1 ; }\n"
                                         "trim vault { width = 0.2 ; }\n");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(w.finish(*room, false));
  }
};

TEST_F(TrimBatches, SetupGivesPlacementsAndProfilesOnlyToTrimsInUse) {
  geometry::setupRoomShapes(*room);
  // Trims are stored at their placement minus one. All of the first six get their placement, sized
  // or not.
  for (uint32_t p = 1; p <= 6; ++p) EXPECT_EQ(room->plan.trims[p - 1].placement, p);
  // Neither trim names a profile word; six points is what the square shape has in both the wall
  // and the vault family.
  EXPECT_EQ(room->plan.trims[world::kTrimWallTop - 1].pointCount, 6u);
  EXPECT_EQ(room->plan.trims[world::kTrimVault - 1].pointCount, 6u);
  // Wallbase has its placement but no size in the room's text, and without a height no profile is
  // built.
  EXPECT_EQ(room->plan.trims[world::kTrimWallBase - 1].pointCount, 0u);
  EXPECT_EQ(room->plan.trims[world::kTrimCeilingEdge - 1].placement, 0u);
}

TEST_F(TrimBatches, RangesCountWhatWasWrittenAndStayUnsetWhenNothingWas) {
  // Something already committed in the walltop kind of the slot.
  ASSERT_TRUE(world::acquireRoomRenderCache(*room));
  // This batch must be committed before the room's shape batches are opened. It moves their start
  // away from zero, so a range that forgot the offset would show.
  render::VertexBatchWriter* earlier = w.renderer->lockGeometryBatch(4, room->renderCacheId, room->id());
  ASSERT_NE(earlier, nullptr);
  for (int i = 0; i < 5; ++i) earlier->appendVertex(0, 0, 0, 0, 1, 0, 0xFFFFFFFFu, 0, 0);
  for (int i = 0; i < 3; ++i) earlier->appendIndex(0);
  w.renderer->commitGeometryBatch(4, earlier, room->id());

  // Opens a batch for the trims in use and leaves the writers in room->trimBatches, where the test
  // adds its own geometry in place of a real trim mesh.
  ASSERT_TRUE(geometry::allocateRoomShapeMeshes(*room));
  render::VertexBatchWriter* top = room->trimBatches[world::kTrimWallTop - 1];
  ASSERT_NE(top, nullptr);
  ASSERT_NE(room->trimBatches[world::kTrimVault - 1], nullptr);
  // These slots belong to trims without a size, so they get no batch.
  for (uint32_t i : {1u, 2u, 3u, 4u}) EXPECT_EQ(room->trimBatches[i], nullptr) << i;
  // Four vertices and six indices make two triangles, a count that differs from the five vertices
  // and three indices laid before.
  for (int i = 0; i < 4; ++i) top->appendVertex(1, 2, 3, 0, 1, 0, 0xFFFFFFFFu, 0, 0);
  for (uint16_t i : {0, 1, 2, 2, 1, 3}) top->appendIndex(i);
  geometry::meshRoomShapes(*room);

  // Closing also clears the pointers, so nobody can write to a batch that was already handed back.
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(room->trimBatches[i], nullptr);
  // The range starts behind the earlier batch, at vertex 5 and index 3, and counts only what this
  // batch added: 4 vertices and 6 / 3 = 2 triangles.
  const world::DrawRange& r = room->plan.trims[world::kTrimWallTop - 1].meshRange;
  EXPECT_EQ(r.firstVertex, 5);
  EXPECT_EQ(r.vertexCount, 4);
  EXPECT_EQ(r.firstIndex, 3);
  EXPECT_EQ(r.triangleCount, 2);
  // The vault's batch was opened but got no vertices. Its range must stay at the default, the same
  // as for wallbase, whose batch was never opened.
  EXPECT_EQ(room->plan.trims[world::kTrimVault - 1].meshRange, world::DrawRange{});
  EXPECT_EQ(room->plan.trims[world::kTrimWallBase - 1].meshRange, world::DrawRange{});
  const geometry_testing::SurfaceData data = w.surfaceData(*room, 4);
  // 5 earlier vertices plus 4 new ones; the one at index 5 is the first of the trim and carries
  // its x of 1.
  ASSERT_EQ(data.vertices.size(), 9u);
  EXPECT_EQ(data.vertices[5].x, 1.0f);
}

// Nothing in the inner block closes the batches by hand, so finding them null afterwards shows
// that the guard's destructor did it.
TEST_F(TrimBatches, TheGuardClosesEveryBatchOnAnyWayOut) {
  {
    geometry::RoomShapeMeshes meshes(*room);
    // True although just the walltop and vault trims have batches here: a slot that needs none
    // does not count as failed.
    EXPECT_TRUE(meshes.allOpen());
    EXPECT_NE(room->trimBatches[world::kTrimWallTop - 1], nullptr);
  }
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(room->trimBatches[i], nullptr);
  // The next build opens them again.
  EXPECT_TRUE(geometry::allocateRoomShapeMeshes(*room));
  // Closes what the line above opened, so the test ends with no batch still open.
  geometry::meshRoomShapes(*room);
}

}  // namespace

// The threshold across an opening's foot and the jambs up its sides, from
// the room's trim profiles into the trims' writers.
#include "geometry/openings/opening_mouldings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/geometry/openings/opening_test_world.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using geometry_testing::loftIndices;
using geometry_testing::loftVertices;
using geometry_testing::MeshCheck;
using geometry_testing::OpeningWorld;
using geometry_testing::SurfaceData;
using geometry_testing::terrainDraws;
using geometry_testing::TestBatch;

const std::vector<std::string> kNoFaults;

// Googletest builds a new fixture for each test, so a trim, texture or writer pointer changed in o
// does not reach the next test. Within one test it stays changed until the test sets it back.
struct Mouldings : testing::Test {
  OpeningWorld o;
  TestBatch& jambs() { return o.trims[0]; }
  TestBatch& threshold() { return o.trims[2]; }
  // Setting the pending counts back to zero lets one batch serve several builds, since the vertex
  // and index counts are read from them.
  void clear(TestBatch& b) { b.writer.pendingVertices = b.writer.pendingIndices = 0; }
};

TEST_F(Mouldings, TheThresholdSpansTheOpeningAndItsOverhangs) {
  world::WallOpening opening = OpeningWorld::doorway(16);
  OpeningWorld::setTrim(opening, world::kOpeningArchThreshold, 0.05f, 0.05f, 0.05f);
  const uint32_t before = terrainDraws();
  ASSERT_TRUE(geometry::prepareOpening(o.room, opening, o.placement));
  EXPECT_GT(terrainDraws(), before) << "its dirt cell";
  // The profile's eight points, 2 x max(1, 6 / 2) steps.
  ASSERT_EQ(threshold().vertexCount(), loftVertices(7, 6));
  // Seven spans across the profile and six along the opening give 8 x 7 = 56 vertices.
  EXPECT_EQ(threshold().indexCount(), loftIndices(7, 6));
  const SurfaceData data = threshold().data();
  MeshCheck check(data, threshold().range());
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  // Centred on the 2 m slot: half the opening, the threshold size and 1.25 x the trim's width of 0.1.
  const geometry_testing::Bounds b = check.bounds();
  // With these sizes the ends fall at x = 0.325 and 1.675, equally far from the slot's middle at
  // 1.
  EXPECT_FLOAT_EQ(b.min[0], 1.0f - 0.5f - 0.05f - 0.125f);
  EXPECT_FLOAT_EQ(b.max[0], 1.0f + 0.5f + 0.05f + 0.125f);
  // 1.25 x the profile's height below the sill, 1.7 x its reach out of the wall, 1.2 x into it.
  EXPECT_FLOAT_EQ(b.min[1], -1.25f * 0.1f);
  // The room lies at negative z, so the reach of 0.11 gives -0.187 there and the depth of 0.05
  // gives 0.06 inside the wall.
  EXPECT_NEAR(b.min[2], -1.7f * 0.11f, 1e-6f);
  EXPECT_NEAR(b.max[2], 1.2f * 0.05f, 1e-6f);
  // u from 0 to floor(1 + 0.5) + 1 along the opening.
  float uMax = 0.0f;
  for (const render::LitVertex& v : data.vertices) uMax = std::max(uMax, v.u);
  EXPECT_EQ(uMax, 2.0f);
}

// Having nothing to build counts as success. A false result would make buildOpening give up the
// whole opening.
TEST_F(Mouldings, NoThresholdForAFlatTopASizeUnsetOrARoomTrimThatCannotTakeIt) {
  // Each row spoils one condition and keeps the others valid, so a threshold that appears points
  // at the check that let it through.
  struct Case {
    const char* name;
    int32_t kind;
    float size;
    bool writer;
    uint32_t points;
  } cases[] = {
      {"flat top", 2, 0.05f, true, 8},
      {"size 0", 16, 0.0f, true, 8},
      {"size unset", 16, -1.0f, true, 8},
      {"no writer", 16, 0.05f, false, 8},
      {"profile of one point", 16, 0.05f, true, 1},
      {"no profile", 16, 0.05f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writer and profile count are set afresh for each row, otherwise the null writer of one row
    // would also hide the profile checks of the rows after it.
    o.room.trimBatches[world::kTrimArchThreshold - 1] = c.writer ? &threshold().writer : nullptr;
    // Only the count changes. One point gives no span between neighbours, so there is no surface
    // to loft.
    geometry_testing::gTestProfiles[world::kTrimArchThreshold - 1].count = c.points;
    // No texture either: none of these may ask for it.
    o.room.plan.trims[world::kTrimArchThreshold - 1].texture = render::kNoTexture;
    world::WallOpening opening = OpeningWorld::doorway(c.kind);
    OpeningWorld::setTrim(opening, world::kOpeningArchThreshold, c.size, 0.05f, 0.05f);
    const uint32_t before = terrainDraws();
    EXPECT_TRUE(geometry::prepareOpening(o.room, opening, o.placement));
    EXPECT_EQ(threshold().vertexCount(), 0u);
    EXPECT_EQ(terrainDraws(), before);
  }
}

TEST_F(Mouldings, AThresholdWithoutTextureFailsAndAnUnsetTrimWidthReadsAsNone) {
  world::WallOpening opening = OpeningWorld::doorway(8);
  OpeningWorld::setTrim(opening, world::kOpeningArchThreshold, 0.05f, 0.05f, 0.05f);
  world::RoomTrim& trim = o.room.plan.trims[world::kTrimArchThreshold - 1];
  const render::TextureHandle texture = trim.texture;
  trim.texture = render::kNoTexture;
  // Here the size, writer and profile are all usable, so the missing texture is an error and not a
  // reason to skip the threshold.
  EXPECT_FALSE(geometry::prepareOpening(o.room, opening, o.placement));
  EXPECT_EQ(threshold().vertexCount(), 0u);

  trim.texture = texture;
  // This is the trim's width, which normally adds 1.25 x 0.1 at each end. Taken literally, -1
  // would pull the left end in to 1.7, past the middle; read as 0 it leaves 0.45 and 1.55.
  trim.sizes[2] = -1.0f;
  ASSERT_TRUE(geometry::prepareOpening(o.room, opening, o.placement));
  const SurfaceData data = threshold().data();
  const geometry_testing::Bounds b = MeshCheck(data, threshold().range()).bounds();
  EXPECT_FLOAT_EQ(b.min[0], 1.0f - 0.5f - 0.05f);
  EXPECT_FLOAT_EQ(b.max[0], 1.0f + 0.5f + 0.05f);
}

TEST_F(Mouldings, JambsRiseToWhereTheTopBeginsWithARepeatEveryHalfMetre) {
  // The jamb is the height less the rise of the top: half the width for barrel and bevel, 0.866 x
  // the width for the ogive, held at 0 when that goes negative, as 0.8 - 0.866 does. Repeats are
  // floor(2 x jamb + 0.5) but at least 1, so 1.034 gives floor(2.568) = 2.
  struct Case {
    int32_t kind;
    float height;
    float width;
    float jamb;
    float repeats;
  } cases[] = {
      {16, 1.9f, 1.0f, 1.4f, 3.0f},           // barrel: floor(2.8 + 0.5)
      {8, 1.9f, 1.0f, 1.4f, 3.0f},            // bevel
      {4, 1.9f, 1.0f, 1.9f, 4.0f},            // lintel: the full height
      {1, 1.9f, 1.0f, 1.9f, 4.0f},            // no top bit: the full height
      {32, 1.9f, 1.0f, 1.9f - 0.866f, 2.0f},  // ogive
      {32, 0.8f, 1.0f, 0.0f, 1.0f},           // an ogive lower than its arch: rows coincide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The rows share one writer, so without this the second row would count its own vertices on
    // top of the first row's.
    clear(jambs());
    world::WallOpening opening = OpeningWorld::doorway(c.kind);
    opening.archHeight = c.height, opening.archWidth = c.width;
    // A raised sill shows that the jambs stand on it and that their length is measured from there:
    // the barrel's run from 0.5 to 1.9.
    opening.sill = 0.5f;
    OpeningWorld::setTrim(opening, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
    ASSERT_TRUE(geometry::buildOpeningJamb(o.room, opening, o.placement));
    // Two jambs of eight profile points, max(1, 6 / 2) steps each.
    ASSERT_EQ(jambs().vertexCount(), 2 * loftVertices(7, 3));
    EXPECT_EQ(jambs().indexCount(), 2 * loftIndices(7, 3));
    const SurfaceData data = jambs().data();
    MeshCheck check(data, jambs().range());
    EXPECT_EQ(check.finiteValues(), kNoFaults);
    EXPECT_EQ(check.indicesInBatch(), kNoFaults);
    // A jamb of no height has triangles without area, which face no direction, so winding can only
    // be compared with the normals when the jamb has some length.
    if (c.jamb > 0.0f) {
      EXPECT_EQ(check.windingAgainstNormals(), kNoFaults);
    }
    const geometry_testing::Bounds b = check.bounds();
    EXPECT_FLOAT_EQ(b.min[1], 0.5f);
    EXPECT_NEAR(b.max[1], 0.5f + c.jamb, 1e-6f);
    float uMax = 0.0f;
    for (const render::LitVertex& v : data.vertices) uMax = std::max(uMax, v.u);
    EXPECT_EQ(uMax, c.repeats);
    // The left jamb stands against the opening's left side, reaching out by the profile.
    EXPECT_NEAR(b.min[0], 1.0f - 0.5f * c.width - 0.1f, 1e-6f);
    EXPECT_NEAR(b.max[0], 1.0f + 0.5f * c.width + 0.1f, 1e-6f);
  }
}

TEST_F(Mouldings, NoJambsWithoutSizesOrWithoutTheRoomsTrim) {
  world::WallOpening opening = OpeningWorld::doorway(16);
  // The first size is too small to count and the second is unset. The third, though positive, does
  // not bring up a jamb by itself.
  OpeningWorld::setTrim(opening, world::kOpeningArchVertical, 0.0001f, -1.0f, 0.1f);
  const uint32_t before = terrainDraws();
  EXPECT_TRUE(geometry::buildOpeningJamb(o.room, opening, o.placement));
  EXPECT_EQ(jambs().vertexCount(), 0u);
  // Proper sizes again, so that the null writer is the only thing left to stop the jambs.
  OpeningWorld::setTrim(opening, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
  o.room.trimBatches[world::kTrimArchVertical - 1] = nullptr;
  EXPECT_TRUE(geometry::buildOpeningJamb(o.room, opening, o.placement));
  EXPECT_EQ(jambs().vertexCount(), 0u);
  EXPECT_EQ(terrainDraws(), before) << "jambs draw nothing";
}

TEST_F(Mouldings, AFullWriterFailsTheJambs) {
  // Room for 40 vertices holds one jamb of 8 x 4 = 32 but not the 64 of the pair. Unlike a null
  // writer, which skips the jambs and succeeds, a writer that runs out of room is a failure.
  TestBatch small(40);
  o.room.trimBatches[world::kTrimArchVertical - 1] = &small.writer;
  world::WallOpening opening = OpeningWorld::doorway(16);
  OpeningWorld::setTrim(opening, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
  EXPECT_FALSE(geometry::buildOpeningJamb(o.room, opening, o.placement));
}

}  // namespace

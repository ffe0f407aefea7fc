// The two lofts: grid order and counts, index patterns and their splits,
// interpolation of colours and normals, border shading, noise, writer
// limits, and the winding of a flat sheet checked with MeshCheck.
#include "geometry/mesh/profile_loft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "geometry/mesh/noise.h"
#include "geometry/surfaces/surface_batch.h"
#include "tests/geometry/support/geometry_world.h"
#include "tests/geometry/support/mesh_check.h"

namespace {

using core::Color4;
using core::Vector3;
using geometry::kLoftPointColours;
using geometry::kLoftPointNormals;
using geometry::loftProfiles;
using geometry::loftProfilesReversed;
using geometry::PointRowBuffer;

using LoftFn = bool (*)(const geometry::PointRow&, const geometry::PointRow&, uint32_t, float, uint32_t,
                        render::VertexBatchWriter&);

// A writer over plain arrays, as the mesh and slot writers are.
struct CpuBatch {
  std::vector<render::LitVertex> vertices;
  std::vector<uint16_t> indices;
  render::VertexBatchWriter writer;
  // The vectors get their full size here and must not be resized later, because the writer holds
  // raw pointers into them. A copied CpuBatch would still write into the arrays of its source.
  CpuBatch(uint32_t vertexCapacity = 4096, uint32_t indexCapacity = 16384)
      : vertices(vertexCapacity), indices(indexCapacity) {
    writer.vertexWrite = vertices.data();
    writer.vertexCapacity = vertexCapacity;
    writer.indexWrite = indices.data();
    writer.indexCapacity = indexCapacity;
  }
  // Cuts off the unused rest of the array, whose zeros would look like valid indices.
  std::vector<uint16_t> writtenIndices() const {
    return std::vector<uint16_t>(indices.begin(), indices.begin() + writer.pendingIndices);
  }
  const render::LitVertex& at(uint32_t k) const { return vertices[k]; }
};

// Row A along x at z = zA, row B the same at z = zB; u = x, v = z;
// colours white unless set; normals up.
struct Rows {
  // rowA and rowB hand out views of these buffers, so a test can change entries between lofts, and
  // Rows must outlive the views.
  PointRowBuffer a, b;
  Rows(uint32_t last, float zA, float zB) {
    for (uint32_t i = 0; i <= last; ++i) {
      a.points[i] = {float(i), 0.0f, zA};
      b.points[i] = {float(i), 0.0f, zB};
      // Texture coordinates repeat the position, which lets a test compare interpolated v with
      // interpolated z.
      a.texCoords0[i] = {float(i), zA, 0.0f};
      b.texCoords0[i] = {float(i), zB, 0.0f};
      a.normals[i] = b.normals[i] = {0.0f, 1.0f, 0.0f};
      a.colours[i] = b.colours[i] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    lastEntry = last;
  }
  uint32_t lastEntry;
  geometry::PointRow rowA() { return a.row(lastEntry); }
  geometry::PointRow rowB() { return b.row(lastEntry); }
};

TEST(Loft, CountsAndTheGridOrderFromTheBatchBase) {
  struct Case {
    uint32_t last, steps;
  } cases[] = {{1, 1}, {1, 2}, {3, 4}, {5, 1}, {63, 64}, {0, 3}};
  for (LoftFn loft : {&loftProfiles, &loftProfilesReversed}) {
    for (const Case& c : cases) {
      // Sized for the largest case: 64 x 65 = 4160 vertices and 6 x 63 x 64 = 24192 indices.
      CpuBatch batch(8192, 32768);
      batch.writer.pendingVertices = 7;  // what the batch held before
      Rows rows(c.last, 0.0f, 2.0f);
      ASSERT_TRUE(loft(rows.rowA(), rows.rowB(), 0, 0.0f, c.steps, batch.writer));
      // A grid has one more vertex than cells in both directions, and each cell takes two
      // triangles. A row with a single entry therefore has vertices but no indices.
      EXPECT_EQ(batch.writer.pendingVertices, 7 + (c.last + 1) * (c.steps + 1));
      EXPECT_EQ(batch.writer.pendingIndices, 6 * c.last * c.steps);
      // Vertex (i, j) at base + i (steps + 1) + j, j / steps of the way to row B.
      for (uint32_t i = 0; i <= c.last; ++i) {
        for (uint32_t j = 0; j <= c.steps; ++j) {
          const render::LitVertex& v = batch.at(7 + i * (c.steps + 1) + j);
          ASSERT_EQ(v.x, float(i));
          ASSERT_NEAR(v.z, 2.0f * float(j) / float(c.steps), 1e-6f);
          ASSERT_NEAR(v.v, v.z, 1e-6f) << "texture coordinates follow";
        }
      }
      const std::vector<uint16_t> indices = batch.writtenIndices();
      // Indices count from the start of the batch, so none may refer to the seven vertices that
      // were there before.
      for (uint16_t k : indices) ASSERT_GE(k, 7);
    }
  }
}

TEST(Loft, IndexPatternsOfSmallGrids) {
  struct Case {
    LoftFn loft;
    uint32_t last, steps;
    std::vector<uint16_t> expected;
  } cases[] = {
      {&loftProfiles, 1, 2, {0, 3, 1, 1, 3, 4, 1, 5, 2, 1, 4, 5}},
      {&loftProfilesReversed, 1, 2, {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}},
      // One step splits at 1 / 2 = 0: every cell takes the second pattern.
      {&loftProfiles, 1, 1, {0, 3, 1, 0, 2, 3}},
      // Four steps: j = 0, 1 in the first pattern, 2, 3 in the second.
      {&loftProfiles, 1, 4, {0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 8, 3, 2, 7, 8, 3, 9, 4, 3, 8, 9}},
      // The reversed loft splits along the row at last / 2 = 1: strip 0 first, 1 and 2 second.
      {&loftProfilesReversed, 3, 1, {0, 1, 3, 0, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6}},
  };
  // With a = i (steps + 1) + j and b = a + steps + 1, the forward loft's first pattern is (a, b, a
  // + 1), (a + 1, b, b + 1), and its second is (a, b + 1, a + 1), (a, b, b + 1). Two steps split
  // at 1, so the cell at 0 gives 0 3 1, 1 3 4 and the cell at 1 gives 1 5 2, 1 4 5. The reversed
  // loft uses the same diagonals with the opposite winding.
  for (const Case& c : cases) {
    CpuBatch batch;
    Rows rows(c.last, 0.0f, 1.0f);
    ASSERT_TRUE(c.loft(rows.rowA(), rows.rowB(), 0, 0.0f, c.steps, batch.writer));
    EXPECT_EQ(batch.writtenIndices(), c.expected) << c.last << " x " << c.steps;
  }
}

TEST(Loft, OneEntryMakesALineAndNoStepsMakeNothing) {
  for (LoftFn loft : {&loftProfiles, &loftProfilesReversed}) {
    CpuBatch line;
    Rows rows(0, 0.0f, 1.0f);
    // Five steps give six vertices in a line, with no second entry to form a cell.
    EXPECT_TRUE(loft(rows.rowA(), rows.rowB(), 0, 0.0f, 5, line.writer));
    EXPECT_EQ(line.writer.pendingVertices, 6u);
    EXPECT_EQ(line.writer.pendingIndices, 0u);

    CpuBatch none;
    Rows more(3, 0.0f, 1.0f);
    // Zero steps count as success and write nothing, not even row A.
    EXPECT_TRUE(loft(more.rowA(), more.rowB(), 0, 0.0f, 0, none.writer));
    EXPECT_EQ(none.writer.pendingVertices, 0u);
    EXPECT_EQ(none.writer.pendingIndices, 0u);
  }
}

TEST(Loft, ColoursComeFromRowAsFirstEntryUnlessInterpolated) {
  for (LoftFn loft : {&loftProfiles, &loftProfilesReversed}) {
    Rows rows(1, 0.0f, 1.0f);
    rows.a.colours[0] = {0.2f, 0.4f, 0.6f, 0.8f};
    rows.a.colours[1] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN spreads through arithmetic, so a blend that used row B with a weight of zero would be
    // spoilt as well.
    rows.b.colours[0] = rows.b.colours[1] = {nan, nan, nan, nan};  // never read
    CpuBatch plain;
    ASSERT_TRUE(loft(rows.rowA(), rows.rowB(), 0, 0.0f, 2, plain.writer));
    // Entry 1 has its own colour in row A, but without the flag all six vertices take that of
    // entry 0.
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(plain.at(k).colour, core::packColour(0.2f, 0.4f, 0.6f, 0.8f)) << k;

    // Row B needs real colours from here on, because the flag makes the lofts blend it in.
    rows.b.colours[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    rows.b.colours[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    CpuBatch blended;
    ASSERT_TRUE(loft(rows.rowA(), rows.rowB(), kLoftPointColours, 0.0f, 2, blended.writer));
    EXPECT_EQ(blended.at(0).colour, core::packColour(0.2f, 0.4f, 0.6f, 0.8f));
    // Halfway between the two colours: blue is (0.6 + 1) / 2 = 0.8 and alpha (0.8 + 0) / 2 = 0.4.
    EXPECT_EQ(blended.at(1).colour, core::packColour(0.1f, 0.2f, 0.8f, 0.4f));
    EXPECT_EQ(blended.at(2).colour, 0x000000FFu) << "row B's colour at the last step";
    // Vertex 4 is entry 1 at step 1, as each entry owns three consecutive vertices.
    EXPECT_EQ(blended.at(4).colour, core::packColour(1.0f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(blended.at(5).colour, 0xFFFFFFFFu);
  }
}

TEST(Loft, NormalsPerEntryOrInterpolatedByTheReversedLoft) {
  Rows rows(1, 0.0f, 1.0f);
  rows.a.normals[0] = {1.0f, 0.0f, 0.0f};
  rows.a.normals[1] = {0.0f, 0.0f, 1.0f};
  rows.b.normals[0] = {0.0f, 1.0f, 0.0f};
  // The four normals all differ, so a vertex shows which row and entry its normal came from.
  rows.b.normals[1] = {0.0f, -1.0f, 0.0f};
  auto normalOf = [](const render::LitVertex& v) { return std::vector<float>{v.nx, v.ny, v.nz}; };

  CpuBatch first;
  ASSERT_TRUE(loftProfiles(rows.rowA(), rows.rowB(), 0, 0.0f, 2, first.writer));
  // Without the flag the normal of row A's first entry serves the whole grid.
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(normalOf(first.at(k)), (std::vector<float>{1, 0, 0})) << k;
  CpuBatch perEntry;
  // The forward loft takes row A's normal for each entry and keeps it across the steps, so vertex
  // 2, which lies on row B, still has (1, 0, 0).
  ASSERT_TRUE(loftProfiles(rows.rowA(), rows.rowB(), kLoftPointNormals, 0.0f, 2, perEntry.writer));
  EXPECT_EQ(normalOf(perEntry.at(2)), (std::vector<float>{1, 0, 0})) << "row B's normals are not read";
  EXPECT_EQ(normalOf(perEntry.at(4)), (std::vector<float>{0, 0, 1}));

  CpuBatch reversed;
  // The reversed loft blends from row A to row B instead: (1, 0, 0) and (0, 1, 0) meet at (0.5,
  // 0.5, 0), about 0.71 long.
  ASSERT_TRUE(loftProfilesReversed(rows.rowA(), rows.rowB(), kLoftPointNormals, 0.0f, 2, reversed.writer));
  EXPECT_EQ(normalOf(reversed.at(1)), (std::vector<float>{0.5f, 0.5f, 0})) << "not renormalised";
  EXPECT_EQ(normalOf(reversed.at(5)), (std::vector<float>{0, -1, 0}));
  CpuBatch reversedFirst;
  ASSERT_TRUE(loftProfilesReversed(rows.rowA(), rows.rowB(), 0, 0.0f, 2, reversedFirst.writer));
  EXPECT_EQ(normalOf(reversedFirst.at(5)), (std::vector<float>{1, 0, 0}));
}

// The (i, j) of every darkened vertex of a 3 x 3 grid (last 2, steps 2).
std::set<std::pair<uint32_t, uint32_t>> shadedVertices(LoftFn loft, uint32_t flags) {
  // White rows make the shading factor readable straight from the vertex colour.
  Rows rows(2, 0.0f, 1.0f);
  CpuBatch batch;
  EXPECT_TRUE(loft(rows.rowA(), rows.rowB(), flags, 0.0f, 2, batch.writer));
  std::set<std::pair<uint32_t, uint32_t>> out;
  for (uint32_t i = 0; i <= 2; ++i) {
    for (uint32_t j = 0; j <= 2; ++j) {
      const uint32_t colour = batch.at(i * 3 + j).colour;
      // Shading multiplies all four channels, alpha included, by 0.3, and 0.3 x 255 = 76.5 is
      // stored as 76, or 0x4C. A second darkening would give a lower value, match neither colour
      // and fail below.
      if (colour == 0x4C4C4C4Cu) {
        out.insert({i, j});
      } else {
        EXPECT_EQ(colour, 0xFFFFFFFFu) << "darkened more than once at " << i << ", " << j;
      }
    }
  }
  return out;
}

TEST(Loft, ShadingBitsNameTheirBordersInEachLoft) {
  using Set = std::set<std::pair<uint32_t, uint32_t>>;
  // The two lofts exchange the roles of i and j. Edge 0 is row A itself, j = 0, in the forward
  // loft, but the first entry's line, i = 0, in the reversed one. Corners 1 and 2 change places
  // for the same reason, while corners 0 and 3 stay.
  struct Case {
    uint32_t flags;
    Set forward, reversed;  // (i, j)
  } cases[] = {
      {geometry::kLoftShadeEdge0, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {0, 1}, {0, 2}}},
      {geometry::kLoftShadeEdge1, {{0, 2}, {1, 2}, {2, 2}}, {{2, 0}, {2, 1}, {2, 2}}},
      {geometry::kLoftShadeEdge2, {{0, 0}, {0, 1}, {0, 2}}, {{0, 0}, {1, 0}, {2, 0}}},
      {geometry::kLoftShadeEdge3, {{2, 0}, {2, 1}, {2, 2}}, {{0, 2}, {1, 2}, {2, 2}}},
      {geometry::kLoftShadeCorner0, {{0, 0}}, {{0, 0}}},
      {geometry::kLoftShadeCorner1, {{0, 2}}, {{2, 0}}},
      {geometry::kLoftShadeCorner2, {{2, 0}}, {{0, 2}}},
      {geometry::kLoftShadeCorner3, {{2, 2}}, {{2, 2}}},
      // A corner named by two edges and its corner bit is darkened once.
      {geometry::kLoftShadeEdge0 | geometry::kLoftShadeEdge2 | geometry::kLoftShadeCorner0,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}},
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
      // Other bits, the builders' own, are ignored.
      {0x0F000F00u | kLoftPointColours, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shadedVertices(&loftProfiles, c.flags), c.forward) << std::hex << c.flags;
    EXPECT_EQ(shadedVertices(&loftProfilesReversed, c.flags), c.reversed) << std::hex << c.flags;
  }
}

TEST(Loft, NoiseAboveTheThresholdWithThreeTimesTheAmplitudeForward) {
  Rows rows(1, 0.0f, 1.0f);
  // Moves one point off the regular grid and out of the plane, so the noise acts on uneven
  // interpolated positions too.
  rows.a.points[1] = {1.3f, 0.7f, -0.4f};
  CpuBatch still, tiny;
  ASSERT_TRUE(loftProfiles(rows.rowA(), rows.rowB(), 0, 0.0f, 2, still.writer));
  // An amplitude of 1e-7 is under the threshold, so the noise step is skipped. Were it run, the
  // tilt would change the normals even at this size, and the byte comparison would fail.
  ASSERT_TRUE(loftProfiles(rows.rowA(), rows.rowB(), 0, 1e-7f, 2, tiny.writer));
  EXPECT_EQ(std::memcmp(still.vertices.data(), tiny.vertices.data(), 6 * sizeof(render::LitVertex)), 0);

  // The forward loft displaces with three times the amplitude it is given, so -0.5 acts as -1.5.
  // The reversed loft uses the value as it is, and both let a negative amplitude through.
  struct Case {
    LoftFn loft;
    float amplitude, applied;
  } cases[] = {{&loftProfiles, -0.5f, -1.5f}, {&loftProfilesReversed, -0.5f, -0.5f}, {&loftProfiles, 0.2f, 0.6f}};
  for (const Case& c : cases) {
    CpuBatch noisy;
    ASSERT_TRUE(c.loft(rows.rowA(), rows.rowB(), 0, c.amplitude, 2, noisy.writer));
    for (uint32_t k = 0; k < 6; ++k) {
      const render::LitVertex& s = still.at(k);
      Vector3 p{s.x, s.y, s.z}, n{0.0f, 1.0f, 0.0f};
      // The expected vertex is the undisturbed one put through noiseDisplace, so the noise has to
      // come after interpolation, not on the two source rows.
      geometry::noiseDisplace(p, n, c.applied);
      EXPECT_EQ(noisy.at(k).x, p.x) << c.amplitude << " vertex " << k;
      EXPECT_EQ(noisy.at(k).y, p.y);
      EXPECT_EQ(noisy.at(k).z, p.z);
      EXPECT_EQ(noisy.at(k).ny, n.y);
    }
  }
}

TEST(Loft, AFullWriterStopsWithItsVerticesAndNoIndex) {
  for (LoftFn loft : {&loftProfiles, &loftProfilesReversed}) {
    // The grid needs six vertices, so these capacities run out before the first, after the first
    // and just before the last.
    for (uint32_t k : {0u, 1u, 5u}) {
      CpuBatch batch(k, 100);
      Rows rows(1, 0.0f, 1.0f);
      EXPECT_FALSE(loft(rows.rowA(), rows.rowB(), 0, 0.0f, 2, batch.writer)) << k;
      // Vertices written before the writer filled up stay pending, so a caller that gets false
      // must not commit the batch as a finished grid. With no indices, no triangle refers to the
      // partial vertices.
      EXPECT_EQ(batch.writer.pendingVertices, k);
      EXPECT_EQ(batch.writer.pendingIndices, 0u);
    }
    // Room for the vertices but not all twelve indices: nothing of the triangles.
    CpuBatch shortIndices(100, 11);
    Rows rows(1, 0.0f, 1.0f);
    EXPECT_FALSE(loft(rows.rowA(), rows.rowB(), 0, 0.0f, 2, shortIndices.writer));
    EXPECT_EQ(shortIndices.writer.pendingVertices, 6u);
    EXPECT_EQ(shortIndices.writer.pendingIndices, 0u);
    // Exactly enough room must succeed: six vertices, and 6 x 1 x 2 = 12 indices.
    CpuBatch exact(6, 12);
    EXPECT_TRUE(loft(rows.rowA(), rows.rowB(), 0, 0.0f, 2, exact.writer));
  }
}

// The committed grid as MeshCheck reads a draw range.
std::vector<std::string> sheetFaults(LoftFn loft, float zA, float zB, uint32_t flags, float amplitude) {
  // Five entries and four steps give 25 vertices and 32 triangles, and both lofts split at 2, so
  // both diagonal patterns appear.
  Rows rows(4, zA, zB);
  CpuBatch batch;
  // Returns a fault of its own, so an incomplete batch is not checked and a failed loft cannot
  // pass for a clean sheet.
  if (!loft(rows.rowA(), rows.rowB(), flags, amplitude, 4, batch.writer)) return {"the loft failed"};
  geometry_testing::SurfaceData data;
  // Copies the written vertices and not the spare capacity, which would otherwise count as part of
  // the mesh.
  data.vertices.assign(batch.vertices.begin(), batch.vertices.begin() + batch.writer.pendingVertices);
  data.indices = batch.writtenIndices();
  // The last number counts triangles, not indices.
  const world::DrawRange range{0, int32_t(data.vertices.size()), 0, int32_t(data.indices.size() / 3)};
  geometry_testing::MeshCheck check(data, range);
  std::vector<std::string> faults = check.basicFaults();
  for (const std::string& f : check.windingAgainstNormals()) faults.push_back(f);
  // The sheet lies at y = 0, so the box reaches one unit above and below it for the downward rays.
  // Taking the smaller and larger z keeps the box valid whichever row comes first.
  const float box[6] = {0.0f, -1.0f, std::min(zA, zB), 4.0f, 1.0f, std::max(zA, zB)};
  for (const std::string& f : check.rayCoverage(geometry_testing::MeshCheck::downwardGrid(box, 8, 8))) {
    faults.push_back(f);
  }
  return faults;
}

TEST(Loft, AFlatSheetFacesUpWithItsRowsInOrder) {
  // Entries along +x: loftProfiles faces up when row B lies towards -z, the
  // reversed loft when it lies towards +z; both halves of the diagonals.
  EXPECT_EQ(sheetFaults(&loftProfiles, 4.0f, 0.0f, 0, 0.0f), std::vector<std::string>{});
  EXPECT_EQ(sheetFaults(&loftProfilesReversed, 0.0f, 4.0f, 0, 0.0f), std::vector<std::string>{});
  // The normals still point up, so swapping the rows sets the winding against them. These two
  // cases also show that the check is able to report faults.
  EXPECT_FALSE(sheetFaults(&loftProfiles, 0.0f, 4.0f, 0, 0.0f).empty()) << "the other order faces down";
  EXPECT_FALSE(sheetFaults(&loftProfilesReversed, 4.0f, 0.0f, 0, 0.0f).empty());
}

TEST(Loft, ABuilderLoftsANoisyShadedGridIntoAnOpenBatch) {
  geometry_testing::GeometryWorld w;
  world::Room& room = *w.instance->createRoom();
  // Row A lies at z = 6 and row B at 0, the order in which the forward loft faces up.
  Rows rows(8, 6.0f, 0.0f);
  for (uint32_t i = 0; i <= 8; ++i) {
    // Heights repeat 0, 0.25, 0.5 along x and are equal in both rows, so the surface is ridged
    // along x and straight along z.
    rows.a.points[i].y = rows.b.points[i].y = 0.25f * float(i % 3);
    rows.a.colours[i] = {0.8f, 0.7f, 0.6f, 1.0f};
    rows.b.colours[i] = {0.4f, 0.5f, 0.6f, 1.0f};
  }
  // Declared outside the inner block because the batch is given this range and the checks read it
  // after the batch has gone.
  world::DrawRange range;
  {
    geometry::SurfaceBatch batch(room, geometry::kSurfaceMain, range, true);
    ASSERT_TRUE(batch.isOpen());
    // For the forward loft these two edges are the lines along row A and row B, so the vertices
    // between them keep their blended colours.
    const uint32_t flags =
        kLoftPointColours | kLoftPointNormals | geometry::kLoftShadeEdge0 | geometry::kLoftShadeEdge1;
    // The loft triples 0.05 to 0.15, and noise moves a coordinate by at most half of that, 0.075.
    // The box check below allows 0.15.
    ASSERT_TRUE(loftProfiles(rows.rowA(), rows.rowB(), flags, 0.05f, 6, batch.writer()));
    ASSERT_TRUE(batch.commit());
  }
  // Nine entries by seven columns make 63 vertices, and 8 x 6 cells of two triangles make 96.
  EXPECT_EQ(range, (world::DrawRange{0, 63, 0, 96}));
  const geometry_testing::SurfaceData data = w.surfaceData(room, geometry::kSurfaceMain);
  geometry_testing::MeshCheck check(data, range);
  EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
  // Holds although the lofts do not normalise, because the noise step leaves unit normals.
  EXPECT_EQ(check.unitNormals(), std::vector<std::string>{});
  const float box[6] = {0.0f, -1.0f, 0.0f, 8.0f, 2.0f, 6.0f};
  EXPECT_EQ(check.withinBox(box, 0.15f), std::vector<std::string>{});
  EXPECT_EQ(data.vertices[0].colour, core::packColour(0.24f, 0.21f, 0.18f, 0.3f)) << "row A's edge darkened";
  // Vertex 3 is step 3 of 6 on the first entry, an even mix of both rows: (0.8 + 0.4) / 2 = 0.6.
  // It lies on neither shaded edge.
  EXPECT_EQ(data.vertices[3].colour, core::packColour(0.6f, 0.6f, 0.6f, 1.0f));
}

}  // namespace

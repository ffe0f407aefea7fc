// Tapered lofts and revolutions: vertex counts and index sequences, the
// mirror and the v of each strip's end, shading, the angle frame, and
// whether a sweep closes.
#include "geometry/mesh/tapered_loft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/colour.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/simple_lofts.h"

namespace {

using core::Vector3;
using geometry::PointRowBuffer;
using geometry::TaperLoftParams;

constexpr float kPi = 3.14159265f;

// Stands in for a mapped vertex and index buffer with plain memory. The writer holds raw pointers
// into the two vectors, so they must not be resized, and a copied batch would still write into the
// memory of the one it came from.
struct CpuBatch {
  std::vector<render::LitVertex> vertices;
  std::vector<uint16_t> indices;
  render::VertexBatchWriter writer;
  explicit CpuBatch(uint32_t vertexCapacity = 4096, uint32_t indexCapacity = 16384)
      : vertices(vertexCapacity), indices(indexCapacity) {
    writer.vertexWrite = vertices.data();
    writer.vertexCapacity = vertexCapacity;
    writer.indexWrite = indices.data();
    writer.indexCapacity = indexCapacity;
  }
  // Takes the front of the index vector up to the writer's count, so a comparison with an expected
  // list checks the number of indices as well as their values.
  std::vector<uint16_t> written() const {
    return std::vector<uint16_t>(indices.begin(), indices.begin() + writer.pendingIndices);
  }
};

// Row A along x at z = 0, row B at z = 3; u 1 on A and 0 on B; v = z.
struct Rows {
  PointRowBuffer a, b;
  uint32_t last;
  // The argument is the last entry's index, not a count: Rows(2) fills entries 0, 1 and 2.
  explicit Rows(uint32_t lastEntry) : last(lastEntry) {
    for (uint32_t i = 0; i <= last; ++i) {
      a.points[i] = {float(i), 0.0f, 0.0f};
      b.points[i] = {float(i), 0.0f, 3.0f};
      a.texCoords0[i] = {1.0f, 0.0f, 0.0f};
      b.texCoords0[i] = {0.0f, 3.0f, 0.0f};
      // The entry's index is kept in the normal's z, which makes most of these normals longer than
      // one. A test can then tell from nz whose normal a vertex was given. Row B's normals are not
      // set here.
      a.normals[i] = {0.0f, 1.0f, float(i)};
      a.colours[i] = b.colours[i] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
  }
};

uint32_t triangleCount(const CpuBatch& batch) { return batch.writer.pendingIndices / 3; }

// Entry i has steps + 1 - i vertices, and neighbouring strips of n and n - 1 vertices are joined
// by 2n - 3 triangles. For last 2 and steps 2 that is 3 + 2 + 1 = 6 vertices and 3 + 1 = 4
// triangles; a single entry has no neighbour and gives none.
TEST(TaperedLoft, CountsShrinkByOneVertexAnEntry) {
  struct Case {
    uint32_t last, steps, vertices, triangles;
  } cases[] = {{2, 2, 6, 4}, {1, 3, 7, 5}, {0, 4, 5, 0}, {3, 5, 6 + 5 + 4 + 3, 9 + 7 + 5}};
  for (const Case& c : cases) {
    CpuBatch batch;
    Rows rows(c.last);
    ASSERT_TRUE(
        geometry::loftTapered(rows.a.row(c.last), rows.b.row(c.last), TaperLoftParams{}, c.steps, batch.writer));
    EXPECT_EQ(batch.writer.pendingVertices, c.vertices) << c.last << " " << c.steps;
    EXPECT_EQ(triangleCount(batch), c.triangles) << c.last << " " << c.steps;
  }
  // The apex of steps == last sits at row B's last entry.
  CpuBatch batch;
  Rows rows(2);
  ASSERT_TRUE(geometry::loftTapered(rows.a.row(2), rows.b.row(2), TaperLoftParams{}, 2, batch.writer));
  // Vertex 5 is the one vertex of entry 2, after the three of entry 0 and the two of entry 1. Both
  // rows have x = 2 there, so it is z that tells them apart.
  EXPECT_FLOAT_EQ(batch.vertices[5].x, 2.0f);
  EXPECT_FLOAT_EQ(batch.vertices[5].z, 0.0f);  // entry 2 has no step: it stays on row A
}

// Entry 0 owns vertices 0 to 2 and entry 1 owns 3 and 4. Reversing swaps the last two corners of
// each triangle, so 0 3 1 becomes 0 1 3, while the triangles keep their order and their first
// corner.
TEST(TaperedLoft, IndexSequencesOfBothWindingsFromTheBatchBase) {
  struct Case {
    uint8_t reverse;
    uint32_t base;
    std::vector<uint16_t> expected;
  } cases[] = {{0, 0, {0, 3, 1, 1, 3, 4, 1, 4, 2}},
               {1, 0, {0, 1, 3, 1, 4, 3, 1, 2, 4}},
               {0, 10, {10, 13, 11, 11, 13, 14, 11, 14, 12}}};
  for (const Case& c : cases) {
    CpuBatch batch;
    // Pretends that earlier geometry is already in the batch: indices must count from the vertices
    // pending when the loft starts, or the new triangles would join the wrong ones.
    batch.writer.pendingVertices = c.base;
    Rows rows(1);
    TaperLoftParams params;
    params.reverseWinding = c.reverse;
    ASSERT_TRUE(geometry::loftTapered(rows.a.row(1), rows.b.row(1), params, 2, batch.writer));
    EXPECT_EQ(batch.written(), c.expected);
  }
}

// Position and v use different divisors. A strip's position is spread over its own steps, v over
// the full count: vertex 6 is j = 2 of entry 1, so it stands at 2/2 of the way to row B, z = 3,
// but has v = 2/3 of 3 = 2.
TEST(TaperedLoft, MirrorNegatesUAndEachStripEndsShortOfRowBsV) {
  Rows rows(2);
  CpuBatch plus, minus;
  TaperLoftParams params;
  ASSERT_TRUE(geometry::loftTapered(rows.a.row(2), rows.b.row(2), params, 3, plus.writer));
  params.mirror = -1.0f;
  ASSERT_TRUE(geometry::loftTapered(rows.a.row(2), rows.b.row(2), params, 3, minus.writer));
  ASSERT_EQ(plus.writer.pendingVertices, 4u + 3u + 2u);
  for (uint32_t k = 0; k < plus.writer.pendingVertices; ++k) {
    EXPECT_FLOAT_EQ(minus.vertices[k].u, -plus.vertices[k].u);
    EXPECT_FLOAT_EQ(minus.vertices[k].v, plus.vertices[k].v);
  }
  // u rate (1 - 0) / 3 per metre: entry 0's end is 3 m from row A.
  EXPECT_NEAR(plus.vertices[3].u, 1.0f, 1e-6f);
  // The last vertex of entry i has v = (steps - i) / steps of row B's.
  EXPECT_FLOAT_EQ(plus.vertices[3].v, 3.0f);
  EXPECT_FLOAT_EQ(plus.vertices[6].v, 2.0f);  // entry 1: 3 vertices, the last at j = 2
  EXPECT_FLOAT_EQ(plus.vertices[8].v, 1.0f);
  EXPECT_FLOAT_EQ(plus.vertices[6].z, 3.0f);  // while its position reaches row B
}

// The four low flag bits pick, in order, the first vertex of each strip, the last vertex of each
// strip, the whole first entry and the whole last entry. The rows are white, so a tinted vertex
// must show exactly the packed tint.
TEST(TaperedLoft, ShadingBitsTintTheirVerticesAndNormalsFollowTheFlag) {
  Rows rows(1);  // entry 0: j 0..2 (vertices 0-2); entry 1: j 0..1 (3-4)
  struct Case {
    uint32_t flags;
    std::vector<bool> shaded;
  } cases[] = {{0x1, {true, false, false, true, false}},
               {0x2, {false, false, true, false, true}},
               {0x4, {true, true, true, false, false}},
               {0x8, {false, false, false, true, true}}};
  const uint32_t white = core::packColour(1, 1, 1, 1);
  const uint32_t tint = core::packColour(0.5f, 0.25f, 1.0f, 0.5f);
  for (const Case& c : cases) {
    CpuBatch batch;
    TaperLoftParams params;
    params.flags = c.flags;
    params.edgeTint = {0.5f, 0.25f, 1.0f, 0.5f};
    ASSERT_TRUE(geometry::loftTapered(rows.a.row(1), rows.b.row(1), params, 2, batch.writer));
    for (uint32_t k = 0; k < 5; ++k) {
      EXPECT_EQ(batch.vertices[k].colour, c.shaded[k] ? tint : white) << c.flags << " vertex " << k;
    }
    // Vertex 3 begins entry 1, whose own normal has z = 1, so a zero here shows that the normal
    // came from entry 0.
    EXPECT_FLOAT_EQ(batch.vertices[3].nz, 0.0f);  // row A's first normal for every entry
  }
  CpuBatch batch;
  TaperLoftParams params;
  params.flags = geometry::kLoftPointNormals;
  ASSERT_TRUE(geometry::loftTapered(rows.a.row(1), rows.b.row(1), params, 2, batch.writer));
  EXPECT_FLOAT_EQ(batch.vertices[3].nz, 1.0f);
}

// The mesh needs 6 vertices and 12 indices. A failed call is not rolled back: with room for four
// vertices, four stay pending although no triangle uses them, so a caller can't take false to mean
// that the batch is unchanged.
TEST(TaperedLoft, RefusalsAndTooFewSteps) {
  Rows rows(2);
  CpuBatch full(4, 64);
  EXPECT_FALSE(geometry::loftTapered(rows.a.row(2), rows.b.row(2), TaperLoftParams{}, 2, full.writer));
  EXPECT_EQ(full.writer.pendingVertices, 4u);
  EXPECT_EQ(full.writer.pendingIndices, 0u);
  CpuBatch fewIndices(64, 5);
  EXPECT_FALSE(geometry::loftTapered(rows.a.row(2), rows.b.row(2), TaperLoftParams{}, 2, fewIndices.writer));
  EXPECT_EQ(fewIndices.writer.pendingIndices, 0u);  // no half triangle
  CpuBatch fewSteps;
  // With last 2 and one step the strips would have 2, 1 and 0 vertices. Steps must be at least
  // last, and this is refused before anything is written.
  EXPECT_FALSE(geometry::loftTapered(rows.a.row(2), rows.b.row(2), TaperLoftParams{}, 1, fewSteps.writer));
  EXPECT_EQ(fewSteps.writer.pendingVertices, 0u);
}

// Profile entry i at (distance i along the axis, radius 1), normal radial.
struct Profile {
  PointRowBuffer buffer;
  uint32_t last;
  explicit Profile(uint32_t lastEntry) : last(lastEntry) {
    // Fills 64 entries whatever the last entry asked for, so that a row claiming more, such as
    // Profile(70), still has real data up to the limit it is clamped to.
    for (uint32_t i = 0; i <= 63; ++i) {
      buffer.points[i] = {float(i), 1.0f, 0.0f};
      buffer.normals[i] = {0.0f, 1.0f, 0.0f};
      buffer.texCoords0[i] = {0.0f, float(i) * 0.5f, 0.0f};
      buffer.colours[i] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    // The sweep reads its u range from the first two entries, from entry 0's u of 0 to entry 1's u
    // of 4, rather than treating them as per-entry values.
    buffer.texCoords0[1].u = 4.0f;  // the sweep's u range
  }
  geometry::PointRow row() { return buffer.row(last); }
};

// Three different coordinates, so that a swapped axis or a forgotten centre shows in the results.
const Vector3 kCentre{10.0f, 20.0f, 30.0f};
const Vector3 kAxisY{0.0f, 1.0f, 0.0f};
const Vector3 kRadialX{1.0f, 0.0f, 0.0f};

// Vertices are stored entry by entry, steps + 1 to an entry, so entry i at step k is vertex i * 3
// + k here. A profile point's x is measured along the axis and its y along the turned radial.
TEST(Revolve, IndexSequenceAndTheAngleFrame) {
  Profile profile(1);
  CpuBatch batch;
  ASSERT_TRUE(geometry::revolveProfile(profile.row(), 0.0f, kPi, kCentre, kAxisY, kRadialX, 2, batch.writer));
  EXPECT_EQ(batch.writer.pendingVertices, 6u);
  EXPECT_EQ(batch.written(), (std::vector<uint16_t>{0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5}));
  // Angle pi/2 (k = 1) turns radial x to z: point (x, y) lands at centre + (0, x, y).
  const render::LitVertex& v = batch.vertices[4];  // entry 1, k = 1
  EXPECT_NEAR(v.x, kCentre.x, 1e-5f);
  EXPECT_NEAR(v.y, kCentre.y + 1.0f, 1e-5f);
  EXPECT_NEAR(v.z, kCentre.z + 1.0f, 1e-5f);
  EXPECT_NEAR(v.nz, 1.0f, 1e-5f);
  // Half a turn does not close: the last ring is at angle pi, opposite the first.
  EXPECT_NEAR(batch.vertices[2].x, kCentre.x - 1.0f, 1e-5f);
  EXPECT_NEAR(batch.vertices[0].x, kCentre.x + 1.0f, 1e-5f);
  // u over the sweep from entries 0 and 1, v the entry's.
  EXPECT_FLOAT_EQ(batch.vertices[1].u, 2.0f);
  // Vertex 5 is entry 1 at the last step, k = 2: u has reached the end of its range, 4, and v is
  // the entry's own 0.5.
  EXPECT_FLOAT_EQ(batch.vertices[5].u, 4.0f);
  EXPECT_FLOAT_EQ(batch.vertices[5].v, 0.5f);
}

// The seam is compared with exact equality because positions that differ in the last bit can leave
// a visible crack. Sine and cosine at 0.3 and at 0.3 plus a float full turn need not agree to the
// bit, so the closing ring has to match the first by more than its angle.
TEST(Revolve, AFullTurnClosesExactly) {
  for (float turn : {2.0f * kPi, -2.0f * kPi}) {
    Profile profile(2);
    CpuBatch batch;
    ASSERT_TRUE(
        geometry::revolveProfile(profile.row(), 0.3f, 0.3f + turn, kCentre, kAxisY, kRadialX, 16, batch.writer));
    // Sixteen steps still give 17 vertices an entry: the seam is stored twice, since its two
    // copies share a position but differ in u by the whole range of 4.
    ASSERT_EQ(batch.writer.pendingVertices, 3u * 17u);
    for (uint32_t i = 0; i <= 2; ++i) {
      const render::LitVertex& first = batch.vertices[i * 17];
      const render::LitVertex& last = batch.vertices[i * 17 + 16];
      EXPECT_EQ(first.x, last.x);
      EXPECT_EQ(first.y, last.y);
      EXPECT_EQ(first.z, last.z);
      EXPECT_EQ(first.nx, last.nx);
      EXPECT_EQ(first.nz, last.nz);
      EXPECT_FLOAT_EQ(last.u - first.u, 4.0f);
    }
  }
}

// The rims are the first and last profile entries, not the ends of the sweep. With one step every
// vertex lies at an end of the sweep, yet the middle entry's vertices 2 and 3 stay white.
TEST(Revolve, RimsAreDarkenedExceptInTheSimpleForm) {
  Profile profile(2);
  CpuBatch batch, simple;
  ASSERT_TRUE(geometry::revolveProfile(profile.row(), 0.0f, 1.0f, kCentre, kAxisY, kRadialX, 1, batch.writer));
  ASSERT_TRUE(geometry::revolveProfileSimple(profile.row(), 0.0f, 1.0f, kCentre, kAxisY, kRadialX, 1, simple.writer));
  const uint32_t white = core::packColour(1, 1, 1, 1);
  const uint32_t rim = core::packColour(0.3f, 0.3f, 0.3f, 0.3f);
  const uint32_t expected[] = {rim, rim, white, white, rim, rim};
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(batch.vertices[k].colour, expected[k]) << k;
    EXPECT_EQ(simple.vertices[k].colour, white) << k;
  }
}

// The roles of u and v are exchanged: v runs from entry 0's 1 to entry 1's 3, giving 2 at the
// middle step, and u is constant along an entry.
TEST(Revolve, TheVFormSweepsVAndKeepsTheEntrysU) {
  Profile profile(1);
  profile.buffer.texCoords0[0] = {0.25f, 1.0f, 0.0f};
  profile.buffer.texCoords0[1] = {0.75f, 3.0f, 0.0f};
  CpuBatch batch;
  ASSERT_TRUE(geometry::revolveProfileV(profile.row(), 0.0f, 1.0f, kCentre, kAxisY, kRadialX, 2, batch.writer));
  const float expectedV[] = {1.0f, 2.0f, 3.0f};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(batch.vertices[k].v, expectedV[k]);
    EXPECT_FLOAT_EQ(batch.vertices[k].u, 0.25f);
    EXPECT_FLOAT_EQ(batch.vertices[3 + k].u, 0.75f);
  }
}

TEST(Revolve, StepsAndEntriesBeyondTheTablesAreClamped) {
  Profile profile(70);
  // The clamped mesh needs 63 * 63 * 6 = 23814 indices, more than the default batch holds.
  CpuBatch batch(10000, 60000);
  ASSERT_TRUE(geometry::revolveProfile(profile.row(), 0.0f, 1.0f, kCentre, kAxisY, kRadialX, 200, batch.writer));
  EXPECT_EQ(batch.writer.pendingVertices, 64u * 64u);
  EXPECT_EQ(batch.writer.pendingIndices, 63u * 63u * 6u);
  CpuBatch none;
  // Zero steps count as success with nothing written, unlike the tapered loft, which returns false
  // for too few steps.
  EXPECT_TRUE(geometry::revolveProfile(profile.row(), 0.0f, 1.0f, kCentre, kAxisY, kRadialX, 0, none.writer));
  EXPECT_EQ(none.writer.pendingVertices, 0u);
}

// Vertex (i, j) is i * 3 + j. The four lofts differ in how they split a cell: the simple one
// alternates its diagonal with j, the plain and blended ones keep one diagonal, and the reversed
// simple one alternates with i. The last two wind the opposite way to the first two.
TEST(SimpleLofts, PatternsAndNormals) {
  using Loft = bool (*)(const geometry::PointRow&, const geometry::PointRow&, const Vector3&, uint32_t,
                        render::VertexBatchWriter&);
  struct Case {
    Loft loft;
    std::vector<uint16_t> expected;  // last 2, steps 2: cells (i, j) = (0,0) (0,1) (1,0) (1,1)
    float secondNormalZ;             // entry 0, j = 1: row A's normal or halfway to row B's
  } cases[] = {
      {&geometry::loftProfilesSimple, {0, 3, 1, 1, 3, 4, 1, 5, 2, 1, 4, 5, 3, 6, 4, 4, 6, 7, 4, 8, 5, 4, 7, 8}, 0.0f},
      {&geometry::loftProfilesPlain, {0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5, 3, 7, 4, 3, 6, 7, 4, 8, 5, 4, 7, 8}, 0.0f},
      {&geometry::loftProfilesBlended, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7}, 0.5f},
      {&geometry::loftProfilesReversedSimple,
       {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 6, 4, 7, 6, 4, 5, 7, 5, 8, 7},
       0.5f},
  };
  for (const Case& c : cases) {
    Rows rows(2);
    // Row B needs a normal at right angles to row A's, so that a blend shows in z. Halfway between
    // (0, 1, 0) and (0, 0, 1) the expected z is 0.5, the plain average; scaled to unit length it
    // would be about 0.707.
    for (uint32_t i = 0; i <= 2; ++i) rows.b.normals[i] = {0.0f, 0.0f, 1.0f};
    rows.a.normals[0] = {0.0f, 1.0f, 0.0f};
    CpuBatch batch;
    ASSERT_TRUE(c.loft(rows.a.row(2), rows.b.row(2), Vector3{0, 1, 0}, 2, batch.writer));
    EXPECT_EQ(batch.writer.pendingVertices, 9u);
    EXPECT_EQ(batch.written(), c.expected);
    EXPECT_FLOAT_EQ(batch.vertices[1].nz, c.secondNormalZ);
    EXPECT_FLOAT_EQ(batch.vertices[1].z, 1.5f);
  }
}

// The forward form has the index order that loftTapered gives with reverseWinding set, and the
// reversed form has its default order.
TEST(SimpleLofts, TaperedFormsUseTwiceTheDistanceAndOppositeWindings) {
  Rows rows(1);
  CpuBatch forward, reversed;
  ASSERT_TRUE(geometry::loftTaperedSimple(rows.a.row(1), rows.b.row(1), Vector3{0, 1, 0}, 2, forward.writer));
  ASSERT_TRUE(geometry::loftTaperedSimpleReversed(rows.a.row(1), rows.b.row(1), Vector3{0, 1, 0}, 2, reversed.writer));
  EXPECT_EQ(forward.written(), (std::vector<uint16_t>{0, 1, 3, 1, 4, 3, 1, 2, 4}));
  EXPECT_EQ(reversed.written(), (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2}));
  // The rows' own u values, 1 and 0, play no part here: u is twice the distance from row A, 2 * 3
  // = 6, and the reversed form negates it.
  EXPECT_FLOAT_EQ(forward.vertices[2].u, 6.0f);  // 3 m from row A
  EXPECT_FLOAT_EQ(reversed.vertices[2].u, -6.0f);
  // No flag is needed for this, whereas loftTapered uses the entry's normal when kLoftPointNormals
  // is set.
  EXPECT_FLOAT_EQ(forward.vertices[3].nz, 1.0f);  // entry 1's own normal
}

}  // namespace

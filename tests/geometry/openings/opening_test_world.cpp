/*
 * Makes a room in which one opening builder can run by itself, and holds the checks that the
 * opening tests share. OpeningWorld fills a global profile table, points three of the room's trim
 * batches at its own writers and installs testProfileSource, through which that table is read by
 * placement. A builder appends to TestBatch writers, and data() copies out the part their pending
 * counts cover, for byte comparison or for MeshCheck. The table and the source are global, so two
 * OpeningWorld objects alive together would share them, and the first one destroyed would clear
 * the source for both.
 */
#include "tests/geometry/openings/opening_test_world.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/random_channels.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace geometry_testing {

using core::Vector3;

geometry::TrimProfile gTestProfiles[world::kTrimBatchSlots];

// The vectors get their full size at once because the writer holds raw pointers into them; growing
// either one later would leave those pointers dangling.
TestBatch::TestBatch(uint32_t vertexCapacity, uint32_t indexCapacity)
    : vertices(vertexCapacity), indices(indexCapacity) {
  writer.vertexWrite = vertices.data();
  writer.vertexCapacity = vertexCapacity;
  writer.indexWrite = indices.data();
  writer.indexCapacity = indexCapacity;
  writer.indicesOpen = 1;
}

SurfaceData TestBatch::data() const {
  SurfaceData out;
  out.vertices.assign(vertices.begin(), vertices.begin() + writer.pendingVertices);
  out.indices.assign(indices.begin(), indices.begin() + writer.pendingIndices);
  return out;
}

// The last field counts triangles, not indices: 432 pending indices give 144.
world::DrawRange TestBatch::range() const {
  return world::DrawRange{0, static_cast<int32_t>(writer.pendingVertices), 0,
                          static_cast<int32_t>(writer.pendingIndices / 3)};
}

// For h = 0.1, d = 0.05, w = 0.1, a is 0.05 and the points run (-0.05, 0), (-0.05, -0.05), (0,
// -0.1), (0.05, -0.1), (0.1, -0.05), (0.11, 0.05), (0.06, 0.1), (0, 0.1). Neighbours share a
// normal in pairs, which keeps four sides flat and lets the shading turn on the slanted pieces
// between them.
geometry::TrimProfile squareArchProfile(float h, float d, float w) {
  const float a = 0.5f * w;
  geometry::TrimProfile p;
  const Vector3 points[8] = {{-d, 0, 0},    {-d, a - w, 0},        {a - d, -w, 0},        {w - a, -w, 0},
                             {w, a - w, 0}, {w + 0.01f, h - a, 0}, {w - a + 0.01f, h, 0}, {0, h, 0}};
  const Vector3 normals[8] = {{-1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, -1, 0},
                              {1, 0, 0},  {1, 0, 0},  {0, 1, 0},  {0, 1, 0}};
  p.count = 8;
  float running[8] = {0};
  for (int k = 1; k < 8; ++k) {
    running[k] = running[k - 1] + std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
  }
  // Dividing by the whole length makes the parameters run from 0 at the first point to exactly 1
  // at the last, whatever the trim's size.
  for (int k = 0; k < 8; ++k) {
    p.points[k] = points[k];
    p.normals[k] = normals[k];
    p.lengths[k] = running[k] / running[7];
  }
  return p;
}

// Placements count from 1 and the table from 0, so the range test must come before the lookup. A
// profile with count 0 is still copied to out, but the result is false.
bool testProfileSource(const world::Room&, uint32_t placement, geometry::TrimProfile& out) {
  if (placement < 1 || placement > world::kTrimBatchSlots) return false;
  out = gTestProfiles[placement - 1];
  return out.count > 0;
}

// Solves for the barycentric u and v and the distance in doubles, triangle by triangle. The sign
// of det is not tested, so both faces of a triangle count. Distances are in multiples of the
// direction's length, which makes them metres for a unit direction.
std::vector<double> rayHits(const MeshCheck& check, const Ray& ray) {
  std::vector<double> hits;
  const double* o = nullptr;
  double origin[3] = {ray.origin[0], ray.origin[1], ray.origin[2]};
  double d[3] = {ray.direction[0], ray.direction[1], ray.direction[2]};
  o = origin;
  for (uint32_t t = 0; t < check.triangleCount(); ++t) {
    const render::LitVertex& a = check.corner(t, 0);
    const render::LitVertex& b = check.corner(t, 1);
    const render::LitVertex& c = check.corner(t, 2);
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // A determinant near zero means a ray parallel to the triangle or a triangle without area;
    // dividing by it would give meaningless hits.
    if (std::fabs(det) < 1e-14) continue;
    const double s[3] = {o[0] - a.x, o[1] - a.y, o[2] - a.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    // The small slack keeps a ray along a shared edge from slipping between two triangles through
    // rounding. It may then hit both, which the merging below reduces to one.
    if (u < -1e-9 || v < -1e-9 || u + v > 1.0 + 1e-9) continue;
    const double distance = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    if (distance >= 0.0) hits.push_back(distance);
  }
  // Merging compares neighbours only, so the sort has to come first: 1.25, 2.0, 1.25 would
  // otherwise keep both copies of 1.25.
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end(), [](double x, double y) { return y - x < 1e-6; }), hits.end());
  return hits;
}

namespace {

world::Room& newRoom(GeometryWorld& w) {
  world::Room* room = fixtureRoom(w, "box 0 0 0 6 4 8\nceilingstyle = flat ;\n");
  return *room;
}

}  // namespace

// The reference room is bound from w, which works because w is declared before it and so is
// already constructed.
OpeningWorld::OpeningWorld() : room(newRoom(w)) {
  room.plan.wallTexture = makeTexture({});
  std::fill(room.plan.stripColor, room.plan.stripColor + 4, 1.0f);
  // Tests may change the global profiles, for example by setting a count to 0, so all slots are
  // reset before the three arch profiles are filled in.
  for (auto& p : gTestProfiles) p = geometry::TrimProfile{};
  const uint32_t placements[3] = {world::kTrimArchVertical, world::kTrimArchHorizontal, world::kTrimArchThreshold};
  for (int k = 0; k < 3; ++k) {
    world::RoomTrim& trim = room.plan.trims[placements[k] - 1];
    trim.sizes[0] = 0.1f, trim.sizes[1] = 0.05f, trim.sizes[2] = 0.1f;
    trim.texture = makeTexture({});
    room.trimBatches[placements[k] - 1] = &trims[k].writer;
    gTestProfiles[placements[k] - 1] = squareArchProfile(0.1f, 0.05f, 0.1f);
  }
  geometry::setTrimProfileSource(&testProfileSource);
}

// The trims are destroyed before w, which holds the room; clearing the pointers first leaves the
// room none to dead writers.
OpeningWorld::~OpeningWorld() {
  for (auto*& writer : room.trimBatches) writer = nullptr;
  geometry::setTrimProfileSource(nullptr);
}

world::WallOpening OpeningWorld::doorway(int32_t topKind) {
  world::WallOpening o;
  o.openingTopKind = topKind;
  o.openingStyle = 8;
  o.archWidth = 1.0f;
  o.archHeight = 1.9f;
  o.archDepth = 0.25f;
  o.sill = 0.0f;
  o.faceRows = o.faceColumns = 6;
  o.pieceHeight = 3.0f;
  o.pieceLength = 2.0f;
  o.openBack = 1;
  return o;
}

void OpeningWorld::setTrim(world::WallOpening& opening, uint32_t which, float s0, float s1, float s2, float s3) {
  float* sizes = opening.trims[which].sizes;
  sizes[0] = s0, sizes[1] = s1, sizes[2] = s2, sizes[3] = s3;
}

namespace {

// Resetting the counts is enough: old bytes stay in the arrays, but data() copies nothing beyond
// the counts.
void clearTrims(OpeningWorld& o) {
  for (TestBatch& b : o.trims) b.writer.pendingVertices = b.writer.pendingIndices = 0;
}

}  // namespace

void expectSameRebuilds(OpeningWorld& o, OpeningBuilderCall build, const world::WallOpening& opening,
                        uint32_t trimBatches) {
  SurfaceData first[3];
  for (int pass = 0; pass < 2; ++pass) {
    clearTrims(o);
    // Both passes start from the same random state, and from a fresh copy of the opening because
    // the builder may write to it. Without either, a difference could come from the input instead
    // of the builder.
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 4242);
    world::WallOpening op = opening;
    TestBatch wall;
    // A turn about the y axis without scaling, as 0.6 * 0.6 + 0.8 * 0.8 = 1, plus a shift.
    const core::Matrix turned{{{0.6f, 0, 0.8f, 0}, {0, 1, 0, 0}, {-0.8f, 0, 0.6f, 0}, {3.1f, 0.2f, 1.7f, 1}}};
    ASSERT_TRUE(build(o.room, op, turned, o.span, 2.5f, wall.writer));
    const SurfaceData now[3] = {wall.data(), o.trims[0].data(), o.trims[1].data()};
    for (int k = 0; k < 3; ++k) {
      // Entry 0 is the wall and is compared whatever the mask; entry k stands for bit k - 1, so a
      // mask of 3 covers both trims.
      if (k > 0 && !(trimBatches & (1u << (k - 1)))) continue;
      if (pass == 0) {
        first[k] = now[k];
        continue;
      }
      ASSERT_FALSE(now[k].vertices.empty()) << k;
      const world::DrawRange range{0, int32_t(now[k].vertices.size()), 0, int32_t(now[k].indices.size() / 3)};
      EXPECT_TRUE(sameRangeBytes(first[k], range, now[k], range)) << k;
    }
  }
}

void expectFailures(OpeningWorld& o, OpeningBuilderCall build, const world::WallOpening& opening) {
  world::WallOpening op = opening;
  TestBatch small(100);
  EXPECT_FALSE(build(o.room, op, o.placement, o.span, 0.0f, small.writer));
  // The refused build may already have appended to the trims, which would spoil the check for zero
  // vertices below.
  clearTrims(o);
  const render::TextureHandle texture = o.room.plan.wallTexture;
  o.room.plan.wallTexture = render::kNoTexture;
  TestBatch wall;
  const uint32_t before = terrainDraws();
  EXPECT_FALSE(build(o.room, op, o.placement, o.span, 0.0f, wall.writer));
  EXPECT_EQ(terrainDraws(), before);
  EXPECT_EQ(wall.vertexCount() + o.trims[0].vertexCount() + o.trims[1].vertexCount(), 0u);
  o.room.plan.wallTexture = texture;
}

}  // namespace geometry_testing

// Masonry: stones kept out of the doorways of all four walls (and squashed
// against their sides), the edge shading, the piece picks and their random
// draws, the frames of walls beyond the rectangle, and the data that would
// otherwise never end a course.
#include "geometry/walls/masonry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "geometry/walls/terrain_walls.h"
#include "tests/geometry/support/mesh_check.h"
#include "tests/geometry/walls/walls_test_world.h"
#include "world/registry/wall_construction.h"
#include "world/rooms/room_surface_support.h"

namespace {

using geometry_testing::SurfaceData;
using geometry_testing::WallsWorld;

// 12 x 8 m, 2 m panels, 3 m courses; walls 0 and 2 of four slots, 1 and 3 of six.
const char* kHall =
    "box 0 0 0 12 4 8\n"
    "segment 2 3 4 0.5\n"
    "wallstyle = flat ;\n";

// A doorway by wall and slot. Slots are 2 m wide and counted from the wall's own start, so slot 4
// of wall 3 has its middle at 9 m.
struct Doorway {
  int32_t wall, slot;
};
// Not mirrored on any wall: wall 2 starts at the far corner.
constexpr Doorway kDoorways[] = {{0, 0}, {1, 1}, {2, 0}, {3, 4}};
// Narrower than a 2 m slot and lower than the 3 m of masonry, so stones have to be laid on both
// sides of a doorway and above it.
constexpr float kDoorWidth = 1.2f, kDoorHeight = 2.0f;

// A hall with masonry switched on and three stone pieces of different widths, 0.6, 0.4 and 0.5 m,
// all 0.3 m deep. The panels are recorded and lay no faces here, so the wall range holds stones
// alone. Tests change the pieces or add doorways first, then build, then read the stones back.
struct Masonry : testing::Test {
  WallsWorld w;
  world::Room* room = nullptr;
  void SetUp() override {
    // The pieces live in a global table that outlasts a test, so what an earlier test left there
    // has to go first.
    geometry_testing::clearWallPieces();
    geometry_testing::addWallPiece(0.6f, 0.3f, 0.3f);
    geometry_testing::addWallPiece(0.4f, 0.3f, 0.3f);
    geometry_testing::addWallPiece(0.5f, 0.25f, 0.3f);
    room = w.room(kHall);
    ASSERT_NE(room, nullptr);
    // Added to the style bits the room already has; replacing them would lose what the room's text
    // set.
    room->plan.openingStyle |= geometry::kWallMasonry;
  }
  // Puts one doorway into each wall. It only fills the room's opening list, so it has to run
  // before buildWalls to have an effect.
  void addDoorways() {
    for (const Doorway& d : kDoorways) {
      world::WallOpening o;
      // Fills in the defaults first; the fields set below would be overwritten if it came later.
      world::initWallOpening(o);
      o.wallIndex = d.wall, o.slotIndex = d.slot, o.storey = 0;
      o.openingTopKind = 16;
      o.archWidth = kDoorWidth, o.archHeight = kDoorHeight;
      world::appendWallOpening(room->exitOpenings, o);
    }
  }
  // The stones of the last build, cut out of the slot's shared vertex buffer by the wall range.
  std::vector<render::LitVertex> stones() {
    const SurfaceData data = w.kind(*room, 0);
    const world::DrawRange& r = room->drawRanges[world::kWallRange];
    // With nothing laid the range may be unset, and its first vertex must not be used to move an
    // iterator.
    if (r.vertexCount <= 0) return {};
    return {data.vertices.begin() + r.firstVertex, data.vertices.begin() + r.firstVertex + r.vertexCount};
  }
  // Along wall s from its start, and out of the room from its inner face.
  float along(uint32_t s, const render::LitVertex& v) const {
    const world::WallSegment& g = room->wallSegments.items[s];
    return (v.x - g.start.x) * g.direction.x + (v.z - g.start.z) * g.direction.z;
  }
  // Zero on the inner face, positive into the wall: a vertex at the back of an untilted stone
  // gives 0.3.
  float out(uint32_t s, const render::LitVertex& v) const {
    const world::WallSegment& g = room->wallSegments.items[s];
    return (v.x - g.start.x) * g.outwardNormal.x + (v.z - g.start.z) * g.outwardNormal.z;
  }
  // The wall a stone vertex belongs to: the one whose slab it lies in.
  int32_t wallOf(const render::LitVertex& v) const {
    // The first wall that fits wins. Near a corner a vertex can lie in the slabs of two walls,
    // which is why both ends of a wall are left out below; such a vertex gets -1 and callers skip
    // it.
    for (uint32_t s = 0; s < 4; ++s) {
      const float d = along(s, v), o = out(s, v);
      const float length = room->wallSegments.items[s].panelCount * 2.0f;
      // The stones are 0.3 m deep; the slab is taken wider, from -0.1 to 0.45, so that tilted
      // stones still count.
      if (o > -0.1f && o < 0.45f && d > 0.02f && d < length - 0.02f) return static_cast<int32_t>(s);
    }
    return -1;
  }
};

// Checks every stone vertex against all four doorways, then looks at whole triangles, since a face
// could span a doorway while its corners stay outside.
TEST_F(Masonry, NoStoneReachesIntoADoorwayOnAnyWallAndStonesAtItsSidesAreSquashed) {
  addDoorways();
  ASSERT_TRUE(w.buildWalls(*room));
  const std::vector<render::LitVertex> v = stones();
  // Makes sure there is something to check; with no stones the loops below would pass without
  // testing anything.
  ASSERT_GT(v.size(), 1000u);
  int32_t onSides[4] = {0, 0, 0, 0};
  for (const render::LitVertex& p : v) {
    for (const Doorway& d : kDoorways) {
      // The doorway is centred in its slot. Slot 0 gives 0.5 * 2 - 0.6 = 0.4 to 1.6 m, slot 4
      // gives 8.4 to 9.6 m.
      const float start = (d.slot + 0.5f) * 2.0f - kDoorWidth / 2, end = start + kDoorWidth;
      const float a = along(d.wall, p), o = out(d.wall, p);
      if (o < -0.1f || o > 0.45f) continue;  // not in this wall
      // The margin of 1e-4 lets stones touch the sides and the top of the doorway, which squashed
      // stones are meant to do.
      const bool inside = a > start + 1e-4f && a < end - 1e-4f && p.y > 1e-4f && p.y < kDoorHeight - 1e-4f;
      EXPECT_FALSE(inside) << "wall " << d.wall << " at " << a << ", " << p.y;
      // Counts vertices lying exactly on a side. Staying 0.1 m away from floor and top keeps out
      // stones that merely rest on the doorway's upper edge.
      if ((std::fabs(a - start) < 1e-4f || std::fabs(a - end) < 1e-4f) && p.y > 0.1f && p.y < kDoorHeight - 0.1f) {
        ++onSides[d.wall];
      }
    }
  }
  for (int32_t s = 0; s < 4; ++s) EXPECT_GT(onSides[s], 0) << "stones squashed against wall " << s << "'s doorway";
  const SurfaceData data = w.kind(*room, 0);
  const geometry_testing::MeshCheck check(data, room->drawRanges[world::kWallRange]);
  // Squashing only ever shortens a stone: none is stretched across a
  // doorway, as moving one that only crosses the top sideways would.
  for (uint32_t t = 0; t < check.triangleCount(); ++t) {
    // The first corner decides which wall a triangle belongs to; triangles at the room's corners
    // are passed over.
    const int32_t s = wallOf(check.corner(t, 0));
    if (s < 0) continue;
    float lo = 1e9f, hi = -1e9f;
    for (int k = 0; k < 3; ++k) {
      lo = std::min(lo, along(static_cast<uint32_t>(s), check.corner(t, k)));
      hi = std::max(hi, along(static_cast<uint32_t>(s), check.corner(t, k)));
    }
    // The widest piece is 0.6 m, and 0.05 m is allowed for the tilt. A stone pulled across the 1.2
    // m doorway would be far longer.
    EXPECT_LT(hi - lo, 0.65f) << "a face on wall " << s << " from " << lo << " to " << hi;
  }
  // Comparing with an empty list, rather than asking for empty(), prints the check's messages when
  // it fails.
  EXPECT_EQ(check.rangeInBuffers(), std::vector<std::string>{});
  EXPECT_EQ(check.finiteValues(), std::vector<std::string>{});
  EXPECT_EQ(check.indicesInBatch(), std::vector<std::string>{});
  EXPECT_EQ(check.windingAgainstNormals(), std::vector<std::string>{});
}

// Reads the shading from the vertex colours by position: dark near the floor and at the back,
// plain white in the middle of the inner face.
TEST_F(Masonry, StonesDarkenTowardsTheirBackAndAlongTheWallsEdges) {
  ASSERT_TRUE(w.buildWalls(*room));
  const std::vector<render::LitVertex> v = stones();
  ASSERT_FALSE(v.empty());
  int32_t white = 0, edge = 0;
  for (const render::LitVertex& p : v) {
    const int32_t s = wallOf(p);
    // The colour is packed into 32 bits with red in bits 16 to 23. Red stands in for the
    // brightness.
    const uint32_t red = (p.colour >> 16) & 0xFF;
    // Tested before the wall is looked up, so floor vertices in the room's corners, which belong
    // to no wall here, are checked as well.
    if (p.y < 0.07f - 1e-4f) {
      EXPECT_LE(red, 77u) << "at the floor";
      ++edge;
    }
    if (s < 0) continue;
    const float a = along(static_cast<uint32_t>(s), p), o = out(static_cast<uint32_t>(s), p);
    const float length = room->wallSegments.items[s].panelCount * 2.0f;
    // The inner face of an untilted stone, away from every edge: white.
    if (std::fabs(o) < 1e-5f && a > 0.7f && a < length - 0.7f && p.y > 0.4f && p.y < 2.6f) {
      // Vertices exactly on the inner face, at least 0.7 m from the wall's ends and 0.4 m from the
      // floor and the 3 m top, are out of reach of the edge shading.
      EXPECT_EQ(p.colour, 0xFFFFFFFFu) << a << " " << p.y;
      ++white;
    }
    // The back of every stone is dark.
    if (o > 0.3f - 1e-4f && o < 0.3f + 1e-4f) {
      // All pieces are 0.3 m deep, so this narrow band is the back of the untilted stones. A red
      // of 1 is allowed for rounding.
      EXPECT_LE(red, 1u);
    }
  }
  // Both kinds of vertices must have turned up, or the expectations above were never tried.
  EXPECT_GT(white, 100);
  EXPECT_GT(edge, 10);
}

// Works out from the finished mesh which piece each stone was and compares neighbours in laying
// order. The comparison runs on from one course to the next within a wall.
TEST_F(Masonry, NoPickRepeatsWhileAnotherPieceExists) {
  ASSERT_TRUE(w.buildWalls(*room));
  const std::vector<render::LitVertex> v = stones();
  // Anything but a multiple of 24 would shift the stones against the steps of the loop below.
  ASSERT_EQ(v.size() % 24, 0u);
  // Each stone is 24 vertices; its length along its wall tells the piece.
  int32_t lastWall = -1, lastPiece = -1, pairs = 0;
  for (size_t i = 0; i < v.size(); i += 24) {
    int32_t s = -1;
    float lo = 1e9f, hi = -1e9f;
    for (size_t k = i; k < i + 24; ++k) {
      // The first vertex that can be placed names the wall; others of the same stone may lie too
      // near the wall's end to be placed.
      if (s < 0) s = wallOf(v[k]);
    }
    if (s < 0) continue;
    for (size_t k = i; k < i + 24; ++k) {
      lo = std::min(lo, along(static_cast<uint32_t>(s), v[k]));
      hi = std::max(hi, along(static_cast<uint32_t>(s), v[k]));
    }
    const float width = hi - lo;
    // The limits lie halfway between the widths 0.4, 0.5 and 0.6 m. The numbers follow the order
    // in which SetUp added the pieces: 0 is 0.6, 1 is 0.4, 2 is 0.5.
    const int32_t piece = width > 0.55f ? 0 : width > 0.45f ? 2 : 1;
    // The last stone of a course may be cut by nothing but stands past the wall's end;
    // a repeat is only possible across walls, whose choice starts afresh.
    if (s == lastWall) {
      EXPECT_NE(piece, lastPiece) << "stone at " << lo << " on wall " << s;
      ++pairs;
    }
    lastWall = s, lastPiece = piece;
  }
  EXPECT_GT(pairs, 500);
}

// Replays the expected random draws on a copy of the generator and compares the final states. One
// draw more or less, or a draw for picking the only piece, would leave the two apart.
TEST_F(Masonry, OnePieceDrawsNoPickAndTheDrawsFollowThePiecesLaid) {
  geometry_testing::clearWallPieces();
  geometry_testing::addWallPiece(0.5f, 0.25f, 0.3f);
  // Has to be copied before the build, while both generators are still in the same state.
  core::RandomChannels expected = core::gRandomChannels();
  world::DrawRange range;
  {
    ASSERT_TRUE(world::acquireRoomRenderCache(*room));
    render::VertexBatchWriter* writer = w.world.renderer->lockGeometryBatch(0, room->renderCacheId, room->id());
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(geometry::buildMasonryPieces(*room, room->wallSegments.items[1], *writer));
    // Wall 1 is 12 m long and the piece 0.5 m wide, which makes 24 stones; 3 m by 0.25 m makes 12
    // courses. At 24 vertices a stone that is 6912.
    EXPECT_EQ(writer->pendingVertexCount(), 24u * 24u * 12u) << "24 stones a course, 12 courses";
    w.world.renderer->commitGeometryBatch(0, writer, room->id());
  }
  // Per stone: two texture offsets and the tilt chance, and three tilts one time in five.
  for (int stone = 0; stone < 24 * 12; ++stone) {
    expected.randomUniform(core::kRandomTerrain);
    expected.randomUniform(core::kRandomTerrain);
    // The chance is drawn for every stone, but the three tilts only when it falls below 0.2, so
    // the number of draws depends on the values and has to be replayed stone by stone.
    if (expected.randomUniform(core::kRandomTerrain) < 0.2f) {
      for (int k = 0; k < 3; ++k) expected.randomFloat(core::kRandomTerrain, -0.05f, 0.05f);
    }
  }
  EXPECT_EQ(core::gRandomChannels().randomChannelState(core::kRandomTerrain),
            expected.randomChannelState(core::kRandomTerrain));
}

// Each wall of this room is a single 2 m panel. An opening of 1.95 m leaves 0.025 m on each side
// and no stones are laid; one of 1.5 m leaves 0.25 m and they are.
TEST_F(Masonry, AWallFilledByOneFullWidthLintelGetsNone) {
  world::Room& small = *w.room("box 0 0 0 2 4 2\nsegment 2 3 4 0.5\nwallstyle = lintel ;\narchwidth = 1.95 ;\n");
  // This is a second room, so it needs the masonry bit that SetUp gave to the fixture's own.
  small.plan.openingStyle |= geometry::kWallMasonry;
  ASSERT_TRUE(w.buildWalls(small));
  EXPECT_EQ(small.drawRanges[world::kWallRange].vertexCount, 0);
  small.plan.archWidth = 1.5f;
  ASSERT_TRUE(w.buildWalls(small));
  EXPECT_GT(small.drawRanges[world::kWallRange].vertexCount, 0);
}

// Builds stones on a diagonal wall whose index is not one of the rectangle's four. A frame looked
// up by index would put them elsewhere.
TEST_F(Masonry, WallsBeyondTheRectangleTakeTheirFrameFromTheirOwnAxes) {
  world::WallSegment s = room->wallSegments.items[0];
  s.index = 5;
  // Two panels of 2 m, so the wall is 4 m long.
  s.panelCount = 2;
  s.start = {3.0f, 0.0f, 1.0f};
  const float r = std::sqrt(0.5f);
  s.direction = {r, 0.0f, r};
  s.outwardNormal = {r, 0.0f, -r};  // direction x up
  ASSERT_TRUE(world::acquireRoomRenderCache(*room));
  render::VertexBatchWriter* writer = w.world.renderer->lockGeometryBatch(0, room->renderCacheId, room->id());
  ASSERT_NE(writer, nullptr);
  // The vertices go into the slot's buffer from here on. Both this and the count are taken before
  // the commit hands the writer back.
  const uint32_t base = writer->vertexBaseOf();
  ASSERT_TRUE(geometry::buildMasonryPieces(*room, s, *writer));
  const uint32_t n = writer->pendingVertexCount();
  w.world.renderer->commitGeometryBatch(0, writer, room->id());
  ASSERT_GT(n, 0u);
  const SurfaceData data = w.kind(*room, 0);
  for (uint32_t i = base; i < base + n; ++i) {
    const render::LitVertex& p = data.vertices[i];
    // Undoes the wall's placement: the offset from its start is projected on its direction, and on
    // the next line on its outward normal.
    const float a = (p.x - 3.0f) * r + (p.z - 1.0f) * r;
    const float o = (p.x - 3.0f) * r - (p.z - 1.0f) * r;
    EXPECT_GT(a, -0.1f);
    // The wall's 4 m, plus up to 0.6 m for a last stone standing past the end, plus 0.1 m for
    // tilt.
    EXPECT_LT(a, 4.7f);
    EXPECT_GT(o, -0.1f);
    EXPECT_LT(o, 0.4f);
  }
}

// A course ends when its stones have filled the length, and the wall when its courses have filled
// the height. A piece of no width or no height would add nothing to one of these, so the build
// must leave it out and still succeed.
TEST_F(Masonry, DataThatWouldNeverEndACourseLaysWhatItCan) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 3>> pieces;  // (0, 0, 0): a piece whose mesh is missing
    bool stones;
  } cases[] = {
      {"a piece without a mesh", {{0, 0, 0}}, false},
      {"a flat piece", {{0.5f, 0.0f, 0.3f}}, false},
      {"a piece of no width beside a good one", {{0.0f, 0.3f, 0.3f}, {0.5f, 0.25f, 0.3f}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    geometry_testing::clearWallPieces();
    for (const auto& p : c.pieces) {
      // Only a zero width and a zero height together stand for the missing mesh. The flat piece
      // and the one of no width each keep one size and go through addWallPiece.
      if (p[0] == 0 && p[1] == 0) {
        auto* empty = new world::WallPiece;
        empty->prepared = 1;
        core::appendToPtrArray(world::gWallConstructionTable().entries[0].standard, empty);
      } else {
        geometry_testing::addWallPiece(p[0], p[1], p[2]);
      }
    }
    ASSERT_TRUE(w.buildWalls(*room));
    // One usable piece is enough: the third case still gets its stones from the good piece.
    EXPECT_EQ(room->drawRanges[world::kWallRange].vertexCount > 0, c.stones);
  }
  // A wall of no length lays nothing.
  world::WallSegment none = room->wallSegments.items[0];
  none.panelCount = 0;
  ASSERT_TRUE(world::acquireRoomRenderCache(*room));
  render::VertexBatchWriter* writer = w.world.renderer->lockGeometryBatch(0, room->renderCacheId, room->id());
  // Laying nothing on a wall of no length counts as success, unlike the missing texture tested
  // further down.
  ASSERT_TRUE(geometry::buildMasonryPieces(*room, none, *writer));
  EXPECT_EQ(writer->pendingVertexCount(), 0u);
  // An empty batch has to be committed as well, to close it.
  w.world.renderer->commitGeometryBatch(0, writer, room->id());
}

TEST_F(Masonry, NoPiecesNoMasonryLoggedOnce) {
  geometry_testing::clearWallPieces();
  ASSERT_TRUE(w.buildWalls(*room));
  ASSERT_TRUE(w.buildWalls(*room));
  EXPECT_EQ(room->drawRanges[world::kWallRange].vertexCount, 0);
  // The whole log is compared after two builds, so a second copy of the line would fail this.
  EXPECT_EQ(w.world.logText(), "geometry: the wall construction has no pieces; walls are built without masonry\r\n");
  // 20 slots with an inner and a back face each. Missing masonry takes nothing from the panels.
  EXPECT_EQ(w.panels.size(), 40u) << "the walls themselves are built";
}

// Here the builder reports failure, and it must do so before writing any vertex, so that the batch
// can still be closed empty.
TEST_F(Masonry, NoWallTextureFailsTheMasonry) {
  room->plan.wallTexture = render::kNoTexture;
  ASSERT_TRUE(world::acquireRoomRenderCache(*room));
  render::VertexBatchWriter* writer = w.world.renderer->lockGeometryBatch(0, room->renderCacheId, room->id());
  EXPECT_FALSE(geometry::buildMasonryPieces(*room, room->wallSegments.items[0], *writer));
  EXPECT_EQ(writer->pendingVertexCount(), 0u);
  w.world.renderer->commitGeometryBatch(0, writer, room->id());
}

}  // namespace

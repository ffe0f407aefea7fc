// One tiled panel: vertex layout and facing, world coordinates running on
// across cells and panels, the random draws of each texture kind, tones and
// normals, corner shading, Wang cells, and a full writer; then the flat
// ceiling of a fixture room.
#include "geometry/surfaces/tiled_surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "render/texture_atlas.h"
#include "tests/geometry/support/mesh_check.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using core::Vector3;
using geometry_testing::makeTexture;
using geometry_testing::MeshCheck;
using geometry_testing::terrainDraws;
using geometry_testing::TextureSettings;

// A vertex writer over plain memory, so a test can read back what was laid. The writer keeps a raw
// pointer into the vector: resizing the vector, or using a copy of the batch after the source is
// gone, would leave that pointer dangling. Entries from count() onwards were not written by the
// builder.
struct CpuBatch {
  std::vector<render::LitVertex> vertices;
  render::VertexBatchWriter writer;
  explicit CpuBatch(uint32_t capacity = 4096) : vertices(capacity) {
    writer.vertexWrite = vertices.data();
    writer.vertexCapacity = capacity;
  }
  uint32_t count() const { return writer.pendingVertices; }
};

// The room is left unfinished here: tests set textures and tint on its plan and call the panel
// builder directly, so terrain draws counted around a call belong to that call.
struct TiledSurface : testing::Test {
  geometry_testing::GeometryWorld w;
  world::Room* room = nullptr;
  void SetUp() override {
    room = geometry_testing::fixtureRoom(w, "box 0 0 0 8 4 8\n");
    ASSERT_NE(room, nullptr);
    std::fill(room->plan.stripColor, room->plan.stripColor + 4, 1.0f);  // the tint the room build sets
  }
  // Floor and ceiling share one texture, so a test can switch surface code without other settings
  // changing. The channel floor's texture is left alone.
  void setTexture(const TextureSettings& s) {
    room->plan.floorTexture = makeTexture(s);
    room->plan.ceilingTexture = room->plan.floorTexture;
  }
  // Panel x0..x1, z0..z1 at height 1.
  bool lay(CpuBatch& batch, float x0, float x1, float z0, float z1, int32_t n, uint32_t shade = 0,
           int32_t code = geometry::kTiledFloor, const uint32_t* wang = nullptr, int32_t stride = 0) {
    // The two zeros after n place the panel at column 0, row 0 of the Wang codes, so a panel
    // further along needs a direct call with its own position.
    return geometry::buildTiledSurface(*room, Vector3{x0, 1, z0}, Vector3{x0, 1, z1}, Vector3{x1, 1, z0},
                                       Vector3{x1, 1, z1}, wang, n, 0, 0, stride, shade, batch.writer, code);
  }
};

// The y part of (b - a) x (c - a), positive when the triangle faces up. For corners (x, z) = (0,
// 2), (2, 2), (0, 0) it is 0 * 0 - 2 * (-2) = 4.
float crossY(const render::LitVertex& a, const render::LitVertex& b, const render::LitVertex& c) {
  return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

TEST_F(TiledSurface, PlainCellsFaceTheirSurfaceAndTheirCoordinatesRunOn) {
  setTexture({});
  // A half tint, unlike the white of SetUp, shows that the room's colour really reaches the
  // vertices.
  std::fill(room->plan.stripColor, room->plan.stripColor + 4, 0.5f);
  for (int32_t code : {geometry::kTiledFloor, geometry::kTiledCeiling}) {
    CpuBatch batch;
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(lay(batch, 0, 2, 0, 2, 2, 0, code));
    // Both panels go into one batch and meet at x = 2, where each must give u = 1. Coordinates
    // restarted per panel would give 0 on the second panel's side and show as a seam.
    ASSERT_TRUE(lay(batch, 2, 4, 0, 2, 2, 0, code));  // the next panel in x
    EXPECT_EQ(terrainDraws() - before, 2u) << "one dirt cell a panel, nothing else";
    ASSERT_EQ(batch.count(), 2u * 4u * 6u);
    const float facing = code == geometry::kTiledFloor ? 1.0f : -1.0f;
    for (uint32_t t = 0; t < batch.count(); t += 3) {
      const render::LitVertex &a = batch.vertices[t], &b = batch.vertices[t + 1], &c = batch.vertices[t + 2];
      EXPECT_GT(crossY(a, b, c) * facing, 0.0f) << "triangle " << t / 3;
      EXPECT_EQ(a.ny, facing);
    }
    for (uint32_t k = 0; k < batch.count(); ++k) {
      const render::LitVertex& v = batch.vertices[k];
      // u = x / umeters and v = -z / vmeters everywhere, across cells and panels.
      EXPECT_FLOAT_EQ(v.u, v.x / 2.0f);
      EXPECT_FLOAT_EQ(v.v, -v.z / 2.0f);
      EXPECT_EQ(v.y, 1.0f);
      EXPECT_EQ(v.colour, core::packColour(0.5f, 0.5f, 0.5f, 0.5f)) << "the room's tint";
    }
  }
}

TEST_F(TiledSurface, AtlasTexturesDrawCellsTonesAndTiltedNormalsByTheirSettings) {
  // The settings are positional. Each later case changes one field of the first: the seventh, the
  // fifth, then the eighth.
  struct Case {
    const char* name;
    TextureSettings settings;
    uint32_t drawsPerCell;
    bool toned;
  } cases[] = {
      // mirror draw, column, row, turn; tone 9 + 1; two normal tilts.
      {"atlas", {2, 2, 2, 2, 1, 0, 0, 0, 0, 1, 1}, 4 + 10 + 2, true},
      {"no rotation", {2, 2, 2, 2, 1, 0, 1, 0, 0, 1, 1}, 3 + 10 + 2, true},
      {"non-square cells turn not", {2, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1}, 3 + 10 + 2, true},
      {"no random tone", {2, 2, 2, 2, 1, 0, 0, 1, 0, 1, 1}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setTexture(c.settings);
    CpuBatch batch;
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(lay(batch, 0, 4, 0, 4, 2));
    // The leading 1 is the panel's dirt cell, drawn once however many cells follow. The first case
    // comes to 1 + 4 * 16 = 65 draws.
    EXPECT_EQ(terrainDraws() - before, 1 + 4 * c.drawsPerCell);
    bool tilted = false;
    for (uint32_t k = 0; k < batch.count(); ++k) {
      const render::LitVertex& v = batch.vertices[k];
      tilted |= v.nx != 0.0f || v.nz != 0.0f;
      EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-5f);
      if (!c.toned) {
        EXPECT_EQ(v.colour, 0xFFFFFFFFu) << "white and opaque";
      }
      EXPECT_EQ(v.colour >> 24, 0xFFu) << "tones keep alpha 1";
      // Each corner is a corner of one of the four cells.
      EXPECT_TRUE(v.u == 0.0f || v.u == 0.5f || v.u == 1.0f) << v.u;
    }
    // Tilted normals go with the random tone: switching the tone off drops its ten draws and the
    // two tilt draws together, and leaves normals upright.
    EXPECT_EQ(tilted, c.toned);
  }
}

TEST_F(TiledSurface, DirtCellsAndEmptyPanelsStillDraw) {
  setTexture({2, 2, 1, 1, 1, 1, 0, 0, 0, 2, 2});
  CpuBatch batch;
  const uint32_t before = terrainDraws();
  // Zero cells a side is valid input. The dirt cell is still chosen, so the channel advances even
  // though no vertex is laid; an early return before that choice would shift the draws of every
  // later panel.
  EXPECT_TRUE(lay(batch, 0, 2, 0, 2, 0));
  EXPECT_EQ(batch.count(), 0u);
  EXPECT_EQ(terrainDraws() - before, 3u) << "mirror, column and row of the dirt atlas";
}

TEST_F(TiledSurface, ShadeFlagsDarkenTheirEdgesOncePerFlag) {
  setTexture({});
  // Shade factors multiply: a corner on two flagged edges gets 0.3 * 0.3 = 0.09. The second case
  // reuses this value for the opposite corner, (x1, z1).
  const float x0z0 = 0.09f, edge = 0.3f;
  struct Case {
    uint32_t flags;
    float p1, p2, p3, p4;  // (x0, z1), (x1, z1), (x0, z0), (x1, z0)
  } cases[] = {
      {geometry::kShadeX0 | geometry::kShadeZ0, edge, 1.0f, x0z0, edge},
      {geometry::kShadeX1 | geometry::kShadeZ1, edge, x0z0, 1.0f, edge},
      {geometry::kShadeX0 | geometry::kShadeX1, edge, edge, edge, edge},
  };
  for (const Case& c : cases) {
    CpuBatch batch;
    ASSERT_TRUE(lay(batch, 0, 2, 0, 2, 1, c.flags));
    // Floor order P1 P2 P3 P3 P2 P4.
    const float expected[6] = {c.p1, c.p2, c.p3, c.p3, c.p2, c.p4};
    for (int k = 0; k < 6; ++k) {
      const float s = expected[k];
      // Alpha is scaled along with the colour, so all four channels carry the same factor.
      EXPECT_EQ(batch.vertices[k].colour, core::packColour(s, s, s, s)) << c.flags << " vertex " << k;
    }
  }
  // With two cells a side only the outer corners are shaded.
  CpuBatch batch;
  ASSERT_TRUE(lay(batch, 0, 2, 0, 2, 2, geometry::kShadeX0));
  // Cells take six vertices each, so 6 + 4 is the P2 corner of the second cell.
  EXPECT_EQ(batch.vertices[6 + 4].colour, 0xFFFFFFFFu) << "cell (1, 0) keeps its colour";
}

TEST_F(TiledSurface, WangCellsTakeTheirTileAndUnknownCodesTheFullCell) {
  setTexture({2, 2, 4, 3, 0, 1, 0, 0, 1, 1, 1});
  // One code per cell, in a row two cells wide: the first panel reads entry 0, and the second,
  // placed at column 1, reads entry 1.
  const uint32_t codes[2] = {render::wangTileCode(5), render::packWangCode(1, 1, 1, 1)};
  CpuBatch batch;
  const uint32_t before = terrainDraws();
  ASSERT_TRUE(lay(batch, 0, 4, 0, 2, 1, 0, geometry::kTiledFloor, codes, 2));
  ASSERT_TRUE(geometry::buildTiledSurface(*room, Vector3{2, 1, 0}, Vector3{2, 1, 2}, Vector3{4, 1, 0}, Vector3{4, 1, 2},
                                          codes, 1, 1, 0, 2, 0, batch.writer, geometry::kTiledFloor));
  // The codes are chosen before laying, so Wang cells take nothing from the channel here, neither
  // for a tile nor for tone and tilt.
  EXPECT_EQ(terrainDraws() - before, 2u) << "only the dirt cells";
  // Tile 5: column 1, row 1 of the 4 x 3 atlas; P3 = (x0, z0) takes corner c = (uLo, vHi).
  EXPECT_FLOAT_EQ(batch.vertices[2].u, 0.25f);
  // Tile 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so it spans u from 0.25 to 0.5 and v from 1/3 to
  // 2/3. P3 takes the high end of v.
  EXPECT_FLOAT_EQ(batch.vertices[2].v, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(batch.vertices[5].u, 0.5f);  // P4 = d
  // No tile has the second code: the whole image.
  EXPECT_FLOAT_EQ(batch.vertices[6 + 2].u, 0.0f);
  // The first panel filled six vertices, so the second starts at 6. Its P3 and P4 corners span u
  // from 0 to 1, with v at the high end.
  EXPECT_FLOAT_EQ(batch.vertices[6 + 2].v, 1.0f);
  EXPECT_FLOAT_EQ(batch.vertices[6 + 5].u, 1.0f);
}

TEST_F(TiledSurface, AFullWriterFailsOnlyForAWholeCell) {
  setTexture({});
  // 21 vertices are three whole cells and one triangle of the fourth. A cell that fits in part
  // still counts as success, so the result alone doesn't tell a caller that the panel is complete.
  CpuBatch partial(21);  // the last cell fits half
  EXPECT_TRUE(lay(partial, 0, 2, 0, 2, 2));
  EXPECT_EQ(partial.count(), 21u);
  // With no room left at the start of the third cell the build returns false, and the two cells
  // already written stay in the batch.
  CpuBatch full(12);  // two cells, the third refused whole
  EXPECT_FALSE(lay(full, 0, 2, 0, 2, 2));
  EXPECT_EQ(full.count(), 12u);
}

TEST_F(TiledSurface, NoTextureLaysNothing) {
  CpuBatch batch;
  const uint32_t before = terrainDraws();
  // Nothing in the fixture sets a texture for this code. The build then succeeds before the dirt
  // choice, so unlike a panel of zero cells it leaves the channel where it was.
  EXPECT_TRUE(lay(batch, 0, 2, 0, 2, 2, 0, geometry::kTiledChannelFloor));
  EXPECT_EQ(batch.count(), 0u);
  EXPECT_EQ(terrainDraws(), before);
}

struct FlatCeiling : testing::Test {
  geometry_testing::GeometryWorld w;
};

TEST_F(FlatCeiling, FacesDownAtTheTopAndCoversTheRoomOnce) {
  world::Room* room = geometry_testing::fixtureRoom(w, "box 0 0 0 12 4 8\nfloortilesperpanel = 2 ;\n");
  ASSERT_NE(room, nullptr);
  room->plan.ceilingTexture = makeTexture({});
  room->plan.floorStyle = 0x10;  // a floor of no tiles
  room->plan.floorTexture = room->plan.ceilingTexture;
  // The textures and floor style have to be on the plan before this call, because it is what
  // builds the surfaces.
  ASSERT_TRUE(w.finish(*room, true));
  const world::DrawRange& range = room->drawRanges[world::kCeilingRange];
  const int32_t panels = room->plan.floorTilesX * room->plan.floorTilesZ;
  ASSERT_GT(panels, 0);
  // Two tiles a side make four cells of six vertices for each panel; 24 panels, for example, would
  // give 24 * 4 * 6 = 576.
  EXPECT_EQ(range.vertexCount, panels * 2 * 2 * 6);
  EXPECT_EQ(range.firstIndex, -1);
  const geometry_testing::SurfaceData data = w.surfaceData(*room, geometry::kSurfaceMain);
  MeshCheck check(data, range);
  EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
  const float box[6] = {0, 0, 0, 12, 4, 8};
  std::vector<geometry_testing::Ray> up = MeshCheck::downwardGrid(box, 13, 9);
  // The downward grid is turned round to start below the room and look up, since the ceiling's
  // faces point down. Only the ceiling's range is checked, so the floor can't add hits.
  for (geometry_testing::Ray& r : up) r.origin[1] = -1.0f, r.direction[1] = 1.0f;
  EXPECT_EQ(check.rayCoverage(up), std::vector<std::string>{});
  const geometry_testing::Bounds b = check.bounds();
  EXPECT_EQ(b.min[1], 4.0f);
  EXPECT_EQ(b.max[1], 4.0f);
  EXPECT_EQ(room->plan.ceilingNormal.y, -1.0f);
}

TEST_F(FlatCeiling, WithoutATextureBuildsNothingAndSucceeds) {
  world::Room* room = geometry_testing::fixtureRoom(w, "box 0 0 0 12 4 8\n");
  ASSERT_NE(room, nullptr);
  room->plan.floorStyle = 0x10;
  // Called directly rather than through finish, so the result is the ceiling builder's own. A
  // missing ceiling texture counts as success, whereas a tiled floor without its texture fails the
  // room.
  EXPECT_TRUE(geometry::buildFlatCeiling(*room, geometry::kCeilingFlat));
  EXPECT_EQ(room->drawRanges[world::kCeilingRange], world::DrawRange{});
}

}  // namespace

// The tiled floor: panel heights and the channel's rectangle, the floor and
// channel layers under the mesh checks and rays, the Terrain draws of each
// texture kind, Wang codes, shading at steps, the side walls handed to
// buildOpening along both walks, and a rebuild byte for byte.
#include "geometry/surfaces/tiled_floor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/openings/opening_dispatch.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "geometry/surfaces/tiled_surface.h"
#include "render/texture_atlas.h"
#include "tests/geometry/support/mesh_check.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using core::Vector3;
using geometry_testing::makeTexture;
using geometry_testing::MeshCheck;
using geometry_testing::terrainDraws;
using geometry_testing::TextureSettings;

struct Opening {
  int32_t topKind, styleFlags;
  uint32_t rowSegments, edgeShading;
  float archHeight, archWidth, panelHeight;
  core::Matrix placement;
  Vector3 span;
  float wallU;
};
std::vector<Opening> gOpenings;
bool gOpeningsFail = false;

bool recordOpening(world::Room&, world::WallOpening& o, const core::Matrix& placement, const Vector3& span, float wallU,
                   render::VertexBatchWriter&) {
  gOpenings.push_back(Opening{o.openingTopKind, o.openingStyle, o.faceRows, o.closedEdges, o.archHeight, o.archWidth,
                              o.pieceHeight, placement, span, wallU});
  return !gOpeningsFail;
}

struct TiledFloor : testing::Test {
  geometry_testing::GeometryWorld w;
  void SetUp() override {
    gOpenings.clear();
    gOpeningsFail = false;
    geometry::setOpeningBuilder(&recordOpening);
    // Only the floor's openings are recorded here.
    geometry::setSurfaceBuilder(geometry::SurfaceBuilder::kTerrainWalls, nullptr);
  }
  void TearDown() override {
    geometry::setOpeningBuilder(nullptr);
    geometry::resetSurfaceBuilders();
  }

  // A 2 m panelled room of the given box, no ceiling, the floor texture set.
  world::Room& room(float sx, float sz, const TextureSettings& floor = {}, float minY = 0.0f) {
    const std::string text = "box 0 " + std::to_string(minY) + " 0 " + std::to_string(sx) + " " +
                             std::to_string(minY + 4) + " " + std::to_string(sz) + "\nceilingstyle = none ;\n";
    world::Room* r = geometry_testing::fixtureRoom(w, text);
    EXPECT_NE(r, nullptr);
    r->plan.floorTexture = makeTexture(floor);
    r->plan.channelFloorTexture = makeTexture({});
    r->plan.floorTess = 1;
    return *r;
  }
  void channel(world::Room& r, float depth, float widthPercent = 0.33f, bool endToEnd = false) {
    r.plan.channelDepth = depth;
    r.plan.channelWidthPercent = widthPercent;
    r.plan.channelStyle = endToEnd ? 1 : 2;
  }
};

TEST_F(TiledFloor, TheChannelRectangleByPanelCountsWidthAndEnds) {
  struct Case {
    int32_t nx, nz;
    float widthPercent;
    bool endToEnd;
    geometry::ChannelRect expected;
  } cases[] = {
      {6, 3, 0.33f, false, {1, 4, 1, 1}},                                      // along x: k = 1, row (3 - 1) / 2
      {6, 3, 0.33f, true, {0, 5, 1, 1}},  {3, 6, 0.33f, false, {1, 1, 1, 4}},  // along z
      {4, 4, 0.5f, true, {1, 2, 0, 3}},                                        // square rooms run along z; k = 2
      {6, 4, 0.0f, false, {1, 4, 1, 1}},                                       // still one panel wide
      {6, 4, 1.0f, false, {1, 4, 0, 3}},                                       // k = 4: the whole depth
      {6, 4, 2.0f, true, {0, 5, 0, 3}},                                        // wider than the room covers it
      {5, 2, 0.33f, false, {1, 3, 0, 0}},                                      // k = 1 on two rows: (2 - 1) / 2 = 0
  };
  for (const Case& c : cases) {
    world::Room r;
    r.plan.floorTilesX = c.nx, r.plan.floorTilesZ = c.nz;
    r.plan.channelDepth = 0.5f;
    r.plan.channelWidthPercent = c.widthPercent;
    r.plan.channelStyle = c.endToEnd ? 1 : 2;
    const geometry::ChannelRect got = geometry::channelRect(r);
    const std::vector<int32_t> g = {got.firstX, got.lastX, got.firstZ, got.lastZ};
    const std::vector<int32_t> e = {c.expected.firstX, c.expected.lastX, c.expected.firstZ, c.expected.lastZ};
    EXPECT_EQ(g, e) << c.nx << " x " << c.nz << " " << c.widthPercent << " " << c.endToEnd;
  }
}

TEST_F(TiledFloor, HeightsAreSizedFromTheRoomAndRelativeToItsFloor) {
  world::Room r;
  r.plan.floorTilesX = 40, r.plan.floorTilesZ = 3;  // more than a fixed 32-wide grid holds
  r.plan.box.min.y = 1.5f;
  r.plan.channelDepth = 0.5f;
  r.plan.channelStyle = 2;
  geometry::FloorHeightGrid grid;
  geometry::computeFloorHeights(r, grid);
  ASSERT_EQ(grid.columns, 41);
  ASSERT_EQ(grid.rows, 4);
  EXPECT_EQ(grid.at(0, 1), 1.5f);
  EXPECT_EQ(grid.at(1, 1), 1.0f);
  EXPECT_EQ(grid.at(38, 1), 1.0f);
  EXPECT_EQ(grid.at(39, 1), 1.5f);
  EXPECT_EQ(grid.at(40, 1), 1.5f) << "the column beyond the room is plain floor";
  EXPECT_EQ(grid.at(5, 3), 1.5f);
}

TEST_F(TiledFloor, APlainFloorFacesUpMeetsEveryRayOnceAndDrawsOneDirtCellAPanel) {
  world::Room& r = room(12, 8);
  r.plan.floorTess = 3;
  const uint32_t before = terrainDraws();
  ASSERT_TRUE(w.finish(r, true));
  const world::DrawRange& range = r.drawRanges[world::kFloorRange];
  const int32_t panels = r.plan.floorTilesX * r.plan.floorTilesZ;
  EXPECT_EQ(range.vertexCount, panels * 9 * 6);
  EXPECT_EQ(range.firstIndex, -1);
  EXPECT_EQ(terrainDraws() - before, static_cast<uint32_t>(panels));
  const geometry_testing::SurfaceData data = w.surfaceData(r, geometry::kSurfaceMain);
  MeshCheck check(data, range);
  EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
  const float box[6] = {0, 0, 0, 12, 4, 8};
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(box, 17, 11)), std::vector<std::string>{});
  EXPECT_EQ(check.bounds().max[1], 0.0f);
  // Coordinates run on across panels: u = x / 2 on every vertex.
  for (uint32_t k = 0; k < static_cast<uint32_t>(range.vertexCount); ++k) {
    const render::LitVertex& v = data.vertices[range.firstVertex + k];
    EXPECT_FLOAT_EQ(v.u, v.x / 2.0f);
    EXPECT_FLOAT_EQ(v.v, -v.z / 2.0f);
  }
  // No channel: no batch of kinds 1 and 3, their ranges untouched.
  EXPECT_EQ(r.drawRanges[world::kChannelFloorRange], world::DrawRange{});
  EXPECT_EQ(r.drawRanges[world::kChannelWallRange], world::DrawRange{});
  EXPECT_TRUE(w.surfaceData(r, geometry::kSurfaceChannelFloor).vertices.empty());
  EXPECT_TRUE(gOpenings.empty());
}

TEST_F(TiledFloor, DrawsPerPanelForEachTextureKind) {
  struct Case {
    const char* name;
    TextureSettings floor;
    uint32_t drawsPerPanel;  // 2 m panels, 1 m repeats for atlases: 2 x 2 cells
  } cases[] = {
      {"plain", {}, 1},
      {"atlas", {1, 1, 2, 2, 1, 0, 0, 0, 0, 1, 1}, 1 + 4 * (4 + 10 + 2)},
      {"atlas without rotation", {1, 1, 2, 2, 1, 0, 1, 0, 0, 1, 1}, 1 + 4 * (3 + 10 + 2)},
      {"atlas without tones", {1, 1, 2, 2, 1, 0, 0, 1, 0, 1, 1}, 1 + 4 * 4},
      {"dirt atlas", {2, 2, 1, 1, 1, 1, 0, 0, 0, 2, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world::Room& r = room(8, 4, c.floor);
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(w.finish(r, true));
    EXPECT_EQ(terrainDraws() - before, 8 * c.drawsPerPanel);
  }
  // Wang floors add the codes' draws: per cell two, and one more in the
  // first cell row and in the first cell column (8 x 4 cells).
  world::Room& r = room(8, 4, {1, 1, 4, 3, 0, 1, 0, 0, 1, 1, 1});
  const uint32_t before = terrainDraws();
  ASSERT_TRUE(w.finish(r, true));
  EXPECT_EQ(terrainDraws() - before, 32 * 2 + 8 + 4 + 8 * 1);
  // More than two repeats wide: no cells, no Wang draws, the dirt draws only.
  world::Room& none = room(8, 4, {5, 5, 4, 3, 0, 1, 0, 0, 1, 1, 1});
  const uint32_t start = terrainDraws();
  ASSERT_TRUE(w.finish(none, true));
  EXPECT_EQ(terrainDraws() - start, 8u);
  EXPECT_EQ(none.drawRanges[world::kFloorRange], world::DrawRange{}) << "nothing laid";
}

TEST_F(TiledFloor, WangCodesAreTilesWhoseEdgesAgree) {
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 2024);
  const int32_t cx = 9, cz = 7;
  const std::vector<uint32_t> codes = geometry::chooseWangCodes(cx, cz);
  ASSERT_EQ(codes.size(), size_t(cx * cz));
  render::TexCoord a, b, c, d;
  int checked = 0;
  // Byte 0 (lowest) faces the previous cell in x, 2 the next; 1 the next in z, 3 the previous.
  auto edge = [](uint32_t code, int k) { return (code >> (8 * k)) & 0xFF; };
  for (int32_t z = 0; z < cz; ++z) {
    for (int32_t x = 0; x < cx; ++x) {
      const uint32_t code = codes[z * cx + x];
      EXPECT_TRUE(render::wangTileUVs(code, a, b, c, d)) << std::hex << code;
      if (x > 0) {
        EXPECT_EQ(edge(code, 0), edge(codes[z * cx + x - 1], 2)) << x << "," << z;
      }
      if (z > 0) {
        EXPECT_EQ(edge(code, 3), edge(codes[(z - 1) * cx + x], 1)) << x << "," << z;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, cx * (cz - 1));
}

TEST_F(TiledFloor, NoFloorTextureFails) {
  world::Room& r = room(8, 4);
  render::gTextureManager().releaseTexture(&r.plan.floorTexture);
  EXPECT_FALSE(w.finish(r, true));
  EXPECT_EQ(r.drawRanges[world::kFloorRange], world::DrawRange{});
}

TEST_F(TiledFloor, TheChannelFloorLiesBelowAndRaysMeetOneLayer) {
  world::Room& r = room(12, 8);
  channel(r, 0.5f);
  ASSERT_TRUE(w.finish(r, true));
  const geometry_testing::SurfaceData floor = w.surfaceData(r, geometry::kSurfaceMain);
  const geometry_testing::SurfaceData sunk = w.surfaceData(r, geometry::kSurfaceChannelFloor);
  MeshCheck floorCheck(floor, r.drawRanges[world::kFloorRange]);
  MeshCheck channelCheck(sunk, r.drawRanges[world::kChannelFloorRange]);
  EXPECT_EQ(floorCheck.basicFaults(), std::vector<std::string>{});
  EXPECT_EQ(channelCheck.basicFaults(), std::vector<std::string>{});
  EXPECT_EQ(channelCheck.bounds().min[1], -0.5f);
  EXPECT_EQ(channelCheck.bounds().max[1], -0.5f);
  // 6 x 4 panels: the channel runs along x on row 1, columns 1 to 4.
  EXPECT_EQ(r.drawRanges[world::kChannelFloorRange].vertexCount, 4 * 6);
  EXPECT_EQ(r.drawRanges[world::kFloorRange].vertexCount, 20 * 6);
  const float box[6] = {0, 0, 0, 12, 4, 8};
  for (const geometry_testing::Ray& ray : MeshCheck::downwardGrid(box, 12, 8)) {
    const int hits = int(floorCheck.rayCoverage({ray}).empty()) + int(channelCheck.rayCoverage({ray}).empty());
    EXPECT_EQ(hits, 1) << ray.origin[0] << "," << ray.origin[2];
  }
}

TEST_F(TiledFloor, APanelExactlyAtTheThresholdIsBothFloorAndChannelFloor) {
  for (float minY : {0.0f, 2.0f}) {
    world::Room& r = room(12, 8, {}, minY);
    channel(r, 0.1f);
    ASSERT_TRUE(w.finish(r, true));
    EXPECT_EQ(r.drawRanges[world::kFloorRange].vertexCount, 24 * 6) << minY;
    EXPECT_EQ(r.drawRanges[world::kChannelFloorRange].vertexCount, 4 * 6) << minY;
  }
}

TEST_F(TiledFloor, PanelsDarkenAlongTheWallsAndAtTheFootOfEveryStepUp) {
  world::Room& r = room(12, 8);
  std::fill(r.plan.stripColor, r.plan.stripColor + 4, 1.0f);
  channel(r, 0.5f);
  ASSERT_TRUE(w.finish(r, true));
  const geometry_testing::SurfaceData sunk = w.surfaceData(r, geometry::kSurfaceChannelFloor);
  const world::DrawRange& range = r.drawRanges[world::kChannelFloorRange];
  // Every channel panel is lower than its neighbours across z, and the end
  // panels than the floor beyond them in x.
  for (int32_t k = 0; k < range.vertexCount; ++k) {
    const render::LitVertex& v = sunk.vertices[range.firstVertex + k];
    const bool endX = v.x == 2.0f || v.x == 10.0f;
    const uint32_t expected =
        endX ? core::packColour(0.09f, 0.09f, 0.09f, 0.09f) : core::packColour(0.3f, 0.3f, 0.3f, 0.3f);
    EXPECT_EQ(v.colour, expected) << v.x << "," << v.z;
  }
  // A floor corner panel: shaded on both wall sides.
  const geometry_testing::SurfaceData floor = w.surfaceData(r, geometry::kSurfaceMain);
  const render::LitVertex& p3 = floor.vertices[r.drawRanges[world::kFloorRange].firstVertex + 2];  // (0, 0)
  EXPECT_EQ(p3.colour, core::packColour(0.09f, 0.09f, 0.09f, 0.09f));
}

struct Frame {
  Vector3 x, z, origin, span;
  float wallU;
  int32_t topKind;
  uint32_t edges;
};

void expectFrame(const Opening& o, const Frame& f, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(std::vector<float>(o.placement.m[0], o.placement.m[0] + 3), (std::vector<float>{f.x.x, f.x.y, f.x.z}));
  EXPECT_EQ(std::vector<float>(o.placement.m[1], o.placement.m[1] + 3), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(std::vector<float>(o.placement.m[2], o.placement.m[2] + 3), (std::vector<float>{f.z.x, f.z.y, f.z.z}));
  EXPECT_EQ(std::vector<float>(o.placement.m[3], o.placement.m[3] + 3),
            (std::vector<float>{f.origin.x, f.origin.y, f.origin.z}));
  EXPECT_EQ((std::vector<float>{o.span.x, o.span.y, o.span.z}), (std::vector<float>{f.span.x, f.span.y, f.span.z}));
  EXPECT_EQ(o.wallU, f.wallU);
  EXPECT_EQ(o.topKind, f.topKind);
  EXPECT_EQ(o.edgeShading, f.edges);
}

TEST_F(TiledFloor, EveryHeightChangeOfBothWalksIsOneOpeningWithItsFrame) {
  // 6 x 4 panels of 2 m, longer in x: channel on row 1, columns 1 to 4.
  world::Room& r = room(12, 8);
  channel(r, 0.5f);
  ASSERT_TRUE(w.finish(r, true));
  // Walk A (row 1): down at x = 1, up at x = 5; walk B (columns 1 to 4):
  // down at z = 1, up at z = 2.
  ASSERT_EQ(gOpenings.size(), 2u + 4u * 2u);
  const Vector3 spanA{2, 0.5f, 0}, spanB{0, 0.5f, 2};
  expectFrame(gOpenings[0], {{0, 0, 1}, {-1, 0, 0}, {2, -0.5f, 2}, spanA, 2, 16, 4}, "A down");
  expectFrame(gOpenings[1], {{0, 0, -1}, {1, 0, 0}, {10, -0.5f, 4}, spanA, 2, 16, 4}, "A up");
  expectFrame(gOpenings[2], {{-1, 0, 0}, {0, 0, -1}, {4, -0.5f, 2}, spanB, 2, 2, 4}, "B down, column 1");
  expectFrame(gOpenings[3], {{1, 0, 0}, {0, 0, 1}, {2, -0.5f, 4}, spanB, 2, 2, 4}, "B up, column 1");
  expectFrame(gOpenings[9], {{1, 0, 0}, {0, 0, 1}, {8, -0.5f, 4}, spanB, 8, 2, 4}, "B up, column 4");
  for (const Opening& o : gOpenings) {
    EXPECT_FLOAT_EQ(o.panelHeight, 0.5f);
    EXPECT_FLOAT_EQ(o.archHeight, 0.4f);
    EXPECT_FLOAT_EQ(o.archWidth, 0.8f);  // min(0.75 x 2, 2 x 0.4)
    EXPECT_EQ(o.rowSegments, o.topKind == 16 ? 1u : 3u);
  }
  EXPECT_EQ(r.drawRanges[world::kChannelWallRange], world::DrawRange{}) << "the recording builder appends nothing";
}

TEST_F(TiledFloor, EndToEndChannelsMeetTheEndWallsAndShallowOnesGetNoNegativeSizes) {
  world::Room& r = room(8, 12);  // longer in z: the channel runs along z
  channel(r, 0.05f, 0.33f, true);
  ASSERT_TRUE(w.finish(r, true));
  // 4 x 6 panels, k = 1, column 1, rows 0 to 5: walk A steps down at x = 1
  // and up at x = 2 on every row; walk B down at z = 0 and up at z = 6.
  // Edge shading: a step down marks the room's first and last column, a
  // step up its first and last row, as the frames are laid out.
  ASSERT_EQ(gOpenings.size(), 6u * 2u + 2u);
  expectFrame(gOpenings[0], {{0, 0, 1}, {-1, 0, 0}, {2, -0.05f, 0}, {2, 0.05f, 0}, 0, 2, 4}, "A down, row 0");
  expectFrame(gOpenings[1], {{0, 0, -1}, {1, 0, 0}, {4, -0.05f, 2}, {2, 0.05f, 0}, 0, 2, 4 | 1}, "A up, row 0");
  expectFrame(gOpenings[12], {{-1, 0, 0}, {0, 0, -1}, {4, -0.05f, 0}, {0, 0.05f, 2}, 2, 16, 4}, "B down at the end");
  expectFrame(gOpenings[13], {{1, 0, 0}, {0, 0, 1}, {2, -0.05f, 12}, {0, 0.05f, 2}, 2, 16, 4}, "B up at the end");
  for (const Opening& o : gOpenings) {
    EXPECT_EQ(o.archHeight, 0.0f);
    EXPECT_EQ(o.archWidth, 0.0f);
  }
}

TEST_F(TiledFloor, ARaisedFloorGetsNoStepAtTheRoomsEdge) {
  world::Room& r = room(12, 8, {}, 3.0f);
  channel(r, 0.5f);
  ASSERT_TRUE(w.finish(r, true));
  EXPECT_EQ(gOpenings.size(), 10u);
  EXPECT_EQ(r.drawRanges[world::kChannelFloorRange].vertexCount, 4 * 6);
}

TEST_F(TiledFloor, AFailedSideWallFailsTheFloor) {
  world::Room& r = room(12, 8);
  channel(r, 0.5f);
  gOpeningsFail = true;
  EXPECT_FALSE(w.finish(r, true));
  EXPECT_EQ(gOpenings.size(), 1u);
}

TEST_F(TiledFloor, ANoisyAtlasFloorRebuildsByteForByte) {
  // Panels of 2.1 m: 1.05 m cells, whose edges no float holds exactly.
  world::Room& r = room(12.6f, 8.4f, {1, 1, 2, 2, 1, 0, 0, 0, 0, 2, 2});
  r.plan.floorCoarseness = 0.2f;
  channel(r, 0.5f);
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 31337);
  ASSERT_TRUE(w.finish(r, true));
  const geometry_testing::SurfaceData first = w.surfaceData(r, geometry::kSurfaceMain);
  const world::DrawRange firstRange = r.drawRanges[world::kFloorRange];
  MeshCheck check(first, firstRange);
  EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
  EXPECT_GT(check.bounds().max[1] - check.bounds().min[1], 0.0f) << "the noise moved the floor";
  // Shared corners move alike, so no ray from above or below slips through
  // a crack between cells or panels (the room's noisy rim kept clear of).
  const float inner[6] = {0.5f, 0, 0.5f, 12.1f, 4, 7.9f};
  std::vector<geometry_testing::Ray> rays = MeshCheck::downwardGrid(inner, 61, 41);
  const size_t down = rays.size();
  for (size_t k = 0; k < down; ++k) {
    geometry_testing::Ray up = rays[k];
    up.origin[1] = -100.0f, up.direction[1] = 1.0f;
    rays.push_back(up);
  }
  // The channel's panels are the other layer's: keep to rows 0 and 2.
  std::vector<geometry_testing::Ray> outside;
  for (const geometry_testing::Ray& ray : rays) {
    if (ray.origin[2] < 1.8f || ray.origin[2] > 4.6f) outside.push_back(ray);
  }
  EXPECT_EQ(check.rayCoverage(outside), std::vector<std::string>{});

  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 31337);
  world::rebuildRoomSurfaces(r, true);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(first, firstRange, w.surfaceData(r, geometry::kSurfaceMain),
                                               r.drawRanges[world::kFloorRange]));
}

}  // namespace

// Building an opening by its top kind, the flat panel (straight and along a
// tunnel's circle) and the prop model stretched over the slot.
#include "geometry/openings/opening_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/openings/flat_opening.h"
#include "render/prop_model_registry.h"
#include "tests/geometry/openings/opening_test_world.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using core::Vector3;
using geometry_testing::loftIndices;
using geometry_testing::loftVertices;
using geometry_testing::MeshCheck;
using geometry_testing::OpeningWorld;
using geometry_testing::terrainDraws;
using geometry_testing::TestBatch;

const std::vector<std::string> kNoFaults;

// The counts of the main batch for a doorway of OpeningWorld (six row and
// loft segments: half rows and columns 3, the barrel's face steps 2, the
// bevel's 1), through the wall, on the floor, trims unset: from the tables.
uint32_t barrelThroughVertices() {
  return 4 * loftVertices(3, 2) + 2 * loftVertices(3, 2) + loftVertices(2, 6)     // face 1-2, 5-6; 3-4; 7
         + loftVertices(1, 6) + 2 * loftVertices(6, 1) + 2 * loftVertices(3, 1);  // sill, soffits, jamb reveals
}
uint32_t bevelThroughVertices() {
  return 4 * loftVertices(3, 1) + loftVertices(6, 1)  // face 1-2, 4-5; 3 (no piece below a floor sill)
         + loftVertices(1, 6) + loftVertices(1, 6) + 4 * loftVertices(3, 1);  // floor, head, bevels and jambs
}
constexpr uint32_t kFlatVertices = 7 * 7;  // six rows, six loft steps
// Beside the gap twice, below it, the sill, the jambs: nV 3, nS 2, nL 3.
// Beside and above the band, then threshold, soffit and reveals: nA 3, nB 3, nC 2.
constexpr uint32_t kLintelVertices = 4 * 4 * 3 + 7 * 3 + 2 * 7 + 2 * 7 + 2 * 4 * 2;
// Around the circle, then the bore's halves: nA 3, nB 3, nC 2, a half circle of 12.
constexpr uint32_t kTunnelVertices = 6 * 4 * 3 + 7 * 3 + 2 * 13 * 2;
// Beside and above the arch (one step each), then threshold, soffits and reveals: nA 3, nB 3.
constexpr uint32_t kOgiveVertices = 6 * 4 * 2 + 7 * 2 + 2 * 7 * 2 + 2 * 4 * 2;
constexpr uint32_t kCrenelVertices = 2 * 4 * 3 + 3 * 7 + 2 * 7 + 2 * 4 * 2;

struct OpeningDispatch : testing::Test {
  OpeningWorld o;
  int32_t propId = 0;

  void SetUp() override {
    // A quad 1 wide and 2 high, centred in x and z, standing on y = 0.
    propId = render::findOrAddPropModel(u"testpanel");
    render::PropModelRecord* model = render::propModelById(propId);
    model->loaded = 1;
    model->vertexCount = 4;
    // The record outlives the test: an earlier test's mesh goes first.
    delete[] model->vertices;
    delete[] model->indices;
    model->vertices = new render::EntityVertex[4]{{-0.5f, 0, -0.1f, 0, 0, -2, 0, 1},
                                                  {0.5f, 0, 0.1f, 0, 0, -2, 1, 1},
                                                  {-0.5f, 2, -0.1f, 0, 0, -2, 0, 0},
                                                  {0.5f, 2, 0.1f, 0, 0, -2, 1, 0}};
    model->indexCount = 6;
    model->indices = new uint16_t[6]{0, 2, 1, 1, 2, 3};
    model->box.min[0] = -0.5f, model->box.min[1] = 0.0f, model->box.min[2] = -0.1f;
    model->box.max[0] = 0.5f, model->box.max[1] = 2.0f, model->box.max[2] = 0.1f;
  }

  bool build(world::WallOpening& opening, TestBatch& batch, float wallU = 0.0f) {
    return geometry::buildOpening(o.room, opening, o.placement, o.span, wallU, batch.writer);
  }
  TestBatch& threshold() { return o.trims[2]; }
};

TEST_F(OpeningDispatch, EachKindGoesToItsBuilderWithOrWithoutTheThreshold) {
  enum Built { kNothing, kFlat, kBarrel, kBevel, kProp, kCrenel, kLintel, kTunnel, kOgive };
  struct Case {
    const char* name;
    int32_t kind, style;
    bool prop, masonry;
    int32_t storedKind;
    Built built;
    bool threshold;
  } cases[] = {
      {"crenel with a prop", 128 | 16, 8, true, false, 128 | 16, kCrenel, false},
      {"prop of kind 16", 16, 8, true, false, 16, kProp, false},
      {"flat with style 8 becomes a barrel", 2, 8, false, false, 16, kBarrel, true},
      {"flat with style 2 stays flat", 2, 2, false, false, 2, kFlat, false},
      {"flat with style 1 stays flat", 2 | 4, 1, false, false, 2 | 4, kFlat, false},
      {"flat in masonry walls", 2, 0x10000000, false, true, 2, kNothing, false},
      {"no top bit is a bevel", 1, 8, false, false, 1, kBevel, true},
      {"bevel", 8, 8, false, false, 8, kBevel, true},
      {"barrel", 16, 8, false, false, 16, kBarrel, true},
      {"barrel and tunnel skip the threshold", 16 | 64, 8, false, false, 16 | 64, kBarrel, false},
      {"lintel", 4, 8, false, false, 4, kLintel, true},
      {"tunnel without the threshold", 64, 8, false, false, 64, kTunnel, false},
      {"ogive", 32, 8, false, false, 32, kOgive, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o.room.plan.openingStyle = c.masonry ? 0x10000000 : 2;
    TestBatch batch;
    threshold().writer.pendingVertices = threshold().writer.pendingIndices = 0;
    world::WallOpening opening = OpeningWorld::doorway(c.kind);
    opening.openingStyle = c.style;
    opening.panelModel = c.prop ? propId : -1;
    OpeningWorld::setTrim(opening, world::kOpeningArchThreshold, 0.05f, 0.05f, 0.05f);
    ASSERT_TRUE(build(opening, batch));
    EXPECT_EQ(opening.openingTopKind, c.storedKind);
    const uint32_t expected[] = {0,
                                 kFlatVertices,
                                 barrelThroughVertices(),
                                 bevelThroughVertices(),
                                 4,
                                 kCrenelVertices,
                                 kLintelVertices,
                                 kTunnelVertices,
                                 kOgiveVertices};
    EXPECT_EQ(batch.vertexCount(), expected[c.built]);
    // Eight profile points across the foot, 2 x 3 steps.
    EXPECT_EQ(threshold().vertexCount(), c.threshold ? loftVertices(7, 6) : 0u);
    const geometry_testing::SurfaceData data = batch.data();
    EXPECT_EQ(MeshCheck(data, batch.range()).basicFaults(), kNoFaults);
  }
  // The stored rewrite: a second build sees a barrel, whatever the style says now.
  world::WallOpening opening = OpeningWorld::doorway(2);
  TestBatch first, second;
  ASSERT_TRUE(build(opening, first));
  opening.openingStyle = 2;
  ASSERT_TRUE(build(opening, second));
  EXPECT_EQ(second.vertexCount(), barrelThroughVertices());
}

TEST_F(OpeningDispatch, AFailedThresholdStopsTheOpeningBeforeItsFaces) {
  o.room.plan.trims[world::kTrimArchThreshold - 1].texture = render::kNoTexture;
  world::WallOpening opening = OpeningWorld::doorway(8);
  OpeningWorld::setTrim(opening, world::kOpeningArchThreshold, 0.05f, 0.05f, 0.05f);
  TestBatch batch;
  EXPECT_FALSE(build(opening, batch));
  EXPECT_EQ(batch.vertexCount(), 0u);
  // Without a threshold size the texture is never asked for.
  OpeningWorld::setTrim(opening, world::kOpeningArchThreshold, 0.0f, 0.05f, 0.05f);
  EXPECT_TRUE(build(opening, batch));
  EXPECT_EQ(batch.vertexCount(), bevelThroughVertices());
}

struct FlatOpening : OpeningDispatch {};

TEST_F(FlatOpening, APanelOverTheSlotFacingTheRoomInItsFrame) {
  // A wall running along -z at x = 4, the room at lower x: the face looks along -x.
  const core::Matrix placement{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {4, 0.5f, 6, 1}}};
  world::WallOpening opening = OpeningWorld::doorway(2);
  opening.openingStyle = 2;
  opening.faceRows = 4, opening.faceColumns = 5;
  opening.closedEdges = 1;  // the slot's start meets another wall
  TestBatch batch;
  const uint32_t before = terrainDraws();
  ASSERT_TRUE(geometry::buildFlatOpening(o.room, opening, placement, Vector3{0, 3, 2}, 3.0f, batch.writer));
  EXPECT_GT(terrainDraws(), before) << "the dirt cell";
  ASSERT_EQ(batch.vertexCount(), loftVertices(4, 5));
  EXPECT_EQ(batch.indexCount(), loftIndices(4, 5));
  const geometry_testing::SurfaceData data = batch.data();
  MeshCheck check(data, batch.range());
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  const geometry_testing::Bounds b = check.bounds();
  EXPECT_FLOAT_EQ(b.min[0], 4);
  EXPECT_FLOAT_EQ(b.max[0], 4);
  EXPECT_FLOAT_EQ(b.min[1], 0.5f);
  EXPECT_FLOAT_EQ(b.max[1], 3.5f);
  EXPECT_FLOAT_EQ(b.min[2], 4);
  EXPECT_FLOAT_EQ(b.max[2], 6);
  EXPECT_TRUE(check.rayCoverage({{{3, 2, 5}, {1, 0, 0}}}).empty());
  for (const render::LitVertex& v : data.vertices) {
    EXPECT_EQ(v.nx, -1.0f);
    // u runs on from the wall's 3 m at 2 m a repeat; v against the height from the panel's base.
    EXPECT_FLOAT_EQ(v.u, (3.0f + (6.0f - v.z)) / 2.0f);
    EXPECT_FLOAT_EQ(v.v, -v.y / 2.0f);
    const bool start = v.z == 6.0f;
    EXPECT_EQ(v.colour, start ? core::packColour(0.3f, 0.3f, 0.3f, 0.3f) : core::packColour(1, 1, 1, 1));
  }
}

TEST_F(FlatOpening, InATunnelRoomThePanelFollowsTheCircleAndSetsTheSpringAngle) {
  o.room.plan.box = {{0, 0, 0}, {6, 4, 10}};
  o.room.plan.ceilingStyle |= 0x20000;
  o.room.plan.ceilingSpanAngle = 4.0f;  // the spring height
  world::WallOpening opening = OpeningWorld::doorway(2);
  opening.faceRows = 8;
  TestBatch batch;
  ASSERT_TRUE(geometry::buildFlatOpening(o.room, opening, o.placement, o.span, 0.0f, batch.writer));
  EXPECT_NEAR(o.room.plan.springAngle, 0.98279f, 1e-5f);
  const geometry_testing::SurfaceData data = batch.data();
  MeshCheck check(data, batch.range());
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  const geometry_testing::Bounds b = check.bounds();
  EXPECT_NEAR(b.max[2], 0.5f * std::sqrt(52.0f) - 3.0f, 1e-5f);
  EXPECT_NEAR(b.min[2], 0.0f, 1e-5f);
  EXPECT_NEAR(b.min[1], 0.0f, 1e-5f);
  EXPECT_NEAR(b.max[1], 4.0f, 1e-5f);
  // Mid-height bulges furthest and looks straight back into the room.
  for (const render::LitVertex& v : data.vertices) {
    if (std::fabs(v.y - 2.0f) < 1e-4f) {
      EXPECT_NEAR(v.z, b.max[2], 1e-5f);
      EXPECT_NEAR(v.nz, -1.0f, 1e-5f);
    }
  }
}

TEST_F(FlatOpening, NoWallTextureBuildsNothingAndDrawsNothing) {
  o.room.plan.wallTexture = render::kNoTexture;
  world::WallOpening opening = OpeningWorld::doorway(2);
  opening.openingStyle = 2;
  TestBatch batch;
  const uint32_t before = terrainDraws();
  EXPECT_FALSE(build(opening, batch));
  opening.panelModel = propId;
  EXPECT_FALSE(build(opening, batch));
  EXPECT_EQ(batch.vertexCount(), 0u);
  EXPECT_EQ(batch.indexCount(), 0u);
  EXPECT_EQ(terrainDraws(), before);
}

TEST_F(FlatOpening, RowsBeyondTheWorkingRowsAreHeldToThem) {
  world::WallOpening opening = OpeningWorld::doorway(2);
  opening.faceRows = 500, opening.faceColumns = 2;
  TestBatch batch;
  ASSERT_TRUE(geometry::buildFlatOpening(o.room, opening, o.placement, o.span, 0.0f, batch.writer));
  EXPECT_EQ(batch.vertexCount(), loftVertices(63, 2));
  const geometry_testing::SurfaceData data = batch.data();
  EXPECT_EQ(MeshCheck(data, batch.range()).basicFaults(), kNoFaults);
}

struct PropOpening : OpeningDispatch {};

TEST_F(PropOpening, TheModelIsStretchedOverTheSlotAndTheRoomsHeight) {
  o.room.plan.stripColor[1] = 0.5f;
  world::WallOpening opening = OpeningWorld::doorway(16);
  opening.panelModel = propId;
  TestBatch batch;
  batch.writer.pendingVertices = 10;  // what the batch already held
  batch.writer.pendingIndices = 3;
  const core::Matrix placement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0.5f, 2, 1}}};
  ASSERT_TRUE(geometry::buildPropOpening(o.room, opening, placement, o.span, 0.0f, batch.writer));
  ASSERT_EQ(batch.vertexCount(), 14u);
  ASSERT_EQ(batch.indexCount(), 9u);
  // 1 wide in a 2 m slot: 2.03 across; 2 high in a 4 m room: twice as high.
  const float expected[4][3] = {{1, 0.5f, 2}, {1 + 2.03f, 0.5f, 2.2f}, {1, 4.5f, 2}, {1 + 2.03f, 4.5f, 2.2f}};
  for (int k = 0; k < 4; ++k) {
    const render::LitVertex& v = batch.vertices[10 + k];
    EXPECT_NEAR(v.x, expected[k][0], 1e-5f) << k;
    EXPECT_FLOAT_EQ(v.y, expected[k][1]) << k;
    EXPECT_NEAR(v.z, expected[k][2], 1e-6f) << k;
    EXPECT_EQ(v.nz, -1.0f) << "normalised";
    EXPECT_EQ(v.colour, core::packColour(1, 0.5f, 1, 1));
  }
  EXPECT_EQ(batch.vertices[11].u, 1.0f);
  EXPECT_EQ(batch.vertices[12].v, 0.0f);
  const uint16_t indices[6] = {10, 12, 11, 11, 12, 13};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(batch.indices[3 + k], indices[k]);
}

TEST_F(PropOpening, AWriterWithoutRoomForTheWholeModelTakesNoneOfIt) {
  world::WallOpening opening = OpeningWorld::doorway(16);
  opening.panelModel = propId;
  TestBatch vertices(3), indices(60000, 5);
  EXPECT_FALSE(geometry::buildPropOpening(o.room, opening, o.placement, o.span, 0.0f, vertices.writer));
  EXPECT_FALSE(geometry::buildPropOpening(o.room, opening, o.placement, o.span, 0.0f, indices.writer));
  for (const TestBatch* b : {&vertices, &indices}) {
    EXPECT_EQ(b->vertexCount(), 0u);
    EXPECT_EQ(b->indexCount(), 0u);
  }
}

TEST_F(PropOpening, AModelThatCannotBeUsedBuildsExactlyTheFlatPanel) {
  const int32_t missingFile = render::findOrAddPropModel(u"nosuchpanel");
  const int32_t flatModel = render::findOrAddPropModel(u"flatpanel");
  render::PropModelRecord* flat = render::propModelById(flatModel);
  flat->loaded = 1;
  flat->vertexCount = 1;
  flat->vertices = new render::EntityVertex[1]{{0, 0, 0, 0, 0, -1, 0, 0}};
  for (int32_t id : {propId + 1000, missingFile, flatModel}) {
    SCOPED_TRACE(id);
    world::WallOpening opening = OpeningWorld::doorway(16);
    opening.panelModel = id;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 4242);
    TestBatch prop, plain;
    ASSERT_TRUE(geometry::buildPropOpening(o.room, opening, o.placement, o.span, 1.0f, prop.writer));
    const uint32_t afterProp = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
    EXPECT_EQ(opening.openingTopKind, 16) << "not rewritten";
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 4242);
    ASSERT_TRUE(geometry::buildFlatOpening(o.room, opening, o.placement, o.span, 1.0f, plain.writer));
    EXPECT_EQ(core::gRandomChannels().randomChannelState(core::kRandomTerrain), afterProp);
    ASSERT_GT(plain.vertexCount(), 0u);
    EXPECT_TRUE(geometry_testing::sameRangeBytes(prop.data(), prop.range(), plain.data(), plain.range()));
  }
}

}  // namespace

// The crenel: its six faces over segment counts, the gap's sill, depth and
// jambs with their texture coordinates and normals, rays through the gap,
// the merlon model stretched over the slot, and the failures.
#include "geometry/openings/crenel_opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "render/prop_model_registry.h"
#include "tests/geometry/openings/opening_test_world.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using core::Vector3;
using geometry_testing::loftIndices;
using geometry_testing::loftVertices;
using geometry_testing::MeshCheck;
using geometry_testing::OpeningWorld;
using geometry_testing::rayHits;
using geometry_testing::SurfaceData;
using geometry_testing::terrainDraws;
using geometry_testing::TestBatch;

const std::vector<std::string> kNoFaults;

struct CrenelOpening : testing::Test {
  OpeningWorld o;

  // A crenel 1 wide and 0.8 high in the 2 m slot.
  static world::WallOpening crenel() {
    world::WallOpening op = OpeningWorld::doorway(128);
    op.archHeight = 0.8f;
    return op;
  }
  bool build(world::WallOpening& op, TestBatch& batch) {
    return geometry::buildCrenelOpening(o.room, op, o.placement, o.span, 0.0f, batch.writer);
  }
  // A merlon model w wide and h tall, centred in x and z, its base at 0:
  // one quad facing +x after the quarter turn of its normals.
  int32_t merlon(const char16_t* name, float w, float h) {
    const int32_t id = render::findOrAddPropModel(name);
    render::PropModelRecord* model = render::propModelById(id);
    model->loaded = 1;
    model->vertexCount = 4;
    const float x = 0.5f * w;
    model->vertices = new render::EntityVertex[4]{
        {-x, 0, 0, 1, 0, 0, 0, 0}, {x, 0, 0, 1, 0, 0, 1, 0}, {-x, h, 0, 1, 0, 0, 0, 1}, {x, h, 0, 1, 0, 0, 1, 1}};
    model->indexCount = 6;
    model->indices = new uint16_t[6]{0, 2, 1, 1, 2, 3};
    model->box.min[0] = -x, model->box.min[1] = 0, model->box.min[2] = -0.25f;
    model->box.max[0] = x, model->box.max[1] = h, model->box.max[2] = 0.25f;
    return id;
  }
};

TEST_F(CrenelOpening, SixFacesFromTheSegmentCounts) {
  struct Case {
    uint32_t rows, lofts, nV, nL, nS;
  } cases[] = {
      {6, 6, 3, 3, 2}, {0, 1, 1, 1, 2}, {1, 0, 1, 1, 2}, {4, 12, 2, 6, 3}, {20, 40, 10, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " lofts " << c.lofts);
    world::WallOpening op = crenel();
    op.faceRows = c.rows, op.faceColumns = c.lofts;
    TestBatch batch;
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(build(op, batch));
    EXPECT_EQ(terrainDraws() - before, 1u) << "the dirt cell only";
    // Beside the gap twice, below it, the sill, the two jambs.
    const uint32_t vertices = 2 * loftVertices(c.nV, c.nS) + loftVertices(c.nS, 2 * c.nL) + loftVertices(1, 2 * c.nL) +
                              2 * loftVertices(c.nV, 1);
    const uint32_t indices =
        2 * loftIndices(c.nV, c.nS) + loftIndices(c.nS, 2 * c.nL) + loftIndices(1, 2 * c.nL) + 2 * loftIndices(c.nV, 1);
    EXPECT_EQ(batch.vertexCount(), vertices);
    EXPECT_EQ(batch.indexCount(), indices);
    const SurfaceData data = batch.data();
    EXPECT_EQ(MeshCheck(data, batch.range()).basicFaults(), kNoFaults);
  }
}

TEST_F(CrenelOpening, SegmentsBeyondTheWorkingRowsAreHeldToThem) {
  world::WallOpening op = crenel();
  op.faceRows = op.faceColumns = 400;
  TestBatch batch;
  ASSERT_TRUE(build(op, batch));
  const SurfaceData data = batch.data();
  MeshCheck check(data, batch.range());
  EXPECT_EQ(check.finiteValues(), kNoFaults);
  EXPECT_EQ(check.windingAgainstNormals(), kNoFaults);
}

TEST_F(CrenelOpening, TheGapHasAFixedSillAndDepthWhateverThePanel) {
  for (float sill : {0.0f, 0.7f}) {
    world::WallOpening op = crenel();
    op.sill = sill;         // not read
    op.archDepth = 0.25f;   // not read
    op.pieceHeight = 5.0f;  // only the face mapping
    TestBatch batch;
    ASSERT_TRUE(build(op, batch));
    const SurfaceData data = batch.data();
    MeshCheck check(data, batch.range());
    const geometry_testing::Bounds b = check.bounds();
    EXPECT_FLOAT_EQ(b.max[1], 1.8f);
    EXPECT_FLOAT_EQ(b.max[2], 1.5f);
    // Through the gap nothing; under its sill the wall, then the sill seen from below is open.
    EXPECT_TRUE(rayHits(check, {{1.0f, 1.4f, -1.0f}, {0, 0, 1}}).empty());
    const std::vector<double> below = rayHits(check, {{1.0f, 0.5f, -1.0f}, {0, 0, 1}});
    ASSERT_EQ(below.size(), 1u);
    EXPECT_NEAR(below[0], 1.0, 1e-6);
    // Down onto the sill, 1.5 m deep.
    for (float z : {0.1f, 1.4f}) {
      const std::vector<double> down = rayHits(check, {{1.0f, 3.0f, z}, {0, -1, 0}});
      ASSERT_EQ(down.size(), 1u) << z;
      EXPECT_NEAR(down[0], 2.0, 1e-6);
    }
    EXPECT_TRUE(rayHits(check, {{1.0f, 3.0f, 1.6f}, {0, -1, 0}}).empty());
    // Across the gap: both jambs.
    const std::vector<double> across = rayHits(check, {{-1.0f, 1.4f, 0.75f}, {1, 0, 0}});
    ASSERT_EQ(across.size(), 2u);
    EXPECT_NEAR(across[0], 1.5, 1e-6);
    EXPECT_NEAR(across[1], 2.5, 1e-6);
  }
}

TEST_F(CrenelOpening, SillAndJambsCarryTheirNormalsAndTextureCoordinates) {
  // Wall texture 2 x 2 m: the sill's v runs 0.75 to 0 front to back, its u
  // over the gap's 1 m; the jambs' u over the last 1.5 m of a repeat and v
  // from (0.8 + pi/2) / 2 at the sill to (pi/2) / 2 at the top.
  world::WallOpening op = crenel();
  TestBatch batch;
  ASSERT_TRUE(build(op, batch));
  const float vSill = (0.8f + 1.5707964f) / 2.0f, vTop = 1.5707964f / 2.0f;
  int sill = 0, left = 0, right = 0;
  for (const render::LitVertex& v : batch.data().vertices) {
    if (v.ny == 1.0f) {
      ++sill;
      EXPECT_FLOAT_EQ(v.y, 1.0f);
      EXPECT_NEAR(v.v, 0.75f - 0.5f * v.z, 1e-6f);
      EXPECT_NEAR(v.u, 0.5f * (v.x - 0.5f), 1e-6f);
    } else if (v.nx == 1.0f || v.nx == -1.0f) {
      ++(v.nx == 1.0f ? left : right);
      EXPECT_FLOAT_EQ(v.x, v.nx == 1.0f ? 0.5f : 1.5f);
      EXPECT_NEAR(v.u, v.nx == 1.0f ? 0.25f + 0.5f * v.z : 0.75f - 0.5f * v.z, 1e-6f);
      EXPECT_NEAR(v.v, vSill + (vTop - vSill) * (v.y - 1.0f) / 0.8f, 1e-5f);
    } else {
      EXPECT_FLOAT_EQ(v.nz, -1.0f) << "the wall face looks into the room";
      EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
  }
  EXPECT_EQ(sill, 2 * 7);  // two entries, 2 nL = 6 steps
  EXPECT_EQ(left, 4 * 2);
  EXPECT_EQ(right, 4 * 2);
}

TEST_F(CrenelOpening, ACrenelModelIsStretchedOverTheSlot) {
  // A model 2 wide in a 3 m slot: 3 / 2 + 0.03 across, to 2 m high.
  world::WallOpening op = crenel();
  op.crenellationModel = merlon(u"testmerlon", 2.0f, 1.0f);
  TestBatch batch;
  const uint32_t before = terrainDraws();
  ASSERT_TRUE(geometry::buildCrenelOpening(o.room, op, o.placement, Vector3{3, 0, 0}, 0.0f, batch.writer));
  EXPECT_EQ(terrainDraws() - before, 1u);
  const SurfaceData data = batch.data();
  ASSERT_EQ(data.vertices.size(), 4u);
  EXPECT_EQ(data.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
  const render::LitVertex& far = data.vertices[3];
  EXPECT_FLOAT_EQ(far.x, 2.0f * 1.53f);
  EXPECT_FLOAT_EQ(far.y, 2.0f);
  EXPECT_FLOAT_EQ(far.z, 0.25f);
  // Normals a quarter turn about the vertical: (1, 0, 0) is written (0, 0, -1), facing the room.
  for (const render::LitVertex& v : data.vertices) {
    EXPECT_FLOAT_EQ(v.nx, 0.0f);
    EXPECT_FLOAT_EQ(v.nz, -1.0f);
  }
  // u over w / uM per model unit, v from (1 - y) 2 / vM.
  EXPECT_FLOAT_EQ(data.vertices[0].u, 0.0f);
  EXPECT_FLOAT_EQ(far.u, 2.0f * 3.0f / 2.0f);
  EXPECT_FLOAT_EQ(data.vertices[0].v, 1.0f);
  EXPECT_FLOAT_EQ(far.v, 0.0f);
  EXPECT_EQ(MeshCheck(data, batch.range()).windingAgainstNormals(), kNoFaults);
}

TEST_F(CrenelOpening, AModelThatCannotBeReadOrHeldFails) {
  // No mesh: false with a line naming the model.
  world::WallOpening op = crenel();
  op.crenellationModel = render::findOrAddPropModel(u"nosuchmerlon");
  TestBatch batch;
  EXPECT_FALSE(build(op, batch));
  EXPECT_EQ(batch.vertexCount(), 0u);
  EXPECT_NE(o.w.logText().find("nosuchmerlon"), std::string::npos) << o.w.logText();
  // A writer without room for the whole model takes none of it.
  op.crenellationModel = merlon(u"bigmerlon", 1.0f, 1.0f);
  TestBatch small(3, 100);
  EXPECT_FALSE(build(op, small));
  EXPECT_EQ(small.vertexCount(), 0u);
  EXPECT_EQ(small.indexCount(), 0u);
}

TEST_F(CrenelOpening, NoWallTextureOrAFullWriterFails) {
  world::WallOpening op = crenel();
  TestBatch small(20);
  EXPECT_FALSE(build(op, small));
  op.crenellationModel = merlon(u"texturelessmerlon", 1.0f, 1.0f);
  for (int32_t model : {-1, op.crenellationModel}) {
    op.crenellationModel = model;
    o.room.plan.wallTexture = render::kNoTexture;
    TestBatch batch;
    const uint32_t before = terrainDraws();
    EXPECT_FALSE(build(op, batch));
    EXPECT_EQ(terrainDraws(), before);
    EXPECT_EQ(batch.vertexCount(), 0u);
  }
}

TEST_F(CrenelOpening, RebuildsFromTheSameStateAreByteForByteTheSame) {
  SurfaceData first;
  for (int pass = 0; pass < 2; ++pass) {
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 99);
    world::WallOpening op = crenel();
    op.closedEdges = 0x7;
    TestBatch batch;
    const core::Matrix turned{{{0.6f, 0, 0.8f, 0}, {0, 1, 0, 0}, {-0.8f, 0, 0.6f, 0}, {3.1f, 0.2f, 1.7f, 1}}};
    ASSERT_TRUE(geometry::buildCrenelOpening(o.room, op, turned, o.span, 1.5f, batch.writer));
    const SurfaceData now = batch.data();
    if (pass == 0) {
      first = now;
      continue;
    }
    const world::DrawRange range{0, int32_t(now.vertices.size()), 0, int32_t(now.indices.size() / 3)};
    EXPECT_TRUE(geometry_testing::sameRangeBytes(first, range, now, range));
  }
}

}  // namespace

// The legged creature: the mesh it builds and keeps, where its feet are
// planted and when they step, the stretched leg, the knee's place, and the
// box it reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx_math.h"
#include "render/extent_box.h"
#include "render/ik_model.h"
#include "tests/render/device_texture_fixture.h"

namespace {

using render::IkModel;
namespace d3dx = platform::d3dx;

struct P {
  float x, y, z;
};
P sub(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float len(P a) { return std::sqrt(dot(a, a)); }

float gFrame = 0.0f;
float gFloor = 0.0f;
int32_t gFloorRoom = -1;
float frameTime() { return gFrame; }
bool floorHeight(int32_t room, float, float, float* height) {
  gFloorRoom = room;
  *height = gFloor;
  return true;
}

constexpr float kWhite[4] = {1, 1, 1, 1};

class IkModels : public render_test::DeviceTextureFixture {
 protected:
  void SetUp() override {
    DeviceTextureFixture::SetUp();
    manager.createDefaultTexture();
    ASSERT_EQ(device->beginScene(), platform::d3d9::D3D_OK);
    gFrame = 0.0f;
    gFloor = 0.0f;
    render::installIkModelWorld(frameTime, floorHeight);
  }
  void TearDown() override {
    render::installIkModelWorld(nullptr, nullptr);
    device->endScene();
    DeviceTextureFixture::TearDown();
  }

  // Draws with the update flag and the creature at (x, y, z); the world-space vertices drawn.
  std::vector<P> draw(IkModel& model, float x, float y = 0.0f, float z = 0.0f, int32_t room = 4) {
    d3dx::Matrix w;
    d3dx::matrixTranslation(&w, x, y, z);
    const size_t before = device->draws().size();
    EXPECT_TRUE(model.drawModel(w.data(), kWhite, kWhite, -1, room, 0, true));
    EXPECT_EQ(device->draws().size(), before + 1);
    const auto& record = device->draws().back();
    std::vector<render::EntityVertex> v(record.vertexBytes.size() / sizeof(render::EntityVertex));
    std::memcpy(v.data(), record.vertexBytes.data(), v.size() * sizeof(render::EntityVertex));
    std::vector<P> out;
    for (const auto& e : v) out.push_back({e.x, e.y, e.z});
    return out;
  }
  // Joints of leg i among the drawn vertices: hip, J1, knee, J3, end.
  static std::vector<P> joints(const std::vector<P>& v, int leg) {
    const size_t b = 5 + 26 * static_cast<size_t>(leg);
    return {v[b], v[b + 7], v[b + 14], v[b + 21], v[b + 22]};
  }
};

TEST_F(IkModels, FirstRebuildWritesTheWholeMeshAndLaterOnesOnlyVertices) {
  IkModel model;
  const std::vector<P> v = draw(model, 0);
  const auto& first = device->draws().back();
  EXPECT_EQ(first.numVertices, 161u);
  EXPECT_EQ(first.primitiveCount, 516u / 3);
  ASSERT_EQ(first.indexValues.size(), 516u);
  ASSERT_EQ(v.size(), 161u);
  for (uint32_t index : first.indexValues) ASSERT_LT(index, 161u);
  // The body's apex stands 2 units above the creature's origin.
  EXPECT_NEAR(v[1].y, 2.0f, 1e-5f);
  const std::vector<uint32_t> indices = first.indexValues;

  const std::vector<P> moved = draw(model, 0.5f);
  EXPECT_EQ(device->draws().back().indexValues, indices) << "the indices stay as written";
  EXPECT_NEAR(moved[1].x - v[1].x, 0.5f, 1e-5f) << "the vertices are rebuilt in world space";

  // Without the update flag the mesh is drawn as it stands.
  d3dx::Matrix far;
  d3dx::matrixTranslation(&far, 100, 0, 0);
  EXPECT_TRUE(model.drawModel(far.data(), kWhite, kWhite, -1, 0, 0, false));
  EXPECT_NEAR(reinterpret_cast<const render::EntityVertex*>(device->draws().back().vertexBytes.data())[1].x, 0.5f,
              1e-5f);
}

TEST_F(IkModels, FeetStartAtTheirRestPointsAndAFarFootIsReachedAt297UntilItsStep) {
  IkModel model;
  std::vector<P> v = draw(model, 0);  // no frame time: no leg steps
  // Leg 0 rests at (2.2 sin 30, 0, 2.2 cos 30) from a hip at (0.3 sin 30, 0.25, 0.3 cos 30).
  const P rest{1.1f, 0.0f, 2.2f * std::cos(3.14159265f / 6)};
  P end = joints(v, 0)[4];
  EXPECT_NEAR(end.x, rest.x, 1e-4f);
  EXPECT_NEAR(end.y, rest.y, 1e-4f);
  EXPECT_NEAR(end.z, rest.z, 1e-4f);

  // The creature backs away from leg 0's planted foot until it is 4 units from the hip.
  const P hip0{0.15f, 0.25f, 0.3f * std::cos(3.14159265f / 6)};
  const P d = sub(rest, hip0);
  const float k = 1.0f - 4.0f / len(d);
  const P away{d.x * k, d.y * k, d.z * k};
  v = draw(model, away.x, away.y, away.z);
  std::vector<P> leg = joints(v, 0);
  const P hip = leg[0];
  ASSERT_NEAR(len(sub(rest, hip)), 4.0f, 1e-4f);
  EXPECT_NEAR(len(sub(leg[4], hip)), 2.97f, 1e-4f);
  const P toFoot = sub(rest, hip), drawn = sub(leg[4], hip);
  EXPECT_NEAR(dot(toFoot, drawn) / (len(toFoot) * len(drawn)), 1.0f, 1e-5f) << "stretched toward the planted foot";
  EXPECT_NEAR(model.footPosition(0)[0], rest.x, 1e-4f) << "the foot itself stays";
  v = draw(model, away.x, away.y, away.z);  // another frame without time: still planted
  EXPECT_NEAR(joints(v, 0)[4].x, leg[4].x, 1e-5f);
  // The four segments keep their lengths.
  EXPECT_NEAR(len(sub(leg[1], leg[0])), 0.5f, 1e-4f);
  EXPECT_NEAR(len(sub(leg[2], leg[1])), 1.0f, 1e-4f);
  EXPECT_NEAR(len(sub(leg[3], leg[2])), 0.5f, 1e-4f);
  EXPECT_NEAR(len(sub(leg[4], leg[3])), 1.0f, 1e-4f);

  // Leg 0's phase is 0: the first frame with time steps it onto the floor below its new rest point.
  gFrame = 0.05f;
  gFloor = 0.25f;
  v = draw(model, away.x, away.y, away.z, 9);
  EXPECT_EQ(gFloorRoom, 9);
  end = joints(v, 0)[4];
  EXPECT_NEAR(end.x, rest.x + away.x, 1e-4f);
  EXPECT_NEAR(end.y, 0.25f, 1e-4f);
  EXPECT_NEAR(end.z, rest.z + away.z, 1e-4f);
}

TEST_F(IkModels, AtTwentyFramesASecondEachLegStepsOnceInSixFramesInPhaseOrder) {
  IkModel model;
  std::vector<P> previous;
  for (const P& joint : std::vector<P>(draw(model, 0))) previous.push_back(joint);  // no time yet: no step
  gFrame = 0.05f;
  std::vector<std::vector<int>> steps(IkModel::kLegCount);
  for (int frame = 1; frame <= 18; ++frame) {
    // The creature creeps along x, so a foot that steps lands somewhere new.
    const std::vector<P> v = draw(model, 0.01f * static_cast<float>(frame));
    for (int leg = 0; leg < IkModel::kLegCount; ++leg) {
      if (len(sub(joints(v, leg)[4], joints(previous, leg)[4])) > 1e-5f) steps[size_t(leg)].push_back(frame);
    }
    previous = v;
  }
  // Phases 0, 0.03, 0.1, 0.13, 0.2 and 0.23 s are passed in frames 1, 1, 3, 3, 5 and 5 of each cycle.
  const int firstFrames[IkModel::kLegCount] = {1, 1, 3, 3, 5, 5};
  for (int leg = 0; leg < IkModel::kLegCount; ++leg) {
    const int f = firstFrames[leg];
    EXPECT_EQ(steps[size_t(leg)], (std::vector<int>{f, f + 6, f + 12})) << "leg " << leg;
  }
}

TEST_F(IkModels, AFootOneUnitFromTheHipPutsTheKneeOneUnitAboveJ1) {
  IkModel model;
  draw(model, 0);
  // Leg 0's foot rests at R; move the creature so that the hip is exactly 1 unit from it.
  const P rest{1.1f, 0.0f, 2.2f * std::cos(3.14159265f / 6)};
  const P hip0{0.15f, 0.25f, 0.3f * std::cos(3.14159265f / 6)};
  const P d = sub(rest, hip0);
  const float k = 1.0f - 1.0f / len(d);  // moves the hip this share of the way toward the foot
  const std::vector<P> v = draw(model, d.x * k, d.y * k, d.z * k);
  const std::vector<P> leg = joints(v, 0);
  ASSERT_NEAR(len(sub(leg[4], leg[0])), 1.0f, 1e-4f);
  const P u = sub(leg[4], leg[0]);
  const P bend = sub(leg[2], leg[1]);
  EXPECT_NEAR(len(bend), 1.0f, 1e-4f);
  EXPECT_NEAR(dot(bend, u), 0.0f, 1e-4f) << "square to the leg";
  // Along the part of (0, 1, -0.4) square to the leg.
  const P ref{0.0f, 1.0f, -0.4f};
  const float along = dot(ref, u);
  const P expected = sub(ref, P{u.x * along, u.y * along, u.z * along});
  EXPECT_NEAR(dot(bend, expected) / len(expected), 1.0f, 1e-4f);
}

TEST_F(IkModels, BoxIsTheWorldBoxOfTheBodyAndDestructionGivesTheMeshBack) {
  render::ExtentBoxList list;
  render::BoneBoxList bones;
  render::BoneBoxDef stale;
  core::appendToPtrArray(bones, &stale);
  d3dx::Matrix turn, w;
  d3dx::matrixRotationY(&turn, 3.14159265f / 4);
  d3dx::matrixTranslation(&w, 10, 1, 0);
  d3dx::matrixMultiply(&w, &turn, &w);
  int32_t mesh = -1;
  {
    IkModel model;
    ASSERT_TRUE(model.collectBoneBoxes(w.data(), &list, &bones));
    EXPECT_EQ(bones.count, 0u);
    ASSERT_EQ(list.count, 1u);
    const float r = std::sqrt(2.0f);
    EXPECT_NEAR(list.items[0].min[0], 10 - r, 1e-4f);
    EXPECT_NEAR(list.items[0].max[0], 10 + r, 1e-4f);
    EXPECT_NEAR(list.items[0].min[1], 1.0f, 1e-4f);
    EXPECT_NEAR(list.items[0].max[1], 1.5f, 1e-4f);
    EXPECT_NEAR(list.items[0].max[2], r, 1e-4f);
    EXPECT_EQ(list.items[0].tag, 0);

    draw(model, 0);
    mesh = model.rendererMesh();
    ASSERT_NE(mesh, -1);
    EXPECT_NE(core::ptrArrayAt(renderer->meshTable, static_cast<uint32_t>(mesh)), nullptr);
  }
  core::freeArrayStorage(bones);
  EXPECT_EQ(core::ptrArrayAt(renderer->meshTable, static_cast<uint32_t>(mesh)), nullptr) << "given back";
}

TEST_F(IkModels, NoDefaultTextureMeansNoDraw) {
  manager.destroyAllTextures();
  IkModel model;
  d3dx::Matrix w;
  d3dx::matrixIdentity(&w);
  EXPECT_FALSE(model.drawModel(w.data(), kWhite, kWhite, -1, 0, 0, true));
  EXPECT_FALSE(model.drawModel(w.data(), kWhite, kWhite, 3, 0, 0, true)) << "an override still needs the default";
}

}  // namespace

// Light sets: which list a light joins, its colour at adding time, the
// view-space arrays of 24 and storage kept across a clear.
#include "render/light_set.h"

#include <gtest/gtest.h>

#include "core/config_table.h"
#include "render/d3d9_renderer.h"
#include "tests/render/render_fixture.h"

using namespace render;
using render_test::RenderFixture;

namespace {

// Fills LightSet objects through addLight and reads back the two light lists and their view-space
// copies. A renderer that each test owns is installed as the global one, so a test can move the
// camera by writing its view matrix before calling transformLightsToView. The lighting model in
// the configuration decides which list a light joins, so tests that depend on it set it before
// adding lights.
struct LightSets : RenderFixture {
  D3D9Renderer renderer;
  void SetUp() override {
    RenderFixture::SetUp();
    gRenderer = &renderer;
  }
  void TearDown() override {
    gRenderer = nullptr;
    // The configuration outlives the fixture, so a model set by one test would otherwise choose
    // the lists in the next.
    core::gConfig().resetConfigToDefault(cfg::kLightingModel);
    RenderFixture::TearDown();
  }
};

const float kAt[3] = {1.0f, 2.0f, 3.0f};
const float kGrey[4] = {0.5f, 0.5f, 0.5f, 7.0f};

}  // namespace

TEST_F(LightSets, ALightJoinsTheListOfItsShadingPath) {
  struct Case {
    int32_t model;
    bool vertexLight, forcePixel, pixel;
  };
  // In models 0 and 3 a light is pixel-lit only when forced. In models 1 and 2, tried here without
  // forcing, the light's own vertex flag decides.
  const Case cases[] = {
      {0, false, false, false}, {0, false, true, true},   {0, true, true, true},
      {1, false, false, true},  {1, true, false, false},  {2, false, false, true},
      {2, true, false, false},  {3, false, false, false}, {3, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " vertex " << c.vertexLight << " force " << c.forcePixel);
    core::gConfig().setConfigInt(cfg::kLightingModel, c.model);
    // A new set for each case keeps the expected counts at 0 and 1.
    LightSet set;
    set.addLight(c.vertexLight, kAt, kGrey, c.forcePixel);
    EXPECT_EQ(set.pixelLights.count, c.pixel ? 1u : 0u);
    EXPECT_EQ(set.vertexLights.count, c.pixel ? 0u : 1u);
  }
}

TEST_F(LightSets, IntensityScalesTheColourWhenTheLightIsAdded) {
  LightSet set;
  set.intensity = 2.0f;
  set.addLight(true, kAt, kGrey, false);
  set.intensity = 10.0f;  // changes only lights added from now on
  const LightRecord& light = set.vertexLights[0];
  // 0.5 times the intensity of 2 gives 1.0; had the later intensity of 10 counted, this would be
  // 5.0.
  EXPECT_EQ(light.colour[0], 1.0f);
  EXPECT_EQ(light.colour[2], 1.0f);
  EXPECT_EQ(light.colour[3], 7.0f) << "the fourth component is passed on unscaled";
  EXPECT_EQ(light.position[1], 2.0f);
}

TEST_F(LightSets, OnlyTheFirst24OfEachListReachViewSpace) {
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  LightSet set;
  // The loop number goes into both the x position and the fourth colour component, so an entry in
  // the view arrays shows which light it came from.
  for (int i = 0; i < 30; ++i) {
    const float p[3] = {static_cast<float>(i), 0.0f, 0.0f};
    const float c[4] = {1.0f, 1.0f, 1.0f, static_cast<float>(i)};
    set.addLight(false, p, c, false);
  }
  // The vertex flag sends this one to the other list under model 1, which shows that the limit of
  // 24 is counted for each list separately.
  set.addLight(true, kAt, kGrey, false);
  // The camera 10 metres along x: view space is the world moved back by 10.
  renderer.viewMatrix.m[3][0] = -10.0f;
  set.transformLightsToView();
  ASSERT_EQ(set.pixelLights.count, 30u);
  EXPECT_EQ(set.viewPixelLights.count, 24u);
  // Light 23 is the last to fit: its x of 23 becomes 23 - 10 = 13.
  EXPECT_EQ(set.viewPixelLights.positions[23].x, 13.0f);
  EXPECT_EQ(set.viewPixelLights.positions[23].w, 1.0f);
  EXPECT_EQ(set.viewPixelLights.colours[23].w, 23.0f);
  ASSERT_EQ(set.viewVertexLights.count, 1u);
  EXPECT_EQ(set.viewVertexLights.positions[0].x, -9.0f);
  EXPECT_EQ(set.viewVertexLights.positions[0].z, 3.0f);
}

TEST_F(LightSets, ClearingKeepsTheStorageAndFreeingDropsIt) {
  LightSet set;
  // The seventeenth light is one more than a step of 16 holds, so the list grows to 32.
  for (int i = 0; i < 17; ++i) set.addLight(true, kAt, kGrey, false);
  EXPECT_EQ(set.vertexLights.capacity(), 32u) << "grows by whole steps of 16";
  set.transformLightsToView();
  // Taken before the clear and used only for comparing addresses.
  const LightRecord* storage = set.vertexLights.items();
  set.clearLights();
  EXPECT_EQ(set.vertexLights.count, 0u);
  EXPECT_EQ(set.viewVertexLights.count, 0u);
  for (int i = 0; i < 17; ++i) set.addLight(true, kAt, kGrey, false);
  EXPECT_EQ(set.vertexLights.items(), storage) << "the same storage is filled again";
  EXPECT_EQ(set.vertexLights.capacity(), 32u);
  set.freeLightLists();
  EXPECT_EQ(set.vertexLights.items(), nullptr);
  EXPECT_EQ(set.vertexLights.count, 0u);
  EXPECT_EQ(set.vertexLights.capacity(), 0u);
}

TEST_F(LightSets, TheInterfaceSetGetsItsOneLightOnce) {
  // Model 0 puts an unforced light in the vertex list, so finding this one among the pixel lights
  // proves it was forced.
  core::gConfig().setConfigInt(cfg::kLightingModel, 0);
  addInterfaceLight();
  addInterfaceLight();
  const LightSet& set = interfaceLightSet();
  ASSERT_EQ(set.pixelLights.count, 1u) << "forced pixel-lit in every model";
  EXPECT_EQ(set.vertexLights.count, 0u);
  EXPECT_EQ(set.pixelLights[0].position[2], -1.0f);
  EXPECT_EQ(set.pixelLights[0].colour[3], 400.0f);
}

// The shader binding of draws on the recording device with the scripted
// compile: which set a draw gets, when shaders are bound again, and the
// lights it sends.
#include <gtest/gtest.h>

#include "core/config_table.h"
#include "render/light_set.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using platform::d3dx::ScriptedShaderCompiler;
using render_test::DrawingFixture;

namespace {

// Each test sets the lighting model, binds through the real bindDrawShader and reads back the
// chosen constant set, the number of shader binds or the constants on the device. The choice
// depends on the draw kind, the lighting model, the texture's surface type and the forceUnlit
// switch. Setup order matters: the light count and the scripted constants must be in place before
// the shaders are compiled.
struct DrawBinding : DrawingFixture {
  TextureHandle lit = -1, unlit = -1;
  LightSet lights;

  void SetUp() override {
    DrawingFixture::SetUp();
    gRenderer = renderer.get();
    // Without this the test renderer would only note the call, and no set would be chosen.
    renderer->realBinding = true;
    core::gConfig().setConfigInt(cfg::kLightCount, 4);
    // The light count first, so its register is 0, then the arrays.
    shaderCompiler.defaultAnswer.constants = {
        ScriptedShaderCompiler::integer("LightCount"), ScriptedShaderCompiler::array("LightColorArray", 24),
        ScriptedShaderCompiler::array("LightPositionArray", 24), ScriptedShaderCompiler::matrix("WorldView")};
    renderer->compileShaders();
    lit = gTextureManager().registerDeviceTexture(u"lit", -1);
    unlit = gTextureManager().registerDeviceTexture(u"unlit", -1);
    // Under lighting model 0 and draw kind -1, type 0 leads to entitydiffuse and type 15 to
    // entitynoligh.
    gTextureManager().textureAt(lit)->surfaceType = 0;
    gTextureManager().textureAt(unlit)->surfaceType = 15;
    lights.viewVertexLights.count = 20;
    // Light i has red i + 1, so a register's value tells which light was written to it.
    for (uint32_t i = 0; i < 20; ++i) lights.viewVertexLights.colours[i] = {1.0f + i, 0, 0, 1};
    device->clearRecords();
  }
  void TearDown() override {
    gTextureManager().releaseTexture(&lit);
    gTextureManager().releaseTexture(&unlit);
    core::gConfig().resetConfigToDefault(cfg::kLightCount);
    gRenderer = nullptr;
    DrawingFixture::TearDown();
  }
  bool bind(int32_t kind, TextureHandle texture) {
    renderer->drawKind = kind;
    const float white[4] = {1, 1, 1, 1};
    const bool ok = renderer->bindDrawShader(texture, nullptr, nullptr, nullptr, white, white);
    // Resets the kind so that one bind cannot affect the next.
    renderer->drawKind = -1;
    return ok;
  }
  uint32_t shaderBinds() const { return device->calls(DeviceCall::SetVertexShader); }
};

}  // namespace

TEST_F(DrawBinding, ModelDrawsFollowTheSurfaceTypeAndBindOnlyOnChange) {
  core::gConfig().setConfigInt(cfg::kLightingModel, 0);
  struct Step {
    TextureHandle* texture;
    ShaderConstantSet* set;
    uint32_t bindsAfter;
  };
  // The bind counts are running totals: each change of set adds one, giving 1, 2 and 3, and the
  // repeated last step stays at 3.
  const Step steps[] = {{&lit, &renderer->entitydiffuse, 1},
                        {&unlit, &renderer->entitynoligh, 2},
                        {&lit, &renderer->entitydiffuse, 3},
                        {&lit, &renderer->entitydiffuse, 3}};  // the same set: no bind
  for (const Step& s : steps) {
    ASSERT_TRUE(bind(-1, *s.texture));
    EXPECT_EQ(renderer->currentShaderSet, s.set);
    EXPECT_EQ(shaderBinds(), s.bindsAfter);
  }
}

TEST_F(DrawBinding, SetTableByLightingModelAndKind) {
  struct Case {
    int32_t model, kind;
    ShaderConstantSet* set;
  };
  D3D9Renderer& r = *renderer;
  // All cases use the lit texture, so entitynoligh under model 3 comes from the model and not from
  // the surface type. Particles keep their set under both models.
  const Case cases[] = {{0, 5, &r.diffuse},       {0, 9, &r.particle},      {0, 6, &r.nolight},
                        {0, 2, &r.playerdiffuse}, {3, 5, &r.nolight},       {3, 9, &r.particle},
                        {3, 2, &r.playernolight}, {3, -1, &r.entitynoligh}, {1, 6, &r.nolight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " kind " << c.kind);
    core::gConfig().setConfigInt(cfg::kLightingModel, c.model);
    ASSERT_TRUE(bind(c.kind, lit));
    EXPECT_EQ(r.currentShaderSet, c.set);
  }
  core::gConfig().setConfigInt(cfg::kLightingModel, 4);
  // Model 4 has no set for any of these kinds, so the bind reports failure instead of falling back
  // to another set.
  for (int32_t kind : {5, 9, 6, 2, -1}) EXPECT_FALSE(bind(kind, lit)) << kind;
  core::gConfig().setConfigInt(cfg::kLightingModel, 0);
  EXPECT_FALSE(bind(-1, -1));  // no texture record: refused
}

TEST_F(DrawBinding, LightCountStopsAtTheCompiledArrays) {
  core::gConfig().setConfigInt(cfg::kLightingModel, 0);
  renderer->lightSet = &lights;
  ASSERT_TRUE(bind(5, lit));
  // The set offers 20 lights, but the count sent is 4. Colours start at register 1, so the fourth
  // light, with red 4, sits in register 4, and register 5 would have held the fifth.
  EXPECT_EQ(device->vertexShaderConstant(0)[0], 4.0f);  // compiled with LIGHT_COUNT 4, not 20
  EXPECT_EQ(device->vertexShaderConstant(1)[0], 1.0f);
  EXPECT_EQ(device->vertexShaderConstant(4)[0], 4.0f);
  EXPECT_EQ(device->vertexShaderConstant(5)[0], 0.0f);  // the fifth light stayed out

  // Forced unlit: the room surface takes nolight and sends no lights.
  device->clearRecords();
  renderer->forceUnlit = 1;
  // A count of 2 makes a wrong upload visible: had lights been sent, register 0 would now read 2
  // instead of the earlier 4.
  lights.viewVertexLights.count = 2;
  ASSERT_TRUE(bind(5, lit));
  EXPECT_EQ(renderer->currentShaderSet, &renderer->nolight);
  EXPECT_EQ(device->vertexShaderConstant(0)[0], 4.0f);  // unchanged from before
  renderer->forceUnlit = 0;
  renderer->lightSet = nullptr;
}

// The render-state cache counted on the recording device: repeated sets,
// pins, resets; the stencil sequences of the unit shadows; the defaults of a
// new device; binding a shader set's programs.
#include "render/render_state_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

using StateCache = DrawingFixture;

TEST_F(StateCache, RepeatedSetsReachTheDeviceOnceUntilTheCacheIsReset) {
  TestRenderer& r = *renderer;
  // The device's defaults are cached already: setting one again sends nothing.
  r.setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  EXPECT_EQ(device->calls(DeviceCall::SetRenderState), 0u);
  r.resetRenderStateCache();
  r.setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  r.setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  EXPECT_EQ(renderStateCalls(D3DRS_ZFUNC), std::vector<uint32_t>{D3DCMP_LESSEQUAL});
  r.setRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  r.resetRenderStateCache();  // as a device reset does
  r.setRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  EXPECT_EQ(renderStateCalls(D3DRS_ZFUNC), (std::vector<uint32_t>{D3DCMP_LESSEQUAL, D3DCMP_ALWAYS, D3DCMP_ALWAYS}));

  // Samplers and stages are cached the same way, at sampler x 16 + type and
  // stage x 36 + type.
  r.setSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  r.setSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  r.setStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  r.setStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  EXPECT_EQ(device->calls(DeviceCall::SetSamplerState), 1u);
  EXPECT_EQ(device->calls(DeviceCall::SetTextureStageState), 1u);
  EXPECT_EQ(r.stateCache.stageStates[37], D3DTOP_MODULATE2X);
  EXPECT_EQ(r.stateCache.samplerStates[2 * 16 + D3DSAMP_ADDRESSU], D3DTADDRESS_CLAMP);
  EXPECT_EQ(device->samplerState(2, D3DSAMP_ADDRESSU), D3DTADDRESS_CLAMP);

  // Not known yet means the next set goes through, whatever its value.
  r.resetRenderStateCache();
  r.setRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  EXPECT_EQ(renderStateCalls(D3DRS_STENCILMASK), std::vector<uint32_t>{0xFFFFFFFFu});
}

TEST_F(StateCache, APinnedStateHoldsUntilItIsUnpinned) {
  TestRenderer& r = *renderer;
  r.lockRenderState(D3DRS_ALPHABLENDENABLE, 1);
  r.setRenderState(D3DRS_ALPHABLENDENABLE, 0);
  r.lockRenderState(D3DRS_ALPHABLENDENABLE, 0);  // already pinned: nothing
  EXPECT_EQ(device->renderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(r.stateCache.renderState(D3DRS_ALPHABLENDENABLE), 1u);
  r.unlockRenderState(D3DRS_ALPHABLENDENABLE, 0);
  EXPECT_EQ(renderStateCalls(D3DRS_ALPHABLENDENABLE), (std::vector<uint32_t>{1, 0}));
  EXPECT_FALSE(r.stateCache.pinned(D3DRS_ALPHABLENDENABLE));

  // Unpinning an entry that is not pinned changes nothing, even with a new value.
  r.unlockRenderState(D3DRS_ALPHABLENDENABLE, 1);
  EXPECT_EQ(device->renderState(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(renderStateCalls(D3DRS_ALPHABLENDENABLE).size(), 2u);

  // A pin survives the stencil defaults; a reset drops it.
  r.lockRenderState(D3DRS_STENCILREF, 7);
  r.setStencilDefaults();
  EXPECT_EQ(device->renderState(D3DRS_STENCILREF), 7u);
  r.resetRenderStateCache();
  EXPECT_FALSE(r.stateCache.pinned(D3DRS_STENCILREF));
  r.setStencilDefaults();
  EXPECT_EQ(device->renderState(D3DRS_STENCILREF), 0u);
}

TEST_F(StateCache, ShadowSequencesLeaveTheStencilDefaultsAndDepthOn) {
  TestRenderer& r = *renderer;
  // Whatever came before: depth off and an odd stencil comparison.
  r.setDepthEnabled(0);
  r.setRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  r.beginShadowReceivers();
  EXPECT_EQ(device->renderState(D3DRS_STENCILREF), 1u);
  r.endShadowReceivers();
  r.beginShadowDraw();
  EXPECT_EQ(device->renderState(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(device->renderState(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(device->renderState(D3DRS_STENCILREF), 1u);
  EXPECT_EQ(device->renderState(D3DRS_STENCILFUNC), D3DCMP_EQUAL);
  device->clearRecords();
  r.endShadowDraw();
  const std::vector<StateCall> expected = {
      {StateCall::Kind::Render, 0, D3DRS_ZWRITEENABLE, 1},
      {StateCall::Kind::Render, 0, D3DRS_ZENABLE, 1},
      {StateCall::Kind::Render, 0, D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {StateCall::Kind::Render, 0, D3DRS_STENCILREF, 0},
  };
  // Fail, depth-fail and pass are unchanged since the defaults and not sent again.
  EXPECT_EQ(device->stateCalls(), expected);
  EXPECT_TRUE(r.isDepthEnabled());
  EXPECT_EQ(device->renderState(D3DRS_STENCILPASS), D3DSTENCILOP_REPLACE);
}

TEST_F(StateCache, ANewDeviceGetsItsDefaultsEachOnce) {
  TestRenderer& r = *renderer;
  r.resetRenderStateCache();
  r.applyDefaultDeviceStates();
  struct Stage {
    uint32_t type, value;
  } stages[] = {{D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE}};
  struct State {
    uint32_t state, value;
  } states[] = {{D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                {D3DRS_DEPTHBIAS, 0},
                {D3DRS_STENCILENABLE, 1},
                {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                {D3DRS_STENCILREF, 0},
                {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
                {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
                {D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE}};
  // Each state is sent once with its value, whatever the order.
  using K = StateCall::Kind;
  std::vector<StateCall> expected;
  for (const Stage& st : stages) expected.push_back({K::TextureStage, 0, st.type, st.value});
  for (const State& st : states) expected.push_back({K::Render, 0, st.state, st.value});
  EXPECT_THAT(device->stateCalls(), testing::UnorderedElementsAreArray(expected));
  for (const Stage& st : stages) EXPECT_EQ(device->textureStageState(0, st.type), st.value) << st.type;
  for (const State& st : states) EXPECT_EQ(device->renderState(st.state), st.value) << st.state;
  const size_t sent = device->stateCalls().size();
  r.applyDefaultDeviceStates();
  EXPECT_EQ(device->stateCalls().size(), sent);  // a second time sends nothing
}

TEST_F(StateCache, WireframeAndDepthSwitchesGoThroughTheCache) {
  TestRenderer& r = *renderer;
  r.setWireframe(true);
  r.setWireframe(true);
  EXPECT_EQ(r.wireframe, 1);
  r.setWireframe(false);
  EXPECT_EQ(renderStateCalls(D3DRS_FILLMODE), (std::vector<uint32_t>{D3DFILL_WIREFRAME, D3DFILL_SOLID}));
  // Depth writes take the value, depth testing whether it is not 0.
  r.setDepthEnabled(2);
  EXPECT_EQ(device->renderState(D3DRS_ZWRITEENABLE), 2u);
  EXPECT_EQ(device->renderState(D3DRS_ZENABLE), 1u);
  EXPECT_TRUE(r.isDepthEnabled());
}

TEST_F(StateCache, WithoutADeviceNothingIsSentOrRemembered) {
  RenderStateCache cache;
  cache.setRenderState(nullptr, D3DRS_ZFUNC, D3DCMP_LESS);
  EXPECT_EQ(cache.renderState(D3DRS_ZFUNC), kUnknownState);
  // States beyond the cache's bounds are passed on uncached.
  cache.setRenderState(device, 300, 5);
  cache.setSamplerState(device, 9, D3DSAMP_ADDRESSU, 3);
  EXPECT_EQ(device->calls(DeviceCall::SetRenderState), 1u);
  EXPECT_EQ(device->calls(DeviceCall::SetSamplerState), 1u);
}

TEST_F(StateCache, ShaderProgramsBindVertexFirstAndAFailureStops) {
  EXPECT_TRUE(activateShaderSet(device, program, nullptr));
  EXPECT_EQ(device->vertexShader(), program);
  device->injectResult(DeviceCall::SetVertexShader, D3DERR_INVALIDCALL);
  EXPECT_FALSE(activateShaderSet(device, nullptr, nullptr));
  EXPECT_EQ(device->calls(DeviceCall::SetPixelShader), 1u);  // the failed vertex shader skipped it
  device->injectResult(DeviceCall::SetPixelShader, D3DERR_DEVICELOST);
  EXPECT_FALSE(activateShaderSet(device, program, nullptr));
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(101) Error 0x8876086C\n"), 1u) << output();
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(102) Error 0x88760868\n"), 1u) << output();
}

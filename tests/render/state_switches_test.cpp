// The single state switches: what reaches the device, through the cache.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

namespace {
using StateSwitches = DrawingFixture;
}  // namespace

// Indices 0 to 7 follow the order of the D3DCMP values, which start at 1, so index 3 has to reach
// the device as D3DCMP_LESSEQUAL, 4, and the getter has to turn that back into 3.
TEST_F(StateSwitches, DepthFunctionsMapBothWaysAndRefuseOthers) {
  TestRenderer& r = *renderer;
  r.resetRenderStateCache();
  EXPECT_EQ(r.depthFunction(), 3) << "a cache without value reads as less-or-equal";
  const uint32_t device_[8] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                               D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
  for (int32_t f = 0; f < 8; ++f) {
    r.setDepthFunction(f);
    EXPECT_EQ(device->renderState(D3DRS_ZFUNC), device_[f]) << f;
    EXPECT_EQ(r.depthFunction(), f) << f;
  }
  // The records are emptied so that the next check sees only the two refused calls. The loop ended
  // on 7, and the getter must still say so afterwards.
  device->clearRecords();
  r.setDepthFunction(8);
  r.setDepthFunction(-1);
  EXPECT_TRUE(renderStateCalls(D3DRS_ZFUNC).empty());
  EXPECT_EQ(r.depthFunction(), 7);
}

TEST_F(StateSwitches, CullingFillColourWritesAndBias) {
  TestRenderer& r = *renderer;
  const int32_t modes[3] = {0, 1, 2};
  const uint32_t culls[3] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
  for (int i = 0; i < 3; ++i) {
    r.setCullMode(modes[i]);
    EXPECT_EQ(device->renderState(D3DRS_CULLMODE), culls[i]);
  }
  // After an unknown mode the member and the device differ: cullMode reads 5 while the device
  // keeps D3DCULL_NONE from mode 2.
  device->clearRecords();
  r.setCullMode(5);
  EXPECT_EQ(r.cullMode, 5);
  EXPECT_TRUE(renderStateCalls(D3DRS_CULLMODE).empty()) << "another value is only stored";
  EXPECT_EQ(device->renderState(D3DRS_CULLMODE), D3DCULL_NONE);

  r.setWireframe(true);
  EXPECT_EQ(device->renderState(D3DRS_FILLMODE), D3DFILL_WIREFRAME);
  r.setWireframe(false);
  EXPECT_EQ(device->renderState(D3DRS_FILLMODE), D3DFILL_SOLID);
  EXPECT_EQ(r.wireframe, 0);

  r.setColorWrite(false);
  EXPECT_EQ(device->renderState(D3DRS_COLORWRITEENABLE), 0u);
  // 15 is the sum of the four channel bits: red 1, green 2, blue 4 and alpha 8.
  r.setColorWrite(true);
  EXPECT_EQ(device->renderState(D3DRS_COLORWRITEENABLE), 15u);

  r.setDepthBias(-0.00025f);
  // Render states are 32-bit integers, so the bias must arrive as the bit pattern of the float.
  // Converting the value instead would truncate -0.00025 to 0.
  uint32_t bits;
  const float bias = -0.00025f;
  std::memcpy(&bits, &bias, 4);
  EXPECT_EQ(device->renderState(D3DRS_DEPTHBIAS), bits);
  EXPECT_EQ(r.depthBias(), -0.00025f);

  r.setDepthEnabled(0);
  EXPECT_FALSE(r.isDepthEnabled());
  EXPECT_EQ(device->renderState(D3DRS_ZWRITEENABLE), 0u);
  r.setDepthEnabled(1);
  EXPECT_TRUE(r.isDepthEnabled());
}

TEST_F(StateSwitches, TheDepthPrepassPairReadsLightingModelThreeBetweenThem) {
  TestRenderer& r = *renderer;
  auto& config = core::gConfig();
  // Model 2 is stored first so that its return can be told from the 3 of the pre-pass. The
  // pre-pass lays down depth with colour writes off; D3DCMP_EQUAL then lets the colour pass
  // through only where the depth matches exactly.
  config.setConfigInt(cfg::kLightingModel, 2);
  r.beginDepthPrepass();
  EXPECT_EQ(config.getConfigInt(cfg::kLightingModel), 3);
  EXPECT_EQ(device->renderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
  EXPECT_EQ(device->renderState(D3DRS_COLORWRITEENABLE), 0u);
  r.beginColorPass();
  EXPECT_EQ(config.getConfigInt(cfg::kLightingModel), 2);
  EXPECT_EQ(device->renderState(D3DRS_ZFUNC), D3DCMP_EQUAL);
  EXPECT_EQ(device->renderState(D3DRS_COLORWRITEENABLE), 15u);
}

TEST_F(StateSwitches, TheRoomPrepassGetsBackTheTargetDepthAndCameraInForceBeforeIt) {
  TestRenderer& r = *renderer;
  // Before any pre-pass the saved projection is the projection, not garbage.
  EXPECT_EQ(std::memcmp(&r.savedProjectionMatrix, &r.projectionMatrix, sizeof r.projectionMatrix), 0);
  Surface9* mainTarget = device->renderTarget(0);
  Surface9* mainDepth = device->depthStencilSurface();
  ASSERT_NE(mainTarget, nullptr);
  // The marks 11 and 3 must be in place before beginRoomPrepass, since the restore has to bring
  // back what was in force at that moment. The values -1 and 9 written later stand for the other
  // camera.
  r.viewMatrix.m[3][0] = 11.0f;
  r.projectionMatrix.m[0][0] = 3.0f;
  ASSERT_TRUE(r.beginRoomPrepass());

  // The pre-pass draws into a target of its own with another camera.
  Texture9* target = nullptr;
  ASSERT_EQ(device->createTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  Surface9* other = nullptr;
  ASSERT_EQ(target->getSurfaceLevel(0, &other), D3D_OK);
  Surface9* otherDepth = nullptr;
  ASSERT_EQ(device->createDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, true, &otherDepth, nullptr),
            D3D_OK);
  device->setRenderTarget(0, other);
  device->setDepthStencilSurface(otherDepth);
  r.viewMatrix.m[3][0] = -1.0f;
  r.projectionMatrix.m[0][0] = 9.0f;
  // Less-than is set here so that reading 3 at the end proves that restoreMainTarget sets the
  // depth function too.
  r.setDepthFunction(1);

  EXPECT_TRUE(r.restoreMainTarget());
  EXPECT_EQ(device->renderTarget(0), mainTarget);
  EXPECT_EQ(device->depthStencilSurface(), mainDepth);
  EXPECT_EQ(r.viewMatrix.m[3][0], 11.0f);
  EXPECT_EQ(r.projectionMatrix.m[0][0], 3.0f);
  EXPECT_EQ(r.depthFunction(), 3);
  // The test holds its own references to the surfaces and the texture. It gives them up only after
  // the main target and depth surface are bound again.
  other->release();
  otherDepth->release();
  target->release();
}

TEST_F(StateSwitches, InterfaceCoordinatesMoveByHalfTheHeightDifference) {
  TestRenderer& r = *renderer;
  core::gConfig().setConfigInt(cfg::kHeight, 768);
  struct Case {
    uint32_t backBuffer;
    int32_t y;
  };
  // The shift is (768 - back buffer height) / 2, truncated toward zero. For 800 it is -16, so 100
  // becomes 84; for 771 it is -3 / 2 = -1, giving 99 where rounding down would give 98.
  for (const Case& c : {Case{800, 84}, Case{736, 116}, Case{768, 100}, Case{771, 99}, Case{765, 101}}) {
    SCOPED_TRACE(c.backBuffer);
    r.backBufferDesc.height = c.backBuffer;
    r.md3dpp.backBufferHeight = c.backBuffer;
    int32_t point[2] = {5, 100};
    r.offsetPointForScreenHeight(point);
    EXPECT_EQ(point[0], 5);
    EXPECT_EQ(point[1], c.y);
    int32_t rect[4] = {1, 100, 3, 200};
    r.offsetRectForScreenHeight(rect);
    EXPECT_EQ(rect[1], c.y);
    EXPECT_EQ(rect[3], 200);
  }
}

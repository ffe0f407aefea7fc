// Frame begin and end on the recording device: the cooperative-level table,
// clears and scenes, the wait on the completion query, screenshots and
// present; the loading picture's frames; applying the display options.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

using Frames = DrawingFixture;

// Each row puts the device in one state and runs beginFrame once. Status 0 means a scene was
// opened, 1 that the device is lost and 2 an error. The NotReset and DriverInternalError rows
// still end with status 0 and one clear, because the frame goes on after recreateDevice.
TEST_F(Frames, BeginFrameFollowsTheCooperativeLevel) {
  struct Case {
    DeviceStatus device;
    HResult injected;  // answer of the level test when not 0
    int32_t status;
    uint32_t clears;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {DeviceStatus::Operational, 0, 0, 1, {}},
      {DeviceStatus::Lost, 0, 1, 0, {}},
      {DeviceStatus::NotReset, 0, 0, 1, {"recreateDevice keep"}},
      {DeviceStatus::DriverInternalError, 0, 0, 1, {"recreateDevice new"}},
      {DeviceStatus::Operational, D3DERR_INVALIDCALL, 2, 0, {}},
  };
  TestRenderer& r = *renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.device));
    device->setStatus(c.device);
    // The injected answer overrides the device's own state: the last row is Operational, yet its
    // level test fails, giving status 2 and no clear.
    if (c.injected) device->injectResult(DeviceCall::TestCooperativeLevel, c.injected);
    device->clearRecords();
    r.calls.clear();
    // Both scene flags go back to closed for each row. Otherwise the scene opened by the
    // Operational row would still be marked when the Lost row expects 0.
    r.inScene = 0;
    if (device->inScene()) device->endScene();
    // The pointer is only compared with null afterwards: a begun frame must drop the binding,
    // while a lost or failed one must leave it.
    r.currentShaderSet = reinterpret_cast<ShaderConstantSet*>(&r);  // any binding, to see it forgotten
    // -1 is none of the expected values, so a beginFrame that left the status unwritten would fail
    // the row.
    int32_t status = -1;
    r.beginFrame(&status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(device->clears().size(), c.clears);
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(r.inScene, c.status == 0 ? 1 : 0);
    EXPECT_EQ(device->inScene(), c.status == 0);
    EXPECT_EQ(r.currentShaderSet == nullptr, c.status == 0);
  }
  // 0x8876086C is D3DERR_INVALIDCALL, which only the last row injects, hence exactly one message.
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(402) Error 0x8876086C\n"), 1u) << output();

  // A lost device leaves a scene in progress as it was.
  device->setStatus(DeviceStatus::Operational);
  int32_t status = -1;
  r.beginFrame(&status);
  device->setStatus(DeviceStatus::Lost);
  r.beginFrame(&status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(r.inScene, 1);
  EXPECT_TRUE(r.isInScene());
}

TEST_F(Frames, TwoBeginsClearTwiceAndBeginOneScene) {
  TestRenderer& r = *renderer;
  r.clearColour = 0xFF102030u;
  // The renderer's reference is given back before the pointer is cleared, so beginFrame has to
  // fetch the surface again and the GetRenderTarget count below can show that the second begin
  // reuses it.
  r.backBufferSurface->release();
  r.backBufferSurface = nullptr;
  int32_t status = -1;
  r.beginFrame(&status);
  r.beginFrame(&status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(device->clears().size(), 2u);
  const ClearRecord& clear = device->clears()[0];
  EXPECT_EQ(clear.flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
  EXPECT_EQ(clear.color, 0xFF102030u);
  EXPECT_EQ(clear.z, 1.0f);
  EXPECT_EQ(clear.stencil, 0u);
  // The second begin clears again but finds the scene open, so BeginScene stays at one call and a
  // single endFrame closes it.
  EXPECT_EQ(device->calls(DeviceCall::BeginScene), 1u);
  EXPECT_EQ(r.backBufferSurface, device->renderTarget(0));  // taken once
  EXPECT_EQ(device->calls(DeviceCall::GetRenderTarget), 1u);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(device->calls(DeviceCall::EndScene), 1u);
  EXPECT_EQ(device->presentCount(), 1u);
  EXPECT_FALSE(r.isInScene());

  // Without a scene the end fails at once and presents nothing.
  EXPECT_FALSE(r.endFrame());
  EXPECT_EQ(device->presentCount(), 1u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(32) Error 0x8876086C\n"), 1u) << output();
  // A scene that cannot begin is an error.
  device->injectResult(DeviceCall::BeginScene, D3DERR_INVALIDCALL);
  r.beginFrame(&status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(r.inScene, 0);
}

TEST_F(Frames, QuerysyncWaitsOnTheCompletionQuery) {
  TestRenderer& r = *renderer;
  int32_t status = 0;
  // Off: the query is never touched.
  r.beginFrame(&status);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(device->calls(DeviceCall::QueryIssue) + device->calls(DeviceCall::QueryGetData), 0u);

  core::gConfig().setConfigInt(cfg::kQuerysync, 1);
  // The query reports completion on its third read. The two reads before it are each followed by a
  // pause, which makes the 20 ms in all, or 10 ms per pause.
  device->script().queryReadsToComplete = 3;
  r.beginFrame(&status);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(device->calls(DeviceCall::QueryIssue), 1u);
  EXPECT_EQ(device->calls(DeviceCall::QueryGetData), 3u);
  EXPECT_EQ(system.sleptMilliseconds, 20u);

  // A failing read ends the wait; a failing issue waits for nothing.
  device->injectResultAfter(DeviceCall::QueryGetData, 1, D3DERR_DEVICELOST);
  // One read goes through and finds the query unfinished, the next fails: 3 reads from the frame
  // before plus 2 make 5.
  r.beginFrame(&status);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(device->calls(DeviceCall::QueryGetData), 5u);
  device->injectResult(DeviceCall::QueryIssue, D3DERR_INVALIDCALL);
  r.beginFrame(&status);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(device->calls(DeviceCall::QueryGetData), 5u);
  // All four frames so far were presented: an error from the query is logged but neither stops the
  // present nor makes endFrame fail.
  EXPECT_EQ(device->presentCount(), 4u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(34) Error 0x88760868\n"), 1u) << output();
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(33) Error 0x8876086C\n"), 1u) << output();

  // Without a query (not supported by the device) there is no wait either.
  r.completionQuery->release();
  // Querysync is still 1 here, so the null query alone must prevent the wait. The issue count
  // stays at 3, from the second, third and fourth frames, the failed issue included.
  r.completionQuery = nullptr;
  r.beginFrame(&status);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(device->calls(DeviceCall::QueryIssue), 3u);
}

TEST_F(Frames, PresentReportsLossAsSuccessAndTakesARequestedScreenshot) {
  TestRenderer& r = *renderer;
  int32_t status = 0;
  // The request is served once: endFrame writes the picture and puts the flag back to 0, so later
  // frames save nothing more.
  r.screenshotRequested = 1;
  r.beginFrame(&status);
  EXPECT_TRUE(r.endFrame());
  EXPECT_TRUE(std::filesystem::exists(core::gGameFileSystem().userFolder() + u"screenshot0.bmp"));
  EXPECT_EQ(r.screenshotRequested, 0);

  r.beginFrame(&status);
  // The loss comes between begin and end, so beginFrame still opens a scene and only endFrame
  // meets the lost device. It returns true and closes the scene, which lets the next beginFrame
  // start afresh.
  device->setStatus(DeviceStatus::Lost);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(occurrences("device lost on present.  returning ok\n"), 1u) << output();
  EXPECT_EQ(r.inScene, 0);

  device->setStatus(DeviceStatus::Operational);
  r.beginFrame(&status);
  // Any failure other than loss is reported: E_FAIL is the 0x80004005 in the message, and endFrame
  // returns false.
  device->injectResult(DeviceCall::Present, E_FAIL);
  EXPECT_FALSE(r.endFrame());
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(35) Error 0x80004005\n"), 1u) << output();
}

TEST_F(Frames, TheLoadingPictureIsKeptUntilItIsHidden) {
  TestRenderer& r = *renderer;
  core::gConfig().setConfigInt(cfg::kWidth, 1024);
  core::gConfig().setConfigInt(cfg::kHeight, 768);
  r.showLoadingScreen(true, u"loading1.tex");
  const TextureHandle first = r.loadingTexture;
  r.showLoadingScreen(true, u"loading2.tex");  // ignored: the first is shown again
  EXPECT_EQ(r.loadingTexture, first);
  // The expected call carries the first texture's handle and the configured 1024x768. It must
  // appear twice, since each show draws the picture in a scene of its own and presents it.
  const std::string quad = "drawScreenQuad " + std::to_string(first) + " 1024x768 align 0 uv 11 in scene";
  EXPECT_EQ(r.calls, (std::vector<std::string>{quad, quad}));
  EXPECT_EQ(device->presentCount(), 2u);
  EXPECT_EQ(device->calls(DeviceCall::BeginScene), 2u);
  EXPECT_FALSE(r.isInScene());

  // Hiding releases the texture, sets the handle to -1 and begins a frame, the third BeginScene.
  // Only after this can a show load another picture, as the trace at the end confirms.
  r.showLoadingScreen(false, nullptr);
  EXPECT_EQ(r.loadingTexture, -1);
  EXPECT_TRUE(r.isInScene());  // the frame driver's end closes the frame so begun
  r.showLoadingScreen(true, u"loading2.tex");
  EXPECT_EQ(device->calls(DeviceCall::BeginScene), 3u);  // already in a scene: no second begin
  EXPECT_EQ(device->presentCount(), 3u);
  EXPECT_EQ(trace, (std::vector<std::string>{"acquireTexture loading1.tex " + std::to_string(first),
                                             "releaseTexture " + std::to_string(first),
                                             "acquireTexture loading2.tex " + std::to_string(r.loadingTexture)}));
}

TEST_F(Frames, DisplaySettingsApplyGammaByLightingModel) {
  TestRenderer& r = *renderer;
  core::gConfig().setConfigInt(cfg::kGammaLevel, 7);
  // A small surface stands in the main target's place so that its release can be seen.
  ASSERT_EQ(device->createOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &r.mainTargetColour, nullptr),
            D3D_OK);
  // Counted after the surface is created, so the drop by one is that surface. The second apply
  // finds a null pointer and releases nothing further.
  const uint32_t held = device->liveChildren();
  r.applyDisplaySettings();
  core::gConfig().setConfigInt(cfg::kLightingModel, 2);
  r.applyDisplaySettings();
  // The first apply sets the configured gamma level; under lighting model 2 the second restores
  // the gamma instead. Shaders are compiled on both.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"applyGamma 7", "restoreGamma"}));
  EXPECT_EQ(r.mainTargetColour, nullptr);
  EXPECT_EQ(device->liveChildren(), held - 1);  // the main target's surface given back
  EXPECT_EQ(trace, (std::vector<std::string>{"compileShaders", "compileShaders"}));
}

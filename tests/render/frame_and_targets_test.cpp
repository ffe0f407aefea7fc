// A frame's begin and end over the recording device (loss, reset,
// re-creation, the clear, the present), and the adapter, viewport, target
// and format operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/d3d9_renderer.h"
#include "tests/render/device_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DeviceFixture;

namespace {

// The configuration is one global object that the renderer reads as it runs. Tests can therefore
// switch a key such as kQuerysync or kWindow on a living renderer without creating it again.
void setKey(uint32_t id, int32_t value) { core::gConfig().setConfigInt(id, value); }

// A renderer with its device made as at start-up, its records cleared.
struct FrameFixture : DeviceFixture {
  D3D9Renderer r;
  // The order matters: the base fixture comes first, and the window mode and size must be set
  // before createDevice reads them. The records and output are emptied last, so the tests count
  // only their own calls.
  void SetUp() override {
    DeviceFixture::SetUp();
    setKey(cfg::kWindow, 1);
    setKey(cfg::kWidth, 800);
    setKey(cfg::kHeight, 600);
    ASSERT_TRUE(r.loadDirect3D());
    ASSERT_TRUE(r.createDevice()) << output();
    device()->clearRecords();
    system.debugOutput.clear();
    trace.clear();
  }
  // The renderer gives up its device while the fixture that the device came from still stands.
  void TearDown() override {
    r.shutdownRenderer();
    DeviceFixture::TearDown();
  }
  // Looked up on every call, because a frame may replace the device and a pointer kept from before
  // would then be stale.
  RecordingDevice* device() { return recording(r); }
  // Runs beginFrame and returns its status: 0 means the frame may be drawn, 1 that the device is
  // lost and the frame is skipped, 2 an error. The initial -1 would show that no status was
  // written.
  int32_t begin() {
    int32_t status = -1;
    r.beginFrame(&status);
    return status;
  }
};

using Frame = FrameFixture;
using Targets = FrameFixture;

}  // namespace

TEST_F(Frame, BeginsClearsAndEndsWithAPresent) {
  r.clearColour = 0xFF102030;
  ASSERT_EQ(begin(), 0);
  EXPECT_TRUE(r.isInScene());
  ASSERT_EQ(begin(), 0);  // a second begin clears again and begins no second scene
  EXPECT_EQ(device()->calls(DeviceCall::BeginScene), 1u);
  // Two begins gave two clears but a single scene, so beginFrame may be repeated before endFrame.
  ASSERT_EQ(device()->clears().size(), 2u);
  const ClearRecord& c = device()->clears()[0];
  EXPECT_EQ(c.flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
  EXPECT_EQ(c.color, 0xFF102030u);
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(c.stencil, 0u);
  EXPECT_NE(r.backBufferSurface, nullptr);
  EXPECT_TRUE(r.endFrame());
  EXPECT_FALSE(r.isInScene());
  EXPECT_EQ(device()->presentCount(), 1u);
  // Without a scene the end fails at once and presents nothing.
  EXPECT_FALSE(r.endFrame());
  EXPECT_EQ(device()->presentCount(), 1u);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(32) Error 0x8876086C\n"), std::string::npos) << output();
  // The completion query was made along with the device, before the records were cleared; a frame
  // must not make another.
  EXPECT_EQ(device()->calls(DeviceCall::CreateQuery), 0u);
}

// Takes one renderer through the answers of the cooperative-level test: lost skips the frame, not
// reset resets the same device, an internal error replaces it, and anything else is an error. Each
// part relies on the part before having ended its scene.
TEST_F(Frame, ALostDeviceSkipsTheFrameAndAResetDeviceIsRecreated) {
  device()->setStatus(DeviceStatus::Lost);
  EXPECT_EQ(begin(), 1);
  EXPECT_TRUE(device()->clears().empty());
  EXPECT_FALSE(r.isInScene());
  // Waiting for a reset: the device is kept and reset, then the frame goes on.
  device()->setStatus(DeviceStatus::NotReset);
  EXPECT_EQ(begin(), 0) << output();
  EXPECT_EQ(device()->resetCount(), 1u);
  // Shaders compile with the declarations and once more after the textures.
  EXPECT_EQ(traced({"deviceObjectsReleasing", "compileShaders"}),
            (std::vector<std::string>{"deviceObjectsReleasing", "compileShaders", "compileShaders"}));
  EXPECT_EQ(device()->clears().size(), 2u);  // the viewport's of the reset, then the frame's
  EXPECT_TRUE(r.endFrame());
  // An internal driver error builds everything anew.
  device()->setStatus(DeviceStatus::DriverInternalError);
  EXPECT_EQ(begin(), 0) << output();
  // The first device was made in SetUp, the second by this begin. The reset above did not add to
  // the count.
  EXPECT_EQ(backing.created, 2u);
  EXPECT_TRUE(r.endFrame());
  // Any other answer is an error.
  device()->injectResult(DeviceCall::TestCooperativeLevel, D3DERR_INVALIDCALL);
  EXPECT_EQ(begin(), 2);
}

// Losing the device during a present is no failure of the frame. Other present errors make
// endFrame fail.
TEST_F(Frame, APresentThatFindsTheDeviceLostCountsAsDone) {
  ASSERT_EQ(begin(), 0);
  device()->injectResult(DeviceCall::Present, D3DERR_DEVICELOST);
  EXPECT_TRUE(r.endFrame());
  EXPECT_EQ(occurrences("device lost on present.  returning ok\n"), 1u) << output();
  // Only the result of the one Present was injected, not the device's status, so the next frame
  // begins normally.
  ASSERT_EQ(begin(), 0);
  device()->injectResult(DeviceCall::Present, D3DERR_DRIVERINTERNALERROR);
  EXPECT_FALSE(r.endFrame());
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(35) Error 0x88760827\n"), std::string::npos) << output();
  // A failing begin of the scene is an error of the frame.
  device()->injectResult(DeviceCall::BeginScene, D3DERR_INVALIDCALL);
  EXPECT_EQ(begin(), 2);
  // A failed BeginScene must not leave the renderer believing it is in a scene, or a later
  // endFrame would try to end one.
  EXPECT_FALSE(r.isInScene());
}

TEST_F(Frame, QuerySyncWaitsForTheQueryInStepsOf10ms) {
  // The completion query comes with the device resources.
  ASSERT_NE(r.completionQuery, nullptr);
  // The first two reads report the query as unfinished and the third completes it. With a sleep of
  // 10 ms after each unfinished read, the wait takes 2 x 10 = 20 ms.
  device()->script().queryReadsToComplete = 3;
  ASSERT_EQ(begin(), 0);
  ASSERT_TRUE(r.endFrame());
  EXPECT_EQ(device()->calls(DeviceCall::QueryGetData), 0u);  // querysync off
  setKey(cfg::kQuerysync, 1);
  ASSERT_EQ(begin(), 0);
  // Set to zero here so that only the wait inside this endFrame is measured.
  system.sleptMilliseconds = 0;
  ASSERT_TRUE(r.endFrame());
  EXPECT_EQ(device()->calls(DeviceCall::QueryIssue), 1u);
  EXPECT_EQ(device()->calls(DeviceCall::QueryGetData), 3u);
  EXPECT_EQ(system.sleptMilliseconds, 20u);
  // A failing read ends the wait with its line.
  device()->injectResult(DeviceCall::QueryGetData, D3DERR_DEVICELOST);
  ASSERT_EQ(begin(), 0);
  // The failed read is logged but does not fail the frame; without that exit, the loop could wait
  // forever on a lost device.
  EXPECT_TRUE(r.endFrame());
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(34) Error 0x88760868\n"), std::string::npos) << output();
}

// Direct3D refuses a clear that names the stencil when the depth buffer has none, so the flags
// must follow the format that was chosen.
TEST_F(Frame, ADepthBufferWithoutStencilIsClearedWithoutIt) {
  // SetUp has already made a device with a stencil; it has to go before the renderer can choose
  // its formats again.
  r.shutdownRenderer();
  // Without D15S1 the remaining 16-bit choice is D16, which has no stencil bits. The 16-bit
  // desktop and back buffer format set below lead the renderer to it.
  adapter().depthStencilFormats.erase(D3DFMT_D15S1);
  setKey(cfg::kD3DFormat, 23);
  window.desktop = {1280, 1024, 16, 60};
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice()) << output();
  ASSERT_EQ(r.md3dpp.autoDepthStencilFormat, D3DFMT_D16);
  device()->clearRecords();
  ASSERT_EQ(begin(), 0);
  ASSERT_EQ(device()->clears().size(), 1u);
  EXPECT_EQ(device()->clears()[0].flags, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  EXPECT_EQ(output().find("d3d error"), std::string::npos) << output();
}

// Setting a viewport does three things: it passes the rectangle to the device, rebuilds the
// projection from its aspect ratio and clears the depth, with the colour only when the last
// argument asks for it.
TEST_F(Targets, ViewportSetsTheProjectionAndClearsDepthAndMaybeColour) {
  r.setViewport(0, 0, 800, 600, 0.0f, 1.0f, false);
  EXPECT_NEAR(r.aspectRatio, 1.3333f, 1e-4f);
  platform::d3dx::Matrix expected;
  platform::d3dx::matrixPerspectiveFovLH(&expected, 0.8f, 800.0f / 600.0f, 0.01f, 10000.0f);
  // Compared byte for byte, so the renderer has to use exactly this field of view, near and far
  // plane.
  EXPECT_EQ(std::memcmp(&expected, &r.projectionMatrix, sizeof expected), 0);
  // Near 0.01 and far 10000: z' = far / (far - near) * (z - near).
  EXPECT_NEAR(r.projectionMatrix.m[3][2] / r.projectionMatrix.m[2][2], -0.01f, 1e-6f);
  ASSERT_EQ(device()->clears().size(), 1u);
  EXPECT_EQ(device()->clears()[0].flags, D3DCLEAR_ZBUFFER);  // the colour target keeps its content
  EXPECT_EQ(device()->viewport(), (Viewport9{0, 0, 800, 600, 0.0f, 1.0f}));
  r.setViewport(10, 20, 200, 100, 0.25f, 0.75f, true);
  EXPECT_EQ(device()->clears()[1].flags, D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET);
  Viewport vp;
  r.getViewport(&vp);
  EXPECT_EQ(vp.x, 10u);
  EXPECT_EQ(vp.maxZ, 0.75f);
  Viewport applied{0, 0, 400, 100, 0.0f, 1.0f};
  r.applyViewport(applied, false);
  // 400 / 100 = 4: applying a stored viewport updates the aspect ratio just as setting one does.
  EXPECT_NEAR(r.aspectRatio, 4.0f, 1e-6f);
  // A viewport the device refuses is logged and leaves the device as it was.
  r.setViewport(700, 0, 200, 100, 0.0f, 1.0f, false);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(17) Error 0x8876086C\n"), std::string::npos);
  // Still the width of the viewport applied before the refused one.
  EXPECT_EQ(device()->viewport().width, 400u);
  // No height keeps the aspect ratio finite.
  r.setViewport(0, 0, 10, 0, 0.0f, 1.0f, false);
  EXPECT_TRUE(std::isfinite(r.projectionMatrix.m[0][0]));
}

TEST_F(Targets, ListsModesOfBothFormatsOfAtLeast400By300) {
  // Each rejected mode fails for one reason: 320 x 240 is too small, 399 is one pixel too narrow,
  // and A8R8G8B8 is not one of the two formats listed. 400 x 300 is exactly on the limit and
  // stays.
  adapter().modes = {{320, 240, 60, D3DFMT_X8R8G8B8},
                     {640, 480, 60, D3DFMT_X8R8G8B8},
                     {400, 300, 70, D3DFMT_R5G6B5},
                     {399, 300, 60, D3DFMT_R5G6B5},
                     {800, 600, 60, D3DFMT_A8R8G8B8}};
  DisplayModeList list;
  // A leftover entry, to prove that the list is emptied before it is filled.
  list.append({1, 1, 1, 1, 1});
  ASSERT_TRUE(r.listDisplayModes(&list));
  ASSERT_EQ(list.count, 2u);  // emptied first; 16-bit modes first
  EXPECT_EQ(list[0].width, 400u);
  EXPECT_EQ(list[0].refreshRate, 70u);
  EXPECT_EQ(list[0].format, D3DFMT_R5G6B5);
  EXPECT_EQ(list[0].bitsPerPixel, 16);
  EXPECT_EQ(list[1].width, 640u);
  EXPECT_EQ(list[1].bitsPerPixel, 32);
  EXPECT_TRUE(findDisplayMode(list, 640, 480, D3DFMT_X8R8G8B8));
  // The format has to match as well as the size; 640 x 480 exists only with 32 bits.
  EXPECT_FALSE(findDisplayMode(list, 640, 480, D3DFMT_R5G6B5));
  EXPECT_FALSE(findDisplayMode(list, 320, 240, D3DFMT_X8R8G8B8));
}

// The fixture starts in a window, where the call must not reach the device. Changing the key is
// enough, as the mode is read at each call.
TEST_F(Targets, TheDeviceCursorMovesOnlyInFullScreen) {
  r.setCursorPosition(30, 40);
  EXPECT_EQ(device()->calls(DeviceCall::SetCursorPosition), 0u);
  setKey(cfg::kWindow, 0);
  r.setCursorPosition(30, 40);
  EXPECT_EQ(device()->cursorX(), 30);
  EXPECT_EQ(device()->cursorY(), 40);
  r.showCursor();  // the hardware cursor is never on
  EXPECT_EQ(device()->calls(DeviceCall::ShowCursor), 0u);
}

TEST_F(Targets, RenderTargetsAndDepthSurfacesSwitchAndComeBack) {
  Surface9* main = nullptr;
  // getRenderTarget adds a reference, which the release of main further down gives back.
  ASSERT_EQ(r.device->getRenderTarget(0, &main), D3D_OK);
  // Restoring what was never switched asks for a null target, which is refused.
  r.restoreRenderTarget();
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(23) Error 0x8876086C\n"), std::string::npos) << output();
  EXPECT_EQ(device()->renderTarget(0), main);

  Texture9* texture = nullptr;
  ASSERT_EQ(
      r.device->createTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
      D3D_OK);
  const int32_t textureId = ++r.deviceTextureCounter;  // past the fonts' atlases
  // Registers the texture by hand under its id, since setRenderTargetTexture finds its texture
  // through this array.
  core::setPtrArrayAt(r.deviceTextures, static_cast<uint32_t>(textureId),
                      new D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, textureId});
  r.setRenderTargetTexture(textureId);
  Surface9* level = nullptr;
  texture->getSurfaceLevel(0, &level);
  SurfaceDesc d;
  device()->renderTarget(0)->getDesc(&d);
  EXPECT_EQ(d.width, 64u);
  // Switching remembers the target that was active before, and restoring puts it back and forgets
  // it. A null here means that nothing is switched.
  EXPECT_EQ(r.rememberedRenderTarget, main);
  r.restoreRenderTarget();
  EXPECT_EQ(device()->renderTarget(0), main);
  EXPECT_EQ(r.rememberedRenderTarget, nullptr);
  level->release();
  // An id with no texture is logged and changes nothing.
  r.setRenderTargetTexture(9);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(36)\n"), std::string::npos);
  EXPECT_EQ(device()->renderTarget(0), main);
  main->release();

  // The counter is global and outlives a renderer, so ids are compared with its value at this
  // point and not with fixed numbers.
  const int32_t before = gDepthSurfaceCounter;
  int32_t id = 0;
  // The new id comes back both as the return value and through the pointer.
  EXPECT_EQ(r.createDepthSurface(&id, 32, 32), before + 1);
  EXPECT_EQ(id, before + 1);
  D3D9Renderer::DepthSurfaceRecord* record = core::ptrArrayAt(r.depthSurfaces, static_cast<uint32_t>(id));
  ASSERT_NE(record, nullptr);
  record->surface->getDesc(&d);
  EXPECT_EQ(d.format, D3DFMT_D24S8);
  EXPECT_EQ(d.multiSampleType, 0u);
  // Kept to check that the restore brings back the very surface that was active before the switch.
  Surface9* autoDepth = device()->depthStencilSurface();
  r.setDepthSurface(record->surface);
  EXPECT_EQ(device()->depthStencilSurface(), record->surface);
  r.restoreDepthSurface();
  EXPECT_EQ(device()->depthStencilSurface(), autoDepth);
  EXPECT_EQ(r.rememberedDepthSurface, nullptr);
  // A size the device refuses gives the invalid id.
  EXPECT_EQ(r.createDepthSurface(&id, 0, 32), -1);
  EXPECT_EQ(id, -1);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(24) Error 0x8876086C\n"), std::string::npos);
}

// The ramp read when the device was created is the one put back. The zero ramp set in between
// shows that the restore really writes.
TEST_F(Targets, GammaSavedAtCreationIsRestored) {
  GammaRamp other;
  r.device->setGammaRamp(0, D3DSGR_NO_CALIBRATION, &other);
  EXPECT_EQ(device()->gammaRamp().red[255], 0);
  r.restoreGamma();
  EXPECT_EQ(device()->gammaRamp().red[255], 0xFFFF);
}

// Needs no renderer or device. It changes the global configuration itself, so it must also put
// each key back or later tests would see it.
TEST(PixelAndFormatHelpers, FollowTheirTables) {
  core::gConfig().setConfigInt(cfg::kWidth, 1280);
  core::gConfig().setConfigInt(cfg::kHeight, 960);
  // A pixel is shifted by half its size and scaled by half the screen: (0 - 0.5) / 640 - 1 =
  // -1.00078. The vertical axis is flipped: 1 + 0.5 / 480 = 1.00104.
  EXPECT_NEAR(pixelToClipX(0.0f), -1.00078f, 1e-5f);
  EXPECT_NEAR(pixelToClipY(0.0f), 1.00104f, 1e-5f);
  EXPECT_NEAR(pixelToClipX(640.5f), 0.0f, 1e-6f);
  core::gConfig().resetConfigToDefault(cfg::kWidth);
  core::gConfig().resetConfigToDefault(cfg::kHeight);

  // For each format number, its bits per pixel and the 16-bit format that takes its place. A 0
  // means that the size is not known to the helper or that there is no such replacement: 21 has
  // alpha and becomes 26, 22 has none and becomes 23.
  const struct {
    uint32_t format, bits, sixteen;
  } formats[] = {{20, 0, 23}, {21, 32, 26}, {22, 32, 23}, {23, 16, 23}, {24, 0, 24}, {25, 16, 25},  {26, 16, 26},
                 {27, 8, 0},  {28, 8, 0},   {29, 16, 0},  {36, 64, 0},  {113, 0, 0}, {116, 128, 0}, {99, 0, 0}};
  for (const auto& f : formats) {
    EXPECT_EQ(formatBitsPerPixel(f.format), f.bits) << f.format;
    EXPECT_EQ(sixteenBitFormat(f.format), f.sixteen) << f.format;
  }
  EXPECT_EQ(textureFormatForCode(1), 23u);
  EXPECT_EQ(textureFormatForCode(2), 21u);
  // A code outside the known ones falls back to the same format as code 1.
  EXPECT_EQ(textureFormatForCode(7), 23u);
  EXPECT_EQ(textureQualityForImageFormat(21), 8u);
  core::gConfig().setConfigInt(cfg::kKForce16BitTextures, 1);
  // With 16-bit textures forced, the two 32-bit formats get different qualities, depending on
  // whether they carry alpha. The compressed format keeps the usual 8.
  EXPECT_EQ(textureQualityForImageFormat(22), 4u);
  EXPECT_EQ(textureQualityForImageFormat(21), 10u);
  EXPECT_EQ(textureQualityForImageFormat(0x31545844), 8u);  // DXT1
  core::gConfig().resetConfigToDefault(cfg::kKForce16BitTextures);

  float colour[4] = {1.0f, 0.5f, 0.25f, 0.5f};
  const float other[4] = {0.2f, 0.2f, 0.2f, 0.5f};
  addWeightedColour(colour, other);
  // Both colours weigh 0.5: 1.0 x 0.5 + 0.2 x 0.5 = 0.6, and for blue 0.25 x 0.5 + 0.2 x 0.5 =
  // 0.225. The alphas add up to 1.
  EXPECT_FLOAT_EQ(colour[0], 0.6f);
  EXPECT_FLOAT_EQ(colour[2], 0.225f);
  EXPECT_EQ(colour[3], 1.0f);
  addWeightedColour(colour, colour);  // the same object: nothing
  EXPECT_FLOAT_EQ(colour[0], 0.6f);
}

// A wrong number of alpha bits shows a box but still returns a usable format of the requested
// depth. Only an unsupported depth such as 24 returns 0.
TEST_F(Targets, FormatForBitsReportsWrongRequests) {
  // With 32 bits any alpha from 1 to 8 gives format 21, so 5 is accepted silently while 9 returns
  // the same format with a box.
  const struct {
    uint32_t bits, alpha, format;
    const char* box;
  } cases[] = {{8, 0, 27, nullptr},
               {8, 8, 28, nullptr},
               {8, 1, 27, "Invalid alpha bits for 8 bpp"},
               {16, 0, 23, nullptr},
               {16, 1, 25, nullptr},
               {16, 4, 26, nullptr},
               {16, 8, 29, nullptr},
               {16, 2, 26, "Invalid alpha bits for 16 bpp"},
               {32, 0, 22, nullptr},
               {32, 5, 21, nullptr},
               {32, 9, 21, "Invalid alpha bits for 32 bpp (> 8)"},
               {64, 0, 36, nullptr},
               {128, 0, 116, nullptr},
               {24, 0, 0, "Invalid request for 24 bpp"}};
  for (const auto& c : cases) {
    // Emptied for each case, so that a box from the row before is not counted again.
    system.boxes.clear();
    EXPECT_EQ(formatForBits(c.bits, c.alpha), c.format) << c.bits << "/" << c.alpha;
    if (c.box) {
      ASSERT_EQ(boxTexts().size(), 1u);
      EXPECT_EQ(boxTexts()[0], c.box);
    } else {
      EXPECT_TRUE(system.boxes.empty());
    }
  }
}

TEST_F(Targets, SurfaceColourReadsTheTopLeftTexelOfEveryTextureFormat) {
  // The first bytes of each level as the format lays them out, and the
  // colour of its top-left texel in 8-bit steps, worked out by hand.
  struct Case {
    const char* name;
    uint32_t format;
    // The bytes are in memory order with the low byte first: {0x00, 0x7C} is the word 0x7C00,
    // whose five red bits are all set.
    std::vector<uint8_t> bytes;
    // For DXT1 index 2 the weights are two thirds and one third: red 2 x 255 / 3 = 170 and blue
    // 255 / 3 = 85. In the three-colour form it is the half, 255 / 2 = 127 rounded down.
    uint32_t rgb[3];
  } cases[] = {
      {"X8R8G8B8", D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, {0x10, 0x20, 0x30}},
      {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x00}, {0x10, 0x20, 0x30}},
      {"A1R5G5B5 red", D3DFMT_A1R5G5B5, {0x00, 0x7C}, {255, 0, 0}},
      {"X1R5G5B5 blue", D3DFMT_X1R5G5B5, {0x1F, 0x00}, {0, 0, 255}},
      {"A4R4G4B4 green", D3DFMT_A4R4G4B4, {0xF0, 0x00}, {0, 255, 0}},
      {"L8", D3DFMT_L8, {0x80}, {128, 128, 128}},
      {"A8L8", D3DFMT_A8L8, {0x40, 0xFF}, {64, 64, 64}},
      {"A8 has no colour", D3DFMT_A8, {0xFF}, {0, 0, 0}},
      // red and blue end colours; index 2 is two thirds of the first
      {"DXT1", D3DFMT_DXT1, {0x00, 0xF8, 0x1F, 0x00, 0x02, 0, 0, 0}, {170, 0, 85}},
      // the first end colour not the greater: index 2 is the midpoint
      {"DXT1 three-colour", D3DFMT_DXT1, {0x1F, 0x00, 0x00, 0xF8, 0x02, 0, 0, 0}, {127, 0, 127}},
      {"DXT1 index 1", D3DFMT_DXT1, {0x00, 0xF8, 0xE0, 0x07, 0x01, 0, 0, 0}, {0, 255, 0}},
      // after eight bytes of alpha; always the four-colour form
      {"DXT3",
       D3DFMT_DXT3,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0x02, 0, 0, 0},
       {85, 0, 170}},
      {"DXT5", D3DFMT_DXT5, {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0x00, 0x00, 0x00, 0, 0, 0}, {0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A full chain: the colour is read from the smallest level, as for an
    // image's average colour.
    Texture9* texture = nullptr;
    // A level count of 0 asks for the full chain: 8, 4, 2 and 1 pixels make four levels, so last
    // is 3.
    ASSERT_EQ(r.device->createTexture(8, 8, 0, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const uint32_t last = texture->getLevelCount() - 1;
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(last, &locked, nullptr, 0), D3D_OK);
    // Even a level of 1 x 1 holds a whole 4 x 4 block in the compressed formats, which leaves room
    // for the 8 or 16 bytes copied here.
    std::memcpy(locked.bits, c.bytes.data(), c.bytes.size());
    texture->unlockRect(last);
    Surface9* level = nullptr;
    ASSERT_EQ(texture->getSurfaceLevel(last, &level), D3D_OK);
    // Starts with values no colour can have, so a channel left unwritten fails the comparison.
    float colour[4] = {-1, -1, -1, -1};
    surfaceColour(level, colour);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour[i], c.rgb[i] / 255.0f) << "channel " << i;
    // Alpha is set to 1 whatever the texel holds; several of the cases store an alpha of 0.
    EXPECT_EQ(colour[3], 1.0f);
    level->release();
    texture->release();
  }
}

TEST_F(Targets, SurfaceColourReadsSurfacesThatCannotBeLockedThroughACopy) {
  struct Case {
    const char* name;
    uint32_t usage, format;
  } cases[] = {
      {"render target", D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8},
      {"default-pool texture", 0, D3DFMT_X8R8G8B8},
      {"16-bit render target", D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5},
  };
  // Counted before the first case, to compare with the number of resources alive after the last
  // one.
  const uint32_t resources = device()->liveChildren();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture9* texture = nullptr;
    ASSERT_EQ(r.device->createTexture(4, 4, 1, c.usage, c.format, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    Surface9* level = nullptr;
    texture->getSurfaceLevel(0, &level);
    LockedRect locked;
    // Checks the premise of the test: if this lock succeeded, the path through a copy would not be
    // exercised.
    ASSERT_LT(level->lockRect(&locked, nullptr, D3DLOCK_READONLY), 0) << "the surface itself cannot be locked";
    ASSERT_EQ(r.device->colorFill(level, nullptr, 0xFF00FF00), D3D_OK);
    const Rect corner{0, 0, 1, 1};
    // Only the top-left pixel is red and the others are green, so reading any other texel gives a
    // wrong colour.
    ASSERT_EQ(r.device->colorFill(level, &corner, 0xFFFF0000), D3D_OK);
    float colour[4] = {};
    surfaceColour(level, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_EQ(colour[3], 1.0f);
    level->release();
    texture->release();
  }
  EXPECT_EQ(device()->liveChildren(), resources) << "the copies are released";
}

TEST_F(Targets, SurfaceHelpersReadFillAndTellFloatTextures) {
  Texture9* texture = nullptr;
  ASSERT_EQ(r.device->createTexture(2, 2, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  Surface9* level = nullptr;
  texture->getSurfaceLevel(0, &level);
  LockedRect locked;
  level->lockRect(&locked, nullptr, 0);
  *static_cast<uint16_t*>(locked.bits) = 0xF800 | (32 << 5);  // full red, half green, no blue
  level->unlockRect();
  float colour[4] = {};
  surfaceColour(level, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  // Six bits of green are widened by repeating the top bits: 32 becomes (32 << 2) | (32 >> 4) =
  // 130, not 128.
  EXPECT_NEAR(colour[1], 130.0f / 255.0f, 1e-6f);
  EXPECT_EQ(colour[2], 0.0f);
  EXPECT_EQ(colour[3], 1.0f);
  fillSurface(level, true);
  surfaceColour(level, colour);
  // Blue was 0 before the fill, so this channel shows that true fills with white.
  EXPECT_EQ(colour[2], 1.0f);
  fillSurface(level, false);
  // Four texels of two bytes make eight bytes; the last one shows that the fill reaches the end of
  // the surface.
  EXPECT_EQ(recordedPixels(level)->bytes[7], 0);
  fillSurface(nullptr, true);
  // Without a surface the colour is black with alpha 1, and the previous content of the array is
  // overwritten.
  surfaceColour(nullptr, colour);
  EXPECT_EQ(colour[0], 0.0f);
  EXPECT_EQ(colour[3], 1.0f);
  EXPECT_FALSE(isFloatTexture(texture));
  level->release();
  texture->release();
  // The pointer is used again for a second texture, which is why the first one and its level are
  // released before.
  ASSERT_EQ(r.device->createTexture(2, 2, 1, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_TRUE(isFloatTexture(texture));
  texture->release();
}

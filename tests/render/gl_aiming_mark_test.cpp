// The aiming mark the frame draws while the first-person key is 0, on the
// OpenGL backing (Mesa, offscreen): the reticle of the game folder, 32
// pixels across, in the middle of the screen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "tests/render/gl_renderer_setup.h"
#include "tests/render/render_fixture.h"

namespace {

using namespace platform::d3d9;

constexpr uint32_t kSize = 96;
constexpr Color kBackground = 0xFF000000;

struct GlAimingMark : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Device9* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;

  // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
  // TearDown checks device and renderer for null.
  void SetUp() override {
    RenderFixture::SetUp();
    const char* game = std::getenv("VELMORROW_GAME_DIR");
    // Must come before the path is built, since a std::string cannot be made from a null pointer.
    ASSERT_NE(game, nullptr);
    system.moduleFileName = platform::utf8ToUtf16(std::string(game) + "/velmorrow");
    core::gGameFileSystem().findUserFolder(core::kProductName);
    ASSERT_NO_FATAL_FAILURE(render_test::openGlRenderer("aim", kSize, 3, &window, &device, &renderer));
    // The test calls drawAimingMark directly, without beginFrame, so the scene and the black clear
    // are set up by hand.
    ASSERT_EQ(device->beginScene(), D3D_OK);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  }
  void TearDown() override {
    if (device) device->endScene();
    // The global pointer is cleared before the renderer it may refer to is destroyed, and the
    // window is closed last, after the renderer is gone.
    render::gRenderer = nullptr;
    if (renderer) renderer->shutdownRenderer();
    renderer.reset();
    render_test::closeGlWindow(window);
    // The configuration is shared by the whole process, so the keys changed here would otherwise
    // carry over into later tests.
    for (uint32_t key : {cfg::kWidth, cfg::kHeight, cfg::kLightingModel, cfg::k3rdPersonCamera}) {
      core::gConfig().resetConfigToDefault(key);
    }
    core::gGameFileSystem().closeArchives();
    RenderFixture::TearDown();
  }
};

}  // namespace

TEST_F(GlAimingMark, TheReticleIsDrawnInTheMiddleOfTheScreen) {
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
  renderer->setDepthEnabled(0);
  ASSERT_TRUE(renderer->drawAimingMark());
  const std::vector<uint32_t> picture = render_test::readBackBuffer(device, kSize);
  // The box starts inside out, so the first lit pixel sets all four edges.
  int lit = 0, left = kSize, right = -1, top = kSize, bottom = -1;
  for (int y = 0; y < static_cast<int>(kSize); ++y) {
    for (int x = 0; x < static_cast<int>(kSize); ++x) {
      const uint32_t p = picture[static_cast<size_t>(y) * kSize + x];
      // A pixel counts as lit when at least one channel reaches 48: 0xFF202020 is skipped,
      // 0xFF400000 counts.
      if (((p >> 16) & 0xFF) < 48 && ((p >> 8) & 0xFF) < 48 && (p & 0xFF) < 48) continue;
      ++lit;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(lit, 0) << "no aiming mark";
  // Both edges are inclusive, hence the + 1: columns 32 to 63 give 32, and their middle, 47.5,
  // lies within 1.5 of 48.
  EXPECT_NEAR(right - left + 1, 32, 2);
  EXPECT_NEAR(bottom - top + 1, 32, 2);
  EXPECT_NEAR((left + right) / 2.0, kSize / 2.0, 1.5);
  EXPECT_NEAR((top + bottom) / 2.0, kSize / 2.0, 1.5);
  // The limit is 512 pixels, half of the 32 by 32 box.
  EXPECT_LT(lit, 32 * 32 / 2) << "a cross of thin lines, not a filled square";
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_EQ(output().find("d3d error"), std::string::npos) << output();
}

// The sample fire on the OpenGL backing (Mesa, offscreen): the particle
// system read from the game folder, run for a second of game time and
// drawn by the renderer with a camera looking at it. Properties of the
// picture, not bytes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/random_channels.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/client_pass_flags.h"
#include "render/d3d9_renderer.h"
#include "render/particle_pool.h"
#include "render/particle_system.h"
#include "tests/render/gl_renderer_setup.h"
#include "tests/render/render_fixture.h"

using namespace platform::d3d9;
namespace d3dx = platform::d3dx;

namespace {

constexpr uint32_t kSize = 96;

int brightness(uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); }

struct GlParticleDraw : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Device9* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;
  float gameTime = 0.0f;

  void SetUp() override {
    RenderFixture::SetUp();
    const char* game = std::getenv("VELMORROW_GAME_DIR");
    ASSERT_NE(game, nullptr);
    system.moduleFileName = platform::utf8ToUtf16(std::string(game) + "/velmorrow");
    core::gGameFileSystem().findUserFolder(core::kProductName);
    ASSERT_NO_FATAL_FAILURE(render_test::openGlRenderer("effects", kSize, -1, &window, &device, &renderer));
    render::setClientPassFlags({nullptr, nullptr, &gameTime});
    ASSERT_EQ(device->beginScene(), D3D_OK);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0),
              D3D_OK);
  }
  void TearDown() override {
    if (device) device->endScene();
    render::setClientPassFlags({});
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    renderer.reset();
    render::gParticlePool().clearParticlePool();
    render_test::closeGlWindow(window);
    for (uint32_t key : {cfg::kWidth, cfg::kHeight}) core::gConfig().resetConfigToDefault(key);
    RenderFixture::TearDown();
  }

  // Pixels top row first, as 0xAARRGGBB.
  std::vector<uint32_t> pixels() { return render_test::readBackBuffer(device, kSize); }
};

TEST_F(GlParticleDraw, TheSampleFireGlowsAboveItsEmitter) {
  // The camera three metres back, half a metre above the emitter.
  const d3dx::Vector3 eye{0.0f, 0.5f, -3.0f}, at{0.0f, 0.5f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  d3dx::matrixLookAtLH(&renderer->viewMatrix, &eye, &at, &up);
  d3dx::matrixPerspectiveFovLH(&renderer->projectionMatrix, 0.8f, 1.0f, 0.1f, 100.0f);
  renderer->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  renderer->setDepthEnabled(0);
  core::gRandomChannels().initRandomChannel(core::kRandomGraphics, 99, 0, 0);

  render::ParticleSystem fire;
  ASSERT_TRUE(fire.initVisual(u"fire.prt", 0, 0));
  ASSERT_NE(fire.texture, -1);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int frame = 0; frame < 60; ++frame) {
    gameTime += 1.0f / 60.0f;
    render::updateParticleSystem(fire);
  }
  EXPECT_GT(fire.liveCount, 20u);
  fire.updateVisual(world, 0);
  const std::vector<uint32_t> image = pixels();

  // The emitter at the origin lands in the middle column, a little below
  // the centre row; the flames rise from it.
  int lit = 0, above = 0, below = 0, warm = 0, left = kSize, right = -1;
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const uint32_t c = image[y * kSize + x];
      if (brightness(c) < 60) continue;
      ++lit;
      (y < kSize / 2 + 8 ? above : below)++;
      if (((c >> 16) & 0xFF) > (c & 0xFF)) ++warm;
      left = std::min<int>(left, x);
      right = std::max<int>(right, x);
    }
  }
  EXPECT_GT(lit, 30) << "the fire is visible";
  EXPECT_GT(above, below) << "flames rise";
  EXPECT_GT(warm, lit * 9 / 10) << "reds over blues";
  EXPECT_NEAR((left + right) / 2.0, kSize / 2.0, 8.0) << "centred over the emitter";
}

}  // namespace

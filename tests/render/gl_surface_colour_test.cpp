// The top-left texel colour on the OpenGL backing (Mesa, offscreen): render
// targets and the back buffer, which cannot be locked, are read through a
// copy; a compressed texture's smallest level is decoded.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"
#include "tests/render/render_fixture.h"

using namespace platform::d3d9;

namespace {

// Checks render::surfaceColour, which writes a surface's top-left texel as four floats, against
// surfaces whose answer is known. One test paints a render target and the back buffer through the
// device; the other writes a compressed block by hand into the last mip level. Each test releases
// its own surfaces and textures, and TearDown then expects the device's reference count to reach
// zero, so a reference leaked by the code under test fails there too.
struct GlSurfaceColour : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Direct3D9* d3d = nullptr;
  Device9* device = nullptr;

  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("colour", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    d3d = createGlDirect3D();
    PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = 32;
    p.backBufferHeight = 16;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.deviceWindow = window;
    ASSERT_EQ(d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  }
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->release(), 0u) << "every copy was released";
    }
    if (d3d) d3d->release();
    setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RenderFixture::TearDown();
  }

  // Green everywhere but a red top-left texel.
  void paint(Surface9* surface) {
    // The full fill has to come first, or it would cover the red texel. With only one texel red,
    // reading any other position returns green and fails the check. A failed ASSERT here leaves
    // only this helper, not the calling test.
    ASSERT_EQ(device->colorFill(surface, nullptr, 0xFF00FF00), D3D_OK);
    const Rect corner{0, 0, 1, 1};
    ASSERT_EQ(device->colorFill(surface, &corner, 0xFFFF0000), D3D_OK);
  }
  static void expectRgb(const float* colour, float r, float g, float b) {
    EXPECT_FLOAT_EQ(colour[0], r);
    EXPECT_FLOAT_EQ(colour[1], g);
    EXPECT_FLOAT_EQ(colour[2], b);
    EXPECT_EQ(colour[3], 1.0f);
  }
};

TEST_F(GlSurfaceColour, RenderTargetsAndTheBackBufferAreReadThroughACopy) {
  Texture9* target = nullptr;
  ASSERT_EQ(device->createTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  Surface9* level = nullptr;
  ASSERT_EQ(target->getSurfaceLevel(0, &level), D3D_OK);
  LockedRect locked;
  // Failure codes are negative. This proves the premise of the test: a direct lock cannot supply
  // the colour.
  ASSERT_LT(level->lockRect(&locked, nullptr, D3DLOCK_READONLY), 0) << "not lockable itself";
  paint(level);
  float colour[4] = {};
  render::surfaceColour(level, colour);
  expectRgb(colour, 1.0f, 0.0f, 0.0f);
  level->release();
  target->release();

  Surface9* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  paint(back);
  render::surfaceColour(back, colour);
  expectRgb(colour, 1.0f, 0.0f, 0.0f);
  back->release();
}

TEST_F(GlSurfaceColour, ACompressedTexturesAverageColourIsItsSmallestLevel) {
  Texture9* texture = nullptr;
  // A level count of 0 asks for the full mip chain: 16, 8, 4, 2, 1 makes five levels, so the last
  // index is 4.
  ASSERT_EQ(device->createTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  const uint32_t last = texture->getLevelCount() - 1;
  ASSERT_EQ(last, 4u);
  // End colours red and blue, the first texel two thirds red.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x02, 0, 0, 0};
  LockedRect locked;
  ASSERT_EQ(texture->lockRect(last, &locked, nullptr, 0), D3D_OK);
  // DXT1 stores 4 x 4 texel blocks of 8 bytes, and even a 1 x 1 level occupies one whole block.
  std::memcpy(locked.bits, block, sizeof block);
  texture->unlockRect(last);
  Surface9* level = nullptr;
  ASSERT_EQ(texture->getSurfaceLevel(last, &level), D3D_OK);
  float colour[4] = {};
  render::surfaceColour(level, colour);
  // Two thirds red and one third blue: 255 * 2 / 3 = 170 and 255 / 3 = 85, scaled to the 0 to 1
  // range.
  expectRgb(colour, 170 / 255.0f, 0.0f, 85 / 255.0f);
  level->release();
  texture->release();
}

}  // namespace

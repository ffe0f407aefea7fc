// The game's screenshot on the OpenGL backing (Mesa, offscreen): the file
// holds the frame as it is read back from the device, top row first.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"
#include "tests/render/render_fixture.h"
#include "tests/support/child_process.h"

using namespace platform::d3d9;

namespace {

// Paints a known pattern into the back buffer of a 40 x 24 hidden-window device, lets the renderer
// end the frame with a screenshot pending, then decodes the saved file and compares it byte for
// byte with a copy read straight from the device. The fixture sends the user folder into a
// temporary directory, so the file lands where the test looks and is removed with the directory.
struct GlScreenshot : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;
  Device9* device = nullptr;
  std::string docs = testing_support::makeTempFolder("gl_screenshot");

  void SetUp() override {
    RenderFixture::SetUp();
    system.documentsFolder = platform::utf8ToUtf16(docs);
    // Must follow the documentsFolder assignment: the test later builds the screenshot's path from
    // userFolder().
    core::gGameFileSystem().findUserFolder(core::kProductName);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("shot", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    Direct3D9* d3d = createGlDirect3D();
    PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = 40;
    p.backBufferHeight = 24;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.deviceWindow = window;
    ASSERT_EQ(d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    renderer = std::make_unique<render::D3D9Renderer>(d3d, device);
  }
  void TearDown() override {
    // SetUp can stop at a failed ASSERT before the renderer exists, hence the null checks. The
    // window goes last because the device presents into it.
    if (renderer) renderer->shutdownRenderer();
    renderer.reset();
    setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RenderFixture::TearDown();
    testing_support::removeFolder(docs);
  }
};

}  // namespace

TEST_F(GlScreenshot, TheFileHoldsTheFrameReadBack) {
  int32_t status = -1;
  renderer->beginFrame(&status);
  ASSERT_EQ(status, 0);
  // Blue, a red band over the top four rows and a green block at the bottom right.
  Surface9* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device->colorFill(back, nullptr, 0xFF0000FF), D3D_OK);
  const Rect top{0, 0, 40, 4};
  ASSERT_EQ(device->colorFill(back, &top, 0xFFFF0000), D3D_OK);
  // Right and bottom are exclusive, so this covers x 30 to 39 and y 16 to 23, ending exactly at
  // the picture's corner.
  const Rect corner{30, 16, 40, 24};
  ASSERT_EQ(device->colorFill(back, &corner, 0xFF00FF00), D3D_OK);

  Surface9* copy = nullptr;
  ASSERT_EQ(device->createOffscreenPlainSurface(40, 24, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  // Taken before endFrame, since a discard swap chain leaves the back buffer undefined once it has
  // been presented.
  ASSERT_EQ(device->getRenderTargetData(back, copy), D3D_OK);
  std::vector<uint8_t> frame;
  LockedRect locked;
  ASSERT_EQ(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (int y = 0; y < 24; ++y) {
    const auto* row = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch;
    // X8R8G8B8 lies in memory as blue, green, red, unused; picking offsets 2, 1, 0 gives the RGB
    // order that stb_image returns.
    for (int x = 0; x < 40; ++x) frame.insert(frame.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x]});
  }
  copy->unlockRect();
  copy->release();
  back->release();

  renderer->screenshotRequested = 1;
  ASSERT_TRUE(renderer->endFrame());
  const std::string file = platform::utf16ToUtf8(core::gGameFileSystem().userFolder()) + "screenshot0.bmp";
  int w = 0, h = 0, n = 0;
  // The final 3 forces three channels whatever the file stores; n only receives the file's own
  // count. Rows come back top first.
  unsigned char* image = stbi_load(file.c_str(), &w, &h, &n, 3);
  ASSERT_NE(image, nullptr) << output();
  const std::vector<uint8_t> saved(image, image + w * h * 3);
  stbi_image_free(image);
  ASSERT_EQ(w, 40);
  ASSERT_EQ(h, 24);
  EXPECT_TRUE(saved == frame) << "the file differs from the frame";
  // The frame itself is as painted, top row first.
  const auto pixel = [&](int x, int y) {
    // For (39, 23) the index is (23 * 40 + 39) * 3 = 2877, the last three of 2880 bytes.
    const uint8_t* p = &saved[(y * 40 + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(pixel(0, 0), 0xFF0000);
  EXPECT_EQ(pixel(20, 12), 0x0000FF);
  EXPECT_EQ(pixel(39, 23), 0x00FF00);
  EXPECT_TRUE(system.boxes.empty());
}

// The OpenGL backing of the graphics layer on Mesa under the offscreen driver:
// what it reports of the adapter, the frame it clears and presents, targets
// and depth surfaces, loss and reset, and what it refuses as Direct3D does.
#include "platform/d3d9/gl_d3d9.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d9/gl_backing.h"

using namespace platform::d3d9;

namespace {

// The usual request: windowed, one discarded back buffer, an automatic depth surface with stencil,
// and no wait for the display on present. The default 64 x 48 differs from the fixture's 160 x 120
// window, so presenting also stretches.
PresentParameters windowedParameters(uint32_t width = 64, uint32_t height = 48) {
  PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  p.backBufferFormat = D3DFMT_X8R8G8B8;
  p.backBufferCount = 1;
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  p.enableAutoDepthStencil = 1;
  p.autoDepthStencilFormat = D3DFMT_D24S8;
  p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

// A window of our own and the Direct3D object of the backing, the window
// handle being the SDL window itself.
struct GlFixture : testing::Test {
  SDL_Window* window = nullptr;
  Direct3D9* d3d = nullptr;
  Device9* device = nullptr;

  void SetUp() override {
    // SDL counts subsystem starts, so this is paired with the SDL_QuitSubSystem call in TearDown.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("test", 0, 0, 160, 120, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    d3d = createGlDirect3D();
  }
  // Undoes SetUp from the inside out: the device before the object that made it, both before the
  // window they draw to. Each release must return 0, so a test that leaves a reference on either
  // one fails here.
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->release(), 0u);
    }
    setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The parameters come in by value, so whatever createDevice writes back into them is lost to the
  // caller. A test that needs the resulting size asks the back buffer for it.
  HResult create(PresentParameters p = windowedParameters()) {
    p.deviceWindow = window;
    return d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
  }

  // The pixels of a 32-bit target, top row first, as 0xAARRGGBB.
  std::vector<uint32_t> readTarget(Surface9* target) {
    SurfaceDesc d;
    EXPECT_EQ(target->getDesc(&d), D3D_OK);
    // Pixels are read through a system-memory surface of the target's own size and format, because
    // getRenderTargetData copies without converting and the target itself need not be lockable.
    Surface9* copy = nullptr;
    EXPECT_EQ(device->createOffscreenPlainSurface(d.width, d.height, d.format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    std::vector<uint32_t> pixels;
    // The expectation above has already recorded the failure; the empty result makes the callers'
    // size checks fail as well.
    if (!copy) return pixels;
    EXPECT_EQ(device->getRenderTargetData(target, copy), D3D_OK);
    LockedRect locked;
    EXPECT_EQ(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (uint32_t y = 0; y < d.height; ++y) {
      // Rows are stepped by the reported pitch, since a row may be longer than width * 4 bytes.
      const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
      for (uint32_t x = 0; x < d.width; ++x) {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        pixels.push_back(v);
      }
    }
    copy->unlockRect();
    copy->release();
    return pixels;
  }
  std::vector<uint32_t> readBackBuffer() {
    Surface9* back = nullptr;
    EXPECT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // An empty list is returned here too, so tests check the size before they index into it.
    if (!back) return {};
    std::vector<uint32_t> pixels = readTarget(back);
    back->release();
    return pixels;
  }
};

// Drops the top byte, which carries no defined value in an X8R8G8B8 back buffer.
constexpr uint32_t rgb(uint32_t argb) { return argb & 0xFFFFFF; }

}  // namespace

TEST_F(GlFixture, AdapterComesFromTheGlStringsAndTheDisplay) {
  ASSERT_EQ(d3d->getAdapterCount(), 1u);
  AdapterIdentifier id;
  ASSERT_EQ(d3d->getAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_NE(std::string(id.description).find("llvmpipe"), std::string::npos) << id.description;
  EXPECT_EQ(id.vendorId, 0u);  // a software renderer has no PCI vendor
  EXPECT_NE(id.driverVersion, 0);
  // With one adapter, index 1 is the first that does not exist.
  EXPECT_EQ(d3d->getAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);

  // The offscreen driver's desktop: 24 bits in 4 bytes, no refresh rate.
  DisplayMode desktop;
  ASSERT_EQ(d3d->getAdapterDisplayMode(0, &desktop), D3D_OK);
  EXPECT_EQ(desktop.format, D3DFMT_X8R8G8B8);
  // 60 is what gets reported when the display gives no rate of its own.
  EXPECT_EQ(desktop.refreshRate, 60u);
  Rect monitor;
  ASSERT_TRUE(d3d->getMonitorRect(d3d->getAdapterMonitor(0), &monitor));
  // Left and right are edges, so their difference is the width, also for a monitor that does not
  // start at 0.
  EXPECT_EQ(monitor.right - monitor.left, static_cast<int32_t>(desktop.width));

  // Its single 0 x 0 mode is left out; the common sizes that fit remain, in
  // both display formats and nothing else.
  for (uint32_t format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    const uint32_t n = d3d->getAdapterModeCount(0, format);
    std::vector<DisplayMode> modes(n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(d3d->enumAdapterModes(0, format, i, &modes[i]), D3D_OK);
    ASSERT_FALSE(modes.empty());
    for (const DisplayMode& m : modes) {
      EXPECT_GT(m.width, 0u);
      EXPECT_LE(m.width, desktop.width);
      EXPECT_LE(m.height, desktop.height);
      EXPECT_EQ(m.format, format);
      EXPECT_EQ(m.refreshRate, 60u);
    }
    // The list begins with its smallest common size. Code that takes the first mode as a fallback
    // would depend on this order.
    EXPECT_EQ(modes.front().width, 640u);
    EXPECT_EQ(modes.front().height, 480u);
    // Index n is one past the end: a caller may also count modes by asking until the call is
    // refused.
    EXPECT_EQ(d3d->enumAdapterModes(0, format, n, &modes[0]), D3DERR_INVALIDCALL);
  }
  // A format with alpha can be a texture or a target but is not a display format, so it has no
  // modes.
  EXPECT_EQ(d3d->getAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
}

TEST_F(GlFixture, FormatAndMultisampleChecksFollowWhatTheContextOffers) {
  struct Case {
    uint32_t usage, type, format;
    HResult expected;
  } cases[] = {
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, 99, D3DERR_NOTAVAILABLE},
  };
  // The answer depends on the use and not on the format alone: A4R4G4B4 is offered as a texture
  // and refused as a render target, and A8R8G8B8 is refused as a depth surface.
  for (const Case& c : cases) {
    EXPECT_EQ(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
        << c.format;
  }
  // Only the two display formats are adapter formats.
  EXPECT_EQ(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);

  // Starts at 0 so that the expected 1 can only have been written by the call.
  uint32_t levels = 0;
  EXPECT_EQ(d3d->checkDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, 0, &levels), D3D_OK);
  EXPECT_EQ(levels, 1u);
  const std::vector<int>& counts = gl::probe().sampleCounts;
  // Every type from 2 to 16 is a legal question, answered by the counts the context reported. 17
  // lies outside the range and is an invalid call, not merely unavailable. The null level pointer
  // is accepted throughout.
  for (uint32_t type = 2; type <= 16; ++type) {
    const bool offered = std::find(counts.begin(), counts.end(), static_cast<int>(type)) != counts.end();
    EXPECT_EQ(d3d->checkDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, type, nullptr),
              offered ? D3D_OK : D3DERR_NOTAVAILABLE)
        << type;
  }
  EXPECT_EQ(d3d->checkDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, 17, nullptr), D3DERR_INVALIDCALL);

  Caps caps;
  ASSERT_EQ(d3d->getDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  // Lower bounds only, as the exact figures depend on the OpenGL driver.
  EXPECT_GE(caps.vertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_GE(caps.maxTextureWidth, 2048u);
}

TEST_F(GlFixture, ClearsWhereTheViewportAndRectanglesSayTopRowFirst) {
  ASSERT_EQ(create(), D3D_OK);
  // No rectangles means the whole viewport, which at this point is the whole target.
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 0),
            D3D_OK);
  // Right and bottom are exclusive: (15, 7) is the last red pixel, while (16, 7) and (0, 8) keep
  // the first colour.
  const Rect topLeft{0, 0, 16, 8};
  ASSERT_EQ(device->clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  // A viewport in the lower right: a whole-target clear stays inside it.
  Viewport9 vp{32, 24, 32, 24, 0.0f, 1.0f};
  ASSERT_EQ(device->setViewport(&vp), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);

  const std::vector<uint32_t> px = readBackBuffer();
  ASSERT_EQ(px.size(), 64u * 48u);
  // Rows are 64 pixels long and start at the top, so (x, y) is element y * 64 + x.
  auto at = [&](int x, int y) { return rgb(px[static_cast<size_t>(y) * 64 + x]); };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(15, 7), 0xFF0000u);
  EXPECT_EQ(at(16, 7), 0x336699u);
  EXPECT_EQ(at(0, 8), 0x336699u);
  // The neighbour just outside the viewport's corner; together with (32, 24) it fixes the edge to
  // the pixel.
  EXPECT_EQ(at(31, 23), 0x336699u);
  EXPECT_EQ(at(32, 24), 0x00FF00u);
  EXPECT_EQ(at(63, 47), 0x00FF00u);

  // A viewport outside the target, a stencil clear of a target that has no
  // stencil and a depth value out of range are refused.
  Viewport9 outside{40, 0, 32, 24, 0.0f, 1.0f};
  // 40 + 32 is 72, past the target's 64 columns. The viewport must lie wholly inside; it is
  // refused, not cut down.
  EXPECT_EQ(device->setViewport(&outside), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);

  ASSERT_EQ(device->beginScene(), D3D_OK);
  // Presenting is refused between beginScene and endScene, and the same call succeeds once the
  // scene has ended.
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);  // still in the scene
  ASSERT_EQ(device->endScene(), D3D_OK);
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlFixture, ABackBufferOfAnotherSizeIsStretchedOntoTheWindow) {
  // 64 x 48 on a 160 x 120 window.
  ASSERT_EQ(create(), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0), D3D_OK);
  // The upper half only, so a frame presented upside down would swap the two colours.
  const Rect top{0, 0, 64, 24};
  ASSERT_EQ(device->clear(1, &top, D3DCLEAR_TARGET, 0xFFC0C0C0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // The window's own buffer now holds the frame at the window's size (the
  // offscreen driver's window buffer keeps what was drawn into it).
  int w = 0, h = 0;
  // Drawable pixels, not window units, because glReadPixels counts in pixels.
  SDL_GL_GetDrawableSize(window, &w, &h);
  ASSERT_EQ(w, 160);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  // Framebuffer 0 is the window's own buffer. It is bound explicitly because the device draws its
  // back buffer elsewhere and may leave another one bound.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  auto pixel = [&](int x, int yFromTop) {
    // OpenGL returns the bottom row first, so the row is counted back from h - 1.
    const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - yFromTop) * w + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(pixel(5, 5), 0xC0C0C0u);
  EXPECT_EQ(pixel(w - 5, h - 5), 0x204080u);
  // The scale is 2.5 both ways: window row 30 shows back-buffer row 12, in the upper half, and
  // window row 90 shows row 36, in the lower.
  EXPECT_EQ(pixel(w / 2, h / 4), 0xC0C0C0u);
  EXPECT_EQ(pixel(w / 2, 3 * h / 4), 0x204080u);
}

TEST_F(GlFixture, AMultisampledBackBufferIsResolvedForReadingAndPresent) {
  const std::vector<int>& counts = gl::probe().sampleCounts;
  if (counts.empty()) GTEST_SKIP() << "no multisampling";
  PresentParameters p = windowedParameters();
  // Takes a sample count the context really offers, so the test does not depend on one fixed
  // number.
  p.multiSampleType = static_cast<uint32_t>(counts.front());
  ASSERT_EQ(create(p), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 0),
            D3D_OK);
  // Multisampled pixels cannot be copied out directly; reading them goes through a resolve to one
  // sample each. A uniform clear must come through it unchanged.
  const std::vector<uint32_t> px = readBackBuffer();
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(rgb(px[0]), 0x102030u);
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device->release();
  // Cleared after the release, or TearDown would release the device a second time.
  device = nullptr;

  // A type the context does not offer, or a quality without multisampling.
  p.multiSampleType = 3;
  EXPECT_EQ(create(p), D3DERR_INVALIDCALL);
  p.multiSampleType = 0;
  p.multiSampleQuality = 1;
  EXPECT_EQ(create(p), D3DERR_INVALIDCALL);
  // A refused creation leaves the pointer as it was, null here, so there is nothing to release.
  EXPECT_EQ(device, nullptr);
}

TEST_F(GlFixture, RenderTargetsAndDepthSurfacesSwitchAndKeepTheirPixels) {
  ASSERT_EQ(create(), D3D_OK);
  Texture9* texture = nullptr;
  ASSERT_EQ(device->createTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  Surface9* level = nullptr;
  ASSERT_EQ(texture->getSurfaceLevel(0, &level), D3D_OK);
  Surface9* main = nullptr;
  // Keeps the back buffer at hand, as it has to be set again once the texture has been drawn to.
  ASSERT_EQ(device->getRenderTarget(0, &main), D3D_OK);

  ASSERT_EQ(device->setRenderTarget(0, level), D3D_OK);
  Viewport9 vp;
  ASSERT_EQ(device->getViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.width, 16u);  // setting a target resets the viewport to it
  Surface9* depth = nullptr;
  // Made in the texture's size, so that target and depth surface match in the clear below.
  ASSERT_EQ(device->createDepthStencilSurface(16, 8, D3DFMT_D24S8, 0, 0, true, &depth, nullptr), D3D_OK);
  Surface9* mainDepth = nullptr;
  // Fetched before it is replaced; without this reference the automatic depth surface could not be
  // set again.
  ASSERT_EQ(device->getDepthStencilSurface(&mainDepth), D3D_OK);
  ASSERT_EQ(device->setDepthStencilSurface(depth), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80FF8000, 1.0f, 0),
            D3D_OK);
  ASSERT_EQ(device->setRenderTarget(0, main), D3D_OK);
  ASSERT_EQ(device->setDepthStencilSurface(mainDepth), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);

  // Read only after the back buffer was cleared to blue, which shows that the clear went to the
  // newly set target and left the texture alone.
  const std::vector<uint32_t> inTexture = readTarget(level);
  ASSERT_EQ(inTexture.size(), 16u * 8u);
  EXPECT_EQ(inTexture[0], 0x80FF8000u);  // alpha kept by an A8R8G8B8 target
  EXPECT_EQ(inTexture.back(), 0x80FF8000u);
  // Alpha is left out here, as the back buffer's format has none.
  EXPECT_EQ(rgb(readBackBuffer()[0]), 0x0000FFu);

  // A copy between targets, stretched.
  ASSERT_EQ(device->stretchRect(level, nullptr, main, nullptr, D3DTEXF_LINEAR), D3D_OK);
  // Element 100 is row 1, column 36. The small texture is one flat colour, so linear stretching
  // cannot change it.
  EXPECT_EQ(rgb(readBackBuffer()[100]), 0xFF8000u);
  // No null target 0, no depth surface as a colour target, no texture that is not a target.
  EXPECT_EQ(device->setRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->setRenderTarget(0, depth), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->setDepthStencilSurface(level), D3DERR_INVALIDCALL);
  // A depth surface without stencil cannot clear stencil.
  Surface9* d16 = nullptr;
  // This one has the back buffer's size, since the back buffer is the current target again.
  ASSERT_EQ(device->createDepthStencilSurface(64, 48, D3DFMT_D16, 0, 0, true, &d16, nullptr), D3D_OK);
  ASSERT_EQ(device->setDepthStencilSurface(d16), D3D_OK);
  EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->setDepthStencilSurface(mainDepth), D3D_OK);

  // The getters add references just as the create calls do, so each pointer obtained above is
  // released once. The list is of the shared base type because surfaces and textures are mixed.
  for (Unknown* u : std::initializer_list<Unknown*>{d16, depth, mainDepth, main, level, texture}) u->release();
}

TEST_F(GlFixture, TexturesUploadWhatWasWrittenAtUnlock) {
  ASSERT_EQ(create(), D3D_OK);
  Texture9* texture = nullptr;
  // A level count of 0 asks for the full chain down to 1 x 1.
  ASSERT_EQ(device->createTexture(4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->getLevelCount(), 3u);  // 4x2, 2x1, 1x1
  LockedRect locked;
  ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3D_OK);
  // Four texels of 4 bytes each, with no padding.
  EXPECT_EQ(locked.pitch, 16);
  auto* texels = static_cast<uint32_t*>(locked.bits);
  // Gives each texel its own colour. The largest, 7 * 0x010203 = 0x070E15, stays clear of the
  // alpha byte.
  for (int i = 0; i < 8; ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // locked already
  ASSERT_EQ(texture->unlockRect(0), D3D_OK);

  std::vector<uint32_t> back(8);
  // Steps past the Direct3D interface to the OpenGL texture behind it, so the check sees what was
  // really uploaded and not a system-memory copy.
  glBindTexture(GL_TEXTURE_2D, dynamic_cast<gl::GlTexture*>(texture)->name());
  // BGRA with the reversed 8-8-8-8 type yields words laid out as 0xAARRGGBB, the layout that was
  // written.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, back.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back[i], 0xFF000000u | static_cast<uint32_t>(i * 0x010203)) << i;
  texture->release();

  // A default-pool texture that is not dynamic cannot be locked.
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  texture->release();
  // The managed pool and dynamic usage exclude each other in Direct3D 9.
  EXPECT_EQ(device->createTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(GlFixture, AForcedLossIsReportedOnceThenTheDeviceWaitsForAReset) {
  ASSERT_EQ(create(), D3D_OK);
  EXPECT_EQ(device->testCooperativeLevel(), D3D_OK);
  ASSERT_TRUE(loseDevice(device));
  // The first question after a loss answers "lost", later ones "may be reset". A caller that polls
  // until it may reset relies on this step forward.
  EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present goes on answering "lost" until the reset, even after the level has moved to "not
  // reset".
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  // Reset refuses while anything on the graphics processor is held.
  PresentParameters p = windowedParameters(32, 32);
  Surface9* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // The held back buffer blocks the reset, because the reset must replace it.
  EXPECT_EQ(device->reset(&p), D3DERR_INVALIDCALL);
  back->release();
  Surface9* depth = nullptr;
  ASSERT_EQ(device->createDepthStencilSurface(8, 8, D3DFMT_D24S8, 0, 0, true, &depth, nullptr), D3D_OK);
  // The depth surface was never set on the device; merely existing in graphics memory is enough to
  // block.
  EXPECT_EQ(device->reset(&p), D3DERR_INVALIDCALL);
  depth->release();
  // Managed resources survive a reset.
  Texture9* managed = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  // Moved off its default so that the reset can be seen to put it back.
  ASSERT_EQ(device->setRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS), D3D_OK);

  ASSERT_EQ(device->reset(&p), D3D_OK);
  EXPECT_EQ(device->testCooperativeLevel(), D3D_OK);
  uint32_t zfunc = 0;
  ASSERT_EQ(device->getRenderState(D3DRS_ZFUNC, &zfunc), D3D_OK);
  EXPECT_EQ(zfunc, D3DCMP_LESSEQUAL);  // states are back at their defaults
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF445566, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> px = readBackBuffer();
  // The new size comes from the reset's parameters, 32 x 32 instead of 64 x 48.
  ASSERT_EQ(px.size(), 32u * 32u);
  EXPECT_EQ(rgb(px.back()), 0x445566u);
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  managed->release();

  // A loss found by present.
  ASSERT_TRUE(loseDevice(device));
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Present has already reported this loss, so the first question moves straight on to "not
  // reset"; in the first half it was the question itself that reported it.
  EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device->reset(&p), D3D_OK);
  EXPECT_EQ(device->testCooperativeLevel(), D3D_OK);
}

TEST_F(GlFixture, WindowAndFullScreenFollowThePresentParameters) {
  PresentParameters p = windowedParameters(800, 600);
  p.windowed = 0;
  // Waits for the display on present, unlike the other tests; presenting must still succeed.
  p.presentationInterval = D3DPRESENT_INTERVAL_ONE;
  ASSERT_EQ(create(p), D3D_OK);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  DisplayMode mode;
  ASSERT_EQ(device->getDisplayMode(0, &mode), D3D_OK);
  // The device reports the mode it was asked for, not the size of the window or desktop.
  EXPECT_EQ(mode.width, 800u);
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  PresentParameters windowed = windowedParameters(200, 100);
  ASSERT_EQ(device->reset(&windowed), D3D_OK);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  // Full screen takes only a listed mode.
  PresentParameters unlisted = windowedParameters(1000, 700);
  unlisted.windowed = 0;
  // 1000 x 700 would be fine in a window, as any size is; full screen has to match an enumerated
  // mode.
  EXPECT_EQ(device->reset(&unlisted), D3DERR_INVALIDCALL);
  // A windowed device without a size takes the window's.
  device->release();
  device = nullptr;
  PresentParameters sized = windowedParameters(0, 0);
  // Zero width and height stand for "as large as the window".
  ASSERT_EQ(create(sized), D3D_OK);
  Surface9* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  SurfaceDesc d;
  back->getDesc(&d);
  back->release();
  // Still the window's original 160 x 120: neither the full-screen stay nor the 200 x 100 windowed
  // reset resized it.
  EXPECT_EQ(d.width, 160u);
  EXPECT_EQ(d.height, 120u);
}

TEST_F(GlFixture, DevicesNeedAWindowTheResolverKnows) {
  PresentParameters p = windowedParameters();
  setNativeWindowResolver(nullptr);
  EXPECT_EQ(create(p), D3DERR_INVALIDCALL);
  // A resolver that answers null is treated like having none at all.
  setNativeWindowResolver([](WindowHandle) -> SDL_Window* { return nullptr; });
  EXPECT_EQ(create(p), D3DERR_INVALIDCALL);
  // Restored first, so that the refusals below can come only from the parameters and not from the
  // window.
  setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
  PresentParameters noDepth = p;
  noDepth.autoDepthStencilFormat = D3DFMT_A8R8G8B8;
  EXPECT_EQ(create(noDepth), D3DERR_INVALIDCALL);
  PresentParameters badFormat = p;
  badFormat.backBufferFormat = D3DFMT_A8R8G8B8;
  EXPECT_EQ(create(badFormat), D3DERR_INVALIDCALL);
  Device9* made = nullptr;
  // A pure device implies hardware vertex processing, so combining it with software processing is
  // contradictory.
  EXPECT_EQ(d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &p,
                              &made),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(made, nullptr);
  EXPECT_FALSE(loseDevice(nullptr));
}

TEST_F(GlFixture, GammaRampIsKeptAndEventQueriesComplete) {
  ASSERT_EQ(create(), D3D_OK);
  GammaRamp ramp;
  device->getGammaRamp(0, &ramp);
  // The identity ramp maps i to i * 257, which takes 255 to 0xFFFF and 128 to 32896.
  EXPECT_EQ(ramp.red[255], 0xFFFF);  // identity at first
  // Only green is changed, so the read-back shows both that a channel is stored and that the
  // others are left alone.
  for (int i = 0; i < 256; ++i) ramp.green[i] = static_cast<uint16_t>(i * 100);
  device->setGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  GammaRamp read;
  device->getGammaRamp(0, &read);
  EXPECT_EQ(read.green[200], 20000);
  EXPECT_EQ(read.red[128], 128 * 257);

  Query9* query = nullptr;
  // A null output asks whether the query type is supported and creates nothing.
  EXPECT_EQ(device->createQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);  // only asks
  ASSERT_EQ(device->createQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  // An event query marks a single point in the command stream, so it has an end and no beginning.
  EXPECT_EQ(query->issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(query->issue(D3DISSUE_END), D3D_OK);
  HResult r = S_FALSE;
  uint32_t done = 0;
  // The flush pushes the commands out, or the event might never be reached. The limit of 1000
  // tries, about 1 ms apart, turns a hang into a failure.
  for (int i = 0; i < 1000 && r == S_FALSE; ++i) {
    r = query->getData(&done, 4, D3DGETDATA_FLUSH);
    if (r == S_FALSE) SDL_Delay(1);
  }
  EXPECT_EQ(r, S_OK);
  EXPECT_EQ(done, 1u);
  query->release();
  EXPECT_EQ(device->createQuery(99, &query), D3DERR_NOTAVAILABLE);
}

namespace {

// The members follow the order the vertex format below prescribes: 16 bytes of position, 4 of
// colour, 8 of texture coordinates, 28 in all. Reordering or padding them would make the device
// read wrong values.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Two triangles over the pixels [l, r) x [t, b), turning clockwise on screen
// (the way culling keeps) unless asked otherwise.
void appendRect(std::vector<ScreenVertex>& out, float l, float t, float r, float b, uint32_t colour,
                bool clockwise = true) {
  // Depth 0 and rhw 1, so the coordinates are taken as screen pixels without perspective, and the
  // texture spans the rectangle exactly once.
  const ScreenVertex tl{l, t, 0, 1, colour, 0, 0}, tr{r, t, 0, 1, colour, 1, 0}, bl{l, b, 0, 1, colour, 0, 1},
      br{r, b, 0, 1, colour, 1, 1};
  if (clockwise) {
    out.insert(out.end(), {tl, tr, bl, tr, br, bl});
  } else {
    out.insert(out.end(), {tl, bl, tr, tr, bl, br});
  }
}

}  // namespace

// What is drawn into a texture's level keeps Direct3D's rows: sampled onto
// the back buffer, copied, or read back, its top row is the top row drawn,
// and culling keeps the faces it keeps on the back buffer.
TEST_F(GlFixture, ATextureDrawnIntoSamplesReadsAndCopiesTopRowFirst) {
  ASSERT_EQ(create(), D3D_OK);
  Texture9* texture = nullptr;
  ASSERT_EQ(
      device->createTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
      D3D_OK);
  Surface9* level = nullptr;
  ASSERT_EQ(texture->getSurfaceLevel(0, &level), D3D_OK);
  Surface9* main = nullptr;
  ASSERT_EQ(device->getRenderTarget(0, &main), D3D_OK);
  // Four different colours, so that a flip or swap in either direction shows up.
  constexpr uint32_t kQuarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};  // TL, TR, BL, BR

  ASSERT_EQ(device->beginScene(), D3D_OK);
  ASSERT_EQ(device->setRenderTarget(0, level), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->setFVF(kScreenFvf), D3D_OK);
  // Only the colour is cleared in this test, so depth testing is off; otherwise the result would
  // depend on what the depth surface happens to hold.
  ASSERT_EQ(device->setRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  std::vector<ScreenVertex> picture;
  for (int q = 0; q < 4; ++q) {
    // q % 2 picks the column and q / 2 the row: quarter 2 lands at (0, 8), the bottom left.
    const float x = (q % 2) * 8.0f, y = (q / 2) * 8.0f;
    appendRect(picture, x, y, x + 8, y + 8, kQuarters[q]);
  }
  appendRect(picture, 0, 0, 16, 16, 0xFF808080, false);  // turning the other way: culled
  // Five rectangles of six vertices make 30, thus 10 triangles. If the last two were not culled,
  // grey would cover the whole picture.
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(picture.size() / 3), picture.data(),
                                    sizeof(ScreenVertex)),
            D3D_OK);

  // The texture must stop being the target before it is sampled.
  ASSERT_EQ(device->setRenderTarget(0, main), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->setTexture(0, texture), D3D_OK);
  // Point sampling keeps each quarter's colour exact, with no blending along the borders.
  ASSERT_EQ(device->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
  ASSERT_EQ(device->setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
  std::vector<ScreenVertex> screen;
  // White vertices leave the texture unchanged, since the first texture stage by default
  // multiplies the texture by the vertex colour.
  appendRect(screen, 0, 0, 64, 48, 0xFFFFFFFF);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, screen.data(), sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->setTexture(0, nullptr), D3D_OK);
  ASSERT_EQ(device->endScene(), D3D_OK);

  const std::vector<uint32_t> sampled = readBackBuffer();
  ASSERT_EQ(sampled.size(), 64u * 48u);
  for (int q = 0; q < 4; ++q) {
    // The middle of each 32 x 24 quarter, for example (48, 36) for quarter 3, well away from the
    // edges.
    const int x = 16 + (q % 2) * 32, y = 12 + (q / 2) * 24;
    EXPECT_EQ(rgb(sampled[static_cast<size_t>(y) * 64 + x]), rgb(kQuarters[q])) << "sampled quarter " << q;
  }
  const std::vector<uint32_t> drawn = readTarget(level);
  ASSERT_EQ(drawn.size(), 256u);
  for (int q = 0; q < 4; ++q) {
    const int x = 4 + (q % 2) * 8, y = 4 + (q / 2) * 8;
    // Compared with alpha included, as this target's format stores it.
    EXPECT_EQ(drawn[static_cast<size_t>(y) * 16 + x], kQuarters[q]) << "read back quarter " << q;
  }
  // The texture's top-left quarter copied onto the back buffer's bottom left.
  const Rect from{0, 0, 8, 8}, to{0, 24, 32, 48};
  // Stretches 8 x 8 red texels to 32 x 24 pixels.
  ASSERT_EQ(device->stretchRect(level, &from, main, &to, D3DTEXF_POINT), D3D_OK);
  const std::vector<uint32_t> copied = readBackBuffer();
  // This spot was blue in the sampled picture, so red here proves both that the copy took the
  // texture's top left and that it landed at the bottom.
  EXPECT_EQ(rgb(copied[36 * 64 + 16]), rgb(kQuarters[0]));
  EXPECT_EQ(rgb(copied[12 * 64 + 16]), rgb(kQuarters[0]));  // the sampled picture above it is left
  // The quarter beside the destination stays white.
  EXPECT_EQ(rgb(copied[36 * 64 + 48]), rgb(kQuarters[3]));

  for (Unknown* u : std::initializer_list<Unknown*>{main, level, texture}) u->release();
}

// A viewport's top is counted from the target's top row: pre-transformed
// vertices inside the lower-right quarter's viewport land there.
TEST_F(GlFixture, AViewportPlacesDrawsFromTheTopRow) {
  ASSERT_EQ(create(), D3D_OK);
  ASSERT_EQ(device->beginScene(), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  const Viewport9 quarter{32, 24, 32, 24, 0.0f, 1.0f};
  ASSERT_EQ(device->setViewport(&quarter), D3D_OK);
  ASSERT_EQ(device->setFVF(kScreenFvf), D3D_OK);
  ASSERT_EQ(device->setRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  std::vector<ScreenVertex> v;
  // Pre-transformed vertices count from the target's corner, not the viewport's: the viewport
  // clips them but does not move them.
  appendRect(v, 32, 24, 64, 48, 0xFFFF8000);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v.data(), sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->endScene(), D3D_OK);
  const std::vector<uint32_t> px = readBackBuffer();
  ASSERT_EQ(px.size(), 64u * 48u);
  EXPECT_EQ(rgb(px[36 * 64 + 48]), 0xFF8000u);  // lower right
  // A viewport counted from the bottom row would have let the rectangle appear up here, or
  // nowhere.
  EXPECT_EQ(rgb(px[12 * 64 + 48]), 0u);         // upper right
  EXPECT_EQ(rgb(px[36 * 64 + 16]), 0u);         // lower left
}

TEST_F(GlFixture, TheCaptureHookWritesTheFrameOfItsNumber) {
  // The process number in the name keeps test runs at the same time out of each other's folders.
  const std::string folder = std::filesystem::temp_directory_path() / ("gl_capture_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/frame.png";
  // The present count runs on through the whole process, so the frame is given relative to it and
  // not as a fixed number.
  const uint32_t next = gl::presentCount() + 2;  // the second present from now
  setenv("VELMORROW_CAPTURE", (std::to_string(next) + ":" + file).c_str(), 1);
  const HResult made = create();
  // The request is taken up while the device is made, so the variable can go at once, before the
  // assertion could leave the function with it still set.
  unsetenv("VELMORROW_CAPTURE");
  ASSERT_EQ(made, D3D_OK);
  const Color colours[] = {0xFF101010, 0xFF806040, 0xFF202020};
  // Three frames of different colours: the file must show the middle one, so writing too early,
  // too late or again afterwards is noticed.
  for (Color c : colours) {
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0), D3D_OK);
    // A small white mark in one corner makes an upside-down or mirrored image visible.
    const Rect corner{0, 0, 8, 4};
    ASSERT_EQ(device->clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  int w = 0, h = 0, n = 0;
  // Asks for four channels whatever the file holds, so the pixel step is always 4 bytes.
  unsigned char* image = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(image, nullptr) << file;
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  auto px = [&](int x, int y) {
    const unsigned char* p = image + (static_cast<size_t>(y) * w + x) * 4;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(px(0, 0), 0xFFFFFFu);  // the top-left corner is the image's top-left
  EXPECT_EQ(px(63, 47), 0x806040u);
  // The file is opaque, although the back buffer's format leaves its top byte undefined.
  EXPECT_EQ(image[3], 0xFF);
  stbi_image_free(image);
  std::filesystem::remove_all(folder);
}

TEST_F(GlFixture, TheCaptureHookWritesEveryFrameOfItsList) {
  const std::string folder = std::filesystem::temp_directory_path() / ("gl_captures_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The number the next present will have.
  const uint32_t first = gl::presentCount() + 1;
  const std::string a = folder + "/a.png", c = folder + "/c.png";
  // The first and third presents from now; a malformed item between them is skipped.
  const std::string list = std::to_string(first) + ":" + a + ",oops," + std::to_string(first + 2) + ":" + c;
  setenv("VELMORROW_CAPTURE", list.c_str(), 1);
  const HResult made = create();
  unsetenv("VELMORROW_CAPTURE");
  ASSERT_EQ(made, D3D_OK);
  const Color colours[] = {0xFF102030, 0xFF405060, 0xFF708090};
  for (Color colour : colours) {
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  // Pairs each file with the clear colour of its frame, the first and third of the list above.
  const struct {
    std::string file;
    uint32_t rgb;
  } expected[] = {{a, 0x102030u}, {c, 0x708090u}};
  for (const auto& e : expected) {
    int w = 0, h = 0, n = 0;
    unsigned char* image = stbi_load(e.file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(image, nullptr) << e.file;
    EXPECT_EQ((uint32_t{image[0]} << 16) | (uint32_t{image[1]} << 8) | image[2], e.rgb) << e.file;
    stbi_image_free(image);
  }
  // Counts the folder's entries, which also catches a file written for the malformed item.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
      << "no file for the second present";
  std::filesystem::remove_all(folder);
}

namespace {

TEST_F(GlFixture, AReferenceDeviceHoldsTexturesInMemoryWithoutAWindow) {
  // Names no size and no window: this device is not meant to show anything.
  PresentParameters p;
  p.windowed = 1;
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  ASSERT_EQ(d3d->createDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  Caps caps{};
  ASSERT_EQ(device->getDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.deviceType, D3DDEVTYPE_REF);
  Texture9* texture = nullptr;
  // Scratch textures live in system memory and are never drawn with, so no graphics context is
  // needed.
  ASSERT_EQ(device->createTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &texture, nullptr), D3D_OK);
  LockedRect locked;
  ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3D_OK);
  static_cast<uint32_t*>(locked.bits)[0] = 0x12345678;
  texture->unlockRect(0);
  // Locked a second time, read-only, to show that the write outlasted the first lock.
  ASSERT_EQ(texture->lockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<uint32_t*>(locked.bits)[0], 0x12345678u);
  texture->unlockRect(0);
  texture->release();
  Device9* other = nullptr;
  // The software device type is refused, even with the parameters the reference device took.
  EXPECT_EQ(d3d->createDevice(0, D3DDEVTYPE_SW, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(other, nullptr);
}

}  // namespace

namespace {

// A rectangle of pre-transformed vertices at depth z, clockwise on screen.
std::vector<ScreenVertex> rectAt(float l, float t, float r, float b, float z, uint32_t colour) {
  std::vector<ScreenVertex> v;
  appendRect(v, l, t, r, b, colour);
  // appendRect leaves every vertex at depth 0, so the depth is set afterwards.
  for (ScreenVertex& s : v) s.z = z;
  return v;
}

}  // namespace

// The stats hook counts each pass's draws and triangles, and its depth
// complexity from the fragments that passed the depth test: a full and a
// half rectangle at one depth shade 1.5 screens, a rectangle behind them none.
TEST_F(GlFixture, TheFrameStatsHookCountsDrawsAndTheFragmentsThatPassTheDepthTest) {
  const std::string folder = std::filesystem::temp_directory_path() / ("gl_stats_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/stats.txt";
  // Like the capture hook, the path is taken up while the device is made, so the variable is
  // needed only around create.
  setenv("VELMORROW_FRAME_STATS", file.c_str(), 1);
  const HResult made = create();
  unsetenv("VELMORROW_FRAME_STATS");
  ASSERT_EQ(made, D3D_OK);
  ASSERT_EQ(device->beginScene(), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->setFVF(kScreenFvf), D3D_OK);
  ASSERT_EQ(device->setRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  // Less-or-equal lets the half rectangle pass at the very depth the full one has written; with a
  // strict less it would add nothing.
  ASSERT_EQ(device->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), D3D_OK);
  // Culling is off because the strip drawn below turns its triangles differently from a list.
  ASSERT_EQ(device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  const auto full = rectAt(0, 0, 64, 48, 0.5f, 0xFFFF0000), half = rectAt(0, 0, 32, 48, 0.5f, 0xFF00FF00);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, full.data(), sizeof(ScreenVertex)), D3D_OK);
  // A clear between draws of one pass leaves its count whole.
  const Rect corner{0, 0, 1, 1};
  ASSERT_EQ(device->clear(1, &corner, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, half.data(), sizeof(ScreenVertex)), D3D_OK);
  // What was drawn before this mark belongs to the pass that starts with the frame, what follows
  // to "behind".
  markFramePass("behind");
  // 0.9 lies behind the 0.5 that already covers the screen, so all of its fragments fail the depth
  // test.
  const auto behind = rectAt(0, 0, 64, 48, 0.9f, 0xFF0000FF);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, behind.data(), sizeof(ScreenVertex)), D3D_OK);
  // A strip of two triangles reads only the first four vertices, and the second triangle is
  // degenerate. It still counts as a triangle, which gives this pass 2 + 2 = 4.
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, behind.data(), sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->endScene(), D3D_OK);
  // Read before presenting, so it is the number this frame will get.
  const uint32_t frame = gl::presentCount() + 1;
  ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line for the whole frame and one for each of the two passes.
  ASSERT_EQ(lines.size(), 3u);
  auto figures = [](const std::string& line) {
    // "<head> draws <d> triangles <t> states <s> glcalls <g> depth <c>"
    std::map<std::string, double> out;
    // Starts at the word "draws", because the head before it may hold spaces and numbers that
    // would break the reading in name and value pairs.
    std::istringstream words(line.substr(line.find(" draws ") + 1));
    std::string name;
    double value = 0.0;
    while (words >> name >> value) out[name] = value;
    return out;
  };
  // A prefix test: rfind from position 0 can match only at the start. The closing space keeps
  // frame 1 from matching frame 12.
  EXPECT_EQ(lines[0].rfind("frame " + std::to_string(frame) + " ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("pass frame start ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("pass behind ", 0), 0u) << lines[2];
  const auto total = figures(lines[0]), first = figures(lines[1]), second = figures(lines[2]);
  EXPECT_EQ(total.at("draws"), 4);
  EXPECT_EQ(total.at("triangles"), 8);
  // Edge pixels follow the pixel-centre rules: within a column or two.
  EXPECT_NEAR(total.at("depth"), 1.5, 0.05);
  EXPECT_EQ(first.at("draws"), 2);
  EXPECT_NEAR(first.at("depth"), 1.5, 0.05);
  EXPECT_EQ(first.at("states"), 1);  // the cull mode; the rest were the defaults
  EXPECT_EQ(second.at("draws"), 2);
  EXPECT_EQ(second.at("triangles"), 4);
  EXPECT_NEAR(second.at("depth"), 0.0, 0.001);
  std::filesystem::remove_all(folder);
}

// Only state changes reach OpenGL, and the device's own operations, which
// open the masks, make the next draw send them again: a red-only colour
// mask holds across a clear and a read-back, and a sampler filter set back
// is applied again.
TEST_F(GlFixture, RenderAndSamplerStatesHoldAcrossTheDevicesOwnOperations) {
  ASSERT_EQ(create(), D3D_OK);
  ASSERT_EQ(device->beginScene(), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->setFVF(kScreenFvf), D3D_OK);
  ASSERT_EQ(device->setRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  // White drawn through this mask leaves only its red part on the black background.
  ASSERT_EQ(device->setRenderState(D3DRS_COLORWRITEENABLE, 1), D3D_OK);  // red only
  const auto left = rectAt(0, 0, 32, 48, 0.0f, 0xFFFFFFFF), right = rectAt(32, 0, 64, 48, 0.0f, 0xFFFFFFFF);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, left.data(), sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->endScene(), D3D_OK);
  EXPECT_EQ(rgb(readBackBuffer()[10 * 64 + 10]), 0xFF0000u);
  ASSERT_EQ(device->beginScene(), D3D_OK);
  const Rect corner{0, 0, 1, 1};
  // The clear has to write through an open mask. It touches a single pixel, away from the ones
  // that are checked.
  ASSERT_EQ(device->clear(1, &corner, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, right.data(), sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->endScene(), D3D_OK);
  // Column 50 lies in the right half, drawn after the clear. It would be white if the draw had
  // gone out with the mask still open.
  EXPECT_EQ(rgb(readBackBuffer()[10 * 64 + 50]), 0xFF0000u) << "the mask was lost to the clear";

  // A 2 x 1 texture, black and white, stretched over the screen: point
  // sampling gives black at a quarter across, linear a grey, point again black.
  Texture9* texture = nullptr;
  ASSERT_EQ(device->createTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  LockedRect locked;
  ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint32_t texels[2] = {0xFF000000, 0xFFFFFFFF};
  // One copy is enough because the texture has a single row; with more rows the pitch would
  // matter.
  std::memcpy(locked.bits, texels, sizeof texels);
  ASSERT_EQ(texture->unlockRect(0), D3D_OK);
  // Opens all four channels again, or the grey expected below would come out as a dark red.
  ASSERT_EQ(device->setRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);
  ASSERT_EQ(device->setTexture(0, texture), D3D_OK);
  // Clamping keeps the outer edges from blending with the texel on the opposite side.
  ASSERT_EQ(device->setSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
  ASSERT_EQ(device->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
  std::vector<uint32_t> seen;
  // The filter goes back to point at the end, which fails if a change to an earlier value is
  // mistaken for no change.
  for (uint32_t filter : {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT}) {
    ASSERT_EQ(device->setSamplerState(0, D3DSAMP_MAGFILTER, filter), D3D_OK);
    ASSERT_EQ(device->beginScene(), D3D_OK);
    const auto screen = rectAt(0, 0, 64, 48, 0.0f, 0xFFFFFFFF);
    ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLELIST, 2, screen.data(), sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->endScene(), D3D_OK);
    // Column 24 of 64 falls at about 0.38 across the texture. Point sampling picks the black
    // texel, which reaches to 0.5; linear sampling lies about a quarter of the way from the black
    // centre at 0.25 to the white one at 0.75.
    seen.push_back(rgb(readBackBuffer()[24 * 64 + 24]));
  }
  ASSERT_EQ(device->setTexture(0, nullptr), D3D_OK);
  texture->release();
  EXPECT_EQ(seen[0], 0u);
  EXPECT_NE(seen[1], 0u);
  // Neither black nor white is asked for, not an exact grey, since filtering precision varies
  // between drivers.
  EXPECT_NE(seen[1], 0xFFFFFFu);
  EXPECT_EQ(seen[2], 0u);
}

// Buffers hold what was written wherever it lies, however their storage is
// kept: a far no-overwrite write, a discard after a draw (which must keep
// what the earlier draws read) and indices far into a large buffer.
TEST_F(GlFixture, DrawsReadWhatWasWrittenAcrossLargeBuffersAndDiscards) {
  ASSERT_EQ(create(), D3D_OK);
  // One megabyte, of which the test writes only a few rectangles of 168 bytes, far apart.
  constexpr uint32_t kBytes = 1u << 20;
  VertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->createVertexBuffer(kBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_DEFAULT, &vb,
                                       nullptr),
            D3D_OK);
  IndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->createIndexBuffer(256 * 1024, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  ASSERT_EQ(device->beginScene(), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->setFVF(kScreenFvf), D3D_OK);
  ASSERT_EQ(device->setRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  ASSERT_EQ(device->setStreamSource(0, vb, 0, sizeof(ScreenVertex)), D3D_OK);
  // A rectangle written at a byte offset of the vertex buffer, drawn from there.
  auto drawRect = [&](uint32_t offset, uint32_t flags, float left, uint32_t colour) {
    std::vector<ScreenVertex> v;
    appendRect(v, left, 0, left + 16, 48, colour);
    void* data = nullptr;
    ASSERT_EQ(vb->lock(offset, static_cast<uint32_t>(v.size() * sizeof(ScreenVertex)), &data, flags), D3D_OK);
    std::memcpy(data, v.data(), v.size() * sizeof(ScreenVertex));
    ASSERT_EQ(vb->unlock(), D3D_OK);
    // drawPrimitive counts from a vertex and not a byte, so the offset must be a multiple of the
    // 28-byte vertex.
    ASSERT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, offset / sizeof(ScreenVertex), 2), D3D_OK);
  };
  drawRect(0, D3DLOCK_DISCARD, 0, 0xFFFF0000);
  // Rounded down to a whole vertex: 614400 / 28 gives 21942, thus byte 614376.
  const uint32_t far = 600 * 1024 / sizeof(ScreenVertex) * sizeof(ScreenVertex);
  // No-overwrite promises not to touch data that earlier draws still use, which holds because this
  // range is new.
  drawRect(far, D3DLOCK_NOOVERWRITE, 16, 0xFF00FF00);
  // Writes to the same place as the first rectangle after that one was drawn. The discard must
  // give fresh storage, or the red strip could turn out blue and in the wrong place.
  drawRect(0, D3DLOCK_DISCARD, 32, 0xFF0000FF);
  // The last rectangle again, from indices 200 KB into the index buffer.
  std::vector<ScreenVertex> v;
  appendRect(v, 48, 0, 64, 48, 0xFFFFFF00);
  void* data = nullptr;
  // The discard has dropped the old contents, so the far range is filled again before it is drawn
  // from.
  ASSERT_EQ(vb->lock(far, static_cast<uint32_t>(v.size() * sizeof(ScreenVertex)), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
  std::memcpy(data, v.data(), v.size() * sizeof(ScreenVertex));
  ASSERT_EQ(vb->unlock(), D3D_OK);
  constexpr uint32_t kFirstIndex = 100 * 1024;
  // Index 102400 of 2 bytes starts at byte 204800 of the 262144, and six indices take 12 bytes.
  ASSERT_EQ(ib->lock(kFirstIndex * 2, 12, &data, 0), D3D_OK);
  const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
  std::memcpy(data, indices, sizeof indices);
  ASSERT_EQ(ib->unlock(), D3D_OK);
  ASSERT_EQ(device->setIndices(ib), D3D_OK);
  // The base vertex, 21942, is added to the indices 0 to 5, so small 16-bit indices reach vertices
  // far into the buffer.
  ASSERT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(far / sizeof(ScreenVertex)), 0, 6,
                                         kFirstIndex, 2),
            D3D_OK);
  ASSERT_EQ(device->endScene(), D3D_OK);
  const std::vector<uint32_t> px = readBackBuffer();
  ASSERT_EQ(px.size(), 64u * 48u);
  // One sample from the middle of each 16-pixel strip, in drawing order; red comes first and has
  // to survive the later discard.
  EXPECT_EQ(rgb(px[24 * 64 + 8]), 0xFF0000u);
  EXPECT_EQ(rgb(px[24 * 64 + 24]), 0x00FF00u);
  EXPECT_EQ(rgb(px[24 * 64 + 40]), 0x0000FFu);
  EXPECT_EQ(rgb(px[24 * 64 + 56]), 0xFFFF00u);
  // Both buffers are unbound before the last release, so that no binding remains and each count
  // can reach 0.
  ASSERT_EQ(device->setStreamSource(0, nullptr, 0, 0), D3D_OK);
  ASSERT_EQ(device->setIndices(nullptr), D3D_OK);
  EXPECT_EQ(vb->release(), 0u);
  EXPECT_EQ(ib->release(), 0u);
}

#pragma once
// The OpenGL renderer the drawing tests stand on: a hidden window, an
// offscreen-capable device of the window's size on it, and the renderer over
// that device with its declarations, buffers and default states.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"

namespace render_test {

// Opens everything and installs the renderer; the configured width and
// height follow the window, and a lighting model of 0 or more is set before
// the device resources are made. Fails the test where a step fails.
inline void openGlRenderer(const char* name, uint32_t size, int32_t lightingModel, SDL_Window** window,
                           platform::d3d9::Device9** device, std::unique_ptr<render::D3D9Renderer>* renderer) {
  using namespace platform::d3d9;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const int side = static_cast<int>(size);
  *window = SDL_CreateWindow(name, 0, 0, side, side, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(*window, nullptr) << SDL_GetError();
  setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
  Direct3D9* d3d = createGlDirect3D();
  PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = size;
  p.backBufferHeight = size;
  p.backBufferFormat = D3DFMT_X8R8G8B8;
  p.backBufferCount = 1;
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  p.enableAutoDepthStencil = 1;
  p.autoDepthStencilFormat = D3DFMT_D24S8;
  p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  p.deviceWindow = *window;
  ASSERT_EQ(d3d->createDevice(0, D3DDEVTYPE_HAL, *window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, device), D3D_OK);
  *renderer = std::make_unique<render::D3D9Renderer>(d3d, *device);
  render::gRenderer = renderer->get();
  core::gConfig().setConfigInt(cfg::kWidth, static_cast<int32_t>(size));
  core::gConfig().setConfigInt(cfg::kHeight, static_cast<int32_t>(size));
  if (lightingModel >= 0) core::gConfig().setConfigInt(cfg::kLightingModel, lightingModel);
  ASSERT_EQ((*renderer)->createVertexDeclarations(), 0);
  ASSERT_EQ((*renderer)->createDeviceResources(), 0);
  (*renderer)->applyDefaultDeviceStates();
}

// After the renderer is gone: the window, and video with it.
inline void closeGlWindow(SDL_Window* window) {
  platform::d3d9::setNativeWindowResolver(nullptr);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The back buffer read back, top row first, as 0xAARRGGBB.
inline std::vector<uint32_t> readBackBuffer(platform::d3d9::Device9* device, uint32_t size) {
  using namespace platform::d3d9;
  Surface9* back = nullptr;
  EXPECT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  Surface9* copy = nullptr;
  EXPECT_EQ(device->createOffscreenPlainSurface(size, size, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  if (!back || !copy) {
    if (back) back->release();
    if (copy) copy->release();
    return out;
  }
  EXPECT_EQ(device->getRenderTargetData(back, copy), D3D_OK);
  LockedRect locked;
  EXPECT_EQ(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (uint32_t y = 0; y < size; ++y) {
    std::memcpy(&out[static_cast<size_t>(y) * size], static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                size * 4);
  }
  copy->unlockRect();
  copy->release();
  back->release();
  return out;
}

}  // namespace render_test

#pragma once
// A hidden window of the offscreen video driver with a Direct3D-shaped
// OpenGL device on it, for the benchmarks that draw. The window goes with
// this object; the device and the Direct3D object are the caller's to
// release, or to hand to a renderer, which releases them.
#include <SDL2/SDL.h>
#include <stdlib.h>

#include <cstdint>

#include "platform/d3d9/gl_d3d9.h"

namespace bench_support {

struct OffscreenGlDevice {
  SDL_Window* window = nullptr;
  platform::d3d9::Direct3D9* d3d = nullptr;
  platform::d3d9::Device9* device = nullptr;
  const char* error = nullptr;  // null once the device is made

  explicit OffscreenGlDevice(uint32_t size) {
    using namespace platform::d3d9;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    videoStarted_ = true;
    const int side = static_cast<int>(size);
    window = SDL_CreateWindow("bench", 0, 0, side, side, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    d3d = createGlDirect3D();
    PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = p.backBufferHeight = size;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = D3DFMT_D24S8;
    p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.deviceWindow = window;
    if (!window || !d3d ||
        d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK) {
      error = "no OpenGL device";
      device = nullptr;
      if (d3d) d3d->release();
      d3d = nullptr;
    }
  }
  OffscreenGlDevice(const OffscreenGlDevice&) = delete;
  OffscreenGlDevice& operator=(const OffscreenGlDevice&) = delete;
  ~OffscreenGlDevice() {
    if (!videoStarted_) return;
    platform::d3d9::setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  bool videoStarted_ = false;
};

}  // namespace bench_support

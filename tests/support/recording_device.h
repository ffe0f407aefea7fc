#pragma once
// A windowed device on the recording backing, for tests, benchmarks and
// tools that need a device to create resources on but draw nothing.
// Header only: the geometry viewer and the benchmarks use it without the
// test support library.
#include <cstdint>

#include "platform/d3d9/recording_d3d9.h"

namespace testing_support {

// A windowed presentation of that size: X8R8G8B8, discarded, no depth buffer.
inline platform::d3d9::PresentParameters windowedPresentation(uint32_t width, uint32_t height) {
  platform::d3d9::PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  p.backBufferFormat = platform::d3d9::D3DFMT_X8R8G8B8;
  p.swapEffect = platform::d3d9::D3DSWAPEFFECT_DISCARD;
  return p;
}

// The device d3d makes for the presentation, which it may fill in; null
// when it refuses one.
inline platform::d3d9::RecordingDevice* createRecordingDevice(platform::d3d9::RecordingDirect3D* d3d,
                                                              platform::d3d9::PresentParameters& p) {
  using namespace platform::d3d9;
  Device9* made = nullptr;
  if (d3d->createDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made) != D3D_OK) {
    return nullptr;
  }
  return static_cast<RecordingDevice*>(made);
}

}  // namespace testing_support

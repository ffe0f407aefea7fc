#pragma once
// A windowed device on the recording backing, for the benchmarks that count
// what the renderer asks of a device rather than drawing.
#include <cstdint>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"

namespace bench_support {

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
  d3d->createDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &made);
  return static_cast<RecordingDevice*>(made);
}

// The renderer ready for room draws: its vertex declarations, the fixed
// lighting model, and the room set with a program of its own, as the
// compile would leave it.
inline void prepareRoomDraws(render::D3D9Renderer& renderer, platform::d3d9::RecordingDevice* device) {
  renderer.createVertexDeclarations();
  core::gConfig().setConfigInt(cfg::kLightingModel, 0);
  const uint32_t code = 0x12345678;
  platform::d3d9::VertexShader9* program = nullptr;
  device->createVertexShader(&code, sizeof code, &program);
  renderer.diffuse.device = device;
  renderer.diffuse.vertexShader = program;
}

}  // namespace bench_support

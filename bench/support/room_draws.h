#pragma once
// The renderer of the room-drawing benchmarks, on a recording device.
#include <cstdint>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"

namespace bench_support {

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

// The binding cost of room draws: 2,000 drawGeometryBatch calls a frame
// over 15 slots with one shader set and one texture, on a recording device.
// Reports the time a draw and the shader binds a frame (the aim: under 2 µs
// a draw, one bind a frame).
#include <benchmark/benchmark.h>

#include "bench/support/room_draws.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"

using namespace platform::d3d9;

namespace {

void drawBinding(benchmark::State& state) {
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(64, 64);
  auto* device = testing_support::createRecordingDevice(d3d, p);
  render::D3D9Renderer renderer(d3d, device);
  render::gRenderer = &renderer;
  bench_support::prepareRoomDraws(renderer, device);
  render::TextureHandle texture = render::gTextureManager().registerDeviceTexture(u"bench", -1);
  const float normal[3] = {0, 1, 0};
  for (int32_t s = 0; s < 15; ++s) {
    int32_t slot = -1;
    renderer.acquireRoomGeometrySlot(&slot, 100 + s);
    render::VertexBatchWriter* w = renderer.lockGeometryBatch(4, slot, 100 + s);
    for (int i = 0; i < 30; ++i) w->appendVertex(float(i), 0, 0, normal, 0xFFFFFFFFu, 0.0f, 0.0f);
    renderer.commitGeometryBatch(4, w, 100 + s);
  }
  device->beginScene();
  const float white[4] = {1, 1, 1, 1};
  uint64_t draws = 0, frames = 0, binds = 0;
  device->clearRecords();
  for (auto _ : state) {
    renderer.resetShaderBinding();  // as every frame begins
    for (int i = 0; i < 2000; ++i) {
      renderer.drawGeometryBatch(4, i % 15, 0, 30, -1, 0, texture, nullptr, white, white);
    }
    binds += device->calls(DeviceCall::SetVertexShader);
    device->clearRecords();
    draws += 2000;
    ++frames;
  }
  state.counters["draws"] =
      benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["binds/frame"] = frames ? static_cast<double>(binds) / static_cast<double>(frames) : 0.0;
  render::gTextureManager().releaseTexture(&texture);
  renderer.diffuse.releaseShaders();
  renderer.shutdownRenderer();
  render::gRenderer = nullptr;
}
BENCHMARK(drawBinding)->Unit(benchmark::kMillisecond);

}  // namespace

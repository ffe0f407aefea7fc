// A room build's hot path: one writer of surface kind 0 filled to its
// capacity (60,000 vertices, 64,535 indices) on a recording device, then
// committed. Reports vertices a second; the aim is 50 million.
#include <benchmark/benchmark.h>

#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"
#include "tests/support/recording_device.h"

using namespace platform::d3d9;

namespace {

void roomGeometryFill(benchmark::State& state) {
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(64, 64);
  Device9* device = testing_support::createRecordingDevice(d3d, p);
  render::D3D9Renderer renderer(d3d, device);
  renderer.createVertexDeclarations();
  int32_t slot = -1;
  renderer.acquireRoomGeometrySlot(&slot, 1);
  const float normal[3] = {0.0f, 1.0f, 0.0f};
  uint64_t vertices = 0;
  for (auto _ : state) {
    renderer.releaseRoomGeometrySlot(1, slot);
    renderer.acquireRoomGeometrySlot(&slot, 1);
    render::VertexBatchWriter* w = renderer.lockGeometryBatch(0, slot, 1);
    if (!w) {
      state.SkipWithError("no writer");
      break;
    }
    for (uint32_t i = 0; i < 60000; ++i) {
      const float f = static_cast<float>(i);
      w->appendVertex(f, 0.5f * f, 2.0f, normal, 0xFFFFFFFFu, f * 0.01f, 0.25f);
    }
    for (uint32_t i = 0; i < 64535; ++i) w->appendIndex(static_cast<uint16_t>(i % 60000));
    vertices += w->pendingVertexCount();
    renderer.commitGeometryBatch(0, w, 1);
    benchmark::ClobberMemory();
  }
  state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
  renderer.shutdownRenderer();
}
BENCHMARK(roomGeometryFill)->Unit(benchmark::kMillisecond);

}  // namespace

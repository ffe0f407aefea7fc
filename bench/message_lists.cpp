// The on-screen message and notice lists: 1,000 messages added (target:
// under 0.5 ms), and a frame of the notice trim, the message update and the
// notice draw through the Direct3D renderer on the recording device, at
// lengths from one to ten thousand (target: under 20 us whatever the
// length, since at most six lines a list are handled).
#include <benchmark/benchmark.h>

#include "bench/support/counting_renderer.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/gdi/freetype_glyph_source.h"
#include "render/font_cache.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"
#include "ui/interface_clock.h"
#include "ui/message_list.h"
#include "ui/notice_list.h"

using namespace platform::d3d9;

namespace {

void BM_AddAThousandMessages(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) ui::addMessage(u"You find %d gold in the chest of %s", i, u"the keep");
    state.PauseTiming();
    ui::clearMessages();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddAThousandMessages)->Unit(benchmark::kMicrosecond);

void BM_ListsFrame(benchmark::State& state) {
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(1024, 768);
  auto* device = testing_support::createRecordingDevice(d3d, p);
  bench_support::CountingRenderer renderer(d3d, device);
  render::gRenderer = &renderer;
  core::gConfig().setConfigInt(cfg::kWidth, 1024);
  core::gConfig().setConfigInt(cfg::kHeight, 768);
  platform::gdi::FreeTypeGlyphSource glyphSource;
  platform::gdi::installGlyphSource(&glyphSource);
  render::gFontCache().createFonts(&renderer);

  const int64_t length = state.range(0);
  for (int64_t i = 0; i < length; ++i) {
    ui::addMessage(u"The gate hall of the keep %d", static_cast<int>(i));
    ui::addNotice(u"It is the %dth day of summer", static_cast<int>(i));
  }
  // No time passes, so nothing expires and every frame handles the same lines.
  ui::advanceInterfaceClock(0.0f);
  int32_t status = 0;
  renderer.beginFrame(&status);
  auto frame = [] {
    ui::trimNotices();
    ui::updateMessages();
    ui::drawNotices();
  };
  frame();  // the first frame fills the glyph atlas
  device->clearRecords();
  renderer.batches = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
    device->clearRecords();
  }
  state.counters["linesPerFrame"] = frames ? static_cast<double>(renderer.batches) / static_cast<double>(frames) : 0.0;

  ui::clearMessages();
  ui::clearNotices();
  render::gFontCache().releaseFonts();
  platform::gdi::installGlyphSource(nullptr);
  render::gTextureManager().destroyAllTextures();
  render::gRenderer = nullptr;
}
BENCHMARK(BM_ListsFrame)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The debug overlay on a memory renderer with the fake glyph source: page 8
// for a room of 30 units (target: under 0.3 ms a frame) and page 0, the
// measure alone (target: under 1 us, with no allocation; the allocations
// counter must read 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/debug_overlay.h"
#include "app/game_client.h"
#include "core/config_table.h"
#include "core/debug_stats.h"
#include "platform/gdi/fake_glyph_source.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace {
// Times two pages of the debug overlay against a renderer that draws nothing, and counts heap
// allocations on the way. The replaced operator new adds to one global counter, which the page 0
// benchmark reads before and after its loop. Both benchmarks share one world, built on first use
// and kept until the program ends, and each picks its page before drawing.
std::atomic<int64_t> gAllocations{0};
}

// This replaces the allocator for the whole program, not just this file. A size of zero is raised
// to one because malloc(0) may return null, while new must return a valid pointer.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct MemoryRenderer : render::D3D9Renderer {
  std::vector<uint32_t> atlas = std::vector<uint32_t>(512 * 512);
  bool createFontTexture(render::DeviceTextureId* out) override {
    *out = 1;
    return true;
  }
  // Glyphs are written into ordinary memory of 512 by 512 pixels, so no device is needed.
  void* lockFontTexture(render::DeviceTextureId, bool) override { return atlas.data(); }
  void unlockFontTexture(render::DeviceTextureId) override {}
  void beginTextBatch(uint32_t, const int32_t*, int32_t, const float*, bool, const float*, render::TextureHandle,
                      const int32_t*, const float*, float, float) override {}
  void appendTextGlyphs(const render::GlyphRecord&, uint32_t) override {}
  void drawTextBatch(uint32_t) override {}
  void resetTextBatch() override {}
  void pushTextColor(float, float, float) override {}
  void popTextColor() override {}
  int32_t getGeometrySlotStats(int32_t, int32_t* owner, uint32_t* counts) override {
    *owner = -1;
    // The caller's array must have room for 12 counts.
    for (int i = 0; i < 12; ++i) counts[i] = 0;
    return 0;
  }
};

struct World {
  platform::gdi::FakeGlyphSource source;
  MemoryRenderer renderer;
  app::DebugOverlay overlay;
  World() {
    // The glyph source, screen width and renderer are in place before the fonts are created from
    // them.
    platform::gdi::installGlyphSource(&source);
    core::gConfig().setConfigInt(cfg::kWidth, 1024);
    render::gRenderer = &renderer;
    render::gFontCache().createFonts(&renderer);
    auto* instance = new world::DungeonInstance();
    auto* room = new world::Room(-1, 1);
    instance->storeRoom(room);
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
    for (int32_t id = 0; id < 30; ++id) {
      auto* u = new units::Unit();
      u->unitId = id;
      // This matches the index the room was created with, and the id also goes into the room's
      // list.
      u->spawn.roomIndex = 1;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), u);
      room->unitIds.push_back(id);
    }
    app::gGameClient = new app::GameClient();
    app::gGameClient->playerUnits[0] = 0;
    core::installDebugOverlayDrawer(&overlay);
    core::gDebugStats().ticksPerSecond = 3000000000ull;
  }
};

World& world() {
  static World w;
  return w;
}

void BM_RoomStatsPage(benchmark::State& state) {
  world();
  core::gDebugStats().page = 8;
  for (auto _ : state) core::drawDebugScreen();
}
BENCHMARK(BM_RoomStatsPage)->Unit(benchmark::kMicrosecond);

void BM_MeasureOnly(benchmark::State& state) {
  world();
  core::gDebugStats().page = 0;
  // One draw before the count starts keeps first-use allocations out of it.
  core::drawDebugScreen();
  const int64_t before = gAllocations.load();
  for (auto _ : state) core::drawDebugScreen();
  // This is the total over the whole loop, not an average, so even a single allocation shows.
  state.counters["allocations"] = static_cast<double>(gAllocations.load() - before);
}
BENCHMARK(BM_MeasureOnly)->Unit(benchmark::kNanosecond);

}  // namespace

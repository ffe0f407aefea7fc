// The font cache on the FreeType glyph source: a 100-character line of
// cached glyphs drawn and measured (target: under 20 us a line, with no
// glyph-source call after the first pass), and one new glyph rasterised
// and filtered into the atlas (target: under 50 us). The renderer keeps the
// atlas in memory and takes the batch's glyphs without drawing, so only the
// cache's own work is timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/config_table.h"
#include "platform/gdi/freetype_glyph_source.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"

namespace {

// Counts every call that reaches FreeType.
class CountingSource final : public platform::gdi::GlyphSource {
 public:
  class Face final : public platform::gdi::GlyphFace {
   public:
    Face(std::unique_ptr<platform::gdi::GlyphFace> f, int64_t& calls) : face_(std::move(f)), calls_(calls) {}
    platform::gdi::FaceMetrics metrics() const override { return face_->metrics(); }
    int32_t advance(char16_t c) override {
      ++calls_;
      return face_->advance(c);
    }
    void draw(char16_t c, int32_t x, int32_t y, const std::function<void(int32_t, int32_t)>& plot) override {
      ++calls_;
      face_->draw(c, x, y, plot);
    }

   private:
    std::unique_ptr<platform::gdi::GlyphFace> face_;
    int64_t& calls_;
  };
  std::unique_ptr<platform::gdi::GlyphFace> openFace(const char16_t* face, int32_t weight, int32_t em) override {
    auto f = real.openFace(face, weight, em);
    return f ? std::make_unique<Face>(std::move(f), calls) : nullptr;
  }
  int32_t emHeightForCell(const char16_t* face, int32_t weight, int32_t cell) override {
    return real.emHeightForCell(face, weight, cell);
  }
  platform::gdi::FreeTypeGlyphSource real;
  int64_t calls = 0;
};

struct MemoryRenderer : render::D3D9Renderer {
  std::vector<uint32_t> atlas = std::vector<uint32_t>(512 * 512);
  uint32_t glyphs = 0;
  bool createFontTexture(render::DeviceTextureId* out) override {
    *out = 1;
    return true;
  }
  void* lockFontTexture(render::DeviceTextureId, bool) override { return atlas.data(); }
  void unlockFontTexture(render::DeviceTextureId) override {}
  void beginTextBatch(uint32_t, const int32_t*, int32_t, const float*, bool, const float*, render::TextureHandle,
                      const int32_t*, const float*, float, float) override {}
  void appendTextGlyphs(const render::GlyphRecord& g, uint32_t) override { glyphs += g.width; }
  void drawTextBatch(uint32_t) override {}
  void resetTextBatch() override {}
  void pushTextColor(float, float, float) override {}
  void popTextColor() override {}
};

constexpr char16_t kLine[] =
    u"The quick brown fox jumps over the lazy dog; <color:1,0.5,0>PACK MY BOX</color> with five dozen jugs.";
static_assert(sizeof(kLine) / sizeof(kLine[0]) - 1 >= 100);

struct World {
  CountingSource source;
  MemoryRenderer renderer;
  render::FontCache cache;
  World() {
    platform::gdi::installGlyphSource(&source);
    core::gConfig().setConfigInt(cfg::kWidth, 1024);
    cache.createFonts(&renderer);
  }
  ~World() {
    cache.releaseFonts();
    platform::gdi::installGlyphSource(nullptr);
  }
};

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void cachedLineDrawnAndMeasured(benchmark::State& state) {
  World w;
  const render::TextRect rect{0, 0, 1024, 100};
  w.cache.drawText(rect, 1, 1, kLine, kWhite, true, kWhite);  // the first pass rasterises
  const int64_t callsAfterFirst = w.source.calls;
  render::TextRect out;
  for (auto _ : state) {
    w.cache.drawText(rect, 1, 1, kLine, kWhite, true, kWhite);
    w.cache.measureText(rect, 1, 1, kLine, &out, false);
    benchmark::DoNotOptimize(out);
  }
  state.counters["glyphSourceCalls"] = static_cast<double>(w.source.calls - callsAfterFirst);
}
BENCHMARK(cachedLineDrawnAndMeasured)->Unit(benchmark::kMicrosecond);

void cachedLineWrapped(benchmark::State& state) {
  World w;
  const render::TextRect rect{0, 0, 300, 400};
  w.cache.drawText(rect, 4, 1, kLine, kWhite, false, kWhite);
  for (auto _ : state) w.cache.drawText(rect, 4, 1, kLine, kWhite, false, kWhite);
}
BENCHMARK(cachedLineWrapped)->Unit(benchmark::kMicrosecond);

void newGlyphRasterised(benchmark::State& state) {
  World w;
  render::FontSlot& slot = w.cache.slots[2];
  render::GlyphRecord* g = nullptr;
  char16_t c = u'A';
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh atlas each time, so every glyph is new.
    w.cache.flushFontGlyphs(slot);
    slot.penX = slot.penY = slot.rowHeight = 0;
    c = c == u'Z' ? u'A' : static_cast<char16_t>(c + 1);
    state.ResumeTiming();
    w.cache.rasteriseGlyph(slot, c, &g);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(newGlyphRasterised)->Unit(benchmark::kMicrosecond);

}  // namespace

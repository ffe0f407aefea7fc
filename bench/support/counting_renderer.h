#pragma once
// The Direct3D renderer with its font atlas in memory; it takes each text
// batch's glyphs without writing vertices (the ring buffers and their
// drawing have benchmarks of their own), so the callers' walks, their draws
// and the font cache's layout are what is timed.
#include <cstdint>
#include <vector>

#include "render/d3d9_renderer.h"
#include "render/glyph_record.h"

namespace bench_support {

struct CountingRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  std::vector<uint32_t> atlas = std::vector<uint32_t>(512 * 512);
  uint64_t glyphs = 0, batches = 0;
  bool createFontTexture(render::DeviceTextureId* out) override {
    *out = 1;
    return true;
  }
  void* lockFontTexture(render::DeviceTextureId, bool) override { return atlas.data(); }
  void unlockFontTexture(render::DeviceTextureId) override {}
  void beginTextBatch(uint32_t, const int32_t*, int32_t, const float*, bool, const float*, render::TextureHandle,
                      const int32_t*, const float*, float, float) override {
    ++batches;
  }
  void appendTextGlyphs(const render::GlyphRecord& glyph, uint32_t) override { glyphs += glyph.width != 0 ? 1 : 0; }
  void drawTextBatch(uint32_t) override {}
  void resetTextBatch() override {}
  void pushTextColor(float, float, float) override {}
  void popTextColor() override {}
};

}  // namespace bench_support

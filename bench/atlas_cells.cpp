// Room builds pick a cell, a Wang tile, a tone and a mapping for every tile.
#include <benchmark/benchmark.h>

#include "core/random_channels.h"
#include "render/texture_atlas.h"
#include "render/texture_record.h"

namespace {

// Times four steps in texturing a tile: picking a random atlas cell, a Wang tile, a random tone
// and a UV mapping. Three of them work on one static record, whose fields are set again on each
// call, so they start alike in each benchmark. The two that draw random numbers seed the same
// terrain channel before their timed loop, so a run begins from a known point.
render::TextureRecord& atlasRecord() {
  static render::TextureRecord record;
  record.cellsAcross = 4, record.cellsDown = 4;
  record.squareCells = 1, record.doNotFlip = 0;
  record.snapU = 1, record.metersU = 1.5f, record.metersV = 2.0f;
  return record;
}

void BM_RandomTextureCell(benchmark::State& state) {
  render::TextureRecord& record = atlasRecord();
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
  render::TexCoord a, b, c, d;
  for (auto _ : state) {
    benchmark::DoNotOptimize(render::randomTextureCell(&record, a, b, c, d, core::kRandomTerrain));
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_RandomTextureCell);

void BM_ChooseWangTile(benchmark::State& state) {
  uint32_t n = 0;
  render::TexCoord a, b, c, d;
  for (auto _ : state) {
    // The low six bits of n supply the four parts, so 64 passes cover each combination once; n =
    // 29 gives 1, 2, 1, 1.
    uint32_t code = render::packWangCode(n & 1, (n >> 1) % 4, (n >> 3) & 1, (n >> 4) % 4);
    render::chooseWangTile(code);
    benchmark::DoNotOptimize(render::wangTileUVs(code, a, b, c, d));
    ++n;
  }
}
BENCHMARK(BM_ChooseWangTile);

void BM_RandomToneColor(benchmark::State& state) {
  render::TextureRecord& record = atlasRecord();
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 99, 0, 0);
  core::Color4 out{};
  for (auto _ : state) {
    render::randomToneColor(&record, core::kRandomTerrain, 0.2f, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RandomToneColor);

void BM_TextureUvMapping(benchmark::State& state) {
  render::TextureRecord& record = atlasRecord();
  float uo, us, vo, vs, length = 2.9f;
  for (auto _ : state) {
    render::textureUvMapping(&record, 1.0f, length, 2.0f, 4.0f, uo, us, vo, vs);
    benchmark::DoNotOptimize(us);
    benchmark::DoNotOptimize(vs);
    // The length moves a little each pass, so the mapping cannot be worked out once for a constant
    // input.
    length += 0.001f;
  }
}
BENCHMARK(BM_TextureUvMapping);

}  // namespace

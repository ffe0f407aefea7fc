// The world map is made each time screen 7 opens (the sites) and each time
// the map command runs (the 1024 x 1024 picture).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/random_channels.h"
#include "world/worldmap/world_map_data.h"
#include "world/worldmap/world_map_picture.h"

namespace {

// Answers texture requests from memory, so no file reading enters the timing. A name with 'm'
// first and '-' fourth gets 8 x 8 texels, every other name 64 x 64, each filled with a single
// value.
bool solidTexture(const char16_t* name, world::MapTexels& out) {
  const bool icon = name[0] == u'm' && name[3] == u'-';
  out.width = out.height = icon ? 8 : 64;
  out.texels.assign(size_t{out.width} * out.height, icon ? 0xFF806040u : 0xC0F0E0C0u);
  return true;
}

void BM_BuildWorldMap1024(benchmark::State& state) {
  std::vector<uint32_t> pixels(size_t{1024} * 1024);
  size_t scratch = 0;
  // Each iteration draws a different world, yet every repetition starts again at 1, so with five
  // fixed iterations all repetitions build the same seeds 1 to 5.
  uint32_t seed = 1;
  for (auto _ : state) {
    auto& channels = core::gRandomChannels();
    channels.clearRandomChannel(core::kRandomWorld);
    channels.initRandomChannel(core::kRandomWorld, seed++, 0, 0);
    world::WorldMapWork work;
    world::initWorldMapData(work);
    work.readTexture = solidTexture;
    world::buildWorldMap(work, 1024, 1024, pixels.data());
    // Keeps the largest iteration, counting the 4 MB output picture as well. The statistics are
    // read before freeWorldMapData releases the work.
    scratch = std::max(scratch, work.stats.scratchBytes + pixels.size() * sizeof(uint32_t));
    world::freeWorldMapData(work);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["scratch_MB"] = static_cast<double>(scratch) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BuildWorldMap1024)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly();

void BM_GenerateSites(benchmark::State& state) {
  world::WorldMapData data;
  data.pickMask.width = 1024;
  data.pickMask.height = 1024;
  data.pickMask.pixels = std::make_unique<uint32_t[]>(size_t{1024} * 1024);
  // Paints a mask by rows: the first 512 rows are white, and the remaining rows are yellow in
  // their left half and black in their right half.
  for (size_t i = 0; i < size_t{1024} * 1024; ++i)
    data.pickMask.pixels[i] =
        (i / 1024) < 512 ? world::kPickWhite : ((i % 1024) < 512 ? world::kPickYellow : 0xFF000000u);
  data.usableHeight = 684;
  // Seeded once, outside the timed loop; the loop itself never reseeds the channel.
  core::gRandomChannels().initRandomChannel(core::kRandomQuests, 7, 0, 0);
  for (auto _ : state) {
    world::loadWorldMapPickMask(data);
    world::generateRandomWorld(data);
    benchmark::DoNotOptimize(data.sites.data());
  }
}
BENCHMARK(BM_GenerateSites)->Unit(benchmark::kMicrosecond);

}  // namespace

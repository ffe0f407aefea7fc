// Random draws sit under particle emission and tile placement: thousands a frame.
#include <benchmark/benchmark.h>

#include "core/random_channels.h"

namespace {

// Times single draws of three kinds, each on a generator of its own with one channel seeded before
// the loop, so the runs start from the same fixed seed and seeding is not measured.
void BM_RandomUniform(benchmark::State& state) {
  core::RandomChannels r;
  r.initRandomChannel(core::kRandomGraphics, 12345, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(r.randomUniform(core::kRandomGraphics));
}
BENCHMARK(BM_RandomUniform);

void BM_RandomInt(benchmark::State& state) {
  core::RandomChannels r;
  r.initRandomChannel(core::kRandomTerrain, 12345, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(r.randomInt(core::kRandomTerrain, 0, 99));
}
BENCHMARK(BM_RandomInt);

void BM_RandomDirectionXZ(benchmark::State& state) {
  core::RandomChannels r;
  r.initRandomChannel(core::kRandomUnit, 12345, 0, 0);
  float d[3];
  for (auto _ : state) {
    r.randomDirectionXZ(d, core::kRandomUnit);
    // The array is overwritten on each pass; this keeps the compiler from dropping those writes.
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_RandomDirectionXZ);

}  // namespace

// The box tests run for every unit every frame. These sweep a million
// random boxes per iteration; items per second is tests per second on one
// core. Goal: at least 30 million rayHitsBox a second.
#include "world/collision/box_tests.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using core::BoundingBox;
using core::Vector3;

// Times four collision tests, two for rays, one for overlap and one for a swept sphere, against
// one shared list of random boxes. The list is built on first use, before a timed loop starts, and
// stays read-only after that. Each benchmark folds its results into a count or a sum and hands
// that to the library, so the compiler cannot drop the tests.
constexpr size_t kBoxes = 1'000'000;

// Boxes of 0.2 to 3 metres scattered over a 100 metre square, the same every run.
const std::vector<BoundingBox>& randomBoxes() {
  static const std::vector<BoundingBox> boxes = [] {
    std::mt19937 generator(20261219u);
    std::uniform_real_distribution<float> place(0.0f, 100.0f);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    std::vector<BoundingBox> out(kBoxes);
    for (BoundingBox& b : out) {
      // Braced values are evaluated left to right, so the draws go x, y, z in a fixed order.
      // Heights are scaled down to 0 to 10 metres.
      b.min = Vector3{place(generator), place(generator) * 0.1f, place(generator)};
      b.max = Vector3{b.min.x + size(generator), b.min.y + size(generator), b.min.z + size(generator)};
    }
    return out;
  }();
  return boxes;
}

void BM_RayHitsBox(benchmark::State& state) {
  const std::vector<BoundingBox>& boxes = randomBoxes();
  const Vector3 origin{50.0f, 1.5f, 50.0f};
  // The horizontal part has length 1 (0.36 + 0.64), and the slight fall brings the whole to about
  // 1.001.
  const Vector3 direction{0.6f, -0.05f, 0.8f};
  for (auto _ : state) {
    uint32_t hits = 0;
    for (const BoundingBox& b : boxes) hits += world::rayHitsBox(b, direction, origin, 0.0f, 100.0f);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_RayHitsBox)->Unit(benchmark::kMillisecond);

void BM_RayHitsBoxWithNormal(benchmark::State& state) {
  const std::vector<BoundingBox>& boxes = randomBoxes();
  const Vector3 origin{50.0f, 1.5f, 50.0f};
  const Vector3 direction{0.6f, -0.05f, 0.8f};
  for (auto _ : state) {
    float sum = 0.0f;
    for (const BoundingBox& b : boxes) {
      float t = 0.0f;
      Vector3 n;
      // The distance and normal are read only after a hit.
      if (world::rayHitsBoxWithNormal(b, direction, origin, t, n)) sum += t + n.y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_RayHitsBoxWithNormal)->Unit(benchmark::kMillisecond);

void BM_BoxesOverlap(benchmark::State& state) {
  const std::vector<BoundingBox>& boxes = randomBoxes();
  // The probe reaches up to 3 metres while boxes start as high as 10, so the list holds both
  // overlaps and misses.
  const BoundingBox probe{{40.0f, 0.0f, 40.0f}, {60.0f, 3.0f, 60.0f}};
  for (auto _ : state) {
    uint32_t hits = 0;
    for (const BoundingBox& b : boxes) hits += world::boxesOverlap(b, probe, false);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_BoxesOverlap)->Unit(benchmark::kMillisecond);

void BM_PushSphereOutOfBox(benchmark::State& state) {
  const std::vector<BoundingBox>& boxes = randomBoxes();
  const Vector3 radius{0.4f, 0.4f, 0.4f};
  for (auto _ : state) {
    float sum = 0.0f;
    for (const BoundingBox& b : boxes) {
      // A unit walking past the box's corner, fast enough to be swept.
      const Vector3 start{b.min.x - 0.5f, b.min.y + 0.1f, b.min.z - 0.5f};
      // The end point is made afresh for each box because the test can move it. Even beside the
      // smallest box, 0.2 metres wide, it lies 0.1 past the face, well within the 0.4 radius.
      Vector3 end{b.min.x + 0.3f, b.min.y + 0.1f, b.min.z + 0.2f};
      Vector3 n;
      if (world::pushSphereOutOfBox(b, end, start, radius, n)) sum += end.x + n.z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBoxes);
}
BENCHMARK(BM_PushSphereOutOfBox)->Unit(benchmark::kMillisecond);

}  // namespace

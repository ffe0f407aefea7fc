// The lofts carry almost every surface vertex: 64-entry rows lofted over 64
// steps into a writer over plain arrays, with and without noise, and the
// noise displacement alone. Aims on one core: 10 million vertices a second
// without noise, 4 million with it; a loft allocates nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/mesh/noise.h"
#include "geometry/mesh/profile_loft.h"
#include "render/vertex_batch_writer.h"

// Every allocation of the program is counted, so a loft that allocates shows.
// The replaced pair matches (malloc and free), which GCC cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
uint64_t gAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr uint32_t kLast = 63;
constexpr uint32_t kSteps = 64;
constexpr uint32_t kVertices = (kLast + 1) * (kSteps + 1);
constexpr uint32_t kIndices = 6 * kLast * kSteps;

// An arc at one end of a vault and the same arc 8 m further on.
struct VaultRows {
  geometry::PointRowBuffer a, b;
  VaultRows() {
    for (uint32_t i = 0; i <= kLast; ++i) {
      const float angle = 3.1415927f * float(i) / float(kLast);
      const core::Vector3 p{3.0f * std::cos(angle), 4.0f + 3.0f * std::sin(angle), 0.0f};
      a.points[i] = p;
      b.points[i] = {p.x, p.y, 8.0f};
      a.normals[i] = b.normals[i] = {-std::cos(angle), -std::sin(angle), 0.0f};
      a.texCoords0[i] = {float(i) / kLast, 0.0f, 0.0f};
      b.texCoords0[i] = {float(i) / kLast, 2.0f, 0.0f};
      a.colours[i] = {1.0f, 1.0f, 1.0f, 1.0f};
      b.colours[i] = {0.5f, 0.5f, 0.5f, 1.0f};
    }
  }
};

void loftBench(benchmark::State& state, float amplitude) {
  VaultRows rows;
  std::vector<render::LitVertex> vertices(kVertices);
  std::vector<uint16_t> indices(kIndices);
  render::VertexBatchWriter writer;
  writer.vertexWrite = vertices.data();
  writer.vertexCapacity = kVertices;
  writer.indexWrite = indices.data();
  writer.indexCapacity = kIndices;
  const geometry::PointRow a = rows.a.row(kLast), b = rows.b.row(kLast);
  const uint32_t flags =
      geometry::kLoftPointNormals | geometry::kLoftPointColours | geometry::kLoftShadeEdge0 | geometry::kLoftShadeEdge1;
  for (auto _ : state) {
    writer.pendingVertices = 0;
    writer.pendingIndices = 0;
    const uint64_t allocations = gAllocations;
    if (!geometry::loftProfiles(a, b, flags, amplitude, kSteps, writer)) {
      state.SkipWithError("the writer refused the loft");
      return;
    }
    if (gAllocations != allocations) {
      state.SkipWithError("the loft allocated");
      return;
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kVertices, benchmark::Counter::kIsRate);
}

void loftPlain(benchmark::State& state) { loftBench(state, 0.0f); }
void loftNoisy(benchmark::State& state) { loftBench(state, 0.05f); }
BENCHMARK(loftPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(loftNoisy)->Unit(benchmark::kMicrosecond);

void noiseDisplaceAlone(benchmark::State& state) {
  std::vector<core::Vector3> points(4096);
  for (size_t k = 0; k < points.size(); ++k) points[k] = {0.01f * k, 0.5f * (k % 7), -0.03f * k};
  for (auto _ : state) {
    for (const core::Vector3& start : points) {
      core::Vector3 p = start, n{0.0f, 1.0f, 0.0f};
      geometry::noiseDisplace(p, n, 0.15f);
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(n);
    }
  }
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * points.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(noiseDisplaceAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

// The matrix and vector helpers run for every draw and every transformed
// light; these measure the per-call cost.
#include <benchmark/benchmark.h>

#include "platform/d3dx/d3dx_math.h"

using namespace platform::d3dx;

namespace {

// Times matrix multiply, matrix inverse and point transforms on matrices built from a single seed.
// Each sample turns about Y and then moves, so it has determinant 1 and can be inverted.
Matrix sampleMatrix(float seed) {
  Matrix r, t, m;
  matrixRotationY(&r, seed);
  matrixTranslation(&t, seed, 2.0f * seed, -seed);
  matrixMultiply(&m, &r, &t);
  return m;
}

void BM_MatrixMultiply(benchmark::State& state) {
  const Matrix a = sampleMatrix(0.3f), b = sampleMatrix(1.1f);
  Matrix out;
  for (auto _ : state) {
    matrixMultiply(&out, &a, &b);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state) {
  const Matrix a = sampleMatrix(0.7f);
  Matrix out;
  for (auto _ : state) {
    // The determinant is optional and not wanted here, hence the null.
    benchmark::DoNotOptimize(matrixInverse(&out, nullptr, &a));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MatrixInverse);

void BM_TransformCoord1000(benchmark::State& state) {
  const Matrix m = sampleMatrix(0.5f);
  Vector3 points[1000];
  for (int i = 0; i < 1000; ++i) points[i] = {static_cast<float>(i), 1.0f, -static_cast<float>(i)};
  for (auto _ : state) {
    // Points are transformed in place, so each pass starts from the last one's results; y climbs
    // by 1 a pass.
    for (Vector3& p : points) vec3TransformCoord(&p, &p, &m);
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TransformCoord1000);

}  // namespace

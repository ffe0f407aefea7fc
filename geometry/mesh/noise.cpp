#include "geometry/mesh/noise.h"

#include <cmath>

#include "geometry/mesh/float_to_int.h"
#include "platform/d3dx/d3dx_math.h"

namespace geometry {

namespace {

constexpr float kCoarseCell = 0.4139199f;  // cells per metre
constexpr float kJitterCell = 999.99994f;  // the largest float below 1000
// The largest float below 1: where rounding of the last step would reach 1.
constexpr float kBelowOne = 0.99999994f;

// Sums and products of cell indices wrap modulo 2^32, as two's complement.
int32_t cellKey(uint32_t multiplier, int32_t a, int32_t b, int32_t c, uint32_t fa, uint32_t fb, uint32_t fc) {
  const uint32_t sum = fa * static_cast<uint32_t>(a) + fb * static_cast<uint32_t>(b) + fc * static_cast<uint32_t>(c);
  return static_cast<int32_t>(multiplier * sum);
}

int32_t cellOf(float scaled) { return floorToWrappedInt(static_cast<double>(scaled + 0.5f)); }

}  // namespace

float noiseHash(int32_t value) {
  const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(value) ^ 123459876u);
  const int32_t q = k / 127773;
  // One step of the minimal standard generator by Schrage's method; the
  // products wrap, and their difference is the exact remainder.
  int32_t r = static_cast<int32_t>(16807u * static_cast<uint32_t>(k) - 2147483647u * static_cast<uint32_t>(q));
  if (r < 0) r += 2147483647;
  const float result = static_cast<float>(r) * 4.656613e-10f * 2.0f - 1.0f;
  // A remainder within 64 of 2^31 rounds to 2^31 as a float (126 inputs in
  // all); keep those below 1 as well.
  return result < 1.0f ? result : kBelowOne;
}

void noiseDisplace(core::Vector3& point, core::Vector3& normal, float amplitude) {
  const float half = amplitude * 0.5f;
  const int32_t cx = cellOf(point.x * kCoarseCell);
  const int32_t cy = cellOf(point.y * kCoarseCell);
  const int32_t cz = cellOf(point.z * kCoarseCell);
  const int32_t fx = cellOf(point.x * 1000001.0f);
  const int32_t fy = cellOf(point.y * 1000007.0f);
  const int32_t fz = cellOf(point.z * 1000003.0f);
  const float ax = noiseHash(cellKey(10000001u, cx, cy, cz, 1, 2, 3));
  const float ay = noiseHash(cellKey(10000007u, cx, cy, cz, 3, 1, 2));
  const float az = noiseHash(cellKey(10000003u, cx, cy, cz, 2, 3, 1));
  const float bx = noiseHash(cellKey(1u, fx, fy, fz, 1, 2, 3));
  const float by = noiseHash(cellKey(1u, fx, fy, fz, 3, 1, 2));
  const float bz = noiseHash(cellKey(1u, fx, fy, fz, 2, 3, 1));
  const float dx = 0.5f * ax + 0.5f * bx;
  const float dy = 0.5f * ay + 0.5f * by;
  const float dz = 0.5f * az + 0.5f * bz;
  point = core::Vector3{point.x + dx * half, point.y + dy * half, point.z + dz * half};
  platform::d3dx::Vector3 tilted{normal.x + dx * 0.5f, normal.y + dy * 0.5f, normal.z + dz * 0.5f};
  platform::d3dx::vec3Normalize(&tilted, &tilted);
  normal = core::Vector3{tilted.x, tilted.y, tilted.z};
}

void noiseJitterPoint(core::Vector3& point, float amplitude) {
  const int32_t gx = cellOf(point.x * kJitterCell);
  const int32_t gy = cellOf(point.y * kJitterCell);
  const int32_t gz = cellOf(point.z * kJitterCell);
  point.x += noiseHash(cellKey(10000001u, gx, gy, gz, 1, 2, 3)) * amplitude;
  point.y += noiseHash(cellKey(10000007u, gx, gy, gz, 3, 1, 2)) * amplitude;
  point.z += noiseHash(cellKey(10000003u, gx, gy, gz, 2, 3, 1)) * amplitude;
}

void noiseDisplacePoints(core::Vector3* points, core::Vector3* normals, uint32_t n, float amplitude) {
  for (uint64_t i = 0; i <= n; ++i) {
    if (normals) {
      noiseDisplace(points[i], normals[i], amplitude);
    } else {
      core::Vector3 unused{0.0f, 1.0f, 0.0f};
      noiseDisplace(points[i], unused, amplitude);
    }
  }
}

}  // namespace geometry

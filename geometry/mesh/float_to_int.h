#pragma once
// The one conversion of scaled positions to integers: the floor taken in
// double, then wrapped to 32 bits as two's complement. Every finite value
// maps to the same integer on every build and run; NaN and the infinities
// give 0. A cast of a float beyond the int32 range would be undefined.
#include <cmath>
#include <cstdint>

namespace geometry {

inline int32_t floorToWrappedInt(double value) {
  if (!std::isfinite(value)) return 0;
  const double whole = std::floor(value);
  constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
  uint64_t bits;
  if (whole >= -kInt64Limit && whole < kInt64Limit) {
    bits = static_cast<uint64_t>(static_cast<int64_t>(whole));
  } else {
    // Beyond int64 only the low 32 bits matter, and fmod finds them exactly.
    double low = std::fmod(whole, 4294967296.0);
    if (low < 0.0) low += 4294967296.0;
    bits = static_cast<uint64_t>(low);
  }
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

}  // namespace geometry

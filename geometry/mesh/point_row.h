#pragma once
// One row of points that the lofts join into strips, as the builders
// describe a surface's edge: a count, and arrays the row does not own. An
// absent (null) array is skipped by the row operations; which arrays the
// lofts need is said with them.
#include <cstdint>

#include "core/math_types.h"

namespace geometry {

// A texture coordinate record: u and v, and a third float nothing reads.
struct TexCoord3 {
  float u, v, w;
};

struct PointRow {
  uint32_t last = 0;  // index of the last entry: the row has last + 1
  core::Vector3* points = nullptr;
  core::Vector3* normals = nullptr;
  const core::Vector3* tangent = nullptr;  // one direction for the whole row
  TexCoord3* texCoords0 = nullptr;
  TexCoord3* texCoords1 = nullptr;  // the dirt layer's pair
  core::Color4* colours = nullptr;
};

// Entries of a builder's working row.
inline constexpr uint32_t kPointRowEntries = 64;

// Working arrays for one row, and the row over them.
struct PointRowBuffer {
  core::Vector3 points[kPointRowEntries] = {};
  core::Vector3 normals[kPointRowEntries] = {};
  TexCoord3 texCoords0[kPointRowEntries] = {};
  TexCoord3 texCoords1[kPointRowEntries] = {};
  core::Color4 colours[kPointRowEntries] = {};
  core::Vector3 tangent = {};

  // Every array present but the tangent, which only rows that carry one name.
  PointRow row(uint32_t last, bool withTangent = false) {
    return PointRow{last, points, normals, withTangent ? &tangent : nullptr, texCoords0, texCoords1, colours};
  }
};

}  // namespace geometry

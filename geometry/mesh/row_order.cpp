/*
 * The rows are rearranged inside their own arrays, without a scratch copy, so the order of reads
 * and writes matters in both operations.
 */
#include "geometry/mesh/row_order.h"

#include <utility>

namespace geometry {

void reversePoints(core::Vector3* points, uint32_t n) {
  // Widened before the + 1 so the largest n cannot wrap. For n = 4 this gives 2 swaps, 0 with 4
  // and 1 with 3.
  const uint64_t half = (static_cast<uint64_t>(n) + 1) / 2;
  for (uint64_t i = 0; i < half; ++i) std::swap(points[i], points[n - i]);
}

// Texture coordinates and colours keep their order.
void reverseRow(PointRow& row) {
  if (row.points) reversePoints(row.points, row.last);
  if (row.normals) reversePoints(row.normals, row.last);
}

void resampleRow(PointRow& row, uint32_t m) {
  const float ratio = static_cast<float>(static_cast<uint64_t>(row.last) + 1) / static_cast<float>(uint64_t{m} + 1);
  // From the top down: every source entry is read before anything lands on it.
  for (uint64_t k = uint64_t{m} + 1; k-- > 0;) {
    // With last = 1 and m = 3 the ratio is 0.5, and entries 0 to 3 take sources 0, 0, 1, 1.
    const uint64_t s = static_cast<uint64_t>(static_cast<float>(k) * ratio + 0.2499f);
    if (row.points) row.points[k] = row.points[s];
    if (row.normals) row.normals[k] = row.normals[s];
    if (row.texCoords0) row.texCoords0[k] = row.texCoords0[s];
    if (row.texCoords1) row.texCoords1[k] = row.texCoords1[s];
    if (row.colours) row.colours[k] = row.colours[s];
  }
}

}  // namespace geometry

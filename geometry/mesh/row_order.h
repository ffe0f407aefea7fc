#pragma once
// Reordering and spreading the entries of a point row in place.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"

namespace geometry {

// Reverses the entries 0..n; with an odd number of entries the middle one stays.
void reversePoints(core::Vector3* points, uint32_t n);
// Reverses the row's points and, when present, its normals.
void reverseRow(PointRow& row);
// Spreads the row's last + 1 entries over the entries 0..m (m >= last),
// entry i taking entry trunc(i (last + 1) / (m + 1) + 0.2499); the arrays
// must hold m + 1 entries. The tangent and `last` stay as they are: the
// caller sets last to m.
void resampleRow(PointRow& row, uint32_t m);

}  // namespace geometry

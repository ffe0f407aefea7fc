#pragma once
// Texture coordinates made from point positions: linear in x and y, with no
// clamping or wrapping. Only u and v of a record are written.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"

namespace geometry {

// Entry i: texCoords0 = (a x + b, c y + d), texCoords1 = (e x + f, g y + h)
// from the row's point i; an absent array is skipped.
void rowTexCoords(PointRow& row, float a, float b, float c, float d, float e, float f, float g, float h);
// Entry i = (x / width, -y / height), through the two reciprocals.
void planarTexCoords(const core::Vector3* points, TexCoord3* out, uint32_t n, float width, float height);
// Entry i = (su x + ou, sv y + ov).
void affineTexCoords(const core::Vector3* points, TexCoord3* out, uint32_t n, float su, float ou, float sv, float ov);

}  // namespace geometry

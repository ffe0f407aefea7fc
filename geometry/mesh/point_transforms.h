#pragma once
// Points and directions through a matrix, in place, with the row-vector
// convention of the platform's maths: a point is [x y z 1] and the matrix's
// fourth row translates it.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "platform/d3dx/d3dx_math.h"

namespace geometry {

// Entries 0..n as coordinates: [x y z 1] m, divided by its w.
void transformPoints(core::Vector3* points, uint32_t n, const platform::d3dx::Matrix& m);
// Entries 0..n as directions: [x y z 0] m, not renormalised.
void transformNormals(core::Vector3* directions, uint32_t n, const platform::d3dx::Matrix& m);
void transformPoint(core::Vector3& point, const platform::d3dx::Matrix& m);
void transformNormal(core::Vector3& direction, const platform::d3dx::Matrix& m);
// The row's points as coordinates and its normals, when present, as directions.
void transformRow(PointRow& row, const platform::d3dx::Matrix& m);

// The frame whose rows are the three axes and the origin: a point (a, b, c)
// maps to origin + a x + b y + c z. Vaults and stairs place their ribs with it.
void matrixFromAxes(platform::d3dx::Matrix& out, const core::Vector3& xAxis, const core::Vector3& yAxis,
                    const core::Vector3& zAxis, const core::Vector3& origin);

}  // namespace geometry

/*
 * Each transform copies a core vector into the maths library's own vector type, lets the library
 * multiply it by the matrix and writes the result back over the input; the array and row forms
 * repeat this entry by entry. matrixFromAxes fills a matrix for the same row-vector convention.
 */
#include "geometry/mesh/point_transforms.h"

namespace geometry {

using platform::d3dx::Matrix;

void transformPoint(core::Vector3& point, const Matrix& m) {
  platform::d3dx::Vector3 v{point.x, point.y, point.z};
  platform::d3dx::vec3TransformCoord(&v, &v, &m);
  point = core::Vector3{v.x, v.y, v.z};
}

void transformNormal(core::Vector3& direction, const Matrix& m) {
  platform::d3dx::Vector3 v{direction.x, direction.y, direction.z};
  platform::d3dx::vec3TransformNormal(&v, &v, &m);
  direction = core::Vector3{v.x, v.y, v.z};
}

void transformPoints(core::Vector3* points, uint32_t n, const Matrix& m) {
  // n is the last index, not a count, so n = 0 still transforms one entry; the 64-bit counter lets
  // the loop end even for the largest n.
  for (uint64_t i = 0; i <= n; ++i) transformPoint(points[i], m);
}

void transformNormals(core::Vector3* directions, uint32_t n, const Matrix& m) {
  for (uint64_t i = 0; i <= n; ++i) transformNormal(directions[i], m);
}

void transformRow(PointRow& row, const Matrix& m) {
  if (row.points) transformPoints(row.points, row.last, m);
  if (row.normals) transformNormals(row.normals, row.last, m);
}

void matrixFromAxes(Matrix& out, const core::Vector3& xAxis, const core::Vector3& yAxis, const core::Vector3& zAxis,
                    const core::Vector3& origin) {
  const core::Vector3* rows[4] = {&xAxis, &yAxis, &zAxis, &origin};
  for (int r = 0; r < 4; ++r) {
    out.m[r][0] = rows[r]->x;
    out.m[r][1] = rows[r]->y;
    out.m[r][2] = rows[r]->z;
    // A last column of 0, 0, 0, 1 keeps w at 1, so the divide by w leaves points unchanged.
    out.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

}  // namespace geometry

/*
 * Turns the x and y of each point into texture coordinates, one scale per axis. The last index is
 * passed rather than a count, so n = 0 still writes one entry.
 */
#include "geometry/mesh/tex_coords.h"

namespace geometry {

void rowTexCoords(PointRow& row, float a, float b, float c, float d, float e, float f, float g, float h) {
  if (!row.points) return;
  // The 64-bit counter lets the loop end even when last is the largest uint32_t.
  for (uint64_t i = 0; i <= row.last; ++i) {
    const core::Vector3& p = row.points[i];
    if (row.texCoords0) {
      row.texCoords0[i].u = a * p.x + b;
      row.texCoords0[i].v = c * p.y + d;
    }
    if (row.texCoords1) {
      row.texCoords1[i].u = e * p.x + f;
      row.texCoords1[i].v = g * p.y + h;
    }
  }
}

void planarTexCoords(const core::Vector3* points, TexCoord3* out, uint32_t n, float width, float height) {
  const float su = 1.0f / width;
  // The negative scale makes v fall as y rises: with height 2, y = 1 gives v = -0.5.
  const float sv = -1.0f / height;
  for (uint64_t i = 0; i <= n; ++i) {
    out[i].u = points[i].x * su;
    out[i].v = points[i].y * sv;
  }
}

void affineTexCoords(const core::Vector3* points, TexCoord3* out, uint32_t n, float su, float ou, float sv, float ov) {
  for (uint64_t i = 0; i <= n; ++i) {
    out[i].u = su * points[i].x + ou;
    out[i].v = sv * points[i].y + ov;
  }
}

}  // namespace geometry

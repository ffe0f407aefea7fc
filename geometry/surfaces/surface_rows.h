#pragma once
// What the lofted floors and ceilings share: the texture a room handle
// names, the four corners of a dirt cell, and straight rows of texture
// coordinates laid out as the point rows are.
#include <cstdint>
#include <vector>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"

namespace render {
struct TextureRecord;
}

namespace geometry {

// Null for no handle or a handle that names no record.
render::TextureRecord* surfaceTexture(render::TextureHandle handle);

// c0 (ua, va), c1 (ub, va), c2 (ua, vb), c3 (ub, vb): one dirt cell drawn on
// the Terrain channel.
struct DirtCorners {
  render::TexCoord c[4];
};
DirtCorners drawDirtCorners(render::TextureRecord* texture);

// n + 1 coordinates evenly from (u0, v0) to (u1, v1), the last exactly the
// end, as subdivideSegment spaces the points.
void texCoordRow(TexCoord3* out, uint32_t n, float u0, float v0, float u1, float v1);
inline void texCoordRow(TexCoord3* out, uint32_t n, const render::TexCoord& a, const render::TexCoord& b) {
  texCoordRow(out, n, a.u, a.v, b.u, b.v);
}

// A point row over arrays of its own, sized for last + 1 entries, for rows
// that may be longer than a working row.
struct SheetRow {
  explicit SheetRow(uint32_t last)
      : points(last + 1u), normals(last + 1u), texCoords0(last + 1u), texCoords1(last + 1u), colours(last + 1u) {}
  std::vector<core::Vector3> points;
  std::vector<core::Vector3> normals;
  std::vector<TexCoord3> texCoords0;
  std::vector<TexCoord3> texCoords1;
  std::vector<core::Color4> colours;
  core::Vector3 tangent{0.0f, 0.0f, 0.0f};

  PointRow row(bool withTangent) {
    return PointRow{static_cast<uint32_t>(points.size() - 1),
                    points.data(),
                    normals.data(),
                    withTangent ? &tangent : nullptr,
                    texCoords0.data(),
                    texCoords1.data(),
                    colours.data()};
  }
};

}  // namespace geometry

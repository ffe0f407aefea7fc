/*
 * Looks up the texture behind a handle, draws a dirt cell and spaces texture coordinates evenly
 * along a row.
 */
#include "geometry/surfaces/surface_rows.h"

#include "core/math_types.h"
#include "core/random_channels.h"
#include "render/texture_record.h"

namespace geometry {

render::TextureRecord* surfaceTexture(render::TextureHandle handle) {
  if (handle == render::kNoTexture) return nullptr;
  return render::gTextureManager().textureAt(handle);
}

DirtCorners drawDirtCorners(render::TextureRecord* texture) {
  DirtCorners d;
  render::randomDirtCell(texture, d.c[0], d.c[1], d.c[2], d.c[3], core::kRandomTerrain);
  return d;
}

void texCoordRow(TexCoord3* out, uint32_t n, float u0, float v0, float u1, float v1) {
  if (n == 0) {
    // A row without segments is one point and takes the end; this also avoids dividing by zero
    // below.
    out[0] = TexCoord3{u1, v1, 0.0f};
    return;
  }
  const float inverse = 1.0f / static_cast<float>(n);
  const float du = (u1 - u0) * inverse, dv = (v1 - v0) * inverse;
  for (uint32_t i = 0; i < n; ++i) {
    // Worked out from the start each time, so rounding does not add up along the row.
    const float k = static_cast<float>(i);
    out[i] = TexCoord3{u0 + k * du, v0 + k * dv, 0.0f};
  }
  out[n] = TexCoord3{u1, v1, 0.0f};
}

}  // namespace geometry

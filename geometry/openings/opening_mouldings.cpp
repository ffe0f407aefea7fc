/*
 * Sweeps two of the room's trim profiles along an opening, one across its foot and one up each
 * side. Both builders get the profile and writer from roomMoulding, fill two end rows in the local
 * frame, place and colour them, and loft from one to the other. The profile therefore runs along
 * the rows and the moulding's length along the loft steps. A moulding that the opening or room
 * does not have counts as success, so false is left for a missing threshold texture or a refused
 * loft.
 */
#include "geometry/openings/opening_mouldings.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/openings/opening_strips.h"
#include "render/texture_manager.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr uint32_t kThresholdFlags = 0x3000000F;
constexpr uint32_t kJambFlags = 0x3000000D;

void spread(TexCoord3* out, uint32_t last, float u0, float v0, float u1, float v1) {
  for (uint32_t i = 0; i <= last; ++i) {
    const float t = last == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(last);
    out[i] = TexCoord3{u0 + (u1 - u0) * t, v0 + (v1 - v0) * t, 0.0f};
  }
}

// Straight height of the jambs: up to where the opening's top begins.
float jambHeight(const world::WallOpening& opening) {
  // The tests run in order, so a lintel bit wins over the others. For height 3 and width 2 a
  // lintel gives 3, an ogive 1.268, and a barrel or bevel 2. An arch too wide for its height gives
  // 0 rather than a negative jamb.
  const int32_t kind = opening.openingTopKind;
  const float h = opening.archHeight, w = opening.archWidth;
  float j = h;
  if (kind & kOpeningLintel) {
    j = h;
  } else if (kind & kOpeningOgive) {
    j = h - 0.866f * w;
  } else if (kind & (kOpeningBarrel | kOpeningBevel)) {
    j = h - 0.5f * w;
  }
  return std::max(j, 0.0f);
}

}  // namespace

void sideMouldingRows(const TrimProfile& profile, bool left, float xl, float xr, float y0, float y1, PointRow& a,
                      PointRow& b) {
  const uint32_t last = a.last;
  for (uint32_t i = 0; i <= last; ++i) {
    const uint32_t k = sideProfileIndex(left, i, last);
    const Vector3& q = profile.points[k];
    const Vector3& n = profile.normals[k];
    // Profile x, out of the surface, becomes -z towards the room, and profile y becomes the
    // distance away from the opening. With xl 1, xr 3 and a profile point (0.1, 0.2), the left
    // side gets x 0.8, the right x 3.2, and both z -0.1.
    a.points[i] = Vector3{left ? xl - q.y : xr + q.y, y0, -q.x};
    b.points[i] = Vector3{a.points[i].x, y1, -q.x};
    a.normals[i] = b.normals[i] = Vector3{left ? -n.y : n.y, 0.0f, -n.x};
  }
}

bool prepareOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement) {
  if (opening.openingTopKind & kOpeningFlat) return true;
  const float t = opening.trims[world::kOpeningArchThreshold].sizes[0];
  // Written as a negated comparison so that a NaN size also builds nothing.
  if (!(t >= kOpeningEpsilon)) return true;
  RoomMoulding moulding;
  if (!roomMoulding(room, world::kTrimArchThreshold, moulding)) return true;
  render::TextureRecord* texture = moulding.trim->texture == render::kNoTexture
                                       ? nullptr
                                       : render::gTextureManager().textureAt(moulding.trim->texture);
  if (!texture) return false;

  const Placement& m = asPlacement(placement);
  const float w = opening.archWidth;
  const float c = 0.5f * opening.pieceLength;
  // For width 2, threshold 0.1 and trim size 0.2 the reach is 1 + 0.1 + 0.25 = 1.35, so a piece of
  // length 4 has its threshold from x 0.65 to 3.35.
  const float reach = 0.5f * w + t + 1.25f * trimLength(moulding.trim->sizes[2]);
  const float xa = c - reach, xb = c + reach;
  const uint32_t steps = 2 * std::max(1u, opening.faceColumns >> 1);
  // The width is rounded and one is added, so the texture repeats a whole number of times: 2.3
  // gives 3.
  const float uB = std::max(1.0f, std::floor(w + 0.5f) + 1.0f);

  const TrimProfile& p = moulding.profile;
  const uint32_t last = p.count - 1;
  PointRowBuffer bufferA, bufferB;
  PointRow a = bufferA.row(last, true), b = bufferB.row(last, true);
  for (uint32_t i = 0; i <= last; ++i) {
    // The profile is walked backwards and hung below the sill. Points standing out of the surface
    // are stretched by 1.7 in depth, those behind it by 1.2. With sill 0, the profile point (0.1,
    // 0.2) lands at y -0.25, z -0.17.
    const uint32_t k = last - i;
    const Vector3& q = p.points[k];
    const float f = q.x > 0.0f ? 1.7f : 1.2f;
    const float y = opening.sill - 1.25f * q.y;
    a.points[i] = Vector3{xa, y, -f * q.x};
    b.points[i] = Vector3{xb, y, -f * q.x};
    a.normals[i] = b.normals[i] = Vector3{0.0f, -p.normals[k].y, -p.normals[k].x};
    a.texCoords0[i] = TexCoord3{0.0f, p.lengths[k], 0.0f};
    b.texCoords0[i] = TexCoord3{uB, p.lengths[k], 0.0f};
  }
  const DirtCell dirt = drawDirtCell(texture);
  spread(a.texCoords1, last, dirt.uB, dirt.vB, dirt.uA, dirt.vA);
  spread(b.texCoords1, last, dirt.uA, dirt.vB, dirt.uB, dirt.vA);
  transformRow(a, m);
  transformRow(b, m);
  bufferA.tangent = bufferB.tangent = wallDirection(m);
  prepareOpeningStrips(room, a, b);
  return loftProfiles(a, b, kThresholdFlags, 0.0f, steps, *moulding.writer);
}

bool buildOpeningJamb(world::Room& room, world::WallOpening& opening, const core::Matrix& placement) {
  const world::TrimDescription& trim = opening.trims[world::kOpeningArchVertical];
  if (!(trim.sizes[0] > kTrimPresent) && !(trim.sizes[1] > kTrimPresent)) return true;
  RoomMoulding moulding;
  if (!roomMoulding(room, world::kTrimArchVertical, moulding)) return true;

  const Placement& m = asPlacement(placement);
  const float w = opening.archWidth;
  const float xl = 0.5f * opening.pieceLength - 0.5f * w;
  const float xr = 0.5f * opening.pieceLength + 0.5f * w;
  const float j = jambHeight(opening);
  // About two repeats per unit of height, rounded to a whole number and at least one: a jamb of
  // 1.3 gives 3.
  const float repeats = std::max(1.0f, std::floor(2.0f * j + 0.5f));
  const uint32_t steps = std::max(1u, opening.faceColumns >> 1);
  const TrimProfile& p = moulding.profile;
  const uint32_t last = p.count - 1;

  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    // Each side needs its rows filled anew, because transformRow leaves the points in room space.
    PointRowBuffer bufferA, bufferB;
    PointRow a = bufferA.row(last, true), b = bufferB.row(last, true);
    sideMouldingRows(p, left, xl, xr, opening.sill, opening.sill + j, a, b);
    for (uint32_t i = 0; i <= last; ++i) {
      const uint32_t k = sideProfileIndex(left, i, last);
      const float v = 1.0f - p.lengths[k];
      a.texCoords0[i] = TexCoord3{left ? 0.0f : repeats, v, 0.0f};
      b.texCoords0[i] = TexCoord3{left ? repeats : 0.0f, v, 0.0f};
      a.texCoords1[i] = b.texCoords1[i] = TexCoord3{0.0f, 0.0f, 0.0f};
    }
    transformRow(a, m);
    transformRow(b, m);
    // The tangent follows rising u: up on the left, where u is 0 at the foot, and down on the
    // right, where u is 0 at the top.
    bufferA.tangent = bufferB.tangent = Vector3{0.0f, left ? 1.0f : -1.0f, 0.0f};
    prepareOpeningStrips(room, a, b);
    if (!loftProfiles(a, b, kJambFlags, 0.0f, steps, *moulding.writer)) return false;
  }
  return true;
}

}  // namespace geometry

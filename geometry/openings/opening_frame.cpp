/*
 * Derives the values that the opening builders share from the room, the opening and the placement.
 * Segment counts are cut down to what a working row can hold, and texture mapping, dirt cell and
 * tint come from the room's wall settings. A trim's profile is fetched through one replaceable
 * function pointer, and roomMoulding checks whatever that source returns before a builder lofts
 * it.
 */
#include "geometry/openings/opening_frame.h"

#include <algorithm>
#include <cmath>

#include "core/random_channels.h"
#include "geometry/mesh/point_transforms.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"

namespace geometry {

namespace {

// Working rows hold 64 entries: a row of k segments has k + 1.
constexpr uint32_t kMaxRowSegments = kPointRowEntries - 1;

// The cross-section the room's trim record of that placement was prepared
// with at this build; none while the record holds no points.
bool roomProfiles(const world::Room& room, uint32_t placement, TrimProfile& out) {
  const auto& trims = room.plan.trims;
  // Placements count from 1, so placement 1 reads trims[0], and 0 is refused before the
  // subtraction could wrap.
  if (placement < 1 || placement > std::size(trims)) return false;
  const world::RoomTrim& trim = trims[placement - 1];
  if (trim.pointCount == 0) return false;
  out.count = std::min(trim.pointCount, kTrimProfilePoints);
  for (uint32_t k = 0; k < out.count; ++k) {
    out.points[k] = {trim.points[k][0], trim.points[k][1], trim.points[k][2]};
    out.normals[k] = {trim.normals[k][0], trim.normals[k][1], trim.normals[k][2]};
    out.lengths[k] = trim.lengths[k];
  }
  return true;
}

// Constant-initialised: usable before main.
TrimProfileSource gTrimProfileSource = &roomProfiles;

}  // namespace

float slotLength(const core::Vector3& span) { return std::sqrt(span.x * span.x + span.z * span.z); }

OpeningSegments openingSegments(const world::WallOpening& opening) {
  OpeningSegments s;
  s.rows = std::min(opening.faceRows, kMaxRowSegments);
  s.halfRows = std::max(1u, opening.faceRows >> 1);
  s.halfColumns = std::max(1u, opening.faceColumns >> 1);
  s.quarterColumns = std::max(2u, opening.faceColumns >> 2);
  s.bevelColumns = std::max(1u, opening.faceColumns >> 2);
  // The barrel's arch runs 2 (halfRows + halfColumns) segments in one row.
  constexpr uint32_t kArchHalf = kMaxRowSegments / 2;
  // Half rows are capped first, at 30, so that at least one of the 31 half segments is left for
  // the columns. With 80 rows and 16 columns the halves 40 and 8 become 30 and 1, and the arch has
  // 2 x 31 = 62 segments.
  s.halfRows = std::min(s.halfRows, kArchHalf - 1);
  s.halfColumns = std::min(s.halfColumns, kArchHalf - s.halfRows);
  s.quarterColumns = std::min(s.quarterColumns, kMaxRowSegments);
  s.bevelColumns = std::min(s.bevelColumns, kMaxRowSegments);
  return s;
}

render::TextureRecord* wallMaterial(const world::Room& room) {
  if (room.plan.wallTexture == render::kNoTexture) return nullptr;
  return render::gTextureManager().textureAt(room.plan.wallTexture);
}

FaceMapping faceMapping(render::TextureRecord* texture, float wallU, float length, float baseY, float height) {
  FaceMapping map;
  render::textureUvMapping(texture, wallU, length, baseY, height, map.uOffset, map.uScale, map.vOffset, map.vScale);
  return map;
}

DirtCell drawDirtCell(render::TextureRecord* texture) {
  render::TexCoord a, b, c, d;
  render::randomDirtCell(texture, a, b, c, d, core::kRandomTerrain);
  return DirtCell{a.u, a.v, c.u, c.v};
}

core::Vector3 wallDirection(const Placement& m) {
  core::Vector3 x{1.0f, 0.0f, 0.0f};
  transformNormal(x, m);
  return x;
}

// Local z points away from the room, so it is negated to face into it.
core::Vector3 wallFaceNormal(const Placement& m) { return core::Vector3{-m.m[2][0], -m.m[2][1], -m.m[2][2]}; }

core::Color4 surfaceTint(const world::Room& room) {
  const float* t = room.plan.stripColor;
  return core::Color4{t[0], t[1], t[2], t[3]};
}

void setTrimProfileSource(TrimProfileSource source) { gTrimProfileSource = source ? source : &roomProfiles; }

bool roomMoulding(const world::Room& room, uint32_t placement, RoomMoulding& out) {
  // The range check covers both arrays indexed below. When a later test fails, out is already
  // partly filled, so callers must not use it after false.
  if (placement < 1 || placement > world::kTrimBatchSlots) return false;
  out.trim = &room.plan.trims[placement - 1];
  out.writer = room.trimBatches[placement - 1];
  out.profile = TrimProfile{};
  if (!out.writer || !gTrimProfileSource(room, placement, out.profile)) return false;
  // A replaced source may report more points than the arrays hold. The lower limit of two lets
  // callers use count - 1 as a row's last entry.
  out.profile.count = std::min(out.profile.count, kTrimProfilePoints);
  return out.profile.count >= 2;
}

}  // namespace geometry

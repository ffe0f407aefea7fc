/*
 * Sweeps the vault trim's cross-section along twelve arcs per bay: eight halves of pointed arches
 * and four quarter circles rising from the corners to the crown. The trim's profile must be built
 * and its writer open in the room's batch slot before the call. One flat row is prepared once,
 * then copied, moved out to each arc's radius and revolved into that writer.
 */
#include "geometry/surfaces/vault_trim_ribs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/mesh/point_row.h"
#include "geometry/mesh/tapered_loft.h"
#include "geometry/surfaces/surface_rows.h"
#include "geometry/surfaces/vault_span.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kSweepSteps = 6;

// Angles turn about axis, starting from radial. In each sweep radial cross axis points up, so the
// arcs rise above centre.
struct Sweep {
  Vector3 centre, axis, radial;
  float radius, from, to;
};

}  // namespace

bool buildVaultTrimRibs(world::Room& room) {
  world::RoomTrim& trim = room.plan.trims[world::kTrimVault - 1];
  const float size = trim.sizes[0];
  if (!(size >= kEpsilon)) return true;
  render::TextureRecord* texture = surfaceTexture(trim.texture);
  render::VertexBatchWriter* writer = room.trimBatches[world::kTrimVault - 1];
  if (!texture || !writer) return false;
  // Also keeps the unsigned pointCount - 1 below from wrapping when the profile is empty.
  if (trim.pointCount < 2) return true;
  const world::RoomPlan& plan = room.plan;
  const float width = room.wallSegments.count > 0 ? room.wallSegments.items[0].panelWidth : 2.0f;
  const float h = width * 0.5f - plan.columnRadius;
  if (!(width > kEpsilon) || !(h > kEpsilon)) return true;
  // Rounds to the nearest whole count of bays, which keep their width: 5.1 / 2 gives floor(3.05) =
  // 3.
  const int32_t nx = static_cast<int32_t>(std::floor((plan.box.max.x - plan.box.min.x) / width + 0.5f));
  const int32_t nz = static_cast<int32_t>(std::floor((plan.box.max.z - plan.box.min.z) / width + 0.5f));
  // The square ogive bay: k = sqrt 2, q = 1.5.
  const float r = 1.5f * h;
  // cos alpha is 1/3, so the half arch starting at cx - h ends at cx - h + r - r / 3 = cx. It
  // rises r * sin alpha = h * sqrt 2, which is d, so arches and diagonals peak at one height.
  const float alpha = std::asin(std::sqrt(2.0f) / 1.5f);
  const float d = h * std::sqrt(2.0f);
  // Used as a height above the box's floor, despite the name ceilingSpanAngle.
  const float y0 = plan.box.min.y + plan.ceilingSpanAngle;
  const float vm = vaultRepeatMeters(render::textureVMeters(texture));

  // The cross-section hangs below the vault surface, centred across the rib.
  const uint32_t last = std::min(trim.pointCount - 1, kVaultMaxSegments);
  PointRowBuffer row;
  const core::Color4 tint = vaultTint(room);
  for (uint32_t k = 0; k <= last; ++k) {
    row.points[k] = Vector3{trim.points[k][1] - size * 0.5f, -trim.points[k][0], 0.0f};
    row.normals[k] = Vector3{trim.normals[k][1], -trim.normals[k][0], 0.0f};
    row.texCoords0[k] = TexCoord3{trim.lengths[k], 0.0f, 0.0f};
    row.colours[k] = tint;
  }
  const Vector3 up{0.0f, 1.0f, 0.0f};
  for (int32_t j = 0; j < nz; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const float cx = plan.box.min.x + (static_cast<float>(i) + 0.5f) * width;
      const float cz = plan.box.min.z + (static_cast<float>(j) + 0.5f) * width;
      std::vector<Sweep> sweeps;
      for (const float side : {-1.0f, 1.0f}) {
        // Arches across x in the planes z = cz -/+ h, and across z in x = cx -/+ h.
        const Vector3 acrossX{1.0f, 0.0f, 0.0f}, alongZ{0.0f, 0.0f, -1.0f};
        sweeps.push_back({{cx - h + r, y0, cz + side * h}, alongZ, acrossX, r, kPi, kPi - alpha});
        sweeps.push_back({{cx + h - r, y0, cz + side * h}, alongZ, acrossX, r, 0.0f, alpha});
        const Vector3 acrossZ{0.0f, 0.0f, 1.0f}, alongX{1.0f, 0.0f, 0.0f};
        sweeps.push_back({{cx + side * h, y0, cz - h + r}, alongX, acrossZ, r, kPi, kPi - alpha});
        sweeps.push_back({{cx + side * h, y0, cz + h - r}, alongX, acrossZ, r, 0.0f, alpha});
      }
      for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
          const Vector3 e{sx / std::sqrt(2.0f), 0.0f, sz / std::sqrt(2.0f)};
          const Vector3 axis{up.y * e.z - up.z * e.y, up.z * e.x - up.x * e.z, up.x * e.y - up.y * e.x};
          sweeps.push_back({{cx, y0, cz}, axis, e, d, 0.0f, kPi / 2.0f});
        }
      }
      for (const Sweep& s : sweeps) {
        // Arches and diagonals differ in radius, so each sweep shifts its own copy.
        PointRowBuffer placed = row;
        for (uint32_t k = 0; k <= last; ++k) placed.points[k].y += s.radius;
        placed.texCoords0[0].v = 0.0f;
        // Arc length over vm: a diagonal with d = 2 is 3.14 long, so vm = 2 gives v = 1.57.
        placed.texCoords0[1].v = std::fabs(s.to - s.from) * s.radius / vm;
        if (!revolveProfileV(placed.row(last), s.from, s.to, s.centre, s.axis, s.radial, kSweepSteps, *writer)) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace geometry

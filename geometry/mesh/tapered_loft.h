#pragma once
// Lofts that narrow to a point and sweeps of a profile around an axis. Like
// the profile lofts they append every vertex first, then the triangles
// counted from the vertices the open batch held when they started, and
// answer false as soon as the writer refuses a vertex or has no room for all
// their indices (then none is appended).
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "render/vertex_batch_writer.h"

namespace geometry {

// Shading bits of the tapered loft, and kLoftPointNormals for a normal per entry.
inline constexpr uint32_t kTaperShadeFirstStep = 0x1;   // j = 0
inline constexpr uint32_t kTaperShadeLastStep = 0x2;    // the last vertex of each entry
inline constexpr uint32_t kTaperShadeFirstEntry = 0x4;  // entry 0
inline constexpr uint32_t kTaperShadeLastEntry = 0x8;   // entry `last`

struct TaperLoftParams {
  uint32_t flags = 0;
  uint32_t unused = 0;
  float mirror = 1.0f;  // sign of u: the two halves of a bay are built with +1 and -1
  uint8_t reverseWinding = 0;
  core::Color4 edgeTint{0.3f, 0.3f, 0.3f, 0.3f};  // multiplies the colour of shaded vertices
};

// Entry i of row A runs to entry i of row B in steps - i segments, so the
// last entry of a loft with steps == last is a single apex vertex. u is the
// distance from row A times mirror and the rate of entry 0; v is
// interpolated over `steps`, whatever the entry. Needs steps >= rowA.last;
// with fewer it appends nothing and answers false.
bool loftTapered(const PointRow& rowA, const PointRow& rowB, const TaperLoftParams& params, uint32_t steps,
                 render::VertexBatchWriter& writer);

// The most a revolution sweeps in one call, and the most entries its profile has.
inline constexpr uint32_t kRevolveMaxSteps = 63;

// Sweeps a profile (point x along the axis, y the radius; normals the same
// way) from startAngle to endAngle around the axis through the centre; the
// radial direction is angle 0 and radial x axis angle pi/2. A full turn
// closes exactly. u runs over the sweep from the u of entries 0 and 1, v is
// the entry's; the first and last entries are darkened to 0.3. Steps above
// 63, and profile entries beyond 63, are clamped there; 0 steps append
// nothing and answer true.
bool revolveProfile(const PointRow& row, float startAngle, float endAngle, const core::Vector3& centre,
                    const core::Vector3& axis, const core::Vector3& radial, uint32_t steps,
                    render::VertexBatchWriter& writer);
// The same sweep with the texture directions exchanged: v runs over the
// sweep from the v of entries 0 and 1, u is the entry's.
bool revolveProfileV(const PointRow& row, float startAngle, float endAngle, const core::Vector3& centre,
                     const core::Vector3& axis, const core::Vector3& radial, uint32_t steps,
                     render::VertexBatchWriter& writer);

// Forms no builder calls. The simple tapered lofts take normals per entry,
// u = twice the distance from row A (negated by the reversed one), no
// shading off, and the winding of reverseWinding set (unset for the
// reversed one); the normal argument is not read. The simple revolution
// has no darkened rims.
bool loftTaperedSimple(const PointRow& rowA, const PointRow& rowB, const core::Vector3& normal, uint32_t steps,
                       render::VertexBatchWriter& writer);
bool loftTaperedSimpleReversed(const PointRow& rowA, const PointRow& rowB, const core::Vector3& normal, uint32_t steps,
                               render::VertexBatchWriter& writer);
bool revolveProfileSimple(const PointRow& row, float startAngle, float endAngle, const core::Vector3& centre,
                          const core::Vector3& axis, const core::Vector3& radial, uint32_t steps,
                          render::VertexBatchWriter& writer);

}  // namespace geometry

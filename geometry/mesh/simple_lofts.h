#pragma once
// Plain lofts between two rows that no builder calls: no flags, no noise, no
// shading, one colour (row A's first). Vertex (i, j) gets batch index
// base + i (steps + 1) + j like the profile lofts; the rows need points,
// normals and texCoords0 of last + 1 entries and row A a colour. The normal
// argument is not read. Zero steps append nothing and answer true.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "render/vertex_batch_writer.h"

namespace geometry {

// Normals per entry from row A; the diagonal of loftProfiles, flipping at steps / 2.
bool loftProfilesSimple(const PointRow& rowA, const PointRow& rowB, const core::Vector3& normal, uint32_t steps,
                        render::VertexBatchWriter& writer);
// Normals per entry from row A; every cell (a, d, b), (a, c, d).
bool loftProfilesPlain(const PointRow& rowA, const PointRow& rowB, const core::Vector3& normal, uint32_t steps,
                       render::VertexBatchWriter& writer);
// Normals interpolated from row A to row B; every cell (a, b, d), (a, d, c).
bool loftProfilesBlended(const PointRow& rowA, const PointRow& rowB, const core::Vector3& normal, uint32_t steps,
                         render::VertexBatchWriter& writer);
// Normals interpolated; the diagonal of loftProfilesReversed, flipping at last / 2.
bool loftProfilesReversedSimple(const PointRow& rowA, const PointRow& rowB, const core::Vector3& normal, uint32_t steps,
                                render::VertexBatchWriter& writer);

}  // namespace geometry

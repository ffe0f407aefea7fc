#pragma once
// The two lofts that carry almost every surface vertex: entry i of row A is
// joined to entry i of row B by a straight line cut into `steps` segments;
// positions, texture coordinates and (with the flag) colours and normals are
// interpolated along it, optionally roughened by position-keyed noise, the
// chosen border vertices darkened, and the grid appended to the writer's
// open batch entry by entry, step by step, then its triangles.
//
// Both rows need points, texCoords0 and texCoords1 of last + 1 entries (only
// row A's `last` and `tangent` are read), row A at least one normal and one
// colour; row B's colours are read only with kLoftPointColours, its normals
// only by loftProfilesReversed with kLoftPointNormals.
#include <cstdint>

#include "geometry/mesh/point_row.h"
#include "render/vertex_batch_writer.h"

namespace geometry {

// Border shading: which border each bit names depends on the loft (below).
inline constexpr uint32_t kLoftShadeEdge0 = 0x01;
inline constexpr uint32_t kLoftShadeEdge1 = 0x02;
inline constexpr uint32_t kLoftShadeEdge2 = 0x04;
inline constexpr uint32_t kLoftShadeEdge3 = 0x08;
inline constexpr uint32_t kLoftShadeCorner0 = 0x10;
inline constexpr uint32_t kLoftShadeCorner1 = 0x20;
inline constexpr uint32_t kLoftShadeCorner2 = 0x40;
inline constexpr uint32_t kLoftShadeCorner3 = 0x80;
inline constexpr uint32_t kLoftPointNormals = 0x10000000;  // a normal per entry, not row A's first
inline constexpr uint32_t kLoftPointColours = 0x20000000;  // colours from row A's entry to row B's
// What a shaded vertex's colour, alpha included, is multiplied by.
inline constexpr float kLoftShade = 0.3f;
// Smaller noise amplitudes move nothing.
inline constexpr float kLoftNoiseThreshold = 1.1920929e-7f;

// Vertex (i, j), entry i at step j, gets batch index base + i (steps + 1) + j.
// Shading bits, with j = 0 on row A: edge 0 j = 0, edge 1 j = steps, edge 2
// i = 0, edge 3 i = last; corner 0 (j 0, i 0), 1 (j steps, i 0), 2 (j 0,
// i last), 3 (j steps, i last). Normals are row A's per entry. Noise moves a
// vertex with 3 x the amplitude. The cells' diagonal flips at steps / 2.
//
// False when the writer refuses a vertex (those appended stay, no index is
// appended) or has no room for all the indices (none is appended). Zero
// steps append nothing and answer true.
bool loftProfiles(const PointRow& rowA, const PointRow& rowB, uint32_t flags, float noiseAmplitude, uint32_t steps,
                  render::VertexBatchWriter& writer);

// The same grid with these differences: the shading bits name the borders
// with i and j swapped (edge 0 i = 0, edge 1 i = last, edge 2 j = 0, edge 3
// j = steps; corner 0 (i 0, j 0), 1 (i last, j 0), 2 (i 0, j steps),
// 3 (i last, j steps)); normals are interpolated from row A's to row B's
// and not renormalised; noise moves with the amplitude itself; the winding
// is the opposite, and the diagonal flips at last / 2.
bool loftProfilesReversed(const PointRow& rowA, const PointRow& rowB, uint32_t flags, float noiseAmplitude,
                          uint32_t steps, render::VertexBatchWriter& writer);

}  // namespace geometry

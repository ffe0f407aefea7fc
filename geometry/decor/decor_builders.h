#pragma once
// The meshes of the pillar visual: four column cross-sections (square, round,
// cross, octagonal) along the y axis with darkened rims, and the flat rug.
// Each sets the visual's local box, shares an equal mesh through the
// decoration mesh cache, and otherwise fills a new one. Random draws go to
// the terrain channel.
#include <cstdint>

#include "core/math_types.h"

namespace geometry {

class PillarVisual;

// Vertex and index capacities of each builder's mesh, part of the cache key.
inline constexpr uint32_t kSquareColumnCapacity[2] = {240, 720};
inline constexpr uint32_t kRoundColumnCapacity[2] = {68, 408};
inline constexpr uint32_t kCrossColumnCapacity[2] = {690, 2070};
inline constexpr uint32_t kOctagonalColumnCapacity[2] = {480, 1440};
inline constexpr uint32_t kRugCapacity[2] = {4, 12};

// Narrower columns have no sound outline (the polygon's corner chords).
inline constexpr float kMinColumnWidth = 0.02f;

bool buildSquareColumn(PillarVisual& visual);
bool buildRoundColumn(PillarVisual& visual);
bool buildCrossColumn(PillarVisual& visual);
bool buildOctagonalColumn(PillarVisual& visual);
bool buildRug(PillarVisual& visual);

// 2n + 1 outline points and normals (z = 0) of the regular n-gon with apothem
// r, each corner cut by a 0.01 m chord; the last point repeats the first.
void polygonProfile(uint32_t n, float r, core::Vector3* points, core::Vector3* normals);

}  // namespace geometry

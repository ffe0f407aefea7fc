#pragma once
// Position-keyed noise. The displacement of a vertex depends only on where
// it is, so a vertex that two meshes share moves the same way in both and
// the meshes stay joined. Nothing here keeps state.
#include <cstdint>

#include "core/math_types.h"

namespace geometry {

// A value in [-1, 1) that depends only on the integer; 123459876 gives -1.
float noiseHash(int32_t value);

// Moves the point by at most amplitude / 2 on each axis (coarse cells of
// about 2.4 m plus a fine part) and tilts the normal by the same noise,
// renormalised.
void noiseDisplace(core::Vector3& point, core::Vector3& normal, float amplitude);
// Moves the point by fine noise of at most the amplitude on each axis.
void noiseJitterPoint(core::Vector3& point, float amplitude);
// noiseDisplace on the entries 0..n; without normals only the points move.
void noiseDisplacePoints(core::Vector3* points, core::Vector3* normals, uint32_t n, float amplitude);

}  // namespace geometry

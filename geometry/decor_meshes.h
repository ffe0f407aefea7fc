#pragma once
// The shared decoration meshes of the architecture (pillars, crossbeams, rugs).

namespace geometry {

// Game start hook of the decoration visuals.
void onDecorGameStart();
// Game reset: frees the shared decoration-mesh records.
void clearDecorMeshCache();

}  // namespace geometry

#include "geometry/decor_meshes.h"

#include "core/call_trace.h"

namespace geometry {

// The decoration meshes land with the architecture; until then there are none.
void onDecorGameStart() { core::recordCall("onDecorGameStart"); }
void clearDecorMeshCache() { core::recordCall("clearDecorMeshCache"); }

}  // namespace geometry

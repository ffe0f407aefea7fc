#pragma once
// The counts the debug overlay shows of a room's build.
#include <cstdint>

namespace world {

struct Room;

// The eight trim counts (wTop, wBase, dVert, dHorz, dThresh, Vault, Arch,
// Floor), then the floor, wall and ceiling surface counts.
void roomDebugCounts(const Room& room, uint32_t* wallTop, uint32_t* wallBase, uint32_t* doorVertical,
                     uint32_t* doorHorizontal, uint32_t* doorThreshold, uint32_t* vault, uint32_t* arch,
                     uint32_t* floorTrim, uint32_t* floorSurfaces, uint32_t* wallSurfaces, uint32_t* ceilingSurfaces);

}  // namespace world

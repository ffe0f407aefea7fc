#pragma once
// A room of stairs between its first two portals: the flight of worn steps
// from the upper portal's floor point down to the lower one's, and the
// half-round vault that climbs with it.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// Risers of about 3/16 m: n = |floor(drop x 16/3 + 0.5)|, with n + 1
// treads, the first starting at the upper portal's floor point and the last
// ending at the lower one's. Each step but the last gets a worn nosing and a
// riser. Terrain draws: one dirt cell, then per step its tone, its depth,
// height and wear jitters (not on the last step) and its bottom-line jitter.
// A drop too small for one riser gives one flat tread. Without two portals
// with a side in the room the default floor is built instead (logged once
// per room). False without a floor texture (nothing opened) or when the
// writer refuses a step.
bool buildStairsFloor(world::Room& room, uint32_t ceilingStyle);

// A half circle as wide as the first portal's wall panel, lofted from the
// lower portal's centre to the upper one's, springing 1.9 m above them and
// moved along the flight by that wall's thickness; at least four arc
// segments. Without two portals with a side in the room it builds nothing
// and succeeds (logged once per room). False without a ceiling texture
// (nothing opened) or when the writer refuses the vault.
bool buildStairsCeiling(world::Room& room, uint32_t ceilingStyle);

// The wear factor of the floor's wear word: ancient 4, dank and old 3,
// worn 2, everyday 1, anything else 0.
float stairsWear(uint32_t floorWear);

}  // namespace geometry

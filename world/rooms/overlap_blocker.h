#pragma once
// The blocker unit that stands in a room for a room enclosed by it.
#include <cstdint>

namespace world {

struct Portal;
struct Room;

inline constexpr int32_t kDummyBuildingType = 412;

// When the other room, carried into this room through the portal, lies
// strictly inside this room's box in x and z, a blocker unit is requested
// over it (grown by 0.05). Nothing for other room -1.
void placeOverlapBlocker(Room& room, int32_t otherRoomId, const Portal& portal);

}  // namespace world

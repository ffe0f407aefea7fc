#pragma once
// Drawing the player's room and, through its open portals, the rooms beyond
// it: surfaces, trims, the grass mesh, units and effects, in the passes the
// lighting configuration asks for. Sealed openings are drawn closed with the
// room's wall texture. The light that reaches each opening is passed on from
// room to room, and the background sounds cross-fade with the player's
// distance from the way in.
#include <cstdint>

#include "world/registry/area_types.h"
#include "world/rooms/room.h"

namespace world {

class DungeonInstance;

// The area class of the last player's room drawn, for the lighting; the
// renderer keeps no field of its own for it. Its lighting factor (brighter
// outdoors) goes to the renderer's grey level.
struct RoomLightingState {
  uint32_t areaClass = 0;
};
RoomLightingState& roomLightingState();

// The frame's drawing of the player's room and what it sees; true.
bool drawPlayerRoom(DungeonInstance& instance, Room& room);
// Prepares the room's render state and draws its surfaces and plain units
// through the side matrix (null for the room's own frame); false when a
// surface fails to draw.
bool drawRoomSurfaces(DungeonInstance& instance, Room& room, const float* sideMatrix);
// Marks the lights valid, computes the opening lights and takes the ambient
// colour, which it returns.
const float* refreshRoomLights(DungeonInstance& instance, Room& room);
// The light arriving at each of the room's openings from its own room.
void computeOpeningLight(DungeonInstance& instance, Room& room);
// Sealed openings drawn closed; the rooms across the others get their surfaces.
void drawSealedPortals(DungeonInstance& instance, Room& room);
// The grass mesh, the rooms beyond, then the room's portal views.
void drawRoomThroughPortals(DungeonInstance& instance, Room& room, const float* sideMatrix);
void drawRoomMesh(Room& room, const float* sideMatrix);
bool drawRoomTerrainWalls(Room& room, const float* sideMatrix);
// The heads-up display's inset view of a room, and with throughPortals of
// the rooms across its open portals.
void drawRoomView(DungeonInstance& instance, Room& room, const float* sideMatrix, bool throughPortals);
bool isOutdoorRoomType(const AreaType* areaType, int32_t roomType);

// The room's draw-range groups, with the surface kind and texture each is drawn with.
inline constexpr uint32_t kTrimSurfaceKindFirst = 4;  // trims 0 to 5 are drawn as kinds 4 to 9
// How near the player a plain unit must stand to be drawn in the shadow pass.
inline constexpr float kShadowUnitReach = 20.0f;

}  // namespace world

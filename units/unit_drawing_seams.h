#pragma once
// What a unit's draw asks of the layers around it: the front-end screens,
// the room renderer's pass, the client's selection, the quest log's marker
// state and the test hook that hides units. Those whose own code has not
// landed answer with a stand-in, marked below.
#include <cstdint>

namespace units {

class Unit;

bool frontEndScreenOpen();
// The room renderer's shadow (depth) pass is running.
bool roomShadowPass();
int32_t selectedUnitId();
// Stand-in until the quest log lands: 0, no marker (1 ready, 2 active, 3 completed).
int32_t questMarkerState(const Unit& unit);
// The surface type of the floor texture of the unit's room (0 stone, 1 dirt,
// 2 wood, 3 metal, 4 water); -1 without a room or a typed floor.
int32_t floorSurfaceType(const Unit& unit);
// VELMORROW_HIDE_UNITS: the rooms skip their unit draws.
bool unitsHidden();

}  // namespace units

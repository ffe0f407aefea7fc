#pragma once
// The units a room holds: the entered list that drawing, lighting, controls
// and most lookups use, the extra list that creation requests fill, a third
// list that is only searched and emptied, and the queue of units waiting to
// enter. Entering also registers a unit in the voxel grid, and the player's
// entry starts what the room does for the player (ambience, entry text,
// hooks, story, reverb, the background sound hand-over).
//
// Units are named by id; an id the unit table does not hold is no unit and
// every lookup here skips it.
#include <cstdint>

namespace world {

struct Room;

// The unit joins the room; previousRoomId is the room it came from in the
// current instance, -1 for none. Null rooms and unknown units change nothing.
void unitEntersRoom(Room* room, int32_t unitId, int32_t previousRoomId);
// The unit leaves the room's lists and cells; true when it was in the
// entered or the third list. The next room id is not used.
bool unitLeavesRoom(Room* room, int32_t unitId, int32_t nextRoomId);
void addUnitToExtraList(Room& room, int32_t unitId);
// Before the instance releases its units: the entered list and the
// lowest-layer cells keep the player, what the player holds and the
// selected unit; the third list is emptied.
void keepPlayerUnitsOnly(Room& room);
// Admits the first queued arrival once the client's hold has run out.
void admitArrival(Room& room);
// Every listed unit stands in no room any more; the lists empty and the
// room's effects go.
void releaseRoomUnits(Room& room);
// What survives keepPlayerUnitsOnly: a player unit, a unit the local player
// holds, the client's selected unit.
bool staysWithPlayer(int32_t unitId);

// -1, 0 or false when nothing matches.
int32_t findUnitByScriptId(const Room& room, int32_t scriptId);
// Entered units first, then the extra list, then the third list.
int32_t findRoomUnitOfType(const Room& room, int32_t unitTypeId);
bool roomHasUnit(const Room& room, int32_t unitId);
int32_t countRoomUnitsOfType(const Room& room, int32_t unitTypeId);
// The units the control acts on. An output whose target is negative, or
// both when the room has no such control, keep what the caller put there.
void controlTargets(const Room& room, int32_t controlId, int32_t* firstTarget, int32_t* secondTarget);

}  // namespace world

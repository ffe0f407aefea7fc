#pragma once
// What a room carries after the units that made it are gone: visual effects
// left behind and sound sets still playing. The room's pending work (these
// entries and the units queued to arrive) is serviced once a frame while it
// lasts; the room also gives its render data back and blends the colour it
// took over from its neighbour.
#include <cstdint>

namespace world {

struct Room;

// The first attachment puts the room on the current instance's pending
// list. An emit time below the least meaningful size stops the effect's
// emission at once. The room owns the effect (an effect instance id of the
// visual manager) from then on.
void attachRoomEffect(Room& room, int32_t effect, const float transform[16], float emitTime, float life);
void attachRoomSoundSet(Room& room, int32_t soundSet);
// Ages the entries by the game frame time (worldSeams().frameTime()) and removes the spent ones.
void updateRoomEffects(Room& room);
// Releases and removes every entry.
void releaseRoomEffects(Room& room);
// One frame of the room's pending work; true while work remains.
bool serviceRoomPending(Room& room);
// Marks the surfaces for rebuilding and drops the geometry slot (handing it
// back to the renderer unless keepCache); the room's units let go of theirs
// outside attract mode; the effects go.
void releaseRoomRenderData(Room& room, bool keepCache);
// The colour and value the room drawing uses, from the neighbour's colour.
void blendRoomColour(Room& room);

// Admits the first unit queued to enter the room; installed by the code
// that keeps units in rooms. Without one, arrivals stay queued.
using ArrivalAdmitter = void (*)(Room& room);
void setArrivalAdmitter(ArrivalAdmitter admitter);

}  // namespace world

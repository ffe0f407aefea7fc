#pragma once
// The units of VELMORROW_SPAWN: at each named client frame, the count of
// units of the type put in the player's room in rows before the player, as
// the editor's placement list puts one, so that a headless run (a benchmark,
// a capture) can fill a room without changing the room's data.
#include <cstdint>

namespace app {

// The units of that frame's requests; nothing without a player or for an
// unknown type (a log line names it).
void runSpawnRequests(uint32_t frame);

}  // namespace app

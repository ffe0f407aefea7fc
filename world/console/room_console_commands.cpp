/*
 * Lets console commands recolour the room the player stands in. Each handler looks the room up
 * through currentPlayerRoom when it runs, writes the floats straight into it, and does nothing
 * when there is no such room. registerRoomConsoleCommands hands the table to the console.
 */
#include "world/console/room_console_commands.h"

#include "core/console_commands.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {
void setFogColor(core::ConsoleParam* p, uint32_t) {
  if (Room* room = currentPlayerRoom()) {
    for (int i = 0; i < 3; ++i) room->fogColor[i] = p[i].floatValue;
  }
}
void setFogMultiplier(core::ConsoleParam* p, uint32_t) {
  if (Room* room = currentPlayerRoom()) room->fogMultiplier = p[0].floatValue;
}
void setRoomColor(core::ConsoleParam* p, uint32_t) {
  if (Room* room = currentPlayerRoom()) {
    for (int i = 0; i < 3; ++i) room->roomColor[i] = p[i].floatValue;
  }
}

constexpr uint32_t F = core::kConsoleFloat, E = core::kConsoleEnd;

// Each type list must match what its handler reads: three floats for p[0] to p[2], one for the
// multiplier, closed by E.
const core::PlacedConsoleCommand kCommands[] = {
    {52, {u"setFogColor", setFogColor, {F, F, F, E}}},
    {53, {u"setFogMultiplier", setFogMultiplier, {F, E}}},
    {54, {u"setRoomColor", setRoomColor, {F, F, F, E}}},
};
}  // namespace

Room* currentPlayerRoom() {
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return nullptr;
  const units::Unit* player = worldUnits().unitAt(worldSeams().playerUnitId());
  if (!player) return nullptr;
  return roomAt(instance, worldUnits().roomOf(*player));
}

void registerRoomConsoleCommands() { core::registerConsoleCommands(kCommands); }

}  // namespace world

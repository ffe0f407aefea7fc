/*
 * Draws the player's room and names the current zone for the map view, both from the dungeon
 * registry's current instance, looked up at each call.
 */
#include "app/hud_map_room_view.h"

#include "units/unit.h"
#include "world/drawing/room_draw.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace app {

void HudMapRoomView::drawPlayerRoomView(const units::Unit& player) {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  // A room index without a room draws nothing.
  if (world::Room* room = world::roomAt(instance, player.spawn.roomIndex)) {
    world::drawRoomView(*instance, *room, nullptr, true);
  }
}

bool HudMapRoomView::currentZone(std::u16string& name, int32_t& levelNumber) {
  const world::DungeonInstance* instance = world::gDungeonRegistry().current();
  // On false, name and levelNumber keep the caller's values.
  if (!instance) return false;
  name = instance->name;
  levelNumber = instance->currentLevelNumber();
  return true;
}

HudMapRoomView& hudMapRoomView() {
  static HudMapRoomView view;
  return view;
}

}  // namespace app

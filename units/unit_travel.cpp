/*
 * Takes a unit out of one dungeon instance and enters it in another, then does the same for the
 * units bound to it. The two moving helpers call each other: one moves a unit and walks its
 * containers, attachments and sockets, the other looks up each id found there and skips those that
 * name no unit. Both refusals come before the first change, so a refused unit keeps its room, its
 * travel record and its bound units.
 */
#include "units/unit_travel.h"

#include "units/player_camera.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_physics.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace units {

namespace {

// A gem in a sword in the pack is three deep; the bound keeps a damaged
// record that names its own holder from looping.
constexpr int32_t kMaxBindingDepth = 8;

// Lets the attachment walk pass over a unit that is also in a container; a second move would
// overwrite the travel record the first one wrote.
bool carries(const Unit& unit, int32_t id) {
  for (const core::IdArray& container : unit.containers) {
    for (uint32_t i = 0; i < container.count; ++i) {
      if (container.items[i] == id) return true;
    }
  }
  return false;
}

void moveBoundUnit(int32_t id, int32_t from, int32_t to, int32_t depth);

void moveWithDepth(Unit& unit, int32_t from, int32_t to, int32_t roomId, int32_t depth) {
  world::DungeonInstance* source = world::dungeonAt(from);
  world::DungeonInstance* destination = world::dungeonAt(to);
  if (!destination) return;

  // A copy, because the record is overwritten below while the old position is still needed for the
  // way back.
  const UnitTravel before = unit.travel;
  // Back where it came from, into the room it left while that room is there.
  const bool goingBack = to == before.previousDungeon && destination->roomAt(before.previousRoom) != nullptr;
  const int32_t room = goingBack ? before.previousRoom : roomId;
  const bool placed = isLocalPlayer(unit);
  if (placed && !destination->roomAt(room)) return;  // nowhere to stand: it stays
  unit.travel.previousDungeon = from;
  unit.travel.previousRoom = unit.spawn.roomIndex;
  unit.travel.previousPosition = unit.spawn.position;
  if (source) source->removeUnitFromDungeon(unit.unitId);

  if (placed) {
    resetCameraForDungeon(unit);
    unit.spawn.roomIndex = -1;
    float at[3];
    if (goingBack) {
      at[0] = before.previousPosition.x;
      at[1] = before.previousPosition.y;
      at[2] = before.previousPosition.z;
    } else {
      // Not going back means room equals roomId, so the test above has already found this room.
      world::roomStartPoint(destination->roomAt(roomId), at);
    }
    static constexpr float kNoRotation[3] = {0.0f, 0.0f, 0.0f};
    placeUnit(&unit, at, 0, 0, kNoRotation, 0);
    unit.spawn.roomIndex = room;
  }
  destination->addUnitToDungeon(unit.unitId, &unit, room);
  unit.spawn.dungeonIndex = to;

  // The unit asked for has depth 0; one at depth 8 still moves, but nothing bound to it does.
  if (depth < kMaxBindingDepth) {
    if (unit.flags.hasInventory) {
      for (const core::IdArray& container : unit.containers) {
        for (uint32_t i = 0; i < container.count; ++i) moveBoundUnit(container.items[i], from, to, depth + 1);
      }
    }
    for (uint32_t i = 0; i < unit.attachments.count; ++i) {
      const AttachmentRecord* record = unit.attachments.items[i];
      if (record && !carries(unit, record->unitId)) moveBoundUnit(record->unitId, from, to, depth + 1);
    }
    for (const int32_t gem : unit.item.sockets) moveBoundUnit(gem, from, to, depth + 1);
  }

  // These ids may name units left behind in the old dungeon.
  unit.spawn.targetUnitId = kNoUnit;
  unit.refs.defendedUnitId = kNoUnit;
  unit.refs.lastBumped = kNoUnit;
  unit.refs.lastAttacker = kNoUnit;
}

void moveBoundUnit(int32_t id, int32_t from, int32_t to, int32_t depth) {
  if (id == kNoUnit) return;
  // Room -1 is only the fallback: a bound unit returning to its own previous dungeon takes the
  // room it remembers if that still exists.
  if (Unit* bound = gUnitTable().unitAt(id)) moveWithDepth(*bound, from, to, -1, depth);
}

}  // namespace

void moveUnitToDungeon(Unit& unit, int32_t fromDungeon, int32_t toDungeon, int32_t roomId) {
  moveWithDepth(unit, fromDungeon, toDungeon, roomId, 0);
}

void refreshUnitAudible(Unit& unit) {
  if (unit.spawn.roomIndex != -1) moveUnitAudible(unit);
}

}  // namespace units

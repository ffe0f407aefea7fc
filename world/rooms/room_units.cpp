/*
 * Moves units into and out of a room and answers questions about those it holds. A queued arrival
 * is admitted through the same entry path as other units: player effects first, then the entered
 * list, the light state and the voxel grid. Entry records the unit's cell on the unit, and leaving
 * reads that cell back to find the voxel to clear. The unit table, the player and the client state
 * are reached through the world seams, and the room's lists hold ids only.
 */
#include "world/rooms/room_units.h"

#include <algorithm>
#include <vector>

#include "core/format_string.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"
#include "world/zones/dungeon_file.h"

namespace world {

namespace {

constexpr int32_t kPlayerKind = 35;
constexpr uint32_t kBrightPlayerLight = 0x10000000;  // roomFlags
constexpr float kHoldTolerance = 1.1920929e-7f;
constexpr size_t kMessageSize = 256;  // the message list's line, terminator included

// Takes out the first match only, so an id listed twice stays listed once. The result tells
// unitLeavesRoom which list held the unit.
bool removeFirstId(std::vector<int32_t>& ids, int32_t id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  ids.erase(it);
  return true;
}

bool listed(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The entry text is data: it goes through "%s", never as the format, and a
// text that does not fit the message line (no terminator within the line)
// is not shown.
void showEntryText(const char16_t* text) {
  const char16_t* end = std::find(text, text + kEntryTextSize, u'\0');
  if (end == text + kEntryTextSize) return;
  char16_t line[kMessageSize];
  core::formatString(line, kMessageSize, u"%s", text);
  worldSeams().addMessage(line);
}

// Runs before the player is added to unitIds, so the hooks and the story start while the room does
// not list the player yet.
void playerEnters(Room& room, units::Unit& player, int32_t previousRoomId) {
  WorldSeams& seams = worldSeams();
  RoomPlan& plan = room.plan;
  plan.visited = 1;
  seams.startRoomAmbience(room);

  const float level = (plan.roomFlags & kBrightPlayerLight) ? 30.0f : 20.0f;
  const float block[4] = {level, level, level, 1.0f};
  worldUnits().setFirstLightBlock(player, block);

  // Without an entry text the hooks run on every entry; with one, only
  // with the text.
  if (!plan.entryTextShown) {
    if (plan.entryText[0] != u'\0') {
      showEntryText(plan.entryText);
      plan.entryTextShown = 1;
    }
    if (plan.zoneIndex != -1) {
      runRoomEnterHooks(room);
      signalRoomHelpTexts(room);
    }
  }

  // The flag is cleared before the story starts, so later entries do not start it again.
  if (plan.hasStartStory) {
    plan.hasStartStory = 0;
    seams.startStory(room);
  }

  seams.applyRoomReverb(room);
  DungeonInstance* instance = gDungeonRegistry().current();
  if (instance) instance->refreshUnitAudibles();

  // Music hand-over from the room just left. If that room has set 4, a room with -1 takes over 4,
  // while a room with 7 keeps 7 and notes 4 as the previous set. Equal sets change nothing.
  if (previousRoomId == -1) return;
  const Room* previous = roomAt(instance, previousRoomId);
  if (!previous) return;
  const int32_t before = previous->plan.musicSet;
  if (plan.musicSet == -1) {
    plan.musicSet = before;
  } else if (plan.musicSet != before) {
    plan.previousSoundSet = before;
  }
}

// A unit that covers many cells goes into each cell its box covers and gets no recorded cell;
// other units get one cell, which is also stored on the unit.
void registerInVoxels(Room& room, units::Unit& unit, int32_t unitId, bool player) {
  if (!voxelGridReady(room)) return;
  WorldUnits& units = worldUnits();
  if (units.coversManyCells(unit)) {
    addUnitToCoveredVoxels(room, unitId, units.worldBox(unit));
    return;
  }
  const Vector3 position = units.position(unit);
  int32_t x, z, layer;
  voxelIndexAt(room, position, x, z, layer, false);
  const int32_t cell[3] = {x, layer, z};
  // Stored as x, layer, z, the order recordedVoxel reads. Leaving relies on this cell rather than
  // on the position, which may have changed since entry.
  units.setVoxelCell(unit, cell);
  Voxel& voxel = voxelAt(room, x, z, layer);
  addUnitToVoxel(voxel, unitId, position);
  if (player) voxel.playerHere = 1;
}

// The cell the unit was registered in at its entry; null when there is none.
Voxel* recordedVoxel(Room& room, const units::Unit& unit) {
  if (!voxelGridReady(room)) return nullptr;
  int32_t cell[3];
  worldUnits().voxelCell(unit, cell);
  const int32_t x = cell[0], layer = cell[1], z = cell[2];
  if (x < 0 || z < 0 || layer < 0 || x >= room.voxelCounts[0] || z >= room.voxelCounts[1]) return nullptr;
  // The tests above have shown both counts to be positive, so the division below is never by zero.
  // With a 4 by 3 grid and 24 voxels a layer holds 12, so layers 0 and 1 are accepted and 2 is
  // refused.
  const size_t layerSize = static_cast<size_t>(room.voxelCounts[0]) * static_cast<size_t>(room.voxelCounts[1]);
  if (static_cast<size_t>(layer) >= room.voxels.size() / layerSize) return nullptr;
  return &voxelAt(room, x, z, layer);
}

// Visits layer 0 only; units registered in higher layers are not reached from here. The action
// takes the id as an argument because a plain function pointer cannot carry captures.
void forLowestLayer(Room& room, void (*action)(Voxel&, int32_t), int32_t unitId) {
  if (!voxelGridReady(room)) return;
  for (int32_t z = 0; z < room.voxelCounts[1]; ++z) {
    for (int32_t x = 0; x < room.voxelCounts[0]; ++x) action(voxelAt(room, x, z, 0), unitId);
  }
}

void detachUnit(int32_t unitId) {
  if (units::Unit* unit = worldUnits().unitAt(unitId)) worldUnits().setRoom(*unit, -1);
}

int32_t firstOfType(const std::vector<int32_t>& ids, int32_t unitTypeId) {
  WorldUnits& units = worldUnits();
  for (int32_t id : ids) {
    const units::Unit* unit = units.unitAt(id);
    if (unit && units.unitTypeId(*unit) == unitTypeId) return id;
  }
  return -1;
}

}  // namespace

// The unit's own room field is not written here; admitArrival sets it before calling. A
// light-carrying unit invalidates the room's lights unless it is the player or is marked as
// keeping them valid.
void unitEntersRoom(Room* room, int32_t unitId, int32_t previousRoomId) {
  if (!room) return;
  WorldUnits& units = worldUnits();
  units::Unit* unit = units.unitAt(unitId);
  if (!unit) return;
  const bool player = unitId == worldSeams().playerUnitId();
  if (player) playerEnters(*room, *unit, previousRoomId);

  room->unitIds.push_back(unitId);
  if (!player && units.carriesLight(*unit) && !units.keepsRoomLightsValid(*unit)) room->lightsValid = 0;
  registerInVoxels(*room, *unit, unitId, player);
}

// Tries the entered list first and the third list only if that fails; the extra list is not
// touched. The unit must still exist for its cell to be found, as the cell is stored on the unit.
bool unitLeavesRoom(Room* room, int32_t unitId, int32_t) {
  if (!room) return false;
  WorldUnits& units = worldUnits();
  const units::Unit* unit = units.unitAt(unitId);
  if (removeFirstId(room->unitIds, unitId)) {
    // An id the table no longer holds is only dropped from the list.
    if (!unit) return true;
    if (units.carriesLight(*unit) && unitId != worldSeams().playerUnitId()) room->lightsValid = 0;
    if (units.coversManyCells(*unit)) {
      // The cells it covered are not recorded: every lowest cell lets it go.
      forLowestLayer(
          *room, [](Voxel& v, int32_t id) { removeUnitFromVoxel(v, id); }, unitId);
    } else if (Voxel* voxel = recordedVoxel(*room, *unit)) {
      removeUnitFromVoxel(*voxel, unitId);
    }
    return true;
  }
  if (removeFirstId(room->thirdUnits, unitId)) {
    if (!unit) return true;
    if (units.carriesLight(*unit)) room->lightsValid = 0;
    if (Voxel* voxel = recordedVoxel(*room, *unit)) removeUnitFromVoxelSecond(*voxel, unitId);
    return true;
  }
  return false;
}

void addUnitToExtraList(Room& room, int32_t unitId) { room.extraUnits.push_back(unitId); }

bool staysWithPlayer(int32_t unitId) {
  WorldUnits& units = worldUnits();
  WorldSeams& seams = worldSeams();
  const units::Unit* unit = units.unitAt(unitId);
  if (!unit) return false;
  if (units.unitKind(*unit) == kPlayerKind) return true;
  // The tests against -1 here and below keep a missing player or selection from matching an id of
  // -1.
  const int32_t player = seams.playerUnitId();
  if (player != -1 && units.holderOf(*unit) == player) return true;
  const int32_t selected = seams.selectedUnitId();
  return selected != -1 && unitId == selected;
}

void keepPlayerUnitsOnly(Room& room) {
  // Entries of -1 stay in the list, while ids without a unit go, because staysWithPlayer is false
  // for them.
  std::erase_if(room.unitIds, [](int32_t id) { return id != -1 && !staysWithPlayer(id); });
  // Swapping with an empty vector also gives the storage back, which clear would not do.
  std::vector<int32_t>().swap(room.thirdUnits);
  forLowestLayer(
      room, [](Voxel& v, int32_t) { keepPlayerUnitsInVoxel(v); }, -1);
}

// Admits at most one unit per call, in queue order.
void admitArrival(Room& room) {
  // Written as a negated "less than" so that a countdown that is not a number also holds the queue
  // back.
  if (!(worldSeams().holdCountdown() < kHoldTolerance) || room.arrivals.empty()) return;
  // A copy, so the values stay usable whatever the calls below do to the queue.
  const RoomArrival arrival = room.arrivals.front();
  const auto unitId = static_cast<int32_t>(arrival.unitId);
  WorldUnits& units = worldUnits();
  if (units::Unit* unit = units.unitAt(unitId)) {
    units.setRoom(*unit, room.id());
    if (DungeonInstance* instance = gDungeonRegistry().current()) instance->addDungeonUnitId(unitId);
    // With -1 as the previous room, an arriving player takes over no music set.
    unitEntersRoom(&room, unitId, -1);
    units.placeUnit(*unit, units.position(*unit), arrival.rotationFlag, arrival.rotationWord);
  }
  // Outside the unit test on purpose: an arrival whose unit no longer exists is dropped too, and
  // cannot block those behind it.
  room.arrivals.erase(room.arrivals.begin());
}

// Queued arrivals are detached along with the three lists. The voxel cells are not cleared by this
// loop work.
void releaseRoomUnits(Room& room) {
  for (int32_t id : room.unitIds) detachUnit(id);
  room.unitIds.clear();
  for (const RoomArrival& a : room.arrivals) detachUnit(static_cast<int32_t>(a.unitId));
  room.arrivals.clear();
  for (int32_t id : room.extraUnits) detachUnit(id);
  room.extraUnits.clear();
  for (int32_t id : room.thirdUnits) detachUnit(id);
  room.thirdUnits.clear();
  worldSeams().releaseRoomEffects(room);
}

// Looks through the entered list only and returns the unit's id, not the script id; the first
// match wins.
int32_t findUnitByScriptId(const Room& room, int32_t scriptId) {
  WorldUnits& units = worldUnits();
  for (int32_t id : room.unitIds) {
    const units::Unit* unit = units.unitAt(id);
    if (unit && units.scriptId(*unit) == scriptId) return id;
  }
  return -1;
}

// The braces list the search order, so an entered unit is preferred over an extra one of the same
// type.
int32_t findRoomUnitOfType(const Room& room, int32_t unitTypeId) {
  for (const std::vector<int32_t>* ids : {&room.unitIds, &room.extraUnits, &room.thirdUnits}) {
    const int32_t found = firstOfType(*ids, unitTypeId);
    if (found != -1) return found;
  }
  return -1;
}

bool roomHasUnit(const Room& room, int32_t unitId) {
  return listed(room.unitIds, unitId) || listed(room.extraUnits, unitId) || listed(room.thirdUnits, unitId);
}

// Counts the entered list only. It can therefore return 0 while findRoomUnitOfType still finds a
// unit in one of the other lists.
int32_t countRoomUnitsOfType(const Room& room, int32_t unitTypeId) {
  WorldUnits& units = worldUnits();
  int32_t count = 0;
  for (int32_t id : room.unitIds) {
    const units::Unit* unit = units.unitAt(id);
    if (unit && units.unitTypeId(*unit) == unitTypeId) ++count;
  }
  return count;
}

// Targets are script ids and the outputs are unit ids. A target of 12 that no entered unit carries
// writes -1, whereas a target of -1 leaves the output as it was. Either pointer may be null.
void controlTargets(const Room& room, int32_t controlId, int32_t* firstTarget, int32_t* secondTarget) {
  auto it = std::find_if(room.controls.begin(), room.controls.end(),
                         [controlId](const RoomControl& c) { return c.controlId == controlId; });
  if (it == room.controls.end()) return;
  if (it->firstTarget >= 0 && firstTarget) *firstTarget = findUnitByScriptId(room, it->firstTarget);
  if (it->secondTarget >= 0 && secondTarget) *secondTarget = findUnitByScriptId(room, it->secondTarget);
}

}  // namespace world

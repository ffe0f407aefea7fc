/*
 * Keeps the rooms, portals and units of one entered locale, and runs the work done on them as a
 * whole: drawing a frame, moving between levels and tearing down. Rooms and portals are owned by
 * their tables, while units are held by id and looked up each time, so an id whose unit is gone
 * has to be tolerated. updateVisibleRooms empties the visible lists and hands the player's room to
 * the visibility pass, and renderFrame then draws from that room. Code run while rooms and portals
 * are destroyed finds its instance through the registry's current index, so teardown sets that
 * index first and restores it afterwards.
 */
#include "world/instances/dungeon_instance.h"

#include <algorithm>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/log.h"
#include "render/renderer_base.h"
#include "world/levels/crypt_generator.h"
#include "world/levels/dungeon_generator.h"
#include "world/levels/mine_generator.h"
#include "world/levels/outdoor_generator.h"
#include "world/levels/stronghold_generator.h"
#include "world/rooms/room_units.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"
#include "world/zones/zone_room_builder.h"

namespace world {

namespace {

// Keeps the order of the rest, and an absent id changes nothing. Removing 4 from {4, 9, 4} leaves
// {9, 4}.
void removeFirst(std::vector<int32_t>& ids, int32_t id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it != ids.end()) ids.erase(it);
}

units::Unit* unitAt(int32_t id) { return worldUnits().unitAt(id); }

// Restores the registry's current index when the work on an instance ends.
class CurrentInstanceScope {
 public:
  // Scopes may nest: each puts back the index it found, so tearing down one instance in the middle
  // of another's work leaves the outer one current.
  explicit CurrentInstanceScope(int32_t index) : saved_(gDungeonRegistry().currentIndex) {
    gDungeonRegistry().currentIndex = index;
  }
  ~CurrentInstanceScope() { gDungeonRegistry().currentIndex = saved_; }
  CurrentInstanceScope(const CurrentInstanceScope&) = delete;
  CurrentInstanceScope& operator=(const CurrentInstanceScope&) = delete;

 private:
  int32_t saved_;
};

}  // namespace

DungeonInstance::DungeonInstance(uint32_t instanceId) : id(instanceId) {
  // The table has no initialiser in the class, so its entries would be indeterminate without this.
  std::fill(std::begin(levelTable), std::end(levelTable), -1.0f);
}

DungeonInstance::~DungeonInstance() {
  // Rooms and portals look their instance up while they go.
  if (!rooms.empty() || !portals.empty()) {
    // The generator is a member and is destroyed after this body, so it still exists while the
    // rooms go. With both tables empty the registry is not touched at all.
    CurrentInstanceScope scope(static_cast<int32_t>(id));
    rooms.clear();
    portals.clear();
  }
}

Portal* DungeonInstance::findLoopExit(int32_t loopId) const {
  for (const auto& portal : portals) {
    if (portal && portal->sides[0].loopExit && portal->sides[0].loopId == loopId) return portal.get();
  }
  return nullptr;
}

// The returned pointer is for use only: the table already owns the room, so the caller must not
// delete it.
Room* DungeonInstance::createRoom() {
  auto* room = new Room(static_cast<int32_t>(id), nextRoomId());
  storeRoom(room);
  return room;
}

// The table grows just far enough for the id: storing room 7 in a table of 3 makes it 8 long, with
// slots 3 to 6 empty. A room already in the slot is destroyed by the reset. The id must not be
// negative, as the cast would turn it into a huge index.
void DungeonInstance::storeRoom(Room* room) {
  const auto index = static_cast<size_t>(room->id());
  if (index >= rooms.size()) rooms.resize(index + 1);
  rooms[index].reset(room);
}

void DungeonInstance::storePortal(int32_t portalId, Portal* portal) {
  const auto index = static_cast<size_t>(portalId);
  if (index >= portals.size()) portals.resize(index + 1);
  portals[index].reset(portal);
}

// A monster is counted before the room is looked at, so one added with room -1 raises liveMonsters
// without entering unitIds. This path does not look for duplicates, while addDungeonUnitId does.
// The unit's own room is set before the room is told of its arrival.
void DungeonInstance::addUnitToDungeon(int32_t unitId, units::Unit* unit, int32_t roomId) {
  if (!unit) return;
  if (worldUnits().faction(*unit) == kFactionMonsters) ++liveMonsters;
  if (roomId == -1) return;
  unitIds.push_back(unitId);
  worldUnits().setRoom(*unit, roomId);
  unitEntersRoom(roomAt(roomId), unitId, -1);
}

bool DungeonInstance::addDungeonUnitId(int32_t unitId) {
  if (std::find(unitIds.begin(), unitIds.end(), unitId) != unitIds.end()) return false;
  unitIds.push_back(unitId);
  return true;
}

// The room is told first, while the unit can still be looked up. If the unit is already gone, its
// id is still taken off the list.
void DungeonInstance::removeUnitFromDungeon(int32_t unitId) {
  if (const units::Unit* unit = unitAt(unitId)) {
    const int32_t roomId = worldUnits().roomOf(*unit);
    if (roomId != -1) unitLeavesRoom(roomAt(roomId), unitId, -1);
  }
  removeFirst(unitIds, unitId);
}

void DungeonInstance::forgetDungeonUnit(int32_t unitId) {
  core::recordCallf("forgetDungeonUnit %d", unitId);
  removeFirst(unitIds, unitId);
}

void DungeonInstance::countMonsterDeath() {
  ++deadMonsters;
  --liveMonsters;
}

void DungeonInstance::addUnitToRoomExtraList(int32_t roomId, int32_t unitId) {
  if (Room* room = roomAt(roomId)) addUnitToExtraList(*room, unitId);
}

// The loop walks unitIds directly, so the refresh must not add or remove ids of this instance.
void DungeonInstance::refreshUnitAudibles() {
  const int32_t player = worldSeams().playerUnitId();
  for (int32_t unitId : unitIds) {
    if (unitId != player && unitAt(unitId)) worldSeams().refreshUnitAudible(unitId);
  }
}

// Rooms drop their other units first, so none of them still lists a unit that the loop below
// releases.
void DungeonInstance::releaseDungeonUnits() {
  WorldSeams& seams = worldSeams();
  for (auto& room : rooms) {
    if (room) seams.keepPlayerUnitsOnly(*room);
  }
  const int32_t player = seams.playerUnitId();
  const int32_t selected = seams.selectedUnitId();
  // An erase moves the next id into slot i, so i advances only past a kept unit. With {5, 9, 12}
  // and 9 released, 12 moves to slot 1 and is examined next.
  for (size_t i = 0; i < unitIds.size();) {
    const int32_t unitId = unitIds[i];
    units::Unit* unit = unitAt(unitId);
    if (!unit) {
      unitIds.erase(unitIds.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // The tests against -1 keep a missing player or selection from matching a holder or id that is
    // itself -1.
    const bool keep = worldUnits().isPlayerSlot(unitId) || (player != -1 && worldUnits().holderOf(*unit) == player) ||
                      (selected != -1 && unitId == selected);
    if (keep) {
      ++i;
      continue;
    }
    // Location is cleared while the unit still exists; after the release the pointer must not be
    // used.
    worldUnits().clearLocation(*unit);
    worldUnits().releaseUnit(unitIds[i]);
    unitIds.erase(unitIds.begin() + static_cast<ptrdiff_t>(i));
  }
}

void DungeonInstance::invalidateRoomLights() {
  for (auto& room : rooms) {
    if (room) room->lightsValid = 0;
  }
}

void DungeonInstance::announceHourToRooms(int32_t hour) {
  for (auto& room : rooms) {
    if (room) worldSeams().announceHour(*room, hour);
  }
}

// The keep flag reaches the rooms alone: units unload their resources whatever its value.
void DungeonInstance::releaseDungeonRenderData(bool keep) {
  for (int32_t unitId : unitIds) {
    if (units::Unit* unit = unitAt(unitId)) worldUnits().unloadResources(*unit);
  }
  for (auto& room : rooms) {
    if (room) worldSeams().releaseRoomRenderData(*room, keep);
  }
}

void DungeonInstance::updateVisibleRooms() {
  core::recordCall("updateVisibleRooms");
  WorldSeams& seams = worldSeams();
  // At most one waiting room is serviced per call, which spreads the work over frames. The front
  // room stays in the queue until its service returns true, so the rooms behind it wait for it.
  if (!pendingRooms.empty()) {
    Room* room = roomAt(pendingRooms.front());
    // A room destroyed while it waited has nothing left to do.
    if (!room || seams.serviceRoomPending(*this, *room)) pendingRooms.erase(pendingRooms.begin());
  }
  // Both lists are emptied even when there is no player or the player is in no room, so nothing
  // from the previous frame remains in them.
  visibleRooms.clear();
  activeUnitIds.clear();
  const units::Unit* player = unitAt(seams.playerUnitId());
  if (Room* room = player ? roomAt(worldUnits().roomOf(*player)) : nullptr) seams.updateRoomVisibility(*this, *room);
}

// With beginFrame zero or no renderer, the device checks are skipped and drawing goes straight on.
// The status pointer may be null.
void DungeonInstance::renderFrame(int32_t* status, int32_t beginFrame) {
  int32_t result = 0;
  WorldSeams& seams = worldSeams();
  render::RendererBase* renderer = render::gRenderer;
  const units::Unit* player = unitAt(seams.playerUnitId());
  Room* playerRoom = player ? roomAt(worldUnits().roomOf(*player)) : nullptr;

  if (beginFrame && renderer) {
    int32_t began = 0;
    renderer->beginFrame(&began);
    if (began == 1) {
      // The device must be restored: the game waits paused until it is.
      if (!seams.deviceUnavailable()) {
        seams.setDeviceUnavailable(true);
        seams.setPaused(true);
      }
      seams.sleepMilliseconds(100);
      if (status) *status = 1;
      return;
    }
    if (began != 0) {
      core::showErrorBox(u"Begin renderering failed");
      if (status) *status = began;
      return;
    }
    if (seams.deviceUnavailable()) {
      seams.setDeviceUnavailable(false);
      seams.setPaused(false);
    }
  }

  // The world-draw bracket is used only when the third-person setting is 0; the room itself is
  // drawn either way. Both calls test the same two conditions, so they stay paired.
  const bool firstPerson = core::gConfig().getConfigInt(cfg::k3rdPersonCamera) == 0;
  if (firstPerson && renderer) renderer->beginWorldDraw();
  if (playerRoom) seams.drawPlayerRoom(*this, *playerRoom);
  if (firstPerson && renderer) renderer->endWorldDraw();
  // Puts the room colour back to opaque black and the room value to 0 after the room is drawn and
  // before the weather is.
  if (renderer) {
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(kBlack, kBlack + 4, renderer->currentRoomColour);
    renderer->currentRoomValue = 0.0f;
  }
  seams.drawWeather();
  if (status) *status = result;
}

int32_t DungeonInstance::findRoomDefinitionIndex(const char16_t* definitionName) const {
  if (zoneIndex == -1) return -1;
  const DungeonDefinition* zone = core::ptrArrayAt(gDungeonRegistry().zones, static_cast<uint32_t>(zoneIndex));
  return zone ? findRoomDefinition(*zone, definitionName) : -1;
}

// Passing a room as skipRoom finds another one of the same definition; null skips none. The lowest
// room id wins.
Room* DungeonInstance::findRoomByDefinition(int32_t definitionIndex, const Room* skipRoom) const {
  for (const auto& room : rooms) {
    if (room && room.get() != skipRoom && room->plan.roomDefinitionIndex == definitionIndex) return room.get();
  }
  return nullptr;
}

std::u16string DungeonInstance::roomDefinitionTypeName(int32_t definitionIndex) const {
  if (zoneIndex == -1) return u"AREA ROOM";
  const DungeonDefinition* zone = core::ptrArrayAt(gDungeonRegistry().zones, static_cast<uint32_t>(zoneIndex));
  if (!zone) return u"INVALID";
  return roomDefinitionTypeNameAt(*zone, definitionIndex);
}

// Only an instance with no zone and with a generator reports a generated level; the others count
// as level 1.
int32_t DungeonInstance::currentLevelNumber() const {
  if (zoneIndex != -1 || !levelGenerator) return 1;
  return levelGenerator->currentLevelIndex();
}

// An argument of -2 means the move is traced by name alone; other values, -1 included, are traced
// with the number. Effects are released before the generator is asked to move, and also when there
// is no generator. The rooms themselves stay in the table.
void DungeonInstance::releaseRoomsForLevelMove(const char* move, int32_t argument) {
  if (argument == -2) {
    core::recordCall(move);
  } else {
    core::recordCallf("%s %d", move, argument);
  }
  for (auto& room : rooms) {
    if (room) worldSeams().releaseRoomEffects(*room);
  }
}

// Each slot gets a local holding the request's argument; what it leaves
// there is not used.
void DungeonInstance::goUpLevel(int32_t argument) {
  releaseRoomsForLevelMove("goUpLevel", -2);
  int32_t local = argument;
  if (levelGenerator) levelGenerator->goUp(local);
}

void DungeonInstance::goDownLevel(int32_t argument) {
  releaseRoomsForLevelMove("goDownLevel", -2);
  int32_t local = argument;
  if (levelGenerator) levelGenerator->goDown(local);
}

void DungeonInstance::useDungeonEntrance(int32_t argument) {
  releaseRoomsForLevelMove("useDungeonEntrance", argument);
  int32_t local = argument;
  if (levelGenerator) levelGenerator->useDungeonEntrance(local);
}

void DungeonInstance::useCryptEntrance(int32_t argument) {
  releaseRoomsForLevelMove("useCryptEntrance", argument);
  int32_t local = argument;
  if (levelGenerator) levelGenerator->useCryptEntrance(local);
}

// Swapping with an empty vector gives the storage back, which clear() need not do. The pending,
// scripted and further id lists are left to freeDungeonInstance.
void DungeonInstance::clearDungeonInstance() {
  name[0] = 0;
  displayName[0] = 0;
  std::vector<int32_t>().swap(visibleRooms);
  std::vector<int32_t>().swap(activeUnitIds);
  levelValueA = 0;
  levelValueB = 0;
  levelValueC = 1.0f;
  zoneIndex = -1;
  {
    CurrentInstanceScope scope(static_cast<int32_t>(id));
    std::vector<std::unique_ptr<Room>>().swap(rooms);
    // A portal's texture is released by hand before the portal is destroyed, since its handle is
    // lost with the portal.
    for (auto& portal : portals) {
      if (!portal) continue;
      worldSeams().releaseTexture(portal->texture);
      std::vector<int32_t>().swap(portal->companionIds);
      portal.reset();
    }
    std::vector<std::unique_ptr<Portal>>().swap(portals);
    for (int32_t& unitId : unitIds) {
      if (units::Unit* unit = unitAt(unitId)) {
        worldUnits().clearLocation(*unit);
        worldUnits().releaseUnit(unitId);
      }
    }
    std::vector<int32_t>().swap(unitIds);
  }
  // The generator goes last, after the rooms, portals and units.
  levelGenerator.reset();
}

// Drops ids and their storage without releasing any unit. clearDungeonInstance has to run first if
// the units are to be released, because it finds them through unitIds.
void DungeonInstance::freeDungeonInstance() {
  for (auto* list : {&pendingRooms, &unitIds, &scriptedUnits, &furtherIds, &visibleRooms, &activeUnitIds}) {
    std::vector<int32_t>().swap(*list);
  }
}

// The far room is looked up in the current instance, so the portal's own instance must be current
// when this is called.
Room* roomAcrossPortal(const Portal* portal, int32_t roomId) {
  const PortalSide* far = farPortalSide(portal, roomId);
  if (!far || far->roomId == -1) return nullptr;
  return roomAt(gDungeonRegistry().current(), far->roomId);
}

void invalidateRoomLights(DungeonInstance* instance) {
  core::recordCall("invalidateRoomLights");
  if (instance) instance->invalidateRoomLights();
}

// Each generator kind has its own registration call, so a new kind needs one added here.
void onGameStartLevelKinds() {
  core::recordCall("onGameStartLevelKinds");
  registerCryptGenerator();
  registerDungeonGenerator();
  registerMineGenerator();
  registerStrongholdGenerator();
  registerOutdoorGenerator();
}
void onGameResetLevelKinds() { core::recordCall("onGameResetLevelKinds"); }

}  // namespace world

#pragma once
// A dungeon instance: the run-time world of one entered locale. Its rooms
// and portals live in tables indexed by their process-wide ids (slots of
// other instances' ids stay empty); it keeps the units registered with it,
// the rooms with pending work, the rooms and units seen this frame, and the
// level generator of a generated area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/levels/level_generator.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_entry.h"
#include "world/rooms/room.h"

namespace units {
class Unit;
}

namespace world {

inline constexpr uint32_t kInstanceNameSize = 96;
inline constexpr uint32_t kLevelTableSize = 74;
inline constexpr int32_t kFactionMonsters = 2;

class DungeonInstance {
 public:
  explicit DungeonInstance(uint32_t instanceId = 0);
  virtual ~DungeonInstance();
  DungeonInstance(const DungeonInstance&) = delete;
  DungeonInstance& operator=(const DungeonInstance&) = delete;

  // ---- tables: one comparison and one read, on every unit's per-frame path ----
  Room* roomAt(int32_t roomId) const {
    return roomId >= 0 && static_cast<size_t>(roomId) < rooms.size() ? rooms[static_cast<size_t>(roomId)].get()
                                                                     : nullptr;
  }
  Portal* portalAt(int32_t portalId) const {
    return portalId >= 0 && static_cast<size_t>(portalId) < portals.size()
               ? portals[static_cast<size_t>(portalId)].get()
               : nullptr;
  }
  bool roomExists(int32_t roomId) const { return roomAt(roomId) != nullptr; }
  // The first portal whose first side is the exit of that loop.
  Portal* findLoopExit(int32_t loopId) const;
  // Draws the next room id and stores a new room under it.
  Room* createRoom();
  // Empties the room's slot and destroys the room, with this instance
  // current meanwhile.
  void destroyRoom(int32_t roomId);
  // Draws the next portal id and stores a new portal under it.
  int32_t createPortal();

  // ---- rooms beyond portals ----
  // Builds the room reached from fromRoom through portal; with neither, the
  // instance's first room. The new room's id, or -1.
  int32_t createRoomBeyondPortal(Room* fromRoom, Portal* portal, int32_t returnInstance);
  // The entry room, built on first use.
  int32_t entryRoomOfDungeon(int32_t returnInstance);
  // Builds the room beyond a portal of the room whose far side is not built
  // yet; a request for any other portal is stale and changes nothing.
  void openRoomBeyondPortal(int32_t roomId, int32_t portalId);
  // Stores the room under its id; the table owns it from then on.
  void storeRoom(Room* room);
  void storePortal(int32_t portalId, Portal* portal);

  // ---- units ----
  void addUnitToDungeon(int32_t unitId, units::Unit* unit, int32_t roomId);
  bool addDungeonUnitId(int32_t unitId);
  void removeUnitFromDungeon(int32_t unitId);
  // Removes the first occurrence of the id from the unit list only.
  void forgetDungeonUnit(int32_t unitId);
  void countMonsterDeath();
  void addUnitToRoomExtraList(int32_t roomId, int32_t unitId);
  void refreshUnitAudibles();
  // Keeps the player-side units, what the player holds and the selected unit.
  void releaseDungeonUnits();

  // ---- rooms and render data ----
  void invalidateRoomLights();
  void announceHourToRooms(int32_t hour);
  void releaseDungeonRenderData(bool keep);
  // Services pending room work and refills the visible rooms and units to draw.
  void updateVisibleRooms();
  // Draws the player's room and what it sees. Out value 0: drawn; 1: the
  // device needs a reset (the frame is skipped); anything else: failure.
  virtual void renderFrame(int32_t* status, int32_t beginFrame);

  // ---- zone queries ----
  int32_t findRoomDefinitionIndex(const char16_t* name) const;
  Room* findRoomByDefinition(int32_t definitionIndex, const Room* skipRoom) const;
  std::u16string roomDefinitionTypeName(int32_t definitionIndex) const;
  int32_t currentLevelNumber() const;

  // ---- level moves, between frames ----
  // The request's argument goes to the generator's slot in a local.
  void goUpLevel(int32_t argument = -1);
  void goDownLevel(int32_t argument = -1);
  void useDungeonEntrance(int32_t argument);
  void useCryptEntrance(int32_t argument);

  // ---- life cycle ----
  // Empties everything, with the instance current while rooms and portals go.
  void clearDungeonInstance();
  void freeDungeonInstance();

  uint32_t id = 0;
  int32_t descriptionId = -1;
  // The locale entered, kept for the way back after its description is gone.
  int32_t localeIndex = -1;
  int32_t cultureIndex = -1;
  int32_t deadMonsters = 0;
  int32_t liveMonsters = 0;
  char16_t name[kInstanceNameSize] = {};
  char16_t displayName[kInstanceNameSize] = {};
  int32_t secondIndex = -1;
  int32_t entryRoomId = -1;
  std::vector<int32_t> pendingRooms;
  std::vector<int32_t> unitIds;
  std::vector<int32_t> scriptedUnits;
  std::vector<int32_t> furtherIds;
  std::vector<std::unique_ptr<Room>> rooms;      // by room id; a slot may be empty
  std::vector<std::unique_ptr<Portal>> portals;  // by portal id; a slot may be empty
  int32_t areaIndex = -1;
  int32_t zoneIndex = -1;
  int32_t levelValueA = 0;
  int32_t levelValueB = 0;
  float levelValueC = 1.0f;
  std::unique_ptr<LevelGenerator> levelGenerator;
  std::vector<int32_t> visibleRooms;
  std::vector<int32_t> activeUnitIds;  // the units to draw this frame
  float levelTable[kLevelTableSize];

 private:
  void releaseRoomsForLevelMove(const char* move, int32_t argument);
};

// The room stored under the id, null for no instance, an empty slot or an id out of range.
inline Room* roomAt(const DungeonInstance* instance, int32_t roomId) {
  return instance ? instance->roomAt(roomId) : nullptr;
}
inline Portal* portalAt(const DungeonInstance* instance, int32_t portalId) {
  return instance ? instance->portalAt(portalId) : nullptr;
}
// The room on the far side of the portal as seen from the given room, in the
// current instance; null when the room is on neither side or the far side
// leads nowhere.
Room* roomAcrossPortal(const Portal* portal, int32_t roomId);
// Clears the lights-valid flag of every room so their lights are gathered again.
void invalidateRoomLights(DungeonInstance* instance);

// Start and reset hooks of the level generators.
void onGameStartLevelKinds();
void onGameResetLevelKinds();

}  // namespace world

#pragma once
// The dungeon instances, as far as the application frame uses them. Levels,
// rooms and their drawing land with the dungeon world; until then an
// instance holds no rooms and its operations do nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/registry/dungeon_registry.h"
#include "world/room.h"

namespace world {

class DungeonInstance {
 public:
  virtual ~DungeonInstance();

  // Level moves between frames.
  virtual void goUpLevel();
  virtual void goDownLevel();
  virtual void useDungeonEntrance(int32_t argument);
  virtual void useCryptEntrance(int32_t argument);
  // Services pending room work and refills the visible rooms and active units.
  virtual void updateVisibleRooms();
  // Draws the player's room and what it sees. Out value 0: drawn; 1: the
  // device needs a reset (the frame is skipped); anything else: failure.
  virtual void renderFrame(int32_t* status, int32_t flag);
  // Removes the id from the instance's unit list only.
  void forgetDungeonUnit(int32_t unitId);

  std::u16string localeName;
  std::vector<int32_t> unitIds;
  std::vector<int32_t> activeUnitIds;
  int32_t entryRoomId = -1;
  std::vector<std::unique_ptr<Room>> rooms;      // by id; a slot may be empty
  std::vector<std::unique_ptr<Portal>> portals;  // by id; a slot may be empty
  uint32_t unitCount = 0;
  uint32_t liveMonsters = 0;
  uint32_t deadMonsters = 0;
};

// Makes the named locale current and enters it.
void enterLocaleByName(const char16_t* name);

// The room stored under the id, null for an empty slot or an id out of range.
Room* roomAt(DungeonInstance* instance, int32_t roomId);
// The same for portals.
Portal* portalAt(DungeonInstance* instance, int32_t portalId);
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

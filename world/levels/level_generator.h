#pragma once
// The builder of a generated area's levels. An instance of a generated area
// owns one; an instance of a zone has none. The base holds the level
// description's rooms statements (its tag word says whether the file was
// read), the startup values and the portals statements, and makes the
// openings and portals of the rooms its kinds lay out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ptr_array.h"
#include "world/language/style_block.h"
#include "world/levels/portal_spec.h"
#include "world/plan/room_plan.h"

namespace world {

class CultureRecord;
class LocaleDescription;
struct Portal;
struct Room;

class LevelGenerator : public StyleBlock {
 public:
  LevelGenerator() { tag = 0; }
  // Slot 0: frees the entry text and both statement blocks.
  ~LevelGenerator() override;

  bool loaded() const { return tag != 0; }
  void setLoaded() { tag = 1; }
  int32_t currentLevelIndex() const { return currentLevel; }

  // Slot 1: builds the room reached from fromRoom through portal, or with
  // no room lays out the level and gives its entry room; the new room's id,
  // or -1, goes to outRoomId.
  virtual void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                         int32_t returnInstance) = 0;
  // Slot 2: the portals statements onto an opening.
  virtual void applyPortalStyles(WallOpening& opening);
  // Slot 3: the area's display name, cut to the capacity.
  virtual void displayName(char16_t* buffer, uint32_t capacity) = 0;
  // Slots 4 to 7: the level moves. The instance hands each a local holding
  // the request's argument and ignores what the slot leaves in it.
  virtual void goUp(int32_t& outRoomId) = 0;
  virtual void goDown(int32_t& outRoomId) = 0;
  virtual void useDungeonEntrance(int32_t& outRoomId) = 0;
  virtual void useCryptEntrance(int32_t& outRoomId) = 0;

  // The entries and exits of a generated room turned into openings and
  // portals, after its plan and its four outline walls exist. A missing
  // culture or locale description styles nothing.
  void assembleRoomOpenings(Room& room, PortalSpecList& exitSpecs, EntryPairList& entryPairs,
                            std::vector<int32_t>& portalIds, WallOpeningList& openings, WallSegmentList& walls,
                            const CultureRecord* culture, const LocaleDescription* locale, float heightOffset);

  int32_t merchantLevel = -1;  // crypt and dungeon: the level whose room gets a trade cabinet
  int32_t levelCount = 0;
  int32_t currentLevel = 0;  // counted from 0
  int32_t metersX = -1;
  int32_t metersZ = -1;
  int32_t cultureIndex = -1;
  std::optional<std::u16string> entryText;
  int32_t returnInstance = -1;  // the instance to go back to when leaving upward
  int32_t musicSoundSet = -1;
  StyleBlock portalStyles;
};

}  // namespace world

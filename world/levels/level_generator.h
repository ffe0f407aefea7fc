#pragma once
// The builder of a generated area's levels. An instance of a generated area
// owns one; an instance of a zone has none.
#include <cstdint>

namespace world {

struct AreaRecord;
struct Portal;
struct Room;

class LevelGenerator {
 public:
  virtual ~LevelGenerator();
  virtual void goUp() = 0;
  virtual void goDown() = 0;
  virtual void useDungeonEntrance(int32_t argument) = 0;
  virtual void useCryptEntrance(int32_t argument) = 0;
  virtual int32_t currentLevelIndex() const = 0;
  // Builds the room reached from fromRoom through portal (a new level's
  // first room with neither); the new room's id, or -1, goes to outRoomId.
  virtual void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                         int32_t returnInstance);
  // Writes the generator's display name, cut to the capacity; nothing by default.
  virtual void displayName(char16_t* buffer, uint32_t capacity) const;
};

// The generator for the area's kind flags, its level description read into
// it; none when the kind has no generator. No generator is built yet, so
// every kind gets none.
LevelGenerator* createLevelGenerator(const AreaRecord& area);

}  // namespace world

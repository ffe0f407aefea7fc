#pragma once
// The generator of outdoor areas: a summer forest, a snowy forest or an
// oasis walked as a short chain of large rooms from the arrival room to a
// goal room holding a dungeon or crypt entrance or the quest's treasure.
// Each room is built when the exit of the one before is opened.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "world/levels/level_generator.h"

namespace world {

inline constexpr float kOutdoorCellSize = 12.0f;
inline constexpr float kOutdoorRoomHeight = 2.0f;

enum class OutdoorGoal : int32_t { kTreasure = 0, kDungeonEntrance = 1, kCryptEntrance = 2 };

struct OutdoorRoomRecord {
  uint8_t isGoal = 0;
  uint8_t isEntry = 0;  // the room with the merchant's trade cabinet
  int32_t roomId = -1;
  int32_t entryDirection = -1;  // -1 for the first room
  int32_t exitDirection = -1;   // -1 for the goal room
};

// What a site kind makes of the area; null for a kind outside the table.
struct OutdoorSite {
  int32_t siteKind;
  int32_t terrain;
  OutdoorGoal goal;
  const char16_t* goalText;
};
const OutdoorSite* outdoorSite(int32_t siteKind);

class OutdoorGenerator : public LevelGenerator {
 public:
  ~OutdoorGenerator() override;

  void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                 int32_t returnInstance) override;
  void displayName(char16_t* buffer, uint32_t capacity) override;
  void goUp(int32_t& outRoomId) override { outRoomId = -1; }
  void goDown(int32_t& outRoomId) override { outRoomId = -1; }
  void useDungeonEntrance(int32_t& outRoomId) override;
  void useCryptEntrance(int32_t& outRoomId) override;

  // A wall other than the excluded one (unless -1); after 100 draws the
  // last is taken.
  int32_t pickDirectionExcept(int32_t excluded);
  void buildOutdoorRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t culture, int32_t exitDirection,
                        const OutdoorRoomRecord& record);

  int32_t siteKind = -1;
  int32_t terrain = 1;
  OutdoorGoal goal = OutdoorGoal::kTreasure;
  std::vector<OutdoorRoomRecord> rooms;  // in walking order
  std::u16string areaName;
  int32_t rewardType = -1;  // the chosen site's reward, -1 without a site

 private:
  void layOut();
  void furnishGoal(Room& room);
  void furnish(Room& room, const OutdoorRoomRecord& record, bool noEntry);
};

// The outdoor maker in the generator factory.
void registerOutdoorGenerator();

}  // namespace world

#pragma once
// The generator of crypt areas: three to five levels, each a maze of
// corridors and a few rooms carved on a layout grid, turned into rooms along
// the region graph and built whole when the level is entered, then
// furnished. Levels once visited stay and are entered again.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "world/levels/layout_grid.h"
#include "world/levels/level_generator.h"
#include "world/levels/region_graph.h"

namespace world {

class CultureRecord;
class LocaleDescription;

struct LevelEntry {
  int32_t returnRoomId = -1;  // the room above the player went down from
  core::Vector3 returnPosition{0.0f, 0.0f, 0.0f};
  int32_t entryRoomId = -1;  // the level's entry room
};

inline constexpr float kCryptCellSize = 8.0f;
inline constexpr uint32_t kAreaNameSize = 256;

class CryptGenerator : public LevelGenerator {
 public:
  CryptGenerator() { currentLevel = -1; }
  ~CryptGenerator() override;

  void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                 int32_t returnInstance) override;
  void displayName(char16_t* buffer, uint32_t capacity) override;
  void goUp(int32_t& outRoomId) override;
  void goDown(int32_t& outRoomId) override;
  void useDungeonEntrance(int32_t&) override {}
  void useCryptEntrance(int32_t&) override {}

  void layOutCryptLevel(int32_t& outRoomId, int32_t culture);
  // The room builder the region graph calls.
  void buildCryptRoom(int32_t& outRoomId, RegionRecord& record, EntryPairList& entries, int32_t culture, float cellSize,
                      const core::Vector3& roomSize, PortalSpecList& exits, float wallThickness, float heightOffset);

  std::vector<LevelEntry> levelEntries;
  int32_t siteKind = 0;  // 2 plain, 9 snow, 16 sand
  int32_t gridWidth = 0;
  int32_t gridHeight = 0;
  LayoutGrid layout;
  std::u16string areaName;
  int32_t rewardType = -1;  // the chosen site's reward, -1 without a site

 private:
  void enterLevelMessage();
  void furnishRoom(Room& room, const RegionRecord& record, float cellSize);
};

// The crypt's sites count the crypt-entrance kinds as the plain ones.
int32_t cryptSiteKind(int32_t siteKind);
// The crypt's maker in the generator factory.
void registerCryptGenerator();

}  // namespace world

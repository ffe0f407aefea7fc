#pragma once
// The generator of dungeon areas: one to four levels, each a grid of 6 m
// cells cut into rectangles (up to thirty placed at random, the rest filled
// with the largest free ones), linked along the region graph and built whole
// when the level is entered. The last level holds the site's reward under
// champions; the others have stairs down under a level boss.
#include <cstdint>
#include <string>
#include <vector>

#include "world/levels/crypt_generator.h"
#include "world/levels/level_generator.h"
#include "world/levels/region_graph.h"

namespace world {

inline constexpr float kDungeonCellSize = 6.0f;
inline constexpr int32_t kDungeonRoomType = 4;
inline constexpr int32_t kDungeonMaxRandomRooms = 30;
inline constexpr int32_t kDungeonPlacementTries = 200;

class DungeonGenerator : public LevelGenerator {
 public:
  DungeonGenerator() { currentLevel = -1; }
  ~DungeonGenerator() override;

  void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                 int32_t returnInstance) override;
  void displayName(char16_t* buffer, uint32_t capacity) override;
  void goUp(int32_t& outRoomId) override;
  void goDown(int32_t& outRoomId) override;
  void useDungeonEntrance(int32_t&) override {}
  void useCryptEntrance(int32_t&) override {}

  // Frees the old grid and allocates a zeroed one of the size given.
  void resetGrid(int32_t width, int32_t height);
  void setGridCell(int32_t x, int32_t y, uint16_t id);
  // 0 off the grid.
  uint16_t gridCell(int32_t x, int32_t y) const;
  // False when any cell of the rectangle is taken or off the grid.
  bool isGridFree(int32_t x, int32_t y, int32_t w, int32_t h) const;
  void fillGridRect(uint16_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  void clearGridId(uint16_t id);
  // The free run along the row from (x, y), then as many rows down as are
  // free over that run; the rectangle is filled with id.
  void claimLargestRect(int32_t x, int32_t y, int32_t& outW, int32_t& outH, uint16_t id);

  void layOutDungeonLevel(int32_t& outRoomId, int32_t roomType, int32_t unused, Portal* portal, int32_t culture);
  void buildDungeonRoom(int32_t& outRoomId, RegionRecord& record, EntryPairList& entries, int32_t culture,
                        float cellSize, const core::Vector3& roomSize, PortalSpecList& exits, float wallThickness,
                        float heightOffset);
  int32_t chooseDungeonMonster();

  int32_t siteKind = 0;  // 0 plain, 7 snow, 14 sand
  std::vector<LevelEntry> levelEntries;
  int32_t gridWidth = 0;
  int32_t gridHeight = 0;
  std::vector<uint16_t> roomGrid;  // region id of every cell, 0 free
  std::u16string areaName;
  int32_t rewardType = -1;  // the chosen site's reward, -1 without a site
  // The records of the level last laid out, kept for inspection.
  RegionRecordList lastRecords;

 private:
  void enterLevelMessage();
  void furnishRoom(Room& room, const RegionRecord& record, float cellSize);
};

// Dungeon-entrance sites stand for the kind they lie in; remapped says so.
int32_t dungeonSiteKind(int32_t siteKind, bool& remapped);
// The dungeon's maker in the generator factory.
void registerDungeonGenerator();

}  // namespace world

#pragma once
// The generator of mine areas: one level of chambers and tunnels carved on
// a layout grid, every chamber joined to each one it touches by a wide
// timbered doorway, all built when the level is entered.
#include <cstdint>
#include <string>

#include "world/levels/layout_grid.h"
#include "world/levels/level_generator.h"
#include "world/levels/region_graph.h"

namespace world {

inline constexpr float kMineCellSize = 6.0f;
inline constexpr float kMineRoomHeight = 3.0f;
inline constexpr float kMineDoorWidth = 6.0f;
inline constexpr float kMineDoorHeight = 3.0f;
inline constexpr int32_t kMineRoomType = 4;

class MineGenerator : public LevelGenerator {
 public:
  ~MineGenerator() override;

  void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                 int32_t returnInstance) override;
  void applyPortalStyles(WallOpening& opening) override;
  void displayName(char16_t* buffer, uint32_t capacity) override;
  void goUp(int32_t& outRoomId) override { outRoomId = -1; }
  void goDown(int32_t& outRoomId) override { outRoomId = -1; }
  void useDungeonEntrance(int32_t&) override {}
  void useCryptEntrance(int32_t&) override {}

  // Carves the grid of gridWidth x gridHeight and builds its chambers.
  void layOutMineLevel(int32_t& outRoomId, int32_t culture);
  // The chambers of the grid's regions, linked on every side and built
  // from the first; the first one's room id, -1 without regions.
  void buildMineRegions(int32_t& outRoomId, const RegionGridView& view, int32_t culture);
  void buildMineRoom(int32_t& outRoomId, int32_t roomType, EntryPairList& entries, int32_t culture, float cellSize,
                     const core::Vector3& roomSize, PortalSpecList& exits, float wallThickness);

  int32_t siteKind = 0;  // 1 forest, 8 snow, 15 desert
  int32_t gridWidth = 0;
  int32_t gridHeight = 0;
  LayoutGrid grid;
  std::u16string areaName;
  // The records of the level last built, kept for inspection.
  RegionRecordList lastRecords;
};

// The mine's rules for the region graph.
RegionGraphRules mineRegionRules();
// The mine's maker in the generator factory.
void registerMineGenerator();

}  // namespace world

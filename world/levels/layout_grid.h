#pragma once
// The cell grid a crypt level is carved on before any room exists: a maze of
// one-cell corridors over the whole grid, thinned of dead ends, given loops,
// then rooms placed where they touch the corridors best. Labelling gives
// every room and every straight corridor piece its own region id. Every draw
// is on the terrain channel.
#include <cstdint>
#include <memory>

namespace world {

inline constexpr int32_t kLayoutRock = 0;
inline constexpr int32_t kLayoutCorridor = 1;
inline constexpr int32_t kLayoutRoom = 2;

// Open sides of a corridor cell.
inline constexpr uint32_t kLinkTowardLessY = 1;
inline constexpr uint32_t kLinkTowardMoreX = 4;
inline constexpr uint32_t kLinkTowardMoreY = 16;
inline constexpr uint32_t kLinkTowardLessX = 64;

// Rooms take region ids from here on, corridor pieces after them.
inline constexpr uint32_t kFirstLayoutRegion = 10;

struct LayoutCell {
  uint8_t visited = 0;  // marked by the region scan
  int32_t kind = kLayoutRock;
  uint32_t links = 0;
  int32_t regionId = 0;  // 0 rock, 1 a corridor not labelled yet
};

class LayoutGrid {
 public:
  // Frees earlier cells and allocates width x height zeroed ones; a
  // randomness above 100 is held at 100. The first word is not used.
  void initLayoutGrid(uint32_t unused, uint32_t width, uint32_t height, uint32_t randomness, uint32_t sparseness,
                      uint32_t loopPercent, uint32_t roomCount);
  // Maze, sparseness, loops, rooms and labelling, in this order.
  void carveLayout();
  void placeLayoutRooms();
  int32_t roomPlacementCost(int32_t x, int32_t y, int32_t roomWidth, int32_t roomHeight) const;
  void freeLayoutGrid();
  // The labelling step: horizontal runs first, then vertical ones.
  void labelLayoutRegions();

  // Null off the grid.
  LayoutCell* cellAt(int32_t x, int32_t y);
  const LayoutCell* cellAt(int32_t x, int32_t y) const;

  std::unique_ptr<LayoutCell[]> cells;  // row-major, (x, y) at y * width + x
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t nextRegionId = 0;
  uint8_t randomness = 0;   // percent chance a maze step leaves its course
  uint8_t sparseness = 0;   // dead-end removal passes
  uint8_t loopPercent = 0;  // percent chance a dead end becomes a loop
  uint32_t roomCount = 0;

 private:
  void carveMaze();
  void removeDeadEnds();
  void addLoops();
  bool tryMove(int32_t& x, int32_t& y, uint32_t dir);
};

}  // namespace world

#pragma once
// The stronghold's cluster room: rectangles packed at random on a small
// grid, lone and unreachable ones dropped, an entry corridor laid from the
// side the player comes from and a way out on a far side, then built room
// by room over the links between touching rectangles.
#include <array>
#include <cstdint>

#include "world/levels/region_graph.h"

namespace world {

class StrongholdGenerator;
struct Portal;
struct Room;

inline constexpr int32_t kClusterSize = 30;
inline constexpr int32_t kClusterRoomType = 4;
inline constexpr int32_t kClusterCorridorType = 29;

class ClusterGrid {
 public:
  void clear() { cells_.fill(0); }
  uint8_t at(int32_t x, int32_t y) const;
  void fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key);
  void clearKey(int32_t key);
  bool isRectFree(int32_t x, int32_t y, int32_t w, int32_t h) const;
  RegionGridView view() const;

 private:
  std::array<uint8_t, kClusterSize * kClusterSize> cells_{};
};

struct ClusterLayout {
  ClusterGrid grid;
  RegionRecordList records;
  int32_t entryKey = -1;  // -1 when no rectangle was left to enter
  int32_t placed = 0;     // rectangles placed before any was dropped
};

// Clears the grid and places up to 30 rectangles in 200 tries.
void placeClusterRectangles(ClusterLayout& layout);
// Drops lone rectangles, lays the entry (with its corridor when the entry
// line meets no rectangle at the edge), drops what the entry cannot reach,
// links the rest and adds the way out. w is the wall of the room left the
// cluster is entered through.
void linkClusterLayout(ClusterLayout& layout, int32_t w, bool mainPath);
// Builds the laid-out cluster; the number of records, 0 when none was built.
int32_t buildClusterRoom(StrongholdGenerator& gen, int32_t& outRoomId, Room* roomLeft, Portal* portal, int32_t culture);

}  // namespace world

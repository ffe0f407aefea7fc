/*
 * Lays out a cluster on a 30 by 30 cell grid and builds it as linked rooms. Each cell holds the
 * key of the record covering it, or 0 when free, so grid and records must change together:
 * dropping a record also clears its key. placeClusterRectangles has to run before
 * linkClusterLayout, which relies on layout.placed for an unused key. buildClusterRoom runs both
 * and hands the records to buildRegionRoom with a callback that builds a room through the
 * generator.
 */
#include "world/levels/stronghold_groups_cluster.h"

#include <algorithm>

#include "core/math_types.h"
#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/portal_spec.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_rooms.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace world {

namespace {

// Keys run from 1 to at most 30 and the entry corridor takes the next one, so 31 is the highest,
// which fits the grid's eight-bit cells.
constexpr int32_t kMaxRectangles = 30;
constexpr int32_t kPlacementTries = 200;
constexpr int32_t kFirstEntryLine = 15;

int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }
float drawFloat(float lo, float hi) { return core::gRandomChannels().randomFloat(core::kRandomTerrain, lo, hi); }

bool inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < kClusterSize && y < kClusterSize; }

RegionGraphRules clusterRules() {
  RegionGraphRules rules;
  rules.allSides = true;
  rules.thinLinks = false;
  return rules;
}

RegionRecord* recordOfKey(RegionRecordList& records, int32_t key) {
  for (RegionRecord& r : records) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

bool scanSides(const ClusterGrid& grid, RegionRecord& record) {
  record.neighbourCells.clear();
  findNeighbourCells(grid.view(), record, clusterRules());
  return !record.neighbourCells.empty();
}

// The cell of the entry line at step i from the edge facing the room left.
void entryCell(int32_t w, int32_t line, int32_t i, int32_t& x, int32_t& y) {
  // w is the wall the player leaves through, so the cluster is entered from its opposite side: for
  // w 0, step 0 is x 29 and the steps go down toward x 0.
  switch (w) {
    case 0: x = kClusterSize - 1 - i, y = line; break;
    case 2: x = i, y = line; break;
    case 1: x = line, y = kClusterSize - 1 - i; break;
    default: x = line, y = i; break;
  }
}

// The first rectangle cell seen from the edge facing d.
bool exitCell(const ClusterGrid& grid, int32_t d, int32_t& x, int32_t& y) {
  // a is the distance from the edge and b runs along it, so the cell found is the nearest to that
  // edge, and on a tie the one with the lowest b.
  for (int32_t a = 0; a < kClusterSize; ++a) {
    for (int32_t b = 0; b < kClusterSize; ++b) {
      switch (d) {
        case 2: x = kClusterSize - 1 - a, y = b; break;
        case 0: x = a, y = b; break;
        case 1: x = b, y = a; break;
        default: x = b, y = kClusterSize - 1 - a; break;
      }
      if (grid.at(x, y) != 0) return true;
    }
  }
  return false;
}

float clusterCell(uint32_t sizeClass) {
  switch (sizeClassBit(sizeClass)) {
    case 8: return 6.0f;
    case 16: return 12.0f;
    default: return 8.0f;
  }
}

float clusterRoomHeight(uint32_t sizeClass) {
  switch (sizeClassBit(sizeClass)) {
    case 8: return drawFloat(3.7f, 7.0f);
    case 16: return drawFloat(12.0f, 16.0f);
    default: return drawFloat(4.0f, 6.2f);
  }
}

// The exit room's mark may fall on a link into the cluster; the main path
// is to leave by the way out.
void keepMainPathOnWayOut(const RegionRecord& record, const PortalSpecList& exits) {
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  Portal* wayOut = nullptr;
  for (const RegionLink& link : record.links) {
    if (link.toKey != -1) continue;
    for (uint32_t k = 0; k < exits.count; ++k) {
      const PortalSpec& spec = exits.items[k];
      if (spec.wall == link.wall && spec.slot == link.slot && spec.level == 0)
        wayOut = instance->portalAt(spec.portalId);
    }
  }
  // The mark is moved and not added: when no other exit carries it, the way out stays unmarked
  // too.
  if (!wayOut || wayOut->mainPath) return;
  for (uint32_t k = 0; k < exits.count; ++k) {
    Portal* p = instance->portalAt(exits.items[k].portalId);
    if (p && p != wayOut && p->mainPath) {
      p->mainPath = 0;
      wayOut->mainPath = 1;
    }
  }
}

}  // namespace

// Outside the grid reads as 0, the same as a free cell, so isRectFree has to test the bounds
// itself.
uint8_t ClusterGrid::at(int32_t x, int32_t y) const {
  return inside(x, y) ? cells_[static_cast<size_t>(y * kClusterSize + x)] : 0;
}

void ClusterGrid::fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key) {
  for (int32_t cy = y; cy < y + h; ++cy) {
    for (int32_t cx = x; cx < x + w; ++cx) {
      if (inside(cx, cy)) cells_[static_cast<size_t>(cy * kClusterSize + cx)] = static_cast<uint8_t>(key);
    }
  }
}

void ClusterGrid::clearKey(int32_t key) {
  for (uint8_t& cell : cells_) {
    if (cell == key) cell = 0;
  }
}

bool ClusterGrid::isRectFree(int32_t x, int32_t y, int32_t w, int32_t h) const {
  for (int32_t cy = y; cy < y + h; ++cy) {
    for (int32_t cx = x; cx < x + w; ++cx) {
      if (!inside(cx, cy) || at(cx, cy) != 0) return false;
    }
  }
  return true;
}

// The view's callback holds this, so the view must not be used once the grid is gone or has moved.
RegionGridView ClusterGrid::view() const {
  RegionGridView v;
  v.width = kClusterSize;
  v.height = kClusterSize;
  v.regionAt = [this](int32_t x, int32_t y) { return static_cast<int32_t>(at(x, y)); };
  return v;
}

void placeClusterRectangles(ClusterLayout& layout) {
  ClusterGrid& grid = layout.grid;
  RegionRecordList& records = layout.records;
  // 1., 2.
  grid.clear();
  records.clear();
  layout.entryKey = -1;
  int32_t n = 0;
  for (int32_t tries = 0; tries < kPlacementTries && n < kMaxRectangles; ++tries) {
    const int32_t rw = drawInt(3, 7);
    const int32_t rh = drawInt(3, 7);
    // The upper limit keeps the rectangle on the grid: one 7 wide starts at 23 at most and then
    // covers 23 to 29.
    const int32_t x = drawInt(0, kClusterSize - rw);
    const int32_t y = drawInt(0, kClusterSize - rh);
    // A failed try still counts toward the 200, so a crowded grid can end the loop with fewer than
    // 30. No gap is asked for, so rectangles may touch, which is what links them later.
    if (!grid.isRectFree(x, y, rw, rh)) continue;
    ++n;
    RegionRecord r;
    r.key = n;
    r.roomType = kClusterRoomType;
    r.x = x, r.y = y, r.w = rw, r.h = rh;
    records.push_back(std::move(r));
    grid.fill(x, y, rw, rh, n);
  }
  layout.placed = n;
}

void linkClusterLayout(ClusterLayout& layout, int32_t w, bool mainPath) {
  ClusterGrid& grid = layout.grid;
  RegionRecordList& records = layout.records;
  const int32_t n = layout.placed;
  layout.entryKey = -1;
  // 3.
  for (size_t i = 0; i < records.size();) {
    // After an erase the next record slides into place i, so i moves on only when a record is
    // kept.
    if (scanSides(grid, records[i])) {
      ++i;
      continue;
    }
    grid.clearKey(records[i].key);
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // 4. Without a rectangle the lines run out: nothing to enter.
  for (int32_t k = 0; k < kClusterSize && layout.entryKey == -1; ++k) {
    const int32_t line = (kFirstEntryLine + k) % kClusterSize;
    for (int32_t i = 0; i < kClusterSize; ++i) {
      int32_t x = 0, y = 0;
      entryCell(w, line, i, x, y);
      const int32_t key = grid.at(x, y);
      if (key == 0) continue;
      if (i == 0) {
        layout.entryKey = key;
        break;
      }
      // The corridor fills the free cells between the edge and the rectangle: with w 2 and a first
      // hit at x 4 it covers x 0 to 3.
      RegionRecord corridor;
      corridor.key = n + 1;
      corridor.isEntry = 1;
      corridor.roomType = kClusterCorridorType;
      switch (w) {
        case 0: corridor.x = x + 1, corridor.y = y, corridor.w = kClusterSize - (x + 1), corridor.h = 1; break;
        case 2: corridor.x = 0, corridor.y = y, corridor.w = x, corridor.h = 1; break;
        case 1: corridor.x = x, corridor.y = y + 1, corridor.w = 1, corridor.h = kClusterSize - (y + 1); break;
        default: corridor.x = x, corridor.y = 0, corridor.w = 1, corridor.h = y; break;
      }
      grid.fill(corridor.x, corridor.y, corridor.w, corridor.h, corridor.key);
      records.push_back(std::move(corridor));
      scanSides(grid, records.back());
      layout.entryKey = n + 1;
      break;
    }
  }
  // Past this point entryKey has a record, either a rectangle still on the grid or the corridor
  // just added, so the lookup below cannot give null.
  if (layout.entryKey == -1) return;
  // 5.
  markReachable(*recordOfKey(records, layout.entryKey), records);
  for (size_t i = 0; i < records.size();) {
    if (records[i].reachable) {
      ++i;
      continue;
    }
    grid.clearKey(records[i].key);
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // 6. Every link kept: the cluster is meant to be roomy.
  for (RegionRecord& r : records) buildRegionLinks(r, records);
  // 7.
  const int32_t d = randomDirectionNotBack(w);
  int32_t x = 0, y = 0;
  // Searched after the unreachable records are gone, so the way out opens from a room the entry
  // leads to.
  if (!exitCell(grid, d, x, y)) return;
  if (RegionRecord* exit = recordOfKey(records, grid.at(x, y))) {
    if (mainPath) exit->isExit = 1;
    RegionLink out;
    out.fromKey = exit->key;
    out.cellX = x;
    out.cellY = y;
    out.wall = d;
    exit->links.push_back(out);
  }
}

int32_t buildClusterRoom(StrongholdGenerator& gen, int32_t& outRoomId, Room* roomLeft, Portal* portal,
                         int32_t culture) {
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  // Any other wall would fall into the default cases of the layout and be treated as wall 3.
  if (w < 0 || w > 3) return 0;
  ClusterLayout layout;
  placeClusterRectangles(layout);
  linkClusterLayout(layout, w, portal->mainPath != 0);
  RegionRecord* entry = recordOfKey(layout.records, layout.entryKey);
  if (!entry) return 0;
  const float g = clusterCell(gen.sizeClass);
  const uint32_t sizeClass = gen.sizeClass;
  RegionRoomBuilder builder = [&gen, sizeClass](RegionRecord& record, EntryPairList& entries, PortalSpecList& exits,
                                                int32_t cultureIdx, float cellSize, const core::Vector3& size, float,
                                                float) {
    // Each room draws its own height in place of the one handed in. The follow flag below is true,
    // so only a record with isExit set, which needs a main-path portal, marks an exit of its own.
    const core::Vector3 own{size.x, clusterRoomHeight(sizeClass), size.z};
    int32_t id = -1;
    gen.buildStrongholdRoomBody(id, record.roomType, entries, cultureIdx, cellSize, own, exits, -1.0f, 0.0f,
                                record.isExit != 0, true, kLayoutNone);
    if (id != -1 && record.isExit) keepMainPathOnWayOut(record, exits);
    return id;
  };
  buildRegionRoom(outRoomId, roomLeft, portal, culture, *entry, g, layout.records, clusterRules(), builder);
  // Counts the records, an entry corridor included, and gives 0 when no first room was made.
  return outRoomId == -1 ? 0 : static_cast<int32_t>(layout.records.size());
}

}  // namespace world

#pragma once
// The rectangles of a level laid out on a grid of cells, one room each: how
// neighbouring rectangles are found and linked, how the links are thinned,
// and how the rooms are built one after another along the links, every
// portal reused from its far side. The crypt, dungeon, mine and cluster
// generators share it; what they do differently is in RegionGraphRules and
// the room builder they pass. Every draw is on the terrain channel.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/math_types.h"
#include "world/levels/portal_spec.h"

namespace world {

struct NeighbourCell {
  int32_t regionKey = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t wall = -1;  // the side of the rectangle it lies on
};

struct RegionLink {
  int32_t fromKey = -1;
  int32_t toKey = -1;
  int32_t cellX = -1, cellY = -1;      // the neighbour cell chosen
  int32_t beyondX = -1, beyondY = -1;  // one more step away from the owner
  int32_t wall = -1;                   // the owner's side
  int32_t nearRoomId = -1;             // the owner's room, once built from the owner's side
  int32_t farRoomId = -1;              // the other end's room, when that was built first
  int32_t portalId = -1;
  int32_t slot = -1;   // along the owner's wall
  int32_t level = -1;  // storey of the opening
};

struct RegionRecord {
  int32_t key = -1;  // region id of the rectangle
  uint8_t reachable = 0;
  uint8_t built = 0;
  uint8_t isEntry = 0;
  uint8_t isExit = 0;
  uint8_t isMerchant = 0;
  uint8_t isShrine = 0;
  int32_t roomType = -1;
  int32_t x = -1, y = -1;  // the low corner cell
  int32_t w = -1, h = -1;  // size in cells
  int32_t roomId = -1;
  std::vector<NeighbourCell> neighbourCells;
  std::vector<RegionLink> links;
  std::vector<RegionLink> closedLinks;  // removed by the thinning
};

using RegionRecordList = std::vector<RegionRecord>;

// The region id of a cell, 0 for none; the grid's size bounds the scans.
struct RegionGridView {
  int32_t width = 0;
  int32_t height = 0;
  std::function<int32_t(int32_t x, int32_t y)> regionAt;
};

// Builds one room of a record with the entries and exits given; the room id or -1.
using RegionRoomBuilder =
    std::function<int32_t(RegionRecord& record, EntryPairList& entries, PortalSpecList& exits, int32_t culture,
                          float cellSize, const core::Vector3& roomSize, float wallThickness, float heightOffset)>;

// What the generators' copies of the graph change.
struct RegionGraphRules {
  bool allSides = false;    // every side's neighbours, not the first side's only
  bool thinLinks = true;    // two regions linked to a third lose their own link
  float roomHeight = 3.0f;  // the room size's y
  // The doorway of an exit: addPortalSpec's width, height, base height, kind and trim.
  float doorWidth = 1.7f;
  float doorHeight = 2.5f;
  float doorBase = -1.0f;
  int32_t doorKind = 1;
  float doorTrim = -1.0f;
};

// False when the row lies off the grid; else appends every cell of the
// count from first x that has a region, true when it appended any.
bool scanRowForNeighbours(const RegionGridView& grid, int32_t y, int32_t firstX, int32_t count,
                          std::vector<NeighbourCell>& out, int32_t wall);
bool scanColumnForNeighbours(const RegionGridView& grid, int32_t x, int32_t firstY, int32_t count,
                             std::vector<NeighbourCell>& out, int32_t wall);
// The sides above, below, left and right, in that order; only the first side
// with neighbours unless the rules take all.
void findNeighbourCells(const RegionGridView& grid, RegionRecord& record, const RegionGraphRules& rules);
// One link per run of neighbour cells of a region, the far record given the reverse one.
void buildRegionLinks(RegionRecord& record, RegionRecordList& records);
// The record of the key; the first record when none has it (null for none).
RegionRecord* findRegion(RegionRecordList& records, int32_t key);
// Moves the record's links to key to its closed links, with the mirror flag
// also the key's record's links back; the number moved.
int32_t removeLinkTo(RegionRecord& record, RegionRecordList& records, int32_t key, bool mirror);
void thinRegionLinks(RegionRecordList& records);
void setReverseLink(int32_t toKey, int32_t fromKey, RegionRecordList& records, int32_t roomId, int32_t portalId);
// Follows the neighbour cells, not the links.
void markReachable(RegionRecord& record, RegionRecordList& records);
// Neighbours, links and (by the rules) thinning of every record.
void linkRegions(const RegionGridView& grid, RegionRecordList& records, const RegionGraphRules& rules);

// Builds the record's room and every room the links reach from it. Rooms and
// draws come in the order of a depth-first walk over the links.
void buildRegionRoom(int32_t& outRoomId, Room* roomLeft, Portal* portalCrossed, int32_t culture, RegionRecord& record,
                     float cellSize, RegionRecordList& records, const RegionGraphRules& rules,
                     const RegionRoomBuilder& builder);

// The rectangles of the grid's regions, rows scanned from the top and each
// row from the left: a region's run along the row from its first unvisited
// cell, as many cells down as its column holds. Each gets the room type.
RegionRecordList scanRegionRecords(const RegionGridView& grid, int32_t roomType);

}  // namespace world

/*
 * Turns a grid of region ids into rectangles, links neighbouring ones and builds a room for each
 * rectangle the links reach. scanRegionRecords makes the records, linkRegions fills in their
 * neighbours and links, and buildRegionRoom walks the links and calls the builder. Both ends of a
 * connection hold a link; the end built first gets the portal made, and setReverseLink passes its
 * id to the other end for reuse. The walk keeps pointers into the record list, so the list must
 * not grow meanwhile.
 */
#include "world/levels/region_graph.h"

#include <algorithm>

#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace world {

namespace {

RegionRecord* exactRegion(RegionRecordList& records, int32_t key) {
  for (RegionRecord& r : records) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

bool scanCells(const RegionGridView& grid, int32_t fixed, int32_t first, int32_t count, bool alongRow,
               std::vector<NeighbourCell>& out, int32_t wall) {
  // The fixed coordinate is y along a row and x along a column. A rectangle at the grid's edge
  // asks for a line outside it and ends here; the loop skips cells past the line's ends, so
  // regionAt only sees cells inside.
  if (fixed < 0 || fixed >= (alongRow ? grid.height : grid.width)) return false;
  bool any = false;
  for (int32_t i = first; i < first + count; ++i) {
    const int32_t x = alongRow ? i : fixed;
    const int32_t y = alongRow ? fixed : i;
    if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) continue;
    const int32_t region = grid.regionAt(x, y);
    if (region == 0) continue;
    out.push_back(NeighbourCell{region, x, y, wall});
    any = true;
  }
  return any;
}

// The slot along the record's wall that the link's cell lies against.
int32_t slotOfLink(const RegionRecord& r, const RegionLink& link) {
  // Slots follow the outline and y runs against z, so two walls count backwards. For y 4 and h 3,
  // a cell at y 6 on the least x wall gives (4 - 6) + 3 - 1 = 0; on the greatest x wall it gives
  // 2.
  switch (link.wall) {
    case kWallLeastX: return (r.y - link.cellY) + r.h - 1;
    case kWallGreatestZ: return link.cellX - r.x;
    case kWallGreatestX: return link.cellY - r.y;
    case kWallLeastZ: return (r.x - link.cellX) + r.w - 1;
    default: return 0;
  }
}

}  // namespace

bool scanRowForNeighbours(const RegionGridView& grid, int32_t y, int32_t firstX, int32_t count,
                          std::vector<NeighbourCell>& out, int32_t wall) {
  return scanCells(grid, y, firstX, count, true, out, wall);
}

bool scanColumnForNeighbours(const RegionGridView& grid, int32_t x, int32_t firstY, int32_t count,
                             std::vector<NeighbourCell>& out, int32_t wall) {
  return scanCells(grid, x, firstY, count, false, out, wall);
}

// Without allSides the search stops at the first side with neighbours. A region on another side
// can still be joined, when its own search finds this record and buildRegionLinks adds the reverse
// link.
void findNeighbourCells(const RegionGridView& grid, RegionRecord& r, const RegionGraphRules& rules) {
  auto& out = r.neighbourCells;
  if (scanRowForNeighbours(grid, r.y - 1, r.x, r.w, out, kWallGreatestZ) && !rules.allSides) return;
  if (scanRowForNeighbours(grid, r.y + r.h, r.x, r.w, out, kWallLeastZ) && !rules.allSides) return;
  if (scanColumnForNeighbours(grid, r.x - 1, r.y, r.h, out, kWallLeastX) && !rules.allSides) return;
  scanColumnForNeighbours(grid, r.x + r.w, r.y, r.h, out, kWallGreatestX);
}

void buildRegionLinks(RegionRecord& record, RegionRecordList& records) {
  const auto& cells = record.neighbourCells;
  size_t at = 0;
  while (at < cells.size()) {
    const int32_t region = cells[at].regionKey;
    bool linked = false;
    // The link may already exist as the reverse of one made from the far record. Skipping its
    // cells keeps two regions from being linked twice.
    for (const RegionLink& l : record.links) linked = linked || l.toKey == region;
    if (linked) {
      ++at;
      continue;
    }
    size_t n = 1;
    while (at + n < cells.size() && cells[at + n].regionKey == region) ++n;
    // The doorway falls on a random cell of the run: three cells draw 0 to 2, a single cell takes
    // no draw.
    const size_t pick = n > 1 ? static_cast<size_t>(core::gRandomChannels().randomInt(core::kRandomTerrain, 0,
                                                                                      static_cast<int32_t>(n) - 1))
                              : 0;
    const NeighbourCell& cell = cells[at + pick];
    RegionLink link;
    link.fromKey = record.key;
    link.toKey = region;
    link.cellX = cell.x;
    link.cellY = cell.y;
    // The step is at right angles to the wall, so cell (3, 5) on the greatest x side has (4, 5)
    // beyond it. Both share y, the only coordinate slotOfLink reads there, so the reverse link can
    // swap them and still get the matching slot.
    link.beyondX = cell.x + (cell.wall == kWallLeastX ? -1 : cell.wall == kWallGreatestX ? 1 : 0);
    link.beyondY = cell.y + (cell.wall == kWallGreatestZ ? -1 : cell.wall == kWallLeastZ ? 1 : 0);
    link.wall = cell.wall;
    record.links.push_back(link);
    if (RegionRecord* other = exactRegion(records, region)) {
      RegionLink back;
      back.fromKey = region;
      back.toKey = record.key;
      back.cellX = link.beyondX;
      back.cellY = link.beyondY;
      back.beyondX = link.cellX;
      back.beyondY = link.cellY;
      back.wall = oppositeDirection(link.wall);
      other->links.push_back(back);
    }
    at += n;
  }
}

RegionRecord* findRegion(RegionRecordList& records, int32_t key) {
  if (RegionRecord* r = exactRegion(records, key)) return r;
  return records.empty() ? nullptr : &records.front();
}

int32_t removeLinkTo(RegionRecord& record, RegionRecordList& records, int32_t key, bool mirror) {
  int32_t moved = 0;
  for (size_t i = 0; i < record.links.size();) {
    if (record.links[i].toKey == key) {
      record.closedLinks.push_back(record.links[i]);
      record.links.erase(record.links.begin() + static_cast<std::ptrdiff_t>(i));
      ++moved;
    } else {
      ++i;
    }
  }
  // The mirrored call passes false, or the two records would call each other without end. Its
  // links are not in the returned count.
  if (mirror) {
    if (RegionRecord* other = exactRegion(records, key)) removeLinkTo(*other, records, record.key, false);
  }
  return moved;
}

// If A links to B and C, and B also links to C, the link between B and C is closed at both ends.
// They stay joined through A.
void thinRegionLinks(RegionRecordList& records) {
  for (size_t r = 0; r < records.size(); ++r) {
    for (size_t j = 0; j < records[r].links.size(); ++j) {
      for (size_t k = j + 1; k < records[r].links.size(); ++k) {
        const int32_t jKey = records[r].links[j].toKey;
        const int32_t kKey = records[r].links[k].toKey;
        if (RegionRecord* target = findRegion(records, jKey)) removeLinkTo(*target, records, kKey, true);
      }
    }
  }
}

// Once portalId is set here, buildOneRegion treats the far end's link as an entry to reuse instead
// of asking for a second exit.
void setReverseLink(int32_t toKey, int32_t fromKey, RegionRecordList& records, int32_t roomId, int32_t portalId) {
  RegionRecord* r = exactRegion(records, toKey);
  if (!r) return;
  for (RegionLink& l : r->links) {
    if (l.toKey == fromKey) {
      l.farRoomId = roomId;
      l.portalId = portalId;
      return;
    }
  }
}

void markReachable(RegionRecord& record, RegionRecordList& records) {
  if (record.reachable) return;
  // Set before the recursion, so regions that neighbour each other do not call back and forth
  // forever.
  record.reachable = 1;
  for (size_t i = 0; i < record.neighbourCells.size(); ++i) {
    if (RegionRecord* r = exactRegion(records, record.neighbourCells[i].regionKey)) markReachable(*r, records);
  }
}

void linkRegions(const RegionGridView& grid, RegionRecordList& records, const RegionGraphRules& rules) {
  for (RegionRecord& r : records) findNeighbourCells(grid, r, rules);
  for (RegionRecord& r : records) buildRegionLinks(r, records);
  // Thinning has to come last: buildRegionLinks checks links but not closedLinks, so it would make
  // a closed link again.
  if (rules.thinLinks) thinRegionLinks(records);
}

namespace {

// Steps 1 to 6 of one record: its room made with every exit it links to.
void buildOneRegion(Room* roomLeft, Portal* portalCrossed, int32_t culture, RegionRecord& record, float cellSize,
                    RegionRecordList& records, const RegionGraphRules& rules, const RegionRoomBuilder& builder) {
  // Set whatever the builder returns, so a record whose room comes back as -1 is not tried again.
  record.built = 1;
  const core::Vector3 size{static_cast<float>(record.w) * cellSize, rules.roomHeight,
                           static_cast<float>(record.h) * cellSize};
  // 3.
  EntryPairList entries{16};
  PortalSpecList exits{16};
  addEntryPair(entries, roomLeft, portalCrossed);
  // 4.
  DungeonInstance* instance = gDungeonRegistry().current();
  for (RegionLink& link : record.links) {
    const int32_t slot = slotOfLink(record, link);
    // No portal yet, so an exit is requested. The slot and level noted on the link are how step 6
    // finds it again.
    if (link.portalId == -1) {
      link.slot = slot;
      link.level = 0;
      addPortalSpec(exits, link.wall, slot, 0, rules.doorWidth, rules.doorHeight, rules.doorBase, rules.doorKind,
                    rules.doorTrim);
      continue;
    }
    Portal* portal = instance ? instance->portalAt(link.portalId) : nullptr;
    // A link filled in by setReverseLink has only farRoomId, the room from which the portal was
    // made.
    const int32_t otherId = link.nearRoomId != -1 ? link.nearRoomId : link.farRoomId;
    Room* other = instance ? instance->roomAt(otherId) : nullptr;
    if (!portal || !other) continue;
    addEntryPair(entries, other, portal);
    if (PortalSide* away = farPortalSide(portal, otherId)) {
      away->slotIndex = slot;
      away->openingKey = 0;
    }
  }
  // 5.
  record.roomId = builder(record, entries, exits, culture, cellSize, size, -1.0f, 0.0f);
  freeArrayStorage(entries);
  // 6.
  for (uint32_t e = 0; e < exits.count; ++e) {
    const PortalSpec& spec = exits.items[e];
    for (RegionLink& link : record.links) {
      // The builder's ids are read from the specs, so exits must live until here. Reused links got
      // no slot or level above, and at their default of -1 they match no spec.
      if (link.slot != spec.slot || link.level != spec.level || link.wall != spec.wall) continue;
      link.portalId = spec.portalId;
      if (link.nearRoomId == -1) {
        link.nearRoomId = spec.roomId;
      } else if (link.farRoomId == -1) {
        link.farRoomId = spec.roomId;
      }
      // If the builder left the portal id at -1, the far end keeps -1 too and later asks for an
      // exit of its own.
      if (link.toKey != -1) setReverseLink(link.toKey, link.fromKey, records, spec.roomId, spec.portalId);
    }
  }
  freeArrayStorage(exits);
}

}  // namespace

void buildRegionRoom(int32_t& outRoomId, Room* roomLeft, Portal* portalCrossed, int32_t culture, RegionRecord& record,
                     float cellSize, RegionRecordList& records, const RegionGraphRules& rules,
                     const RegionRoomBuilder& builder) {
  // 1., 2.
  if (record.built) {
    outRoomId = record.roomId;
    return;
  }
  buildOneRegion(roomLeft, portalCrossed, culture, record, cellSize, records, rules, builder);
  // 7. Depth first over the links on a stack of its own: a large mine level
  // nests thousands deep. The records never move while the level is built.
  struct Frame {
    RegionRecord* record;
    size_t nextLink;
  };
  // With links A to B, A to C and B to D, the rooms are built in the order A, B, D, C.
  std::vector<Frame> stack{{&record, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.nextLink >= top.record->links.size()) {
      stack.pop_back();
      continue;
    }
    // The index advances before the push below, which may reallocate the stack and invalidate top.
    const int32_t toKey = top.record->links[top.nextLink++].toKey;
    if (toKey == -1) continue;
    RegionRecord* next = exactRegion(records, toKey);
    if (!next || next->built) continue;
    buildOneRegion(nullptr, nullptr, culture, *next, cellSize, records, rules, builder);
    stack.push_back(Frame{next, 0});
  }
  // 8.
  outRoomId = record.roomId;
}

RegionRecordList scanRegionRecords(const RegionGridView& grid, int32_t roomType) {
  RegionRecordList records;
  std::vector<uint8_t> visited(
      static_cast<size_t>(std::max(grid.width, 0)) * static_cast<size_t>(std::max(grid.height, 0)), 0);
  // Gives 0 off the grid, so the run loops below stop at the edge and the marked rectangle stays
  // inside visited.
  auto regionAt = [&grid](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < grid.width && y < grid.height ? grid.regionAt(x, y) : 0;
  };
  auto seen = [&](int32_t x, int32_t y) -> uint8_t& {
    return visited[static_cast<size_t>(y) * static_cast<size_t>(grid.width) + static_cast<size_t>(x)];
  };
  for (int32_t y = 0; y < grid.height; ++y) {
    for (int32_t x = 0; x < grid.width;) {
      const int32_t region = grid.regionAt(x, y);
      if (region == 0 || seen(x, y)) {
        ++x;
        continue;
      }
      // Only the first row and first column are measured, so regions are expected to be
      // rectangles. A cell of the region outside that rectangle starts another record with the
      // same key, and lookups by key return the first.
      int32_t w = 0, h = 0;
      while (regionAt(x + w, y) == region) ++w;
      while (regionAt(x, y + h) == region) ++h;
      for (int32_t cy = y; cy < y + h; ++cy) {
        for (int32_t cx = x; cx < x + w; ++cx) seen(cx, cy) = 1;
      }
      RegionRecord r;
      r.key = region;
      r.roomType = roomType;
      r.x = x;
      r.y = y;
      r.w = w;
      r.h = h;
      records.push_back(std::move(r));
      x += w;
    }
  }
  return records;
}

}  // namespace world

/*
 * Prepares what a generator hands over before it builds a room: wanted exits and existing portals,
 * with the wall and slot arithmetic behind them. The add functions append to the caller's list,
 * and the wall pickers read that list to avoid walls already taken, so an exit must be added
 * before the next one is picked. Random choices all draw from the terrain channel, so the number
 * and order of draws shape the layout.
 */
#include "world/levels/portal_spec.h"

#include <algorithm>

#include "core/math_types.h"
#include "core/random_channels.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace world {

namespace {

core::RandomChannels& random() { return core::gRandomChannels(); }

// Walls 0 and 2 run along z, 1 and 3 along x.
float wallLength(int32_t wall, const core::Vector3& size) { return (wall == 0 || wall == 2) ? size.z : size.x; }

// Rounds to the nearest cell: 35 of wall with cells of 12 counts 3 (2.92 + 0.5, truncated), where
// metresToCells gives 2.
int32_t roundedCells(int32_t wall, float cellSize, const core::Vector3& size) {
  return static_cast<int32_t>(wallLength(wall, size) / cellSize + 0.5f);
}

int32_t entryWallOfRoomLeft(const Room& roomLeft, const Portal& portal) {
  const PortalSide* side = nearPortalSide(&portal, roomLeft.id());
  return side ? side->wallIndex : -1;
}

}  // namespace

void initPortalSpec(PortalSpec& spec) { spec = PortalSpec{}; }

void copyPortalSpec(PortalSpec& to, const PortalSpec& from) {
  to.width = from.width;
  to.height = from.height;
  to.wall = from.wall;
  to.slot = from.slot;
  to.level = from.level;
  to.openingKind = from.openingKind;
  to.baseHeight = from.baseHeight;
  for (int i = 0; i < 3; ++i) to.trimWidths[i] = from.trimWidths[i];
  to.portalId = from.portalId;
  to.roomId = from.roomId;
}

int32_t metresToCells(float cellSize, float length) { return static_cast<int32_t>(length / cellSize); }

int32_t wallOfDirection(int32_t code) { return code >= 0 && code <= 3 ? code : 0; }

int32_t oppositeDirection(int32_t code) { return code >= 0 && code <= 3 ? (code + 2) % 4 : -1; }

// Takes exactly one draw. With code 0 the way back is 2, so a draw of 2 becomes 3 and two of the
// four draws lead to wall 3.
int32_t randomDirectionNotBack(int32_t code) {
  const int32_t drawn = random().randomInt(core::kRandomTerrain, 0, 3);
  return drawn == oppositeDirection(code) ? (drawn + 1) % 4 : drawn;
}

int32_t pickFreeWall(int32_t excluded, const PortalSpecList& specs) {
  bool used[4] = {};
  if (excluded >= 0 && excluded <= 3) used[excluded] = true;
  for (uint32_t k = 0; k < specs.count; ++k) {
    const int32_t wall = specs.items[k].wall;
    if (wall >= 0 && wall <= 3) used[wall] = true;
  }
  // Tested before the loop, so a full set gives -1 without using up a draw.
  if (used[0] && used[1] && used[2] && used[3]) return -1;
  int32_t wall = 0;
  for (int draws = 0; draws < 100; ++draws) {
    wall = random().randomInt(core::kRandomTerrain, 0, 3);
    if (!used[wall]) break;
  }
  return wall;
}

int32_t randomSlotOnWall(int32_t wall, float cellSize, const core::Vector3& roomSize) {
  if (wall < 0 || wall > 3) return -1;
  // 60 of wall with cells of 12 makes n 5 and the draw 1 to 4; slot 0 is left out.
  const int32_t n = roundedCells(wall, cellSize, roomSize);
  return random().randomInt(core::kRandomTerrain, 1, n - 1);
}

int32_t middleSlotOnWall(int32_t wall, float cellSize, const core::Vector3& roomSize) {
  if (wall < 0 || wall > 3) return -1;
  return roundedCells(wall, cellSize, roomSize) / 2;
}

int32_t countMarkedPortals(const EntryPairList& pairs) {
  int32_t count = 0;
  for (uint32_t k = 0; k < pairs.count; ++k) {
    if (pairs.items[k].portal && pairs.items[k].portal->mainPath) ++count;
  }
  return count;
}

int32_t maxPortalCountdown(const EntryPairList& pairs) {
  int32_t most = 0;
  for (uint32_t k = 0; k < pairs.count; ++k) {
    if (pairs.items[k].portal) most = std::max(most, pairs.items[k].portal->branchRoomsLeft);
  }
  return most;
}

// Lowers the count on the portal itself, so a portal held by two pairs drops by two. Counts of 3,
// 1 and 0 become 2, 0 and 0, and 2 is returned.
int32_t tickPortalCountdowns(const EntryPairList& pairs) {
  int32_t most = 0;
  for (uint32_t k = 0; k < pairs.count; ++k) {
    Portal* portal = pairs.items[k].portal;
    if (!portal) continue;
    if (portal->branchRoomsLeft > 0) --portal->branchRoomsLeft;
    most = std::max(most, portal->branchRoomsLeft);
  }
  return most;
}

void addPortalSpec(PortalSpecList& specs, int32_t wall, int32_t slot, int32_t level, float width, float height,
                   float baseHeight, int32_t openingKind, float trimWidth) {
  PortalSpec spec;
  spec.width = width;
  spec.height = height;
  spec.wall = wall;
  spec.slot = slot;
  spec.level = level;
  spec.openingKind = openingKind;
  // A sill of 0 is kept; only a value at or below minus the tolerance, such as the -1 passed
  // below, takes a draw.
  spec.baseHeight =
      baseHeight <= -core::kFloatTolerance ? random().randomFloat(core::kRandomTerrain, 0.05f, 0.4f) : baseHeight;
  for (float& w : spec.trimWidths) w = trimWidth;
  core::appendToArray(specs, spec);
}

void addEntryPair(EntryPairList& pairs, Room* room, Portal* portal) {
  if (room) core::appendToArray(pairs, EntryPair{room, portal});
}

void addEntrySpec(const Room& roomLeft, const Portal& portal, float cellSize, const core::Vector3& roomSize,
                  PortalSpecList& specs) {
  const int32_t wall = entryWallOfRoomLeft(roomLeft, portal);
  // Truncated, unlike middleSlotOnWall: 35 of wall with cells of 12 gives 2 cells and slot 1.
  const int32_t slot = wall >= 0 && wall <= 3 ? metresToCells(cellSize, wallLength(wall, roomSize)) / 2 : 0;
  addPortalSpec(specs, wall, slot, 0, 1.7f, 2.5f, -1.0f, 1, -1.0f);
}

void addRandomExitSpec(const Room& roomLeft, const Portal& portal, float cellSize, const core::Vector3& roomSize,
                       PortalSpecList& specs) {
  bool used[4] = {};
  const int32_t entry = oppositeDirection(entryWallOfRoomLeft(roomLeft, portal));
  if (entry >= 0) used[entry] = true;
  for (uint32_t k = 0; k < specs.count; ++k) {
    const int32_t wall = specs.items[k].wall;
    if (wall >= 0 && wall <= 3) used[wall] = true;
  }
  // Unlike pickFreeWall this has no -1 result: with all four walls taken, the hundredth draw
  // stands and the exit shares a wall.
  int32_t wall = 0;
  for (int draws = 0; draws < 100; ++draws) {
    wall = random().randomInt(core::kRandomTerrain, 0, 3);
    if (!used[wall]) break;
  }
  const int32_t n = metresToCells(cellSize, wallLength(wall, roomSize));
  // Three cells draw from 0 to 2; a single cell leaves only slot 0 and takes no draw.
  const int32_t slot = n > 1 ? random().randomInt(core::kRandomTerrain, 0, n - 1) : 0;
  addPortalSpec(specs, wall, slot, 0, 1.7f, 2.5f, -1.0f, 1, -1.0f);
}

}  // namespace world

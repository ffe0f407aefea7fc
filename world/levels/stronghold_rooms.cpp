/*
 * Turns a room kind into a finished stronghold room, or passes a group kind on to the builder that
 * strings several pieces together. For a single room, buildStrongholdRoom settles size, cell,
 * exits and layout and adds random doors; buildStrongholdRoomBody then plans ceiling and columns,
 * assembles the openings, places objects and spawns units. The size class is reduced to one bit,
 * which picks corridor widths, heights and cells. The draws made here share the terrain random
 * channel, so one draw more or less, or a change in their order, alters what comes after.
 */
#include "world/levels/stronghold_rooms.h"

#include <cmath>
#include <vector>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/generated_level_support.h"
#include "world/levels/level_placement.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_groups.h"
#include "world/levels/stronghold_groups_cluster.h"
#include "world/plan/plan_params.h"
#include "world/plan/room_plan_builder.h"
#include "world/population/columns.h"
#include "world/population/room_unit_placement.h"
#include "world/population/room_unit_spawn.h"
#include "world/portals/plan_portals.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room.h"

namespace world {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kTwoPi = 6.2831853f;
constexpr uint32_t kAreaTypeStronghold = 0x400000;
constexpr int32_t kBlinder = 240;
constexpr int32_t kTorch = 242;
constexpr uint32_t kTorchPositions = 0xc0;
constexpr core::Vector3 kUnitScale{1.0f, 1.0f, 1.0f};
constexpr core::Vector3 kNoRotation{0.0f, 0.0f, 0.0f};

// This and the three helpers below keep the terrain channel in one place. Their ranges include
// both ends for integers, so slots are drawn from 0 to n - 1.
core::RandomChannels& random() { return core::gRandomChannels(); }
int32_t drawInt(int32_t lo, int32_t hi) { return random().randomInt(core::kRandomTerrain, lo, hi); }
float drawFloat(float lo, float hi) { return random().randomFloat(core::kRandomTerrain, lo, hi); }
float uniform() { return random().randomUniform(core::kRandomTerrain); }

// The database hands back an array that this function has to delete. Copying it into a vector
// first frees the callers from that duty; a category with no ids gives an empty vector, which they
// have to allow for.
std::vector<int32_t> categoryIds(database::SortType sort) {
  int32_t* ids = nullptr;
  uint32_t count = 0;
  database::gDatabase().unitTypeIdsInCategory(sort, ids, count);
  std::vector<int32_t> list(ids, ids + count);
  delete[] ids;
  return list;
}

// A random member; none from an empty list.
int32_t drawMember(const std::vector<int32_t>& list) {
  if (list.empty()) return -1;
  // The check above matters here: on an empty list size() - 1 would wrap round to a huge unsigned
  // bound.
  return list[random().randomUnsigned(core::kRandomTerrain, 0, static_cast<uint32_t>(list.size() - 1))];
}

void addDoor(PortalSpecList& exits, int32_t wall, int32_t slot) {
  addPortalSpec(exits, wall, slot, 0, 1.7f, 2.5f, -1.0f, 1, -1.0f);
}

// An exit on a random wall; with no way in to keep clear of, any unused wall.
void addRandomExit(const Room* roomLeft, const Portal* portal, float cellSize, const core::Vector3& size,
                   PortalSpecList& exits) {
  if (roomLeft && portal) {
    addRandomExitSpec(*roomLeft, *portal, cellSize, size, exits);
    return;
  }
  // With no wall to avoid, -1 is passed as the one to keep clear of. If no wall is free the door
  // goes on wall 0.
  int32_t wall = pickFreeWall(-1, exits);
  if (wall < 0) wall = 0;
  // Walls 1 and 3 run along x, the other two along z. A wall of one cell takes slot 0 without
  // using up a draw.
  const float length = wall == 1 || wall == 3 ? size.x : size.z;
  const int32_t n = metresToCells(cellSize, length);
  addDoor(exits, wall, n > 1 ? drawInt(0, n - 1) : 0);
}

void spawnFromList(Room& room, const std::vector<int32_t>& list, int32_t count, uint8_t flag) {
  // An empty list has nothing to draw from.
  if (list.empty()) return;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t type = drawMember(list);
    core::Vector3 at;
    randomPointInRoomBox(room, at);
    // Units stand upright and face a random way: only the turn about y is drawn.
    const core::Vector3 rotation{0.0f, drawFloat(0.0f, kTwoPi), 0.0f};
    spawnRoomUnit(room, type, at, rotation, kUnitScale, 1, flag, -1);
  }
}

// A vault springs low enough for its round to stay inside the box: a
// barrel's rise is half the span it covers, a cell's for the many-bay form.
float springHeight(const RoomPlan& plan, const core::Vector3& size, float cellSize) {
  float span = 0.0f;
  if (plan.ceilingStyle == 0x100) {
    span = cellSize;
  } else if (plan.ceilingStyle == 0x80 || plan.ceilingStyle == 0x200) {
    span = std::min(size.x, size.z);
  }
  // Never lower than half the height. With style 0x100, a 4.5 m room in 2 m cells springs at 4.5 -
  // 1 = 3.5 m; a 7 m room in 8 m cells would give 3 m and is held at 3.5 m. Other styles have no
  // span and keep the full height.
  return std::max(size.y - span * 0.5f, size.y * 0.5f);
}

// The room's floor counted in wall panels: w and nx go along x, d and nz along z. The default
// panel of 2 m stands when the room has no wall segments or a panel width near zero, so the
// divisions have a usable divisor.
struct PanelGrid {
  float p = 2.0f;  // panel size
  float w = 0.0f, d = 0.0f;
  int32_t nx = 0, nz = 0;
};

PanelGrid panelGrid(const Room& room) {
  PanelGrid g;
  if (room.wallSegments.count > 0 && room.wallSegments.items[0].panelWidth > kEpsilon) {
    g.p = room.wallSegments.items[0].panelWidth;
  }
  g.w = room.plan.box.max.x - room.plan.box.min.x;
  g.d = room.plan.box.max.z - room.plan.box.min.z;
  // Rounded and not truncated, so a side a hair short of a whole number of panels keeps its last
  // one. 16 by 20 m in 2 m panels gives 8 by 10.
  g.nx = static_cast<int32_t>(std::lround(g.w / g.p));
  g.nz = static_cast<int32_t>(std::lround(g.d / g.p));
  return g;
}

// Puts major objects at the centre, along the two long sides, or both, depending on the layout.
// Positions are measured from the room's corner. The room's height picks the category, large above
// 5 m and small otherwise.
void placeRoomObjects(Room& room, uint32_t layout) {
  const float height = room.plan.box.max.y - room.plan.box.min.y;
  const std::vector<int32_t> list =
      categoryIds(height > 5.0f ? database::SortType::kSortMajorObsLarge : database::SortType::kSortMajorObsSmall);
  if (list.empty()) return;
  const PanelGrid g = panelGrid(room);
  auto object = [&](float x, float z) {
    // A list of one needs no draw, so the random sequence is left where it was.
    const int32_t type = list.size() == 1 ? list[0] : drawMember(list);
    spawnRoomUnitAt(room, type, x, z, kNoRotation, kUnitScale);
  };
  // Lays two rows along the longer side, one panel in from each long wall; a room with equal sides
  // runs along z. In 16 by 20 m with 2 m panels, step 1 gives j from 1 to 9 with objects at x = 2
  // and x = 14, while step 2 keeps only the odd j, five pairs.
  auto rows = [&](int32_t step) {
    if (g.d < g.w) {
      for (int32_t i = 1; i <= g.nx - 1; i += step) {
        object(static_cast<float>(i) * g.p, g.p);
        object(static_cast<float>(i) * g.p, g.d - g.p);
      }
    } else {
      for (int32_t j = 1; j <= g.nz - 1; j += step) {
        object(g.p, static_cast<float>(j) * g.p);
        object(g.w - g.p, static_cast<float>(j) * g.p);
      }
    }
  };
  // Cases match the whole value, not single bits, so a layout with two bits combined falls through
  // to the default unless it is itself a named case.
  switch (layout) {
    case kLayoutOne:
    case kLayoutInterior:
    case kLayoutBays: object(g.w * 0.5f, g.d * 0.5f); break;
    case kLayoutBox: rows(1); break;
    case kLayoutInsideCorners: rows(2); break;
    case kLayoutLongWalls:
      object(g.w * 0.5f, g.d * 0.5f);
      rows(1);
      break;
    case kLayoutLongWallsAlternate:
      object(g.w * 0.5f, g.d * 0.5f);
      rows(2);
      break;
    default: break;  // two rows and ring place nothing
  }
}

void placeCorridorObjects(Room& room, uint32_t layout) {
  if (!(layout & kLayoutCorners)) return;
  const PanelGrid g = panelGrid(room);
  auto blinder = [&](float x, float z) {
    if (!(x < kEpsilon || z > 0.0f)) return;
    // The ceiling is measured at this very spot, as it need not be level, and the unit is set
    // halfway up.
    const float h = ceilingHeightAt(room, x, z, nullptr, true);
    spawnRoomUnit(room, kBlinder, {x, h * 0.5f, z}, kNoRotation, kUnitScale, 0, 1, -1);
  };
  if (g.w > g.d) {
    for (int32_t i = 1; i <= g.nx - 1; ++i) {
      blinder(static_cast<float>(i) * g.p, 0.0f);
      blinder(static_cast<float>(i) * g.p, g.d - g.p);
    }
  } else {
    for (int32_t j = 1; j <= g.nz - 1; ++j) {
      blinder(0.0f, static_cast<float>(j) * g.p);
      blinder(g.w - g.p, static_cast<float>(j) * g.p);
    }
  }
}

}  // namespace

// Gives the wall on the side of the portal that belongs to the room left, not the new room's own
// wall; that one is the opposite direction. A missing room, portal or side gives -1, which the
// group builders turn into an early return.
int32_t wallInRoomLeft(const Room* roomLeft, const Portal* portal) {
  if (!roomLeft || !portal) return -1;
  const PortalSide* side = nearPortalSide(portal, roomLeft->id());
  return side ? side->wallIndex : -1;
}

// The lowest set bit wins, so 6 counts as 2. A value with none of the five bits counts as 4, which
// means callers can rely on getting one of the five.
uint32_t sizeClassBit(uint32_t sizeClass) {
  for (uint32_t bit : {1u, 2u, 4u, 8u, 16u}) {
    if (sizeClass & bit) return bit;
  }
  return 4;
}

float corridorWidthOfClass(uint32_t sizeClass) {
  switch (sizeClassBit(sizeClass)) {
    case 1: return 1.5f;
    case 2: return 2.0f;
    case 8: return 6.0f;
    case 16: return 12.0f;
    // This is class 4, the only value of sizeClassBit without a case of its own. The same holds
    // for the default heights below.
    default: return 8.0f;
  }
}

// Each call makes a new draw, so two calls for one class give different heights. Callers keep the
// result and use it for the whole room or group.
float corridorHeightOfClass(uint32_t sizeClass) {
  switch (sizeClassBit(sizeClass)) {
    case 1: return drawFloat(2.1f, 2.3f);
    case 2: return drawFloat(2.3f, 2.7f);
    case 8: return drawFloat(3.7f, 7.0f);
    case 16: return drawFloat(12.0f, 16.0f);
    default: return drawFloat(4.0f, 6.2f);
  }
}

// A slot is taken by an exit already listed or by a way in. The list of pairs describes portals
// from the neighbour's side, so the wall is turned round before it is compared. Pairs without a
// room or portal are passed over.
bool isSlotTaken(int32_t wall, int32_t slot, int32_t cellCount, const PortalSpecList& exits,
                 const EntryPairList& pairs) {
  for (uint32_t k = 0; k < exits.count; ++k) {
    if (exits.items[k].wall == wall && exits.items[k].slot == slot) return true;
  }
  for (uint32_t k = 0; k < pairs.count; ++k) {
    const EntryPair& pair = pairs.items[k];
    if (!pair.fromRoom || !pair.portal) continue;
    const PortalSide* near = nearPortalSide(pair.portal, pair.fromRoom->id());
    const PortalSide* far = farPortalSide(pair.portal, pair.fromRoom->id());
    if (!near || !far || oppositeDirection(near->wallIndex) != wall) continue;
    // A negative slot on the far side stands for the middle of the wall: with four cells it blocks
    // slot 2.
    const int32_t at =
        far->slotIndex < 0 ? static_cast<int32_t>(std::lround(static_cast<float>(cellCount) * 0.5f)) : far->slotIndex;
    if (at == slot) return true;
  }
  return false;
}

// Aims at doors for half the wall cells still free. A room of 24 by 36 m in 12 m cells has 2 and 3
// cells a side, 10 round the room; less one exit and one way in leaves 8, so 4 doors. More
// openings than cells gives a negative count and the loop does not run.
void placeRandomDoors(int32_t kind, float cellSize, const core::Vector3& size, PortalSpecList& exits,
                      const EntryPairList& pairs) {
  if (kind == kKindEntry || kind == kKindStorage) return;
  const int32_t nx = metresToCells(cellSize, size.x);
  const int32_t nz = metresToCells(cellSize, size.z);
  const auto doors = static_cast<int32_t>(
      static_cast<float>((nx + nz) * 2 - static_cast<int32_t>(exits.count) - static_cast<int32_t>(pairs.count)) * 0.5f);
  for (int32_t door = 0; door < doors; ++door) {
    // Ten tries and then this door is given up. A crowded room may thus end with fewer doors than
    // planned, but the search cannot run on without end.
    for (int tries = 0; tries < 10; ++tries) {
      const int32_t wall = drawInt(0, 3);
      const int32_t cells = wall == 1 || wall == 3 ? nx : nz;
      const int32_t slot = drawInt(0, cells - 1);
      // The neighbours are tested as well, so a new door keeps one free cell between itself and
      // the next opening on that wall. Neighbours round a corner are not looked at.
      if (isSlotTaken(wall, slot, cells, exits, pairs) || isSlotTaken(wall, slot - 1, cells, exits, pairs) ||
          isSlotTaken(wall, slot + 1, cells, exits, pairs)) {
        continue;
      }
      // The door joins exits at once, so the following ones keep clear of it too; the number of
      // doors was fixed before the loop.
      addDoor(exits, wall, slot);
      break;
    }
  }
}

namespace {
bool hasFurnishingTable(int32_t kind) { return (kind >= 0 && kind <= 18) || kind == 29; }
}  // namespace

// Maps a number from 0 to 1 onto a layout through running totals, without drawing anything itself.
// For kinds 0 to 4, u = 0.5 is past 0.4 but below 0.6 and gives kLayoutBox, a share of one in
// five. The layout table has one entry more than the limits, for u from 0.96 up.
uint32_t furnishingLayoutFor(int32_t kind, float u) {
  if (kind >= 0 && kind <= 4) {
    static constexpr float kBelow[9] = {0.3f, 0.4f, 0.6f, 0.8f, 0.83f, 0.86f, 0.89f, 0.93f, 0.96f};
    static constexpr uint32_t kLayout[10] = {
        kLayoutNone, kLayoutOne,      kLayoutBox,  kLayoutInsideCorners, kLayoutTwoRows,
        kLayoutRing, kLayoutInterior, kLayoutBays, kLayoutLongWalls,     kLayoutLongWallsAlternate};
    for (int k = 0; k < 9; ++k) {
      if (u < kBelow[k]) return kLayout[k];
    }
    return kLayout[9];
  }
  // Kinds 0 to 4 have returned by now, so this serves 5 to 18 and 29. A u of 0.85 gives
  // kLayoutCorners, a share of one in ten.
  if (hasFurnishingTable(kind)) {
    if (u < 0.1f) return kLayoutNone;
    if (u < 0.35f) return kLayoutAll;
    if (u < 0.8f) return kLayoutAllCrossbeam;
    if (u < 0.9f) return kLayoutCorners;
    return kLayoutWalls;
  }
  return kLayoutNone;
}

uint32_t pickFurnishingLayout(int32_t kind) {
  // Kinds without a table return before the draw and leave the random sequence alone.
  if (!hasFurnishingTable(kind)) return kLayoutNone;
  return furnishingLayoutFor(kind, uniform());
}

float strongholdWallThickness(const core::Vector3& size) {
  const float a = std::max(size.x, size.z);
  const float b = std::min(size.x, size.z);
  // A clearly oblong room is judged by its short side, a nearly square one by its long side. A 36
  // by 2 m corridor counts as 2 m and gets 0.1, while 7 by 8 m counts as 8 m and gets 0.9. Testing
  // a first avoids dividing by zero.
  const float length = a > 0.0f && b / a <= 0.8f ? b : a;
  if (length > 7.0f) return 0.9f;
  if (length > 5.0f) return 0.5f;
  if (length > 3.0f) return 0.25f;
  return 0.1f;
}

bool isStrongholdGroupKind(int32_t kind) {
  // The range test needs the kinds from kKindJogLeftEW to kKindLoopDown to stay together in number
  // order; a new kind put between them becomes a group here. strongholdGroupCount relies on the
  // same order.
  return kind == kKindCluster || (kind >= kKindJogLeftEW && kind <= kKindLoopDown) || kind == kKindStairSpiral;
}

// What a group takes off the main path's room count, which is not the number of pieces it has. A
// cluster counts half its rooms, so 7 count 3 and a single one still counts 1. The spiral stair
// counts 0.
int32_t strongholdGroupCount(int32_t kind, int32_t roomsBuilt) {
  if (kind >= kKindJogLeftEW && kind <= kKindCross) return 1;
  if (kind >= kKindLoop && kind <= kKindLoopDown) return 2;
  if (kind == kKindCluster) return std::max(roomsBuilt / 2, 1);
  return 0;
}

// Picks the builder for a group kind. Paired kinds share one builder and differ in the flags
// worked out here: the axis for corridors, left or right for jogs, up or down for stair loops.
// Returns the builder's count, or 0 for a kind that is no group.
int32_t StrongholdGenerator::buildStrongholdGroup(int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                                                  int32_t culture) {
  outRoomId = -1;
  switch (kind) {
    case kKindCluster: return buildClusterRoom(*this, outRoomId, roomLeft, portal, culture);
    case kKindJogLeftEW:
    case kKindJogRightEW:
      return buildJogCorridor(*this, outRoomId, kind, roomLeft, portal, culture, true, kind == kKindJogLeftEW);
    case kKindJogLeftNS:
    case kKindJogRightNS:
      return buildJogCorridor(*this, outRoomId, kind, roomLeft, portal, culture, false, kind == kKindJogLeftNS);
    case kKindUTurnEW:
    case kKindUTurnNS:
      return buildUTurnCorridor(*this, outRoomId, kind, roomLeft, portal, culture, kind == kKindUTurnEW);
    case kKindTShapeEW:
    case kKindTShapeNS: return buildTCorridor(*this, outRoomId, kind, roomLeft, portal, culture, kind == kKindTShapeEW);
    case kKindCross: return buildCrossCorridor(*this, outRoomId, kind, roomLeft, portal, culture);
    case kKindLoop: return buildLoopCorridor(*this, outRoomId, kind, roomLeft, portal, culture);
    case kKindLoopUp:
    case kKindLoopDown:
      return buildLoopStairCorridor(*this, outRoomId, kind, roomLeft, portal, culture, kind == kKindLoopUp);
    case kKindStairSpiral: return buildSpiralStair(*this, outRoomId, roomLeft, portal, culture);
    default: return 0;
  }
}

void StrongholdGenerator::buildStrongholdRoom(int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                                              int32_t culture) {
  outRoomId = -1;
  // The kind is noted before anything is built, so it is on record even if the attempt comes to
  // nothing, and a kKindStairInternal is kept here under its own number.
  builtKinds.push_back(kind);
  if (isStrongholdGroupKind(kind)) {
    const bool fromMain = portal && portal->mainPath;
    const int32_t rooms = buildStrongholdGroup(outRoomId, kind, roomLeft, portal, culture);
    // A corridor group entered on the wrong axis builds nothing but still
    // counts; a cluster with no room left counts nothing.
    if (fromMain && (outRoomId != -1 || kind != kKindCluster)) countDownRooms(strongholdGroupCount(kind, rooms));
    return;
  }
  PortalSpecList exits{16};
  uint32_t layout = kLayoutNone;
  float heightOffset = 0.0f;
  float cell = 8.0f;
  core::Vector3 size{0.0f, 0.0f, 0.0f};
  const uint32_t bit = sizeClassBit(sizeClass);
  // With no portal this is false, so a room without a way in is treated like one on the main path
  // and given its exits.
  const bool offMain = portal && !portal->mainPath;
  switch (kind) {
    case kKindEntry: {
      size = {24.0f, drawFloat(3.7f, 7.0f), 32.0f};
      layout = kLayoutTwoRows;
      const int32_t wall = pickFreeWall(-1, exits);
      addDoor(exits, wall, middleSlotOnWall(wall, 8.0f, size));
      break;
    }
    case kKindGeneral: {
      if (bit == 16) {
        size = {24.0f, drawFloat(4.0f, 6.2f), 36.0f};
        cell = 12.0f;
      } else {
        size = {16.0f, drawFloat(4.0f, 6.2f), 20.0f};
      }
      int32_t count = 0;
      if (offMain) {
        const float u = uniform();
        // A side room gets no exit in 30 cases out of 100, one in 50 and two in 20. On the main
        // path there is one, and a second in 40 out of 100, so the path can go on from here.
        count = u < 0.3f ? 0 : u < 0.8f ? 1 : 2;
      } else {
        count = 1;
      }
      for (int32_t k = 0; k < count; ++k) addRandomExit(roomLeft, portal, cell, size, exits);
      if (!offMain && uniform() < 0.4f) addRandomExit(roomLeft, portal, cell, size, exits);
      break;
    }
    case kKindStorage:
      size = {8.0f, drawFloat(4.0f, 6.2f), 8.0f};
      // placeRandomDoors skips this kind, so off the main path it is a dead end by design; on the
      // main path this exit is what lets the path go on.
      if (!offMain) addRandomExit(roomLeft, portal, cell, size, exits);
      break;
    case kKindGreatRoom: {
      size = {36.0f, drawFloat(9.0f, 12.0f), 48.0f};
      cell = 12.0f;
      layout = pickFurnishingLayout(kKindGreatRoom);
      layout = pickFurnishingLayout(kKindGreatRoom);
      const int32_t n = drawInt(1, 2);
      // The room left's wall turned round is the wall of this room that holds the way in;
      // pickFreeWall is told to keep the exits off it.
      const int32_t facing = oppositeDirection(wallInRoomLeft(roomLeft, portal));
      for (int32_t k = 0; k < n; ++k) {
        PortalSpec spec;
        initPortalSpec(spec);
        spec.width = 1.7f;
        spec.height = 2.5f;
        spec.wall = pickFreeWall(facing, exits);
        spec.slot = middleSlotOnWall(spec.wall, 12.0f, size);
        spec.level = 0;
        core::appendToArray(exits, spec);
      }
      break;
    }
    case kKindCorridorEW:
    case kKindCorridorNS: {
      const float width = corridorWidthOfClass(sizeClass);
      const float height = corridorHeightOfClass(sizeClass);
      const bool ew = kind == kKindCorridorEW;
      if (bit == 16) {
        size = ew ? core::Vector3{84.0f, height, 12.0f} : core::Vector3{12.0f, height, 84.0f};
        cell = 12.0f;
      } else {
        size = ew ? core::Vector3{36.0f, height, width} : core::Vector3{width, height, 36.0f};
        cell = width;
      }
      layout = pickFurnishingLayout(kind);
      if (roomLeft && portal) addEntrySpec(*roomLeft, *portal, cell, size, exits);
      break;
    }
    case kKindStair:
    case kKindStairInternal: {
      // Single stairs go down by 4 m; a positive offset would climb.
      heightOffset = -4.0f;
      const float width = corridorWidthOfClass(sizeClass);
      const float height = corridorHeightOfClass(sizeClass);
      const int32_t wall = wallInRoomLeft(roomLeft, portal);
      // The stair has to be long in the direction it is entered. Walls 0 and 2 make it long in x,
      // the others in z, and so does the -1 of a missing portal.
      if (wall == 0 || wall == 2) {
        switch (bit) {
          case 1:
            size = {kind == kKindStair ? 9.0f : 8.0f, height, 1.5f};
            cell = 1.5f;
            break;
          case 2:
            size = {8.0f, height, 2.0f};
            cell = 2.0f;
            break;
          case 8:
            size = {18.0f, height, 6.0f};
            cell = 6.0f;
            break;
          case 16:
            size = {24.0f, height, 12.0f};
            cell = 12.0f;
            break;
          default: size = {8.0f, height, 8.0f}; break;
        }
      } else {
        switch (bit) {
          case 1:
          case 2:
            size = {width, height, 8.0f};
            cell = width;
            break;
          case 8:
            size = {6.0f, height, 18.0f};
            cell = 6.0f;
            break;
          case 16:
            size = {12.0f, height, 24.0f};
            cell = 12.0f;
            break;
          default: size = {8.0f, height, 8.0f}; break;
        }
      }
      if (roomLeft && portal) addEntrySpec(*roomLeft, *portal, cell, size, exits);
      // From here on both stair kinds are one, so the body has a single kind to test for.
      kind = kKindStair;
      break;
    }
    default: return;
  }
  // A side branch whose count ran out ends here.
  const bool branchEnd = offMain && portal->branchRoomsLeft < 1;
  // Dropping the planned exits is what stops the branch from growing on.
  if (branchEnd) exits.count = 0;
  EntryPairList pairs{16};
  addEntryPair(pairs, roomLeft, portal);
  // Doors in the room that closes a branch would open it again, for ever.
  if (!(branchEnd && kind == kKindGeneral)) placeRandomDoors(kind, cell, size, exits, pairs);
  // The negative wall thickness asks the body to work one out from the size.
  buildStrongholdRoomBody(outRoomId, kind, pairs, culture, cell, size, exits, -1.0f, heightOffset, false, false,
                          layout);
  freeArrayStorage(pairs);
  freeArrayStorage(exits);
}

// Builds one room from a finished description: size, cell, exits and ways in must be settled
// beforehand. The steps depend on their order, as ceiling style decides height, height decides the
// box, and the outline and openings are made from the plan. outRoomId stays -1 when there is no
// current instance.
void StrongholdGenerator::buildStrongholdRoomBody(int32_t& outRoomId, int32_t kind, EntryPairList& pairs,
                                                  int32_t culture, float cellSize, const core::Vector3& givenSize,
                                                  PortalSpecList& exits, float wallThickness, float heightOffset,
                                                  bool mainPathFlag, bool followFlag, uint32_t layout) {
  outRoomId = -1;
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  // 1.
  Room& room = *instance->createRoom();
  RoomPlan& plan = room.plan;
  plan.roomType = kind;
  plan.roomFlags = kAreaTypeStronghold;
  // Taken before the draws below, so it is the state that the opening style and the spawns start
  // from.
  plan.terrainState = random().randomChannelState(core::kRandomTerrain);
  // 2.
  const CultureRecord* cultureRecord = cultureAt(culture);
  const LocaleDescription* locale = currentLocaleDescription();
  if (cultureRecord) applyCultureParams(*cultureRecord, plan);
  if (locale) applyCultureParams(*locale, plan);
  applyCultureParams(*this, plan);
  core::Vector3 size = givenSize;
  const int32_t nx = metresToCells(cellSize, size.x);
  const int32_t nz = metresToCells(cellSize, size.z);
  const bool square = std::fabs(size.x - size.z) < kEpsilon;
  // 3.
  if (!square && !(nx == 1 && nz == 1)) {
    // Three in ten get the arch, sized from the room: half a cell wide and six tenths of the
    // height, so 8 m cells and 5 m of height give 4 by 3 m. Square rooms and single cells skip the
    // draw.
    if (uniform() < 0.3f) {
      plan.openingStyle = 8;
      plan.archWidth = cellSize * 0.5f;
      plan.archDepth = 0.5f;
      plan.archHeight = size.y * 0.6f;
    } else {
      plan.openingStyle = 2;
    }
  }
  // 4.
  if (kind == kKindStair) {
    // Stairs take neither columns nor the extra height given to the vaulted rooms below.
    plan.floorStyle = 8;
    plan.ceilingStyle = 0x40000;
  } else {
    if (square) {
      plan.ceilingStyle = nx == 1 ? 0x80 : 0x100;
    } else {
      // An oblong room one cell wide gets 0x200, a larger one 0x100. So a 36 by 2 m corridor in 2
      // m cells has 0x200, and springHeight then takes its short side as the span.
      plan.ceilingStyle = nx == 1 || nz == 1 ? 0x200 : 0x100;
    }
    const bool barrels = plan.ceilingStyle == 0x100 || plan.ceilingStyle == 0x80;
    // Corridors in 1.5 m cells get no columns. Elsewhere the radius is a tenth of the cell, 0.8 m
    // for 8 m cells.
    if (barrels || (plan.ceilingStyle == 0x200 && cellSize > 1.5f)) {
      plan.columnRadius = cellSize * 0.1f;
      plan.columnLayout = barrels ? kLayoutAll : kLayoutLongWalls;
      plan.columnStyle = 4;
      plan.columnCapitalStyle = 4;
      plan.columnBaseStyle = 4;
    }
    // The extra 2 m has to be added before the plan is sized, since box and spring height are both
    // worked out from size.y.
    if (barrels) size.y += 2.0f;
  }
  // 5.
  plan.wallThickness = wallThickness >= 0.0f ? wallThickness : strongholdWallThickness(size);
  plan.size = size;
  // 6.
  sizeRoomPlan(plan, size.x, size.z, size.y, heightOffset);
  // Sets the top from the floor plus the full height once sizeRoomPlan has run, and keeps the
  // outer box half a metre above it.
  plan.box.max.y = plan.box.min.y + size.y;
  plan.outerBox.max.y = plan.box.max.y + 0.5f;
  // The field holds a height in metres here, whatever its name suggests. springHeight reads the
  // ceiling style, so that has to be chosen first.
  plan.ceilingSpanAngle = springHeight(plan, size, cellSize);
  applyTerrainQuality(plan);
  WallSegmentList walls{16};
  WallOpeningList openings{16};
  std::vector<int32_t> portalIds;
  buildRoomOutline(nullptr, plan, cellSize, walls);
  float stairTrend = heightOffset;
  completeRoomPlan(nullptr, plan, stairTrend, room);
  assembleRoomOpenings(room, exits, pairs, portalIds, openings, walls, cultureRecord, locale, stairTrend);
  // 7.
  finishRoom(room, portalIds, openings, walls, false);
  if (!(plan.columnLayout & 1)) placeClutter(room);
  // 8.
  markMainPath(room, room.portalIds, kind, mainPathFlag, followFlag, pairs);
  // 9.
  core::Vector3 at, rotation;
  placeAtRoomPosition(room, kTorch, kTorchPositions, at, rotation);
  // 10.
  if (!(layout & kLayoutNone)) {
    // The two masks part the room layouts from the corridor ones. The first is tested first, so a
    // value with bits in both goes to placeRoomObjects alone.
    if (layout & (0xfeu | 0x300u)) {
      placeRoomObjects(room, layout);
    } else if (layout & 0x3c00u) {
      placeCorridorObjects(room, layout);
    }
  }
  // 11., 12.
  spawnFromList(room, categoryIds(database::SortType::kSortVermin), drawInt(1, 5), 1);
  // The count is drawn as an argument, so it uses up a random number even when the category turns
  // out empty and nothing is spawned.
  spawnFromList(room, categoryIds(database::SortType::kSortAnkleBiter), drawInt(0, 3), 2);
  spawnFromList(room, categoryIds(database::SortType::kSortMonsters), drawInt(0, 3), 2);
  // 13.
  outRoomId = room.id();
}

}  // namespace world

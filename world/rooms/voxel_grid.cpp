/*
 * Lays a grid of one-metre cells over a room and keeps, per cell, the walls, doors and units found
 * there. buildVoxelGrid comes first, since it sets the counts and the margin that every index is
 * worked out from; fillOutlineVoxels and markPortalVoxels then mark the fresh cells. From there
 * updateUnitVoxels moves units between cells as they walk, and findFreeVoxel reads the door marks
 * and unit lists to choose a spot for a new object. Points become cells through voxelIndexAt,
 * strict where a point outside must be refused and lenient where some cell must be had. Most entry
 * points return early when the grid has not been built.
 */
#include "world/rooms/voxel_grid.h"

#include <algorithm>
#include <cmath>

#include "core/format_string.h"
#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"
#include "world/rooms/room_units.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr int32_t kRoomTypeStair = 19;
constexpr int32_t kFirstOutdoorRoomType = 22;  // courtyard up to forest
constexpr int32_t kLastOutdoorRoomType = 27;
constexpr uint32_t kFloorHeightMap = 16;
constexpr uint32_t kPlacementAttempts = 10;
constexpr float kCellEdge = 0.01f;

// A room without wall segments gets a shared default segment, so thickness and panel height can be
// read without a check at each caller.
const WallSegment& firstWall(const Room& room) {
  static const WallSegment kDefault{};
  return room.wallSegments.count ? room.wallSegments.items[0] : kDefault;
}

int32_t layerCount(const Room& room) { return std::max(room.plan.storeys, 1); }

// Must stay the height buildVoxelGrid gives the cell boxes, or a point's layer and its cell's box
// would disagree.
float layerHeight(const Room& room) { return firstWall(room).panelHeight; }

// A coordinate's cell, clamped into 0 .. count - 1; NaN goes to 0.
int32_t clampedCell(float v, int32_t count) {
  // Written as a negated comparison so that NaN, which fails every comparison, takes this exit and
  // never reaches the cast.
  if (!(v >= 1.0f)) return 0;
  if (v >= static_cast<float>(count)) return count - 1;
  return static_cast<int32_t>(v);
}

// Same order as the loops of buildVoxelGrid. In a grid of 10 by 8 cells, x 3, z 2, layer 1 gives
// (1 * 8 + 2) * 10 + 3 = 103.
size_t cellIndex(const Room& room, int32_t x, int32_t z, int32_t layer) {
  return (static_cast<size_t>(layer) * static_cast<size_t>(room.voxelCounts[1]) + static_cast<size_t>(z)) *
             static_cast<size_t>(room.voxelCounts[0]) +
         static_cast<size_t>(x);
}

bool gridReady(const Room& room) {
  return room.voxelCounts[0] > 0 && room.voxelCounts[1] > 0 &&
         room.voxels.size() >=
             static_cast<size_t>(room.voxelCounts[0]) * room.voxelCounts[1] * static_cast<size_t>(layerCount(room));
}

// Needed for cells remembered by a unit, which need not fit this room's grid.
bool inGrid(const Room& room, int32_t x, int32_t z, int32_t layer) {
  return x >= 0 && z >= 0 && layer >= 0 && x < room.voxelCounts[0] && z < room.voxelCounts[1] &&
         layer < layerCount(room);
}

void markCellOnWall(Room& room, const Vector3& point, uint32_t wallIndex) {
  int32_t x, z, layer;
  // A wall point that the strict lookup refuses is pulled to the nearest border cell, so it still
  // leaves a mark.
  if (!voxelIndexAt(room, point, x, z, layer, true)) voxelIndexAt(room, point, x, z, layer, false);
  Voxel& cell = voxelAt(room, x, z, layer);
  // This state is also what stops the inward scans of fillOutlineVoxels.
  cell.state = kVoxelInside;
  // Sample points lie half a metre apart, so one wall often hits the same cell twice; its index is
  // stored once.
  if (std::find(cell.walls.begin(), cell.walls.end(), wallIndex) == cell.walls.end()) cell.walls.push_back(wallIndex);
  cell.wall = 1;
}

void markDoorLenient(Room& room, const Vector3& point) {
  int32_t x, z, layer;
  voxelIndexAt(room, point, x, z, layer, false);
  voxelAt(room, x, z, layer).door = 1;
}

// Height is left as it is. std::clamp needs min not above max, so the room box must be well
// formed.
Vector3 clampIntoRoomBox(const Room& room, Vector3 p) {
  const BoundingBox& box = room.plan.box;
  p.x = std::clamp(p.x, box.min.x, box.max.x);
  p.z = std::clamp(p.z, box.min.z, box.max.z);
  return p;
}

const WallSegment& wallOfSide(const Room& room, const PortalSide& side) {
  static const WallSegment kDefault{};
  return side.wallIndex >= 0 && static_cast<uint32_t>(side.wallIndex) < room.wallSegments.count
             ? room.wallSegments.items[side.wallIndex]
             : kDefault;
}

// The bounds are widened because index and box are computed separately and rounding can put a
// point just past its cell's face. A point at x 4.0 is accepted by both the cell 3 to 4 and the
// cell 4 to 5. Height is not tested.
bool withinCell(const Voxel& voxel, const Vector3& p) {
  return voxel.box.min.x - kCellEdge < p.x && p.x < voxel.box.max.x + kCellEdge && voxel.box.min.z - kCellEdge < p.z &&
         p.z < voxel.box.max.z + kCellEdge;
}

void removeFirst(std::vector<int32_t>& ids, int32_t id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it != ids.end()) ids.erase(it);
}

// Every random choice here draws from the terrain channel, so adding, dropping or reordering a
// draw shifts the results of those after it.
core::RandomChannels& channels() { return core::gRandomChannels(); }
float uniform() { return channels().randomUniform(core::kRandomTerrain); }
int32_t drawFromOne(int32_t hi) { return channels().randomInt(core::kRandomTerrain, 1, hi); }
int32_t halfOrOne(int32_t n) { return n <= 1 ? 1 : n / 2; }

// The cell a room position asks for; false for a position no rule handles.
bool cellForPosition(uint32_t bit, int32_t nx, int32_t nz, int32_t& x, int32_t& z) {
  switch (bit) {
    case kPositionAgainstWall:
    case kPositionLeftSideOfDoor:
    case kPositionRightSideOfDoor:
      x = drawFromOne(nx - 2);
      z = uniform() >= 0.5f ? nz - 2 : 1;
      return true;
    case kPositionAwayFromWall:
      x = nx <= 1 ? 1 : drawFromOne(nx - 2);
      z = uniform() >= 0.5f ? nz - 2 : (nz > 2 ? 2 : 1);
      return true;
    case kPositionCorner: {
      // Two separate statements fix which draw decides x and which decides z; inside one
      // expression the order could be left to the compiler.
      const float u1 = uniform();
      const float u2 = uniform();
      x = u1 >= 0.5f ? nx - 2 : 1;
      z = u2 >= 0.5f ? nz - 2 : 1;
      return true;
    }
    case kPositionCenterOfRoom:
      // With nx 10 this gives 1 + 11 / 2 = 6 in integer division. With nx 2 it gives 2, past the
      // last cell, which findFreeVoxel clamps back to 1.
      x = 1 + (nx + 1) / 2;
      z = 1 + (nz + 1) / 2;
      return true;
    case kPositionCenterOfWall: {
      // One draw picks one of four sides with equal chance. In a grid of 10 by 8, a draw of 0.6
      // takes the third branch and gives x 8, z 4.
      const float u = uniform();
      if (u < 0.25f) {
        x = 1;
        z = halfOrOne(nz);
      } else if (u < 0.5f) {
        x = halfOrOne(nx);
        z = 1;
      } else if (u < 0.75f) {
        x = nx - 2;
        z = halfOrOne(nz);
      } else {
        x = halfOrOne(nx);
        z = nz - 2;
      }
      return true;
    }
    default: return false;
  }
}

int32_t directionOfCell(int32_t x, int32_t z, int32_t nx, int32_t nz) {
  const float fx = static_cast<float>(x) / static_cast<float>(nx);
  const float fz = static_cast<float>(z) / static_cast<float>(nz);
  if (fx < 0.5f && fz < 0.5f) return fx < fz ? 0 : 3;
  if (fx < 0.5f) return 1;
  if (fz < 0.5f) return 2;
  return fx <= fz ? 2 : 1;
}

}  // namespace

void buildVoxelGrid(Room& room) {
  // Swapping with an empty vector gives the memory back and drops all marks and unit lists, so
  // outline, portals and units have to be entered again afterwards.
  std::vector<Voxel>().swap(room.voxels);
  const WallSegment& first = firstWall(room);
  // Kept on the room because voxelIndexAt adds it to each point. Indices and boxes therefore match
  // when the outer box starts at minus this margin.
  room.voxelMargin = first.thickness;
  const BoundingBox& outer = room.plan.outerBox;
  const float margin2 = 2.0f * room.voxelMargin;
  // Truncation plus one covers a partial last cell: a width of 10.4 with a margin of 0.2 gives
  // 10.8, so 11 cells.
  room.voxelCounts[0] = static_cast<int32_t>(outer.max.x - outer.min.x + margin2) + 1;
  room.voxelCounts[1] = static_cast<int32_t>(outer.max.z - outer.min.z + margin2) + 1;
  const int32_t layers = layerCount(room);
  const float h = first.panelHeight;
  room.voxels.resize(static_cast<size_t>(room.voxelCounts[0]) * room.voxelCounts[1] * layers);
  size_t n = 0;
  for (int32_t layer = 0; layer < layers; ++layer) {
    for (int32_t z = 0; z < room.voxelCounts[1]; ++z) {
      for (int32_t x = 0; x < room.voxelCounts[0]; ++x) {
        BoundingBox& box = room.voxels[n++].box;
        box.min = {outer.min.x + static_cast<float>(x), outer.min.y + layer * h, outer.min.z + static_cast<float>(z)};
        box.max = {box.min.x + 1.0f, box.min.y + h, box.min.z + 1.0f};
      }
    }
  }
}

// No bounds check: an index outside the grid is undefined behaviour, so take indices from
// voxelIndexAt or test them with inGrid.
Voxel& voxelAt(Room& room, int32_t x, int32_t z, int32_t layer) { return room.voxels[cellIndex(room, x, z, layer)]; }

bool voxelIndexAt(const Room& room, const Vector3& point, int32_t& x, int32_t& z, int32_t& layer, bool strict) {
  const float m = room.voxelMargin;
  const int32_t type = room.plan.roomType;
  const float h = layerHeight(room);
  float ly = 0.0f;
  // Outdoor rooms, stairs and points below zero stay on layer 0 whatever their height. Elsewhere
  // height is divided by the storey height: 4 at a storey of 3 gives 1.33, layer 1. With the
  // height-map bit set, the floor's minimum is added first, so a minimum of -1.5 makes that 0.83,
  // layer 0.
  if (!((type >= kFirstOutdoorRoomType && type <= kLastOutdoorRoomType) || point.y < 0.0f || type == kRoomTypeStair)) {
    ly = (room.plan.floorStyle & kFloorHeightMap) ? (room.plan.floorHeightMin + point.y) / h : point.y / h;
  }
  if (strict) {
    // NaN fails this test too. On false the three outputs are left unwritten, so callers must not
    // read them.
    if (!(-m <= point.x && -m <= point.z)) return false;
    const float fx = point.x + m;
    const float fz = point.z + m;
    // Compared before the truncation, so that no point far outside overflows it.
    if (!(fx < static_cast<float>(room.voxelCounts[0]) && fz < static_cast<float>(room.voxelCounts[1]) && ly >= 0.0f &&
          ly < static_cast<float>(layerCount(room)))) {
      return false;
    }
    x = static_cast<int32_t>(fx);
    z = static_cast<int32_t>(fz);
    layer = static_cast<int32_t>(ly);
    return true;
  }
  // Lenient indices stay inside the grid on both ends, so callers never
  // index outside it whatever point they pass.
  x = clampedCell(point.x + m, room.voxelCounts[0]);
  z = clampedCell(point.z + m, room.voxelCounts[1]);
  layer = clampedCell(ly, layerCount(room));
  return true;
}

void fillOutlineVoxels(Room& room) {
  if (!gridReady(room)) return;
  for (uint32_t i = 0; i < room.wallSegments.count; ++i) {
    const WallSegment& wall = room.wallSegments.items[i];
    const Vector3 p0 = wall.start;
    const Vector3 d = {wall.end.x - p0.x, wall.end.y - p0.y, wall.end.z - p0.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = 0.5f / length;  // a wall of no length has an infinite step: only its start
    for (uint32_t k = 0;; ++k) {
      // A wall 2 long has a step of 0.25 and is sampled at t 0, 0.25, 0.5, 0.75 and 1. Half-metre
      // spacing is finer than a cell, so no long gap opens in the outline.
      const float t = static_cast<float>(k) * step;
      if (!(t <= 1.0f)) break;
      markCellOnWall(room, {p0.x + d.x * t, p0.y + d.y * t, p0.z + d.z * t}, i);
      // A length that overflows to infinity makes the step 0; t would then stay 0 and the loop
      // would never end.
      if (k > 0 && !(step > 0.0f)) break;
    }
  }
  const int32_t nx = room.voxelCounts[0];
  // Each row is scanned from both ends up to its first wall cell, and what remains between is
  // inside. In a row of 8 with walls at 2 and 5, cells 0, 1, 6 and 7 become outside, 3 and 4
  // inside. A row without walls is outside throughout. The walls must be marked before this.
  for (int32_t z = 0; z < room.voxelCounts[1]; ++z) {
    for (int32_t x = 0; x < nx && voxelAt(room, x, z, 0).state != kVoxelInside; ++x) {
      voxelAt(room, x, z, 0).state = kVoxelOutside;
    }
    for (int32_t x = nx - 1; x >= 0 && voxelAt(room, x, z, 0).state != kVoxelInside; --x) {
      voxelAt(room, x, z, 0).state = kVoxelOutside;
    }
    for (int32_t x = 0; x < nx; ++x) {
      Voxel& cell = voxelAt(room, x, z, 0);
      if (cell.state == kVoxelUnclassified) cell.state = kVoxelInside;
    }
  }
}

void markPortalVoxels(Room& room) {
  if (!gridReady(room)) return;
  DungeonInstance* instance = gDungeonRegistry().current();
  const int32_t id = room.id();
  for (int32_t portalId : room.portalIds) {
    Portal* portal = portalAt(instance, portalId);
    PortalSide* side = nearPortalSide(portal, id);
    if (!side) continue;
    Vector3 a = portalSideCenter(*side);
    Vector3 b = a;
    int32_t x, z, layer;
    // A portal whose centre lies outside the grid is passed over entirely, including the joining
    // and door placement below.
    if (!voxelIndexAt(room, a, x, z, layer, true)) continue;
    voxelAt(room, x, z, layer).door = 1;
    // One step along the normal each way keeps the cells before the opening free too. For a centre
    // at z 0, a unit normal along z and a box from 0 to 8, the points land at z 1 and, clamped, at
    // z 0.
    a = clampIntoRoomBox(room, {a.x + side->wallNormal.x, a.y + side->wallNormal.y, a.z + side->wallNormal.z});
    b = clampIntoRoomBox(room, {b.x - side->wallNormal.x, b.y - side->wallNormal.y, b.z - side->wallNormal.z});
    markDoorLenient(room, a);
    markDoorLenient(room, b);

    // Companions are not joined on their own; the loop below fits them from their main portal,
    // after that one has been joined.
    if (portal->companion || !joinPortalSides(*portal)) continue;
    const WallSegment& wall = wallOfSide(room, *side);
    placeFlaggedPortalDoor(*portal, &wall);
    for (int32_t otherId : room.portalIds) {
      Portal* other = portalAt(instance, otherId);
      if (!other || !other->companion || other->mainPortalId != portal->id) continue;
      copyCompanionPortal(*other, *portal, wall);
      placeFlaggedPortalDoor(*other, &wall);
    }
  }
}

void updateUnitVoxels(Room& room, int32_t unitId, const Vector3& position) {
  if (!gridReady(room)) return;
  WorldUnits& units = worldUnits();
  units::Unit* unit = units.unitAt(unitId);
  if (!unit) return;
  if (!units.coversManyCells(*unit)) {
    // The stored order is x, layer, z, while voxelIndexAt takes x, z, layer, hence the crossed
    // subscripts here and below.
    int32_t cell[3];  // x, layer, z
    voxelIndexAt(room, position, cell[0], cell[2], cell[1], false);
    int32_t stored[3];
    units.voxelCell(*unit, stored);
    // A unit still in its cell costs no list change.
    if (stored[0] == cell[0] && stored[1] == cell[1] && stored[2] == cell[2]) return;
    const bool player = unitId == worldSeams().playerUnitId();
    if (inGrid(room, stored[0], stored[2], stored[1])) {
      Voxel& old = voxelAt(room, stored[0], stored[2], stored[1]);
      removeUnitFromVoxel(old, unitId);
      if (player) old.playerHere = 0;
    }
    Voxel& now = voxelAt(room, cell[0], cell[2], cell[1]);
    addUnitToVoxel(now, unitId, position);
    // Stored even if addUnitToVoxel refused the point, as it can for a position clamped in from
    // outside; the later removal then finds nothing and does no harm.
    units.setVoxelCell(*unit, cell);
    if (player) now.playerHere = 1;
    return;
  }
  // A unit over many cells is not tracked by one stored cell, so it is taken out of the whole grid
  // and entered again from its world box; the position argument is not used.
  for (Voxel& voxel : room.voxels) removeUnitFromVoxel(voxel, unitId);
  addUnitToCoveredVoxels(room, unitId, units.worldBox(*unit));
}

bool voxelGridReady(const Room& room) { return !(room.plan.roomFlags & kRoomNoGeometry) && gridReady(room); }

void addUnitToCoveredVoxels(Room& room, int32_t unitId, const BoundingBox& box) {
  if (!gridReady(room)) return;
  const float h = layerHeight(room);
  // Steps that cannot advance take one row only.
  const auto next = [](float v, float step) { return step > core::kFloatTolerance ? v + step : INFINITY; };
  for (float y = box.min.y; y <= box.max.y; y = next(y, h)) {
    for (float z = box.min.z; z <= box.max.z; z = next(z, 0.5f)) {
      for (float x = box.min.x; x <= box.max.x; x = next(x, 0.5f)) {
        int32_t cx, cz, cl;
        const Vector3 p{x, y, z};
        // Strict, so parts of the box beyond the grid are skipped instead of piling up in border
        // cells.
        if (!voxelIndexAt(room, p, cx, cz, cl, true)) continue;
        Voxel& voxel = voxelAt(room, cx, cz, cl);
        if (!voxelHasUnit(voxel, unitId)) addUnitToVoxel(voxel, unitId, p);
      }
    }
  }
}

void describeUnitVoxel(const Room& room, char16_t* buffer, uint32_t size, int32_t unitId) {
  if (!buffer || size == 0) return;
  // An unknown unit thus leaves an empty string, not old text.
  buffer[0] = 0;
  WorldUnits& units = worldUnits();
  const units::Unit* unit = units.unitAt(unitId);
  if (!unit) return;
  const uint32_t roomId = static_cast<uint32_t>(units.roomOf(*unit));
  int32_t x, z, layer;
  if (gridReady(room) && voxelIndexAt(room, units.position(*unit), x, z, layer, true)) {
    const Voxel& cell = room.voxels[cellIndex(room, x, z, layer)];
    core::formatString(buffer, size, u"Room:0x%X  Voxel(%2.2ld, %2.2ld, %2.2ld)  Door?%s", roomId, x, layer, z,
                       cell.door ? u"Yes" : u"No");
  } else {
    core::formatString(buffer, size, u"Room:0x%X  outside", roomId);
  }
}

// Each attempt draws a position rule and a cell anew, then tests door, occupancy and obstacles.
// The outputs are optional and are written only on success.
bool findFreeVoxel(Room& room, uint32_t placementFlags, bool allowOccupied, bool strict, uint32_t roomPosition,
                   int32_t* outDirection, ExtentBox* outBox, int32_t* outX, int32_t* outZ, const ExtentBox* footprint,
                   const std::vector<PlacementObstacle>* obstacles) {
  if (!gridReady(room)) return false;
  const int32_t nx = room.voxelCounts[0];
  const int32_t nz = room.voxelCounts[1];
  for (uint32_t attempt = 0; attempt < kPlacementAttempts; ++attempt) {
    const uint32_t bit = pickRandomBit(roomPosition);
    int32_t x, z;
    // A position bit without a rule ends the search at once instead of using up the attempts.
    if (!cellForPosition(bit, nx, nz, x, z)) return false;
    // Small grids put some rules' cells past an edge: they stay inside.
    x = std::clamp(x, 0, nx - 1);
    z = std::clamp(z, 0, nz - 1);
    Voxel& cell = voxelAt(room, x, z, 0);
    if (cell.door) continue;
    const bool occupied = !cell.units.empty() || !cell.secondUnits.empty();
    // An occupied cell passes only when strict is off and either the floor flag is absent or
    // allowOccupied is set.
    if (occupied && !(!strict && (!(placementFlags & kPlacementFloor) || allowOccupied))) continue;
    if (footprint && obstacles) {
      const Vector3 c{(cell.box.min.x + cell.box.max.x) * 0.5f, (cell.box.min.y + cell.box.max.y) * 0.5f,
                      (cell.box.min.z + cell.box.max.z) * 0.5f};
      // The footprint is relative to the cell's centre: for a cell from 3 to 4, a footprint from
      // -0.5 to 0.5 becomes 3 to 4 before it is compared with the obstacles.
      const BoundingBox moved{{footprint->box.min.x + c.x, footprint->box.min.y + c.y, footprint->box.min.z + c.z},
                              {footprint->box.max.x + c.x, footprint->box.max.y + c.y, footprint->box.max.z + c.z}};
      const bool blocked = std::any_of(obstacles->begin(), obstacles->end(),
                                       [&](const PlacementObstacle& o) { return boxesOverlap(moved, o.box, false); });
      if (blocked) continue;
    }
    if (outBox) *outBox = {cell.box, cell.extra};
    if (outX) *outX = x;
    if (outZ) *outZ = z;
    if (outDirection) *outDirection = directionOfCell(x, z, nx, nz);
    return true;
  }
  return false;
}

// Does not look for duplicates; a caller that may add twice checks voxelHasUnit first.
void addUnitToVoxel(Voxel& voxel, int32_t unitId, const Vector3& point) {
  if (withinCell(voxel, point)) voxel.units.push_back(unitId);
}

// This second list counts as occupancy in findFreeVoxel, but updateUnitVoxels does not maintain
// it.
void addUnitToVoxelSecond(Voxel& voxel, int32_t unitId, const Vector3& point) {
  if (withinCell(voxel, point)) voxel.secondUnits.push_back(unitId);
}

// Takes out one entry and keeps the order of the rest; an absent id changes nothing.
void removeUnitFromVoxel(Voxel& voxel, int32_t unitId) { removeFirst(voxel.units, unitId); }

void removeUnitFromVoxelSecond(Voxel& voxel, int32_t unitId) { removeFirst(voxel.secondUnits, unitId); }

bool voxelHasUnit(const Voxel& voxel, int32_t unitId) {
  return std::find(voxel.units.begin(), voxel.units.end(), unitId) != voxel.units.end();
}

void keepPlayerUnitsInVoxel(Voxel& voxel) {
  // The -1 test comes first, so staysWithPlayer is never asked about it. The second list is left
  // alone.
  std::erase_if(voxel.units, [](int32_t id) { return id != -1 && !staysWithPlayer(id); });
}

}  // namespace world

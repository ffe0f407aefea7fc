/*
 * Turns a definition's placement entries into units, in the room at large or at one of its doors,
 * and draws the rotations for those units and for column pieces. placeObjectList walks the entries
 * in order; placeEntry rolls each one's chance, sends the entries with a settled place straight to
 * a spawn or request, and leaves the others to placeAtDoor or placeInFreeCell. These two find a
 * point, take a yaw from pickPlacementYaw and spawn the unit. The random draws share the terrain
 * channel, so their number and order are part of the result: one draw added or left out shifts
 * what follows it.
 */
#include "world/population/object_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/dbase.h"
#include "world/collision/box_tests.h"
#include "world/language/style_block.h"
#include "world/population/room_unit_spawn.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"
#include "world/seams/unit_request.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Float rounding step at 1. A wall normal whose x angle is no larger than this counts as having no
// x part.
constexpr float kAngleEpsilon = 1.1920929e-7f;

// Placement flags of entries and unit types.
constexpr uint32_t kPlaceFloor = 0x2;
constexpr uint32_t kPlaceCeiling = 0x8;
constexpr uint32_t kPlaceOn = 0x10;
constexpr uint32_t kPlaceWall = 0x20;
constexpr uint32_t kPlacePortalLeft = 0x40;
constexpr uint32_t kPlacePortalRight = 0x80;
constexpr uint32_t kPlaceFloorToo = 0x100;  // placed like floor entries
constexpr uint32_t kPlaceContained = 0x200;
// Overrides the entry's other placement bits: the unit type's own flags then decide.
constexpr uint32_t kPlaceAny = 0x10000000;

// Tested against the unit type's roomposition, not against the entry's placement.
constexpr uint32_t kInFrontOfDoor = 0x8;  // room-position flag

// Column styles and column base styles.
constexpr uint32_t kColumnRound = 2;
constexpr uint32_t kColumnSquare = 4;
constexpr uint32_t kColumnOctagon = 8;
constexpr uint32_t kColumnCross = 16;
constexpr uint32_t kBaseSquare = 4;
// The value 8 means round for a base but octagon for a shaft, so a base style must not be tested
// with the column constants.
constexpr uint32_t kBaseRound = 8;
constexpr uint32_t kBaseIonic = 16;

constexpr float kCeilingDrop = 1.0f;        // ceiling objects hang this far below the top
constexpr float kBesideOpeningGap = 0.25f;  // beyond the opening's arch trim

core::RandomChannels& channels() { return core::gRandomChannels(); }
float uniform() { return channels().randomUniform(core::kRandomTerrain); }
float between(float lo, float hi) { return channels().randomFloat(core::kRandomTerrain, lo, hi); }
int32_t integer(int32_t lo, int32_t hi) { return channels().randomInt(core::kRandomTerrain, lo, hi); }

// Null for an index outside the room's walls, negative ones included; pickPlacementYaw accepts
// that null.
const WallSegment* wallAt(const Room& room, int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= room.wallSegments.count) return nullptr;
  return &room.wallSegments.items[index];
}

core::Vector3 vectorOf(const float v[4]) { return {v[0], v[1], v[2]}; }

// x, then z across the box.
core::Vector3 pointAcross(const BoundingBox& box, float y) {
  const float x = between(box.min.x, box.max.x);
  const float z = between(box.min.z, box.max.z);
  return {x, y, z};
}

// A unit held by another: in no dungeon and no room, made as a plain unit.
void requestContainedUnit(int32_t unitTypeId) {
  UnitRequest request;
  request.unitTypeId = unitTypeId;
  worldUnits().requestCreateUnit(request);
}

// The point beside the opening, left or right along the wall.
core::Vector3 besideOpening(const Room& room, const PortalSide& side, bool left) {
  // A trim's slot is its number less one.
  const float s = room.plan.trims[kTrimArchVertical - 1].sizes[0] + kBesideOpeningGap;
  const core::Vector3& d = side.wallDirection;
  const core::Vector3 corner = left ? side.outerFace.min : side.outerFace.max;
  // Multiplying by the wall direction twice keeps only the coordinate along the wall and cancels
  // the direction's sign. With d = (0, 0, -1), a corner at z 3 and s = 0.75, left gives (-3 +
  // 0.75) * -1 = 2.25, so left goes towards lower coordinates and right towards higher ones.
  const core::Vector3 shifted = left ? core::vectorDifference(core::vectorProduct(corner, d), core::scaledVector(d, s))
                                     : core::vectorSum(core::vectorProduct(corner, d), core::scaledVector(d, s));
  const core::Vector3 along = core::vectorProduct(shifted, d);
  // The coordinate across the wall comes from the middle of the inner face. The caller sets the
  // height afterwards.
  const core::Vector3 centre = core::scaledVector(core::vectorSum(side.innerFace.min, side.innerFace.max), 0.5f);
  return core::vectorSum(along, core::vectorProduct(centre, side.wallAcross));
}

// kNext also stands for an entry that placed nothing; kEndList stops the entries of the current
// block only.
enum class Outcome { kNext, kEndList };

Outcome placeAtDoor(const PlacementEntry& entry, const database::UnitTypeRecord& type, uint32_t flags, Room& room,
                    const PortalSide& side) {
  // A wall entry at a door becomes a left or right one, and its other bits are dropped. Since this
  // comes first, an entry with both floor and wall bits goes beside the door, whereas
  // placeInFreeCell would put it on the floor.
  if (flags & kPlaceWall) flags = uniform() < 0.5f ? kPlacePortalLeft : kPlacePortalRight;
  const WallSegment* wall = wallAt(room, side.wallIndex);
  const BoundingBox& own = side.ownBox.box;
  core::Vector3 rotation{};
  if (flags & (kPlaceFloor | kPlaceFloorToo)) {
    // Kept as it stands: a floor entry of a unit type that is not for the
    // front of a door ends the whole list of that door.
    if (!(type.roomposition & kInFrontOfDoor)) return Outcome::kEndList;
    const core::Vector3 p = pointAcross(own, own.min.y + type.preferedheight);
    pickPlacementYaw(rotation, type.roomorientation, wall);
    spawnRoomUnit(room, entry.unitType, p, rotation, {1.0f, 1.0f, 1.0f}, 1, 0, entry.scriptId);
  } else if (flags & kPlaceCeiling) {
    // Ends the door's list just as the floor case does.
    if (!(type.roomposition & kInFrontOfDoor)) return Outcome::kEndList;
    const core::Vector3 p = pointAcross(own, own.max.y - kCeilingDrop);
    pickPlacementYaw(rotation, type.roomorientation, wall);
    spawnRoomUnit(room, entry.unitType, p, rotation, {1.0f, 1.0f, 1.0f}, 0, 0, entry.scriptId);
  } else if (flags & (kPlacePortalLeft | kPlacePortalRight)) {
    core::Vector3 p = besideOpening(room, side, (flags & kPlacePortalLeft) != 0);
    p.y = own.min.y + type.preferedheight;
    // The unit will stand out from the wall, so its point moves along the wall normal by a share
    // of the type's extent in x and z.
    if (type.roomorientation & kOrientWallPerpendicular) {
      float extent[6] = {};
      database::gDatabase().unitTypeExtent(entry.unitType, extent);
      p.x += (extent[3] - extent[0]) * 0.5f * side.wallNormal.x;
      p.z += (extent[5] - extent[2]) * 0.7f * side.wallNormal.z;
    }
    pickPlacementYaw(rotation, type.roomorientation, wall);
    spawnRoomUnit(room, entry.unitType, p, rotation, {1.0f, 1.0f, 1.0f}, 0, 0, entry.scriptId);
  }
  return Outcome::kNext;
}

void placeInFreeCell(const PlacementEntry& entry, const database::UnitTypeRecord& type, uint32_t flags, Room& room) {
  // Comes from the unit type, not the entry: a type that may stand on things may also share an
  // occupied cell, except in the wall case below.
  const bool allowOccupied = (type.roomplacement & kPlaceOn) != 0;
  uint32_t searchFlags = flags;
  bool occupiedToo = allowOccupied;
  uint8_t mode = 0, flag = 0;
  enum class Height { kFloor, kCeiling } height = Height::kFloor;
  if (flags & (kPlaceFloor | kPlaceOn | kPlaceFloorToo)) {
    // The three floor-like flags are searched as plain floor, whatever else the entry has set.
    searchFlags = kPlaceFloor;
    mode = 1;
  } else if (flags & kPlaceCeiling) {
    height = Height::kCeiling;
  } else if (flags & kPlaceWall) {
    occupiedToo = false;
    flag = 1;
  } else {
    // Flags that make sense only beside a door place nothing here and use up no draws.
    return;
  }
  // Stands for no wall, so that wallAt answers null unless the search names one.
  int32_t direction = -1;
  ExtentBox cell{};
  if (!findFreeVoxel(room, searchFlags, occupiedToo, false, type.roomposition, &direction, &cell, nullptr, nullptr,
                     nullptr, nullptr)) {
    return;
  }
  const BoundingBox& box = cell.box;
  const core::Vector3 p =
      pointAcross(box, height == Height::kFloor ? box.min.y + type.preferedheight : box.max.y - kCeilingDrop);
  core::Vector3 rotation{};
  pickPlacementYaw(rotation, type.roomorientation, wallAt(room, direction));
  spawnRoomUnit(room, entry.unitType, p, rotation, {1.0f, 1.0f, 1.0f}, mode, flag, entry.scriptId);
}

Outcome placeEntry(const PlacementEntry& entry, Room& room, const PortalSide* side) {
  // Drawn for each entry before anything else, so a skipped entry still uses one draw. With chance
  // 0.3 a draw of 0.2 places the unit and 0.5 skips it; an equal draw places it.
  if (entry.chance < uniform()) return Outcome::kNext;
  if (entry.external) {
    spawnOutsideRoom(room, entry.unitType, vectorOf(entry.position), vectorOf(entry.rotation));
    return Outcome::kNext;
  }
  if (entry.placement & kPlaceContained) {
    requestContainedUnit(entry.unitType);
    return Outcome::kNext;
  }
  // A fixed position is used as given: no cell search, no preferred height and no yaw draw.
  if (entry.hasPosition) {
    const uint8_t mode = (entry.placement & kPlaceFloor) ? 1 : 0;
    spawnRoomUnit(room, entry.unitType, vectorOf(entry.position), vectorOf(entry.rotation), {1.0f, 1.0f, 1.0f}, mode, 1,
                  entry.scriptId);
    return Outcome::kNext;
  }
  const database::UnitTypeRecord* type =
      entry.unitType >= 0 ? database::gDatabase().unitTypeById(entry.unitType) : nullptr;
  if (!type) return Outcome::kNext;
  // The entry's flags hold if they share at least one bit with the type's, and are then passed on
  // whole. For a type allowing 0x22, an entry of 0x20 stays 0x20, while an entry of 0x8 shares
  // nothing and gets one of the type's own bits, 0x2 or 0x20.
  const bool ownFlags = (type->roomplacement & entry.placement) != 0 && !(entry.placement & kPlaceAny);
  const uint32_t flags = ownFlags ? entry.placement : pickRandomBit(type->roomplacement);
  if (side) return placeAtDoor(entry, *type, flags, room, *side);
  placeInFreeCell(entry, *type, flags, room);
  return Outcome::kNext;
}

}  // namespace

void pickPlacementYaw(core::Vector3& outRotation, uint32_t orientationFlags, const WallSegment* wall) {
  outRotation = {0.0f, 0.0f, 0.0f};
  const core::Vector3 n = wall ? wall->inwardNormal : core::Vector3{0.0f, 0.0f, 0.0f};
  // The clamp keeps a normal that rounding has pushed just past 1 from giving NaN.
  const float a = std::asin(std::clamp(n.x, -1.0f, 1.0f));
  const float b = std::acos(std::clamp(n.z, -1.0f, 1.0f));
  const bool alongZ = std::fabs(a) <= kAngleEpsilon;
  if (orientationFlags & kOrientNone) return;
  if (orientationFlags & kOrientRandom) {
    outRotation.y = between(-kPi, kPi);
  } else if (orientationFlags & kOrientWallAligned) {
    // For a wall facing along z the aligned yaw is 0, for one facing along x it is pi/2, whichever
    // way the wall faces.
    outRotation.y = alongZ ? a : b;
  } else if (orientationFlags & kOrientWallPerpendicular) {
    // Follows the sign of the normal: z -1 gives pi, x -1 gives -pi/2. A missing wall gives pi/2,
    // as acos(0).
    outRotation.y = alongZ ? b : a;
  }
}

void placeObjectList(const StyleBlock& block, Room& room, const PortalSide* side) {
  for (uint32_t k = 0; k < block.placements.count; ++k) {
    // The break leaves only the entries; the block's controls below are still handed over.
    if (placeEntry(*block.placements.items[k], room, side) == Outcome::kEndList) break;
  }
  std::vector<RoomControl> controls;
  controls.reserve(block.controls.count);
  for (uint32_t k = 0; k < block.controls.count; ++k) {
    const ControlTriple& t = block.controls.items[k];
    controls.push_back({t.control, t.firstTarget, t.secondTarget});
  }
  setRoomControls(room, controls);
}

void randomQuarterTurn(core::Vector3& outRotation) {
  outRotation = {0.0f, static_cast<float>(integer(0, 3)) * (kPi / 2.0f), 0.0f};
}

void randomStyleYaw(uint32_t baseStyle, core::Vector3& outRotation) {
  outRotation = {0.0f, 0.0f, 0.0f};
  // Round is tested first. A style with none of these bits keeps yaw 0 and makes no draw.
  if (baseStyle & kBaseRound) {
    outRotation.y = between(0.0f, 2.0f * kPi);
  } else if (baseStyle & (kBaseSquare | kBaseIonic)) {
    outRotation.y = static_cast<float>(integer(0, 3)) * (kPi / 2.0f);
  }
}

void columnTilt(const Room& room, uint32_t columnStyle, core::Vector3& outRotation) {
  const BoundingBox& box = room.plan.box;
  // Largest lean in radians: radius over half the box height, times coarseness. Radius 0.5 in a
  // box 4 high with coarseness 0.1 gives 0.5 / 2 * 0.1 = 0.025. The box must have some height, as
  // it is the divisor.
  const float r = room.plan.columnRadius / ((box.max.y - box.min.y) * 0.5f) * room.plan.columnCoarseness;
  outRotation.x = between(-r, r);
  outRotation.z = between(-r, r);
  // The turn matches the shaft's symmetry: free for round, quarters for square and cross, eighths
  // for octagon. It is drawn after both leans.
  if (columnStyle & kColumnRound) {
    outRotation.y = between(0.0f, 2.0f * kPi);
  } else if (columnStyle & (kColumnSquare | kColumnCross)) {
    outRotation.y = static_cast<float>(integer(0, 3)) * (kPi / 2.0f);
  } else if (columnStyle & kColumnOctagon) {
    outRotation.y = static_cast<float>(integer(0, 7)) * (kPi / 4.0f);
  } else {
    outRotation.y = 0.0f;
  }
}

void wallSlopeTilt(const Room& room, bool positiveX, bool positiveZ, bool alongX, core::Vector3& outRotation) {
  outRotation = {0.0f, 0.0f, 0.0f};
  const float s = room.plan.wallSlope;
  // alongX chooses the axis, and with it which of the two sign arguments is read; the other is
  // ignored.
  if (alongX) {
    outRotation.x = positiveX ? s : -s;
  } else {
    outRotation.z = positiveZ ? s : -s;
  }
}

}  // namespace world

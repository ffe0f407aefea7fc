/*
 * Finds a place in a room for a single unit: in a free cell, beside a door, where a line of sight
 * meets the room, or at a random point. placeAtRoomPosition picks one position flag and passes the
 * work to placeAtFreeVoxel or placeBesideDoor, which both spawn the unit and report where it went.
 * placeOnRoomSurface only works out a position and rotation for a unit that already exists and
 * spawns nothing. A false answer means no place was found. Random choices come from the terrain
 * channel, so the order of the draws affects later results.
 */
#include "world/population/room_unit_placement.h"

#include <vector>

#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/dbase.h"
#include "world/collision/box_tests.h"
#include "world/collision/box_xz_tests.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/population/object_placement.h"
#include "world/population/room_unit_spawn.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

// From this much upward slope on, a view direction counts as pointing up.
constexpr float kLeastSize = 1.1920929e-7f;
constexpr int32_t kLintel = 4;
constexpr int32_t kJoinedTop = 1;
// Tolerance for openings nearly as wide as a panel and for points on the room's edge.
constexpr float kOpeningEdge = 0.01f;
const core::Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

core::RandomChannels& channels() { return core::gRandomChannels(); }

// Null for an index the room has no wall of.
const WallSegment* wallAt(const Room& room, int32_t index) {
  return index >= 0 && static_cast<uint32_t>(index) < room.wallSegments.count ? &room.wallSegments.items[index]
                                                                              : nullptr;
}

// A wide lintel opening leaves no room for a unit beside it.
bool wideLintel(const PortalSide& side, float panelWidth) {
  // With a panel width of 2, a lintel opening of 1.995 is too wide because it exceeds 1.99.
  // Openings of another top kind pass at whatever width.
  return (side.openingTopKind & kLintel) && side.width > panelWidth - kOpeningEdge;
}

core::Vector3 centreOf(const BoundingBox& box) {
  return {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}

// Where the line through eye along direction meets the level plane at y.
bool meetLevel(const core::Vector3& eye, const core::Vector3& direction, float y, core::Vector3& out) {
  // A level line has no single meeting point, and the division below would fail.
  if (direction.y == 0.0f) return false;
  // For an eye at y 1.5, direction y -0.5 and a level at -0.5, t is -2 / -0.5 = 4 steps of the
  // direction.
  const float t = (y - eye.y) / direction.y;
  out = core::vectorSum(eye, core::scaledVector(direction, t));
  return true;
}

}  // namespace

void spawnRoomUnitAt(const Room& room, int32_t unitTypeId, float x, float z, const core::Vector3& rotation,
                     const core::Vector3& scale) {
  spawnRoomUnit(room, unitTypeId, {x, 0.0f, z}, rotation, scale, 1, 0, -1);
}

bool placeAtRoomPosition(Room& room, int32_t unitTypeId, uint32_t roomPosition, core::Vector3& outPosition,
                         core::Vector3& outRotation) {
  // Only one flag is tried: if its placement fails, or it is a flag not handled here, the answer
  // is false without trying another.
  const uint32_t flag = pickRandomBit(roomPosition);
  if (flag == kPositionCenterOfRoom) return placeAtFreeVoxel(room, unitTypeId, outPosition, outRotation);
  if (flag == kPositionOppositeMainDoor || flag == kPositionLeftSideOfDoor) {
    return placeBesideDoor(room, unitTypeId, flag, outPosition, outRotation);
  }
  return false;
}

bool placeAtFreeVoxel(Room& room, int32_t unitTypeId, core::Vector3& outPosition, core::Vector3& outRotation) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unitTypeId);
  if (!type) return false;
  int32_t direction = 0;
  ExtentBox cell{};
  // Occupied cells are not asked for, even if the unit type could stand on something.
  if (!findFreeVoxel(room, type->roomplacement, false, false, type->roomposition, &direction, &cell, nullptr, nullptr,
                     nullptr, nullptr)) {
    return false;
  }
  const BoundingBox& box = cell.box;
  core::Vector3 p;
  if (type->roomplacement & kPlacementWall) {
    const float midX = (box.min.x + box.max.x) * 0.5f;
    const float midZ = (box.min.z + box.max.z) * 0.5f;
    // The direction names a side of the cell: 0 low x, 1 high z, 2 high x, otherwise low z. The
    // unit goes to the middle of that side, and no position is drawn.
    switch (direction) {
      case 0: p = {box.min.x, 0.0f, midZ}; break;
      case 1: p = {midX, 0.0f, box.max.z}; break;
      case 2: p = {box.max.x, 0.0f, midZ}; break;
      default: p = {midX, 0.0f, box.min.z}; break;
    }
  } else {
    p.x = channels().randomFloat(core::kRandomTerrain, box.min.x, box.max.x);
    p.z = channels().randomFloat(core::kRandomTerrain, box.min.z, box.max.z);
  }
  // Replaces the 0 set in the wall cases, and must come before the position is handed out.
  p.y = box.min.y + type->preferedheight;
  pickPlacementYaw(outRotation, type->roomorientation, wallAt(room, direction));
  outPosition = p;
  spawnRoomUnit(room, unitTypeId, p, outRotation, kUnitScale, 0, 1, -1);
  return true;
}

bool placeBesideDoor(Room& room, int32_t unitTypeId, uint32_t positionFlag, core::Vector3& outPosition,
                     core::Vector3& outRotation) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unitTypeId);
  if (!type) return false;
  const DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return false;
  // The first wall's panel width stands for the whole room; a room without walls uses the default
  // of WallSegment.
  const float panelWidth =
      room.wallSegments.count > 0 ? room.wallSegments.items[0].panelWidth : WallSegment{}.panelWidth;
  std::vector<const PortalSide*> sides;
  for (int32_t portalId : room.portalIds) {
    const Portal* portal = instance->portalAt(portalId);
    const PortalSide* side = nearPortalSide(portal, room.id());
    if (!side || wideLintel(*side, panelWidth)) continue;
    // For a joined top the opening must also leave space on its far side, if there is one.
    if (side->openingTopKind & kJoinedTop) {
      const PortalSide* far = farPortalSide(portal, room.id());
      if (far && wideLintel(*far, panelWidth)) continue;
    }
    sides.push_back(side);
  }
  if (sides.empty()) return false;
  // A single candidate is taken without a draw; drawing here as well would shift the later results
  // of the channel.
  const PortalSide& side =
      sides.size() == 1
          ? *sides[0]
          : *sides[channels().randomUnsigned(core::kRandomTerrain, 0, static_cast<uint32_t>(sides.size() - 1))];
  // The rotation is written before the bounds test below, so a false answer from that test leaves
  // outRotation changed but outPosition untouched.
  pickPlacementYaw(outRotation, type->roomorientation, wallAt(room, side.wallIndex));
  const float s = room.plan.trims[kTrimArchVertical - 1].sizes[0] + 0.25f;
  const core::Vector3& d = side.wallDirection;
  // One flag goes below the outer face's low corner, the other above its high corner; the sign of
  // the wall direction cancels out. For a wall along z, an opening from 2 to 3 and s = 0.5, the
  // results are z 1.5 and z 3.5.
  const core::Vector3 along =
      positionFlag == kPositionOppositeMainDoor
          ? core::vectorProduct(core::vectorSum(core::vectorProduct(side.outerFace.min, d), core::scaledVector(d, -s)),
                                d)
          : core::vectorProduct(core::vectorSum(core::vectorProduct(side.outerFace.max, d), core::scaledVector(d, s)),
                                d);
  core::Vector3 p = core::vectorSum(along, core::vectorProduct(centreOf(side.innerFace), side.wallAcross));
  // A door as wide as its wall, as in the narrowest corridors, leaves no
  // wall beside it: the point would hang past the wall's end, outside the room.
  const BoundingBox& box = room.plan.box;
  // The point is measured from the box's minimum corner, so it is compared with the box's size and
  // not its corners: for a box from x 10 to 16, x may run from -0.01 to 6.01.
  if (p.x < -kOpeningEdge || p.x > box.max.x - box.min.x + kOpeningEdge || p.z < -kOpeningEdge ||
      p.z > box.max.z - box.min.z + kOpeningEdge)
    return false;
  p.y = type->preferedheight + side.ownBox.box.min.y;
  outPosition = p;
  spawnRoomUnit(room, unitTypeId, p, outRotation, kUnitScale, 0, 0, -1);
  return true;
}

bool placeOnRoomSurface(const Room& room, const core::Vector3& eye, const core::Vector3& direction, int32_t unitId,
                        core::Vector3& outPosition, core::Vector3& outRotation) {
  const WorldUnits& units = worldUnits();
  // The player's position and height set the levels that the view line is tested against, so both
  // units must exist.
  const units::Unit* player = units.unitAt(worldSeams().playerUnitId());
  const units::Unit* unit = units.unitAt(unitId);
  if (!player || !unit) return false;
  const float playerY = units.position(*player).y;
  const float playerHeight = units.shapeOf(*player).height;
  const WorldUnits::Shape shape = units.shapeOf(*unit);
  const BoundingBox& box = room.plan.box;
  core::Vector3 p;
  // 1. Pointing up: hung from the ceiling above the meeting point.
  if (direction.y >= kLeastSize) {
    // The line is cut at the top of the player's height. A point outside the box falls through to
    // the wall search.
    if (meetLevel(eye, direction, playerY + playerHeight, p) && boxContainsPointXZ(box, p.x, p.z, 0.0f)) {
      // The height lookup takes coordinates from the box's corner, hence the subtraction. Under a
      // ceiling at 4, a unit with height 2 and halfHeight 1 gets y 3, so its top touches the
      // ceiling.
      p.y = ceilingHeightAt(room, p.x - box.min.x, p.z - box.min.z, nullptr, true) - shape.height + shape.halfHeight;
      outPosition = p;
      outRotation = {0.0f, 0.0f, 0.0f};
      return true;
    }
  } else if (meetLevel(eye, direction, playerY - playerHeight, p) && boxContainsPointXZ(box, p.x, p.z, 0.0f)) {
    // 2. Level or down: standing on the floor.
    p.y = floorHeightAt(room, p.x - box.min.x, p.z - box.min.z, 1.0f, nullptr, true) + shape.halfHeight;
    outPosition = p;
    outRotation = {0.0f, 0.0f, 0.0f};
    return true;
  }
  // 3. Against the wall most nearly facing the viewer.
  const WallSegment* facing = nullptr;
  // Below the smallest possible distance, so the first wall is accepted; on a tie the earlier wall
  // stays.
  float farthest = -1.0f;
  for (uint32_t i = 0; i < room.wallSegments.count; ++i) {
    const WallSegment& wall = room.wallSegments.items[i];
    const core::Vector3 n = wall.inwardNormal;
    const float dx = n.x - direction.x, dy = n.y - direction.y, dz = n.z - direction.z;
    // The squared distance between normal and view direction is greatest when they oppose each
    // other: for unit vectors it is 4 head on and 2 at a right angle.
    const float distance = dx * dx + dy * dy + dz * dz;
    if (distance > farthest) {
      farthest = distance;
      facing = &wall;
    }
  }
  if (!facing) return false;
  const float* plane = facing->plane;
  const float across = plane[0] * direction.x + plane[1] * direction.y + plane[2] * direction.z;
  // The line runs parallel to the wall and has no meeting point.
  if (across == 0.0f) return false;
  // Solves the plane equation for the line. For plane (1, 0, 0, 0), eye x 3 and direction x -0.5,
  // t is -3 / -0.5 = 6, which brings x to 0.
  const float t = -(plane[0] * eye.x + plane[1] * eye.y + plane[2] * eye.z + plane[3]) / across;
  // Moves the unit off the wall along the normal by its own box, so that it does not sit half
  // inside.
  p = core::vectorSum(core::vectorSum(eye, core::scaledVector(direction, t)),
                      core::vectorProduct(facing->inwardNormal, shape.localBox.max));
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(shape.unitTypeId);
  // An unknown unit type counts as having no orientation flags, which gives a zero rotation.
  pickPlacementYaw(outRotation, type ? type->roomorientation : 0u, facing);
  outPosition = p;
  return true;
}

void randomPointInRoom(const Room& room, core::Vector3& outPoint) {
  const BoundingBox& box = room.plan.box;
  // Drawn one by one for x, y and z. They scale the box's maximum corner, so each range starts at
  // 0 and not at the box's minimum as in randomPointInRoomBox.
  const float u1 = channels().randomUniform(core::kRandomTerrain);
  const float u2 = channels().randomUniform(core::kRandomTerrain);
  const float u3 = channels().randomUniform(core::kRandomTerrain);
  outPoint = {u1 * box.max.x, u2 * box.max.y, u3 * box.max.z};
}

void randomPointInRoomBox(const Room& room, core::Vector3& outPoint) {
  const BoundingBox& box = room.plan.box;
  // Three draws, in the order x, y, z, between the box's own corners.
  outPoint.x = channels().randomFloat(core::kRandomTerrain, box.min.x, box.max.x);
  outPoint.y = channels().randomFloat(core::kRandomTerrain, box.min.y, box.max.y);
  outPoint.z = channels().randomFloat(core::kRandomTerrain, box.min.z, box.max.z);
}

}  // namespace world

/*
 * Keeps the two sides of a portal in step: which room each belongs to, where its opening stands in
 * the wall, and the boxes they share once joined. A side is claimed for a room, placed from a wall
 * segment in that room's coordinates, and joined when the other side has a room too; toFarRoom
 * carries boxes from one room into the other. A flagged door likewise waits for both rooms. A room
 * id of -1 marks a side as free.
 */
#include "world/portals/portal.h"

#include <cmath>

#include "core/vector_math.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr uint32_t kFloorHeightMap = 16;

// Ties take the second value.
float smaller(float a, float b) { return a < b ? a : b; }
float larger(float a, float b) { return a > b ? a : b; }

BoundingBox unionOf(const BoundingBox& a, const BoundingBox& b) {
  return {{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y), std::fmin(a.min.z, b.min.z)},
          {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y), std::fmax(a.max.z, b.max.z)}};
}

void raise(BoundingBox& box, float dy) {
  box.min.y += dy;
  box.max.y += dy;
}

void moveBox(BoundingBox& box, const Vector3& by) {
  box.min = core::vectorSum(box.min, by);
  box.max = core::vectorSum(box.max, by);
}

}  // namespace

Portal::Portal(int32_t portalId) : id(portalId) {
  sides[0].portalId = portalId;
  sides[1].portalId = portalId;
}

void initPortal(Portal& portal, int32_t portalId) { portal = Portal(portalId); }

void initPortalSide(PortalSide& side) { side = PortalSide(); }

// The four values are copied out first because the assignment overwrites the whole side. All the
// other fields return to their defaults.
void resetPortalSide(PortalSide& side) {
  const core::Matrix toFarRoom = side.toFarRoom;
  const ExtentBox ownBox = side.ownBox;
  const Vector3 wallDirection = side.wallDirection;
  const int32_t doorUnitId = side.doorUnitId;
  side = PortalSide();
  side.toFarRoom = toFarRoom;
  side.ownBox = ownBox;
  side.wallDirection = wallDirection;
  side.doorUnitId = doorUnitId;
}

void sealPortal(Portal& portal) {
  portal.open = 0;
  portal.sealed = 1;
  portal.seeThrough = 0;
  // Only the second side is reset; the first keeps its room and geometry.
  resetPortalSide(portal.sides[1]);
}

void placePortalSide(PortalSide& side, const Room& room, const WallSegment& wall, float width, float bottom, float top,
                     float lift, float depth) {
  const float b = bottom + lift;
  const float t = top + lift;
  // As an example for the steps below, a wall from (0, 0, 6) to (8, 0, 6) with outward normal (0,
  // 0, 1) and depth 0 gives p = (0, 0, 6), the part of the position that lies across the wall.
  const Vector3 p = core::vectorSum(core::vectorProduct(wall.start, wall.outwardNormal),
                                    core::scaledVector(wall.outwardNormal, depth));
  // A wall too short for one whole panel still holds its one slot.
  const int32_t slots = wall.panelCount > 0 ? wall.panelCount : 1;
  // Slot 1 of 4 gives 0.25, so in the example the slot starts at x 2; with panels 2 wide its
  // centre is at x 3.
  const float along = static_cast<float>(side.slotIndex) / static_cast<float>(slots);
  const Vector3 slotStart =
      core::vectorSum(wall.start, core::scaledVector(core::vectorDifference(wall.end, wall.start), along));
  const Vector3 c = core::vectorSum(slotStart, core::scaledVector(wall.direction, wall.panelWidth / 2.0f));
  const float h = width / 2.0f;
  // The absolute direction clears the component across the wall, which p supplies, and keeps lo
  // below hi when the wall runs backwards. A width of 1.2 around x 3 gives 2.4 to 3.6.
  const Vector3 reach = core::absVector(wall.direction);
  const Vector3 lo = core::vectorProduct(core::vectorDifference(c, {h, h, h}), reach);
  const Vector3 hi = core::vectorProduct(core::vectorSum(c, {h, h, h}), reach);

  side.innerFace = {{lo.x + p.x, b, lo.z + p.z}, {hi.x + p.x, t, hi.z + p.z}};
  const Vector3 q = core::vectorSum(p, core::scaledVector(wall.outwardNormal, wall.thickness));
  side.outerFace = {{lo.x + q.x, b, lo.z + q.z}, {hi.x + q.x, t, hi.z + q.z}};
  // The outer face may have the lower coordinate, so the ends are sorted: a wall at z 0 facing
  // outward along -z, 0.5 thick, gives -0.5 to 0.
  side.ownBox.box = {{smaller(lo.x + p.x, hi.x + q.x), b, smaller(lo.z + p.z, hi.z + q.z)},
                     {larger(lo.x + p.x, hi.x + q.x), t, larger(lo.z + p.z, hi.z + q.z)}};

  if (room.plan.floorStyle & kFloorHeightMap) {
    // One height, sampled midway between the two faces' minimum corners, raises both faces and the
    // box alike, so the opening keeps its own height.
    const float x = (side.innerFace.min.x + side.outerFace.min.x) * 0.5f;
    const float z = (side.innerFace.min.z + side.outerFace.min.z) * 0.5f;
    Vector3 normal;
    const float f = floorHeightAt(room, x, z, 1.0f, &normal, true);
    if (std::fabs(f) > core::kFloatTolerance) {
      raise(side.innerFace, f);
      raise(side.outerFace, f);
      raise(side.ownBox.box, f);
    }
  }

  side.width = width;
  side.wallNormal = wall.inwardNormal;
  side.wallAcross = wall.outwardNormal;
  side.wallDirection = wall.direction;
}

void placePortalSideSpan(PortalSide& side, const Room& room, const WallSegment& wall, float width, float height) {
  // Read before the call, which overwrites the box. The base already contains the lift of the
  // earlier placement, so 0 is passed for it.
  const float base = side.ownBox.box.min.y;
  placePortalSide(side, room, wall, width, base, base + height, 0.0f, 0.0f);
}

bool joinPortalSides(Portal& portal) {
  PortalSide& first = portal.sides[0];
  PortalSide& second = portal.sides[1];
  if (first.roomId == -1 || second.roomId == -1) return false;
  BoundingBox across = second.ownBox.box;
  // Each side's box is in its own room's coordinates, so the second is carried into the first's
  // room before the union. Both toFarRoom matrices must be set by then.
  transformBox(across, second.toFarRoom);
  const BoundingBox joined = unionOf(first.ownBox.box, across);
  first.openingBox = {joined, 0};
  BoundingBox approach = joined;
  // The approach box reaches 1.5 to either side along the wall's normal: with normal (0, 0, -1), z
  // 6 to 6.5 becomes 4.5 to 8 and x stays as it is.
  const float dx = 1.5f * std::fabs(first.wallNormal.x);
  const float dz = 1.5f * std::fabs(first.wallNormal.z);
  approach.min.x -= dx;
  approach.min.z -= dz;
  approach.max.x += dx;
  approach.max.z += dz;
  first.approachBox = {approach, 0};
  BoundingBox opening = joined;
  // transformBox changes the box it is given, so the first side's boxes are stored before these
  // are carried into the second room.
  transformBox(opening, first.toFarRoom);
  transformBox(approach, first.toFarRoom);
  second.openingBox = {opening, 0};
  second.approachBox = {approach, 0};
  return true;
}

// Room ids, matrices and slot indexes are not copied; the companion must have its own before this
// call.
void copyCompanionPortal(Portal& companion, const Portal& mainPortal, const WallSegment& wall) {
  for (int i = 0; i < 2; ++i) {
    PortalSide& to = companion.sides[i];
    const PortalSide& from = mainPortal.sides[i];
    to.width = from.width;
    to.ownBox = from.ownBox;
    to.innerFace = from.innerFace;
    to.outerFace = from.outerFace;
    to.wallNormal = from.wallNormal;
    to.wallAcross = from.wallAcross;
    to.wallDirection = from.wallDirection;
  }
  const float s = static_cast<float>(mainPortal.sides[0].slotIndex - companion.sides[0].slotIndex) * wall.panelWidth;
  for (PortalSide& side : companion.sides) moveBox(side.ownBox.box, core::scaledVector(wall.direction, s));
  // Joining follows the move because it builds the shared boxes from ownBox. The faces stay those
  // of the main opening, and so does the centre taken from them.
  joinPortalSides(companion);
}

bool placeFlaggedPortalDoor(Portal& portal, const WallSegment* placement) {
  if (portal.sides[0].roomId != -1 && portal.sides[1].roomId != -1 &&
      (portal.sides[0].hasDoor || portal.sides[1].hasDoor)) {
    // The flag may be on either side, but the door unit is taken from the second.
    placePortalDoor(portal, portal.sides[1], placement);
  }
  // True in every case, so the result does not tell whether a door was placed.
  return true;
}

void placePortalDoor(Portal& portal, PortalSide& side, const WallSegment* placement) {
  if (side.doorUnitId == -1) return;
  WorldUnits& units = worldUnits();
  units::Unit* door = units.unitAt(side.doorUnitId);
  // A missing door unit leaves the portal's open state as it was; only a placed door closes it.
  if (!door) return;
  units.setDoorPortal(*door, portal.id);
  units.placeDoor(*door, placement, portalSideFloorPoint(side));
  portal.open = 0;
}

PortalSide* claimFreePortalSide(Portal* portal, int32_t roomId) {
  if (!portal) return nullptr;
  // A side the room already holds is not looked for: a second call for the same room claims the
  // other side if it is free.
  for (PortalSide& side : portal->sides) {
    if (side.roomId == -1) {
      side.roomId = roomId;
      return &side;
    }
  }
  return nullptr;
}

const PortalSide* nearPortalSide(const Portal* portal, int32_t roomId) {
  // The cast selects the non-const overload; without it this function would call itself. The
  // lookup writes nothing through the pointer.
  return nearPortalSide(const_cast<Portal*>(portal), roomId);
}

const PortalSide* farPortalSide(const Portal* portal, int32_t roomId) {
  return farPortalSide(const_cast<Portal*>(portal), roomId);
}

// A room id of -1 is no room: it must not match a side that leads nowhere.
PortalSide* nearPortalSide(Portal* portal, int32_t roomId) {
  if (!portal || roomId == -1) return nullptr;
  if (portal->sides[0].roomId == roomId) return &portal->sides[0];
  if (portal->sides[1].roomId == roomId) return &portal->sides[1];
  return nullptr;
}

PortalSide* farPortalSide(Portal* portal, int32_t roomId) {
  if (!portal || roomId == -1) return nullptr;
  // The side returned may itself have room id -1: a non-null result says only that the given room
  // is on the portal, not that a room lies beyond.
  if (portal->sides[0].roomId == roomId) return &portal->sides[1];
  if (portal->sides[1].roomId == roomId) return &portal->sides[0];
  return nullptr;
}

namespace {
Vector3 centreOf(const BoundingBox& box) {
  return {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}
}  // namespace

core::Vector3 portalSideCenter(const PortalSide& side) { return centreOf(side.innerFace); }

core::Vector3 portalSideOuterCenter(const PortalSide& side) { return centreOf(side.outerFace); }

void portalSideOuterBox(const PortalSide& side, core::Vector3& outMin, core::Vector3& outMax) {
  outMin = side.outerFace.min;
  outMax = side.outerFace.max;
}

core::Vector3 portalSideFloorPoint(const PortalSide& side) {
  core::Vector3 p = portalSideCenter(side);
  // The box is raised along with the faces on a height-mapped floor, so a door placed at this
  // point stands at the raised bottom of the opening.
  p.y = side.ownBox.box.min.y;
  return p;
}

}  // namespace world

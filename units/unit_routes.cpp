/*
 * Measures distances and picks the next point to walk to when a unit heads for a place in its own
 * room or through a portal into another. Each room has its own coordinates, so a point elsewhere
 * is first transformed into those of the unit's room, and results come out in that frame. A
 * distance of -1 means that the room or the portal could not be found. The route search sorts unit
 * and goal into room, doorway or far room, then bends the path around the edges of the opening.
 */
#include "units/unit_routes.h"

#include <cmath>

#include "core/matrix_math.h"
#include "core/vector_math.h"
#include "units/unit.h"
#include "world/collision/box_tests.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using core::Vector3;

float horizontalDistance(const Vector3& a, const Vector3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

float horizontalDistanceSquared(const Vector3& a, const Vector3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return dx * dx + dz * dz;
}

const world::Room* roomOf(int32_t roomId) {
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  return dungeon ? world::roomAt(dungeon, roomId) : nullptr;
}

const world::Portal* portalById(int32_t portalId) {
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  return dungeon ? world::portalAt(dungeon, portalId) : nullptr;
}

// Strictly inside the side's doorway grown by the margin on every side.
bool inDoorway(const world::PortalSide& side, const Vector3& p, float margin) {
  const core::BoundingBox& b = side.approachBox.box;
  return p.x > b.min.x - margin && p.x < b.max.x + margin && p.y > b.min.y - margin && p.y < b.max.y + margin &&
         p.z > b.min.z - margin && p.z < b.max.z + margin;
}

// The portal a side belongs to, found through the side's own room.
const world::Portal* portalOfSide(const world::PortalSide& side) {
  const world::Portal* portal = portalById(side.portalId);
  // Sides are matched by address, so the argument must be the side stored in its portal, not a
  // copy.
  if (portal && (&portal->sides[0] == &side || &portal->sides[1] == &side)) return portal;
  const world::Room* room = roomOf(side.roomId);
  if (!room) return nullptr;
  for (int32_t id : room->portalIds) {
    const world::Portal* p = portalById(id);
    if (p && (&p->sides[0] == &side || &p->sides[1] == &side)) return p;
  }
  return nullptr;
}

}  // namespace

// The straight distance, with out set to the point in the unit's room coordinates. Without a
// linking portal, out becomes the origin, which must not be taken for a position.
float distanceToPointInRoom(const Unit& unit, const Vector3& point, int32_t roomId, Vector3& out) {
  const Vector3& p = unit.spawn.position;
  if (roomId == unit.spawn.roomIndex) {
    out = point;
    return core::pointDistance(p, point);
  }
  const world::Room* room = roomOf(unit.spawn.roomIndex);
  const world::Portal* portal = room ? portalById(world::portalToRoom(*room, roomId)) : nullptr;
  const world::PortalSide* far = portal ? world::farPortalSide(portal, unit.spawn.roomIndex) : nullptr;
  if (!far) {
    out = {0.0f, 0.0f, 0.0f};
    return -1.0f;
  }
  // The far side's transform leads from its own room to the one opposite, which is the unit's.
  out = core::transformPoint(point, far->toFarRoom);
  return core::pointDistance(p, out);
}

float attackDistance(const Unit& unit, const Unit& target, Vector3& out) {
  const float d = distanceToPointInRoom(unit, target.spawn.position, target.spawn.roomIndex, out);
  // Height can matter only when the two are closer than their combined heights; beyond that, or on
  // failure, the plain distance stands.
  if (d < 0.0f || !(d < unit.motion.height + target.motion.height)) return d;
  const float y = unit.spawn.position.y;
  const bool overlap = out.y + target.motion.halfHeight > y - unit.motion.halfHeight &&
                       out.y - target.motion.halfHeight < y + unit.motion.halfHeight;
  // Bodies that overlap vertically are measured flat. With heights of 2, a level gap of 3 and a
  // height difference of 1, the result is 3 instead of 3.16.
  return overlap ? horizontalDistance(unit.spawn.position, out) : d;
}

void openingEndpoints(const world::PortalSide& side, float margin, Vector3& a, Vector3& b) {
  const Vector3 c = core::vectorSum(world::portalSideCenter(side), core::scaledVector(side.wallAcross, margin));
  // Both ends are pulled in to leave room for the body: width 2 with margin 0.5 gives a half span
  // of about 0.65.
  const float h = side.width * 0.5f - margin * 0.7071f;
  a = core::vectorDifference(c, core::scaledVector(side.wallDirection, h));
  b = core::vectorSum(c, core::scaledVector(side.wallDirection, h));
}

bool farOpeningEndpoints(const world::PortalSide& side, float margin, Vector3& a, Vector3& b) {
  const world::Portal* portal = portalOfSide(side);
  const world::PortalSide* other =
      portal ? (&portal->sides[0] == &side ? &portal->sides[1] : &portal->sides[0]) : nullptr;
  if (!other) return false;
  openingEndpoints(*other, margin, a, b);
  // The ends were computed in the other side's room; its transform brings them into the room of
  // the given side.
  a = core::transformPoint(a, other->toFarRoom);
  b = core::transformPoint(b, other->toFarRoom);
  return true;
}

// Tests on which side of the line to the goal each end lies, ignoring height. Walking from the
// origin along +z, ends at x = -1 for a and x = 1 for b leave the way clear, so w is the goal and
// the result false. With a at x = 1 the line misses the opening, so w becomes a.
bool aimThroughOpening(const Vector3& from, const Vector3& to, const Vector3& a, const Vector3& b, Vector3& w) {
  w = to;
  // Within about 0.32 of an end the unit has reached the corner, and heads straight for the goal.
  if (horizontalDistanceSquared(from, a) < 0.1f || horizontalDistanceSquared(from, b) < 0.1f) return false;
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float ca = dz * (a.x - from.x) - dx * (a.z - from.z);
  if (ca > 0.0f) {
    w = a;
    return true;
  }
  const float cb = dz * (b.x - from.x) - dx * (b.z - from.z);
  if (cb < 0.0f) {
    w = b;
    return true;
  }
  return false;
}

// Finds w, the point to walk to now, and returns the distance for the route. Zone places the goal:
// 0 in the unit's room, 1 in the doorway, 2 in the room beyond; standing places the unit on the
// same scale.
float routePointToward(const Unit& unit, const Vector3& point, int32_t roomId, Vector3& w) {
  const Vector3& p = unit.spawn.position;
  const int32_t here = unit.spawn.roomIndex;
  const float m = unit.motion.radius;
  const world::Room* room = roomOf(here);
  // On each failure w stays at the unit's own position, so following it means not moving.
  w = p;
  if (!room) return -1.0f;

  const world::PortalSide* side = nullptr;
  int zone = 0;
  Vector3 q = point;
  if (roomId != here) {
    const world::Portal* portal = portalById(world::portalToRoom(*room, roomId));
    side = portal ? world::nearPortalSide(portal, here) : nullptr;
    const world::PortalSide* far = portal ? world::farPortalSide(portal, here) : nullptr;
    if (!side || !far) return -1.0f;
    // The doorway test uses the untransformed point, since the far side's box is in the goal's
    // room coordinates.
    zone = inDoorway(*far, point, m) ? 1 : 2;
    q = core::transformPoint(point, far->toFarRoom);
  } else {
    // A doorway the unit stands in takes precedence; one holding just the goal is looked for
    // afterwards. Closed portals are skipped in both searches.
    for (int32_t id : room->portalIds) {
      const world::Portal* portal = portalById(id);
      const world::PortalSide* s = portal && portal->open ? world::nearPortalSide(portal, here) : nullptr;
      if (s && inDoorway(*s, p, m)) {
        side = s;
        zone = inDoorway(*s, point, m) ? 1 : 0;
        break;
      }
    }
    if (!side) {
      for (int32_t id : room->portalIds) {
        const world::Portal* portal = portalById(id);
        const world::PortalSide* s = portal && portal->open ? world::nearPortalSide(portal, here) : nullptr;
        if (s && inDoorway(*s, point, m)) {
          side = s;
          zone = 1;
          break;
        }
      }
    }
    // The goal is drawn inside the room by the unit's radius so the body fits. One in a doorway is
    // left alone, as the clamp could pull it out.
    if (zone != 1) world::clampPointIntoBox(room->plan.box, q, {m, m, m});
  }

  const int standing = side && inDoorway(*side, p, m) ? 1 : 0;
  Vector3 a, b;
  // Without a side both values are 0, so this return also guarantees that side is set for all the
  // code below.
  if (standing == zone) {
    w = q;
    return horizontalDistance(p, q);
  }
  if (standing == 1) {
    // Leaving the doorway, the unit must clear the edge it is walking toward: the far one into the
    // next room, the near one back into its own.
    if (zone == 2) {
      if (!farOpeningEndpoints(*side, m, a, b)) return -1.0f;
    } else {
      openingEndpoints(*side, m, a, b);
    }
    aimThroughOpening(p, q, a, b, w);
    return horizontalDistance(p, q);
  }
  openingEndpoints(*side, m, a, b);
  aimThroughOpening(p, q, a, b, w);
  if (zone == 1) return horizontalDistance(p, w);
  Vector3 c, d, t;
  // When the far opening forces a corner t, the near opening is aimed at again with t as the goal,
  // so that the first leg already lines up with the second.
  if (farOpeningEndpoints(*side, m, c, d) && aimThroughOpening(w, q, c, d, t)) aimThroughOpening(p, t, a, b, w);
  return horizontalDistance(p, w) + horizontalDistance(w, q);
}

float routeToUnit(const Unit& unit, const Unit& other, Vector3& w) {
  return routePointToward(unit, other.spawn.position, other.spawn.roomIndex, w);
}

}  // namespace units

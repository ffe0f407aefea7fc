/*
 * Decides whether the straight segment between two points is free of obstructing units, inside one
 * room or across one portal. Across a portal the segment is tested in each room's own coordinates:
 * the far point is carried into the first room, then the near point into the second. Rooms of the
 * current dungeon that share no portal do not see each other.
 */
#include "units/line_of_sight.h"

#include "core/shape_tests.h"
#include "core/vector_math.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/collision/box_tests.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

// The segment from a to b meets one of the room's blockers other than the
// two units.
bool blocked(const world::Room& room, const core::Vector3& a, const core::Vector3& b, int32_t aId, int32_t bId) {
  // Left unnormalised, so the parameters 0 to 1 in the tests below cover exactly the stretch from
  // a to b.
  const core::Vector3 d = core::vectorDifference(b, a);
  for (int32_t id : room.unitIds) {
    if (id == aId || id == bId) continue;
    const Unit* u = gUnitTable().unitAt(id);
    if (!u || !u->item.overlappingObstruction) continue;
    if (u->flags.cylindrical) {
      core::Vector3 hit, normal;
      // Overlap shrinks the blocker: radius 2 with overlap 0.25 blocks as a sphere of 1.5.
      const float radius = (1.0f - u->item.overlap) * u->motion.radius;
      if (core::intersectSegmentSphere(a, d, u->spawn.position, radius, hit, normal)) return true;
    } else if (u->rayHitsUnit(d, a, 0.0f, 1.0f)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool lineOfSight(const Unit& unit, const Unit& other) {
  if (&unit == &other || other.spawn.roomIndex < 0) return false;
  return lineOfSightBetween(unit.unitId, unit.spawn.position, unit.spawn.roomIndex, other.unitId, other.spawn.position,
                            other.spawn.roomIndex);
}

bool lineOfSightBetween(int32_t aId, const core::Vector3& a, int32_t roomA, int32_t bId, const core::Vector3& b,
                        int32_t roomB) {
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  const world::Room* ra = dungeon ? world::roomAt(dungeon, roomA) : nullptr;
  if (!ra) return false;
  if (roomA == roomB) return !blocked(*ra, a, b, aId, bId);
  const world::Room* rb = world::roomAt(dungeon, roomB);
  const world::Portal* portal = world::portalAt(dungeon, world::portalToRoom(*ra, roomB));
  if (!rb || !portal) return false;
  core::Vector3 bNear = b;
  // Changes bNear in place; b itself stays in the second room's coordinates for the later test.
  world::transformThroughPortal(*ra, *portal, bNear);
  if (blocked(*ra, a, bNear, aId, bId) || !portal->seeThrough) return false;
  const world::PortalSide* side = world::nearPortalSide(portal, roomA);
  const world::PortalSide* far = world::farPortalSide(portal, roomA);
  if (!side || !far) return false;
  const bool h1 = world::rayHitsBox(side->openingBox.box, core::vectorDifference(bNear, a), a, 0.0f, 1.0f);
  const core::BoundingBox& doorway = side->approachBox.box;
  // With either end inside the doorway box, crossing the near opening is enough: the far opening
  // and the second room's blockers are not tested.
  if (h1 && (world::boxContainsPoint(doorway, bNear) || world::boxContainsPoint(doorway, a))) return true;
  core::Vector3 aFar = a;
  world::transformThroughPortal(*rb, *portal, aFar);
  const bool h2 = world::rayHitsBox(far->openingBox.box, core::vectorDifference(b, aFar), aFar, 0.0f, 1.0f);
  // The line must pass both openings, each tested in the coordinates of its own room.
  if (!h1 || !h2) return false;
  return !blocked(*rb, aFar, b, aId, bId);
}

}  // namespace units

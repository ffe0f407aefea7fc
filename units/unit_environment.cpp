// A unit against its room: passing through open portals into the room
// beyond, kept inside the room's box, above the floor and below the
// ceiling, bouncing off what it hits; and room entry, the one way a unit
// changes rooms.
#include <cmath>
#include <string>

#include "core/config_table.h"
#include "core/log.h"
#include "core/vector_math.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_physics.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "world/collision/box_tests.h"
#include "world/collision/box_xz_tests.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal_queries.h"
#include "world/rooms/room.h"
#include "world/rooms/room_units.h"
#include "world/rooms/voxel_grid.h"

namespace units {

namespace {

using core::Vector3;

constexpr int32_t kCollideEvent = 24;

// The box tested for passing into a neighbour: the room grown by its walls.
const core::BoundingBox& transferBox(const world::Room& room) { return room.plan.outerBox; }

// The index of the portal in the room's list, -1 when it is not there.
int32_t portalIndexIn(const world::Room* room, int32_t portalId) {
  if (!room) return -1;
  for (size_t i = 0; i < room->portalIds.size(); ++i) {
    if (room->portalIds[i] == portalId) return static_cast<int32_t>(i);
  }
  return -1;
}

// What hitting a wall, the floor or the ceiling does to the unit.
void answerWall(Unit& unit, const world::Room& room, const Vector3& n, float impact, bool noisy, float noise) {
  Vector3& v = unit.spawn.velocity;
  const float vn = core::dotVectors(n, v);
  unit.flags.touching = 1;
  unit.refs.lastBumped = kNoUnit;
  onImpact(unit, -1, impact);
  const float push = -(1.0f + unit.motion.bounce) * vn;
  v = {v.x + push * n.x, v.y + push * n.y, v.z + push * n.z};
  unit.motion.speed = storedSpeed(v);
  if (noisy) emitNoise(unit.spawn.position, noise, unit.unitId, room.id());
  playUnitAudible(&unit, kCollideEvent, 0);
}

// The step's tail: the ground under the unit, its mode, its matrix, its cells.
void settle(Unit& unit, world::Room& room) {
  Vector3& p = unit.spawn.position;
  unit.motion.floorHeight = world::groundHeightAt(room, p, p.y, unit.motion.halfHeight, unit.motion.radius,
                                                  &unit.motion.contactNormal, false);
  updateMovementMode(unit);
  buildUnitWorldMatrix(unit, unit.worldMatrix, unit.spawn.rotation, p, unit.spawn.scale);
  world::updateUnitVoxels(room, unit.unitId, p);
}

}  // namespace

void collideUnitWithEnvironment(Unit* unit) {
  if (!unit) return;
  Unit& u = *unit;
  const UnitMotion& m = u.motion;
  Vector3 margin = u.flags.collides ? Vector3{m.radius, m.halfHeight, m.radius} : Vector3{0.01f, 0.01f, 0.01f};
  if (u.flags.isStatic) return;
  if (u.spawn.roomIndex == -1 && u.spawn.holderId != kNoUnit) return;
  if (core::gConfig().getConfigInt(cfg::kNoClipping) != 0) return;
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  world::Room* room = world::roomAt(instance, u.spawn.roomIndex);
  if (!room) return;

  // A walker's lowest quarter does not meet walls: steps and low edges pass
  // under its box.
  float yOff = 0.0f;
  if (!u.flags.rigidBody) {
    margin = {m.radius, (m.halfHeight + m.quarterHeight) * 0.5f, m.radius};
    yOff = (m.halfHeight - m.quarterHeight) * 0.5f;
  }
  Vector3& p = u.spawn.position;
  Vector3& v = u.spawn.velocity;
  p.y += yOff;

  u.motion.portalCrossed = -1;
  bool crossing = false;
  for (int32_t portalId : room->portalIds) {
    world::Portal* portal = world::portalAt(instance, portalId);
    if (!portal || !portal->open) continue;
    const world::PortalSide* nearSide = world::nearPortalSide(portal, room->id());
    if (!nearSide) continue;
    if (!world::boxContainsPoint(nearSide->openingBox.box, p)) {
      u.motion.portalStandingIn = -1;
      continue;
    }
    u.motion.portalStandingIn = portalId;
    crossing = true;
    const world::PortalSide* farSide = world::farPortalSide(portal, room->id());
    world::Room* farRoom = farSide ? world::roomAt(instance, farSide->roomId) : nullptr;
    const bool inOwn = world::boxContainsPoint(transferBox(*room), p);
    bool inFar = false;
    core::BoundingBox farBox{};
    if (farRoom) {
      farBox = transferBox(*farRoom);
      core::transformBox(farBox, farSide->toFarRoom);
      inFar = world::boxContainsPoint(farBox, p);
    }
    if (inFar && (!inOwn || world::boxInsideBoxXZ(transferBox(*room), farBox))) {
      if (isLocalPlayer(u)) {
        p.y -= yOff;
        unitServices().requestPlayerPlacement(room->id(), farRoom->id(), portalId);
        return;
      }
      // Room entry runs this whole step again in the new room, so this one
      // ends here: going on would treat the carried position as one of
      // this room.
      static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
      p.y -= yOff;
      enterRoom(&u, room->id(), farRoom->id(), portalId, kZero);
      u.motion.portalCrossed = portalId;
      return;
    }
    if (!inFar && !inOwn) {
      // Fallen between the rooms.
      float start[3];
      world::roomStartPoint(room, start);
      p = {start[0], start[1], start[2]};
      v = {0.0f, 0.0f, 0.0f};
    }
    if (!world::boxContainsPoint(room->plan.box, p)) {
      // Held inside the opening; only its jambs, sill and top answer.
      Vector3 n;
      if (world::bounceInsideBox(nearSide->openingBox.box, p, margin, n) &&
          std::fabs(core::dotVectors(n, nearSide->wallNormal)) < 0.9f) {
        const float vn = core::dotVectors(n, v);
        answerWall(u, *room, n, std::fabs(vn), true, vn * vn);
      }
    }
    u.motion.portalCrossed = portalId;
    break;
  }

  if (!crossing) {
    Vector3 n;
    bool hit = world::bounceInsideBox(room->plan.box, p, margin, n);
    if (u.motion.floorHeight + margin.y > p.y) {
      p.y = u.motion.floorHeight + margin.y;
      n = u.motion.contactNormal;
      hit = true;
    } else {
      Vector3 down;
      const float c = world::ceilingHeightAt(*room, p.x, p.z, &down, false);
      if (c < 0.0f) {
        const core::BoundingBox& box = room->plan.box;
        p = {(box.max.x - box.min.x) * 0.5f, 0.0f, (box.max.z - box.min.z) * 0.5f};
      }
      if (c - margin.y < p.y) {
        p.y = c - margin.y;
        n = down;
        hit = true;
      }
    }
    const float vn = core::dotVectors(n, v);
    if (hit && vn < 0.0f) answerWall(u, *room, n, vn, u.lifeState == kLifeUp, 0.01f * vn * vn);
  }
  p.y -= yOff;
  settle(u, *room);
}

void enterRoom(Unit* unit, int32_t fromRoom, int32_t toRoom, int32_t portalId, const float point[3]) {
  if (!unit) return;
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  world::Room* from = world::roomAt(instance, fromRoom);
  world::Room* to = world::roomAt(instance, toRoom);
  // No room to enter: the unit stays where it is.
  if (!to) return;
  Unit& u = *unit;
  world::unitLeavesRoom(from, u.unitId, toRoom);
  world::Portal* portal = portalId != -1 ? world::portalAt(instance, portalId) : nullptr;
  if (portalId == -1) {
    const Vector3 at{point ? point[0] : 0.0f, point ? point[1] : 0.0f, point ? point[2] : 0.0f};
    u.spawn.position = at;
    u.spawn.goalPoint = at;
    u.motion.lookPoint = at;
    u.spawn.velocity = {0.0f, 0.0f, 0.0f};
  } else if (portal) {
    world::transformThroughPortal(*to, *portal, u.spawn.position);
  }
  u.spawn.roomIndex = to->id();
  u.refs.entryPortal = portalId == -1 ? -1 : portalIndexIn(from, portalId);
  buildUnitWorldMatrix(u, u.worldMatrix, u.spawn.rotation, u.spawn.position, u.spawn.scale);
  if (!to->plan.visited) ++u.motion.discoveredRooms;
  world::unitEntersRoom(to, u.unitId, fromRoom);
  if (u.baseKind == kPlayerKind && portal) {
    ++portal->playerPassageCount;
    portal->lastPlayerPassageTime = unitServices().gameTime();
  }
  recomputeUnitBounds(u);
  collideUnitWithEnvironment(&u);
  const std::u16string name = world::roomDefinitionName(*to);
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"Entering %s", name.c_str());
}

}  // namespace units

/*
 * Answers questions about box rooms and portals: where a ray meets a room, where a start lies, and
 * which portal side belongs to a room. Only unitLeavesRoom changes a room.
 */
#include "world/room.h"

#include <algorithm>
#include <cmath>

#include "core/call_trace.h"

namespace world {

void unitLeavesRoom(Room* room, int32_t unitId, int32_t) {
  core::recordCallf("unitLeavesRoom %d", unitId);
  if (room) std::erase(room->unitIds, unitId);
}

// Until the rooms have floors, the box is the room: its bottom is the floor.
bool castRayInRoom(const Room* room, const float origin[3], const float direction[3], float outPoint[3]) {
  if (!room) return false;
  // The stretch of the ray inside all three axis ranges, narrowed axis by axis. For a box from 0
  // to 10, origin (-5, 5, 5) and direction (1, 0, 0), x gives 5 to 15, so the hit is (0, 5, 5).
  float enter = -INFINITY;
  float leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis];
    const float d = direction[axis];
    // A ray parallel to these faces would divide by zero; it either misses or sets no limit.
    if (d == 0.0f) {
      if (o < room->boxMin[axis] || o > room->boxMax[axis]) return false;
      continue;
    }
    float t0 = (room->boxMin[axis] - o) / d;
    float t1 = (room->boxMax[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave || leave < 0.0f) return false;
  const float t = enter > 0.0f ? enter : leave;  // from inside (or on the box) the way out
  for (int axis = 0; axis < 3; ++axis) outPoint[axis] = origin[axis] + t * direction[axis];
  outPoint[1] = std::max(outPoint[1], room->boxMin[1]);
  return true;
}

// The room must not be null here.
void roomStartPoint(const Room* room, float outPoint[3]) {
  if (room->startPoint[0] >= 1.0f && room->startPoint[2] >= 1.0f) {
    for (int i = 0; i < 3; ++i) outPoint[i] = room->startPoint[i];
    return;
  }
  outPoint[0] = (room->boxMin[0] + room->boxMax[0]) * 0.5f;
  outPoint[1] = room->boxMin[1];
  outPoint[2] = (room->boxMin[2] + room->boxMax[2]) * 0.5f;
}

const PortalSide* nearPortalSide(const Portal* portal, int32_t roomId) {
  if (!portal) return nullptr;
  if (portal->sides[0].roomId == roomId) return &portal->sides[0];
  if (portal->sides[1].roomId == roomId) return &portal->sides[1];
  return nullptr;
}

// If both sides name the room, side 1 is the far one.
const PortalSide* farPortalSide(const Portal* portal, int32_t roomId) {
  if (!portal) return nullptr;
  if (portal->sides[0].roomId == roomId) return &portal->sides[1];
  if (portal->sides[1].roomId == roomId) return &portal->sides[0];
  return nullptr;
}

}  // namespace world

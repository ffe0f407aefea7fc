/*
 * Finds which side of a portal belongs to a room, or lies across from it, and derives a side's
 * centre and floor point from the four corners of its opening.
 */
#include "world/portal.h"

namespace world {

const PortalSide* nearPortalSide(const Portal* portal, int32_t roomId) {
  if (!portal) return nullptr;
  if (portal->sides[0].roomId == roomId) return &portal->sides[0];
  if (portal->sides[1].roomId == roomId) return &portal->sides[1];
  return nullptr;
}

const PortalSide* farPortalSide(const Portal* portal, int32_t roomId) {
  if (!portal) return nullptr;
  if (portal->sides[0].roomId == roomId) return &portal->sides[1];
  if (portal->sides[1].roomId == roomId) return &portal->sides[0];
  return nullptr;
}

core::Vector3 portalSideCenter(const PortalSide& side) {
  core::Vector3 c{0.0f, 0.0f, 0.0f};
  // A quarter of each of the four corners sums to their mean: heights 0, 0, 2 and 2 give 1.
  for (const core::Vector3& p : side.innerFace) {
    c.x += p.x * 0.25f;
    c.y += p.y * 0.25f;
    c.z += p.z * 0.25f;
  }
  return c;
}

core::Vector3 portalSideFloorPoint(const PortalSide& side) {
  core::Vector3 p = portalSideCenter(side);
  p.y = side.baseHeight;
  return p;
}

}  // namespace world

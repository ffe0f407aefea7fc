/*
 * Works out how high the floor, ceiling or ground lies at a point of a room, and uses the floor to
 * place a start point and the end of a ray. floorHeightAt is the centre: it moves corner-based x
 * and z into the room's frame, then hands over to the doorway, stairs or height-field helper, or
 * answers 0 for a flat floor. The doorway and stairs helpers find portals through the registry's
 * current dungeon instance and answer 0 without one.
 */
#include "world/collision/room_heights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/collision/box_tests.h"
#include "world/collision/box_xz_tests.h"
#include "world/images/image_map.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr float kInsideMargin = 0.1f;
constexpr float kLeastSize = 1.1920929e-7f;
constexpr uint32_t kRoomFlagNoGeometry = 2;
constexpr float kLowest = -3.4028235e38f;

// This room's side of the room's portal at that position in its list.
const PortalSide* ownSideOfPortal(const Room& room, const DungeonInstance* instance, size_t index) {
  if (!instance || index >= room.portalIds.size()) return nullptr;
  return nearPortalSide(instance->portalAt(room.portalIds[index]), room.id());
}

// Outside the room a point stands in a doorway or on nothing.
float heightOutsideRoom(const Room& room, float x, float z) {
  const DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return 0.0f;
  // Portals are tried in list order, so where openings overlap the first match decides.
  for (int32_t portalId : room.portalIds) {
    const PortalSide* side = nearPortalSide(instance->portalAt(portalId), room.id());
    if (!side) continue;
    const BoundingBox& b = side->openingBox.box;
    if (b.min.x < x && x < b.max.x && b.min.z < z && z < b.max.z) return side->sill;
  }
  return 0.0f;
}

// The ramp between this room's sides of its first two portals, level over
// the last step next to the second. A room with fewer portals, or a rise
// too short to leave a ramp, is flat at the first portal's floor.
float stairsHeight(const Room& room, float x, float z, float radius, core::Vector3* outNormal) {
  const DungeonInstance* instance = gDungeonRegistry().current();
  const PortalSide* first = ownSideOfPortal(room, instance, 0);
  if (!first) return 0.0f;
  const float floorY = room.plan.box.min.y;
  const core::Vector3 a = portalSideFloorPoint(*first);
  const PortalSide* second = ownSideOfPortal(room, instance, 1);
  if (!second) return a.y - floorY;
  const core::Vector3 b = portalSideFloorPoint(*second);
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // One step per 0.3125 of rise, rounded, plus one. A rise of 2.5 gives floor(8.5) + 1 = 9 steps,
  // and -2.5 gives |floor(-7.5)| + 1 = 9 too. A rise of 0 gives a single step as long as the whole
  // run, so ramp is 0 and the flat return below is taken.
  const float steps = std::fabs(std::floor(3.2f * dy + 0.5f)) + 1.0f;
  const float step = length / steps;
  const float ramp = length - step;
  if (!(ramp > kLeastSize)) return a.y - floorY;
  const float px = x - a.x, pz = z - a.z;
  // Distance counts from the first portal in every direction, not along the line to the second.
  // With length 9, 9 steps and a rise of 2.5 the ramp is 8: a point 4 away is raised 2.5 * 4 / 8 =
  // 1.25, one 8.5 away the full 2.5.
  const float d = std::min(std::sqrt(px * px + pz * pz), ramp);
  // The slope replaces the upright normal only when one and a half steps fit within the diameter:
  // a step of 1 tilts it for radius 0.75, not for 0.5.
  if (outNormal && !(1.5f * step > 2.0f * radius)) {
    const core::Vector3 n{-dx * dy / ramp, ramp, -dz * dy / ramp};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    *outNormal = {n.x / len, n.y / len, n.z / len};
  }
  return dy * d / ramp + a.y - floorY;
}

float heightFieldHeight(const Room& room, float x, float z) {
  const RoomPlan& plan = room.plan;
  const BoundingBox& box = plan.box;
  const float u = std::clamp((x - box.min.x) / (box.max.x - box.min.x), 0.0f, 1.0f);
  // z runs against the image's rows: the box's minimum z gives v = 1, its maximum gives 0.
  const float v = std::clamp(1.0f - (z - box.min.z) / (box.max.z - box.min.z), 0.0f, 1.0f);
  const ImageMap& map = plan.floorHeightMap;
  // NaN (a box without extent) clamps to nothing sensible: read the corner.
  const uint32_t px = std::isnan(u) ? 0u : static_cast<uint32_t>(static_cast<float>(map.width) * u);
  const uint32_t py = std::isnan(v) ? 0u : static_cast<uint32_t>(static_cast<float>(map.height) * v);
  const float scale = plan.floorCoarseness >= kLeastSize ? plan.floorCoarseness : 1.0f;
  return imageMapHeight(map, px, py, scale) - plan.floorHeightMin;
}

// Where a ray straight down from p meets an oriented box (a rotation with
// one uniform scale, then a translation): the ray carried into the box's
// frame and slab-tested there. The ray parameter is the same in both frames,
// so the hit lies t below p. Inline for the per-unit ground query.
bool hitFromAbove(const BoundingBox& box, const Matrix& m, const Vector3& p, float& height) {
  // Dividing by the squared scale turns the transposed matrix into the inverse; the first row's
  // length serves all three axes, so the scale must be uniform. d stays unnormalised: at scale 2
  // without rotation d.y is -2 / 4 = -0.5, which keeps t in room units.
  const float s = 1.0f / (m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
  const float rx = p.x - m.m[3][0], ry = p.y - m.m[3][1], rz = p.z - m.m[3][2];
  const Vector3 o{(rx * m.m[0][0] + ry * m.m[0][1] + rz * m.m[0][2]) * s,
                  (rx * m.m[1][0] + ry * m.m[1][1] + rz * m.m[1][2]) * s,
                  (rx * m.m[2][0] + ry * m.m[2][1] + rz * m.m[2][2]) * s};
  const Vector3 d{-m.m[0][1] * s, -m.m[1][1] * s, -m.m[2][1] * s};
  float t = 0.0f;
  if (!rayEntersBox(box, d, o, t)) return false;
  height = p.y - t;
  return true;
}

core::Vector3 rayPoint(const core::Vector3& o, const core::Vector3& d, float t) {
  return {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
}

}  // namespace

float floorHeightAt(const Room& room, float x, float z, float radius, core::Vector3* outNormal, bool skip) {
  // Written before any return, so each path leaves a valid normal; only stairsHeight may tilt it.
  if (outNormal) *outNormal = {0.0f, 1.0f, 0.0f};
  const RoomPlan& plan = room.plan;
  const float px = x + plan.box.min.x;
  const float pz = z + plan.box.min.z;
  if (!skip && !boxContainsPointXZ(plan.box, px, pz, -kInsideMargin)) return heightOutsideRoom(room, px, pz);
  // Stairs win when both style bits are set.
  if (plan.floorStyle & kFloorStyleStairs) return stairsHeight(room, px, pz, radius, outNormal);
  if (plan.floorStyle & kFloorStyleHeightField) return heightFieldHeight(room, px, pz);
  return 0.0f;
}

float ceilingHeightAt(const Room& room, float x, float z, core::Vector3* outNormal, bool skip) {
  if (outNormal) *outNormal = {0.0f, -1.0f, 0.0f};
  const RoomPlan& plan = room.plan;
  // Tested before the bounds, so a room without a ceiling answers 100 even for a point outside its
  // box.
  if ((plan.ceilingStyle & kCeilingNone) || (plan.roomFlags & kRoomFlagNoGeometry)) return kOpenSkyHeight;
  if (!skip && !boxContainsPointXZ(plan.box, x + plan.box.min.x, z + plan.box.min.z, -kInsideMargin)) return -1.0f;
  return plan.box.max.y - plan.box.min.y;
}

float groundHeightAt(const Room& room, const core::Vector3& point, float y, float halfHeight, float radius,
                     core::Vector3* outNormal, bool skip) {
  int32_t cx = 0, cz = 0, layer = 0;
  if (room.voxelCounts[0] <= 0 || room.voxelCounts[1] <= 0 || room.voxels.empty() ||
      !voxelIndexAt(room, point, cx, cz, layer, false)) {
    return 0.0f;
  }
  // Cells run along x first, then z, then layers: with counts 4 and 3, layer 1, cz 2 and cx 3 give
  // (1 * 3 + 2) * 4 + 3 = 23.
  const size_t index = (static_cast<size_t>(layer) * static_cast<size_t>(room.voxelCounts[1]) + cz) *
                           static_cast<size_t>(room.voxelCounts[0]) +
                       cx;
  if (index >= room.voxels.size()) return 0.0f;
  float best = kLowest;
  // The feet are at y - halfHeight, so for y = 1 and halfHeight = 1 tops up to 0.5 count; higher
  // ones are passed over.
  const float highestTop = y - halfHeight * 0.5f;
  const WorldUnits& units = worldUnits();
  for (int32_t id : room.voxels[index].units) {
    const units::Unit* unit = units.unitAt(id);
    BoundingBox box;
    Matrix toRoom;
    if (!unit || !units.standOnBox(*unit, box, toRoom)) continue;
    float top = 0.0f;
    if (!hitFromAbove(box, toRoom, point, top)) continue;
    if (top <= highestTop && top >= best) best = top;
  }
  const float floor = floorHeightAt(room, point.x, point.z, radius, outNormal, skip);
  // best is still kLowest when no unit qualified, so the floor wins. The normal stays the floor's
  // even when a unit's top is higher.
  return best > floor ? best : floor;
}

void roomStartPoint(const Room* room, float outPoint[3]) {
  const RoomPlan& plan = room->plan;
  // One coordinate below 1 rejects the pair: a start of x = 5, z = 0.5 uses the centre for both.
  if (plan.playerStart[0] >= 1.0f && plan.playerStart[2] >= 1.0f) {
    outPoint[0] = plan.playerStart[0];
    outPoint[2] = plan.playerStart[2];
  } else {
    outPoint[0] = (plan.box.min.x + plan.box.max.x) * 0.5f;
    outPoint[2] = (plan.box.min.z + plan.box.max.z) * 0.5f;
  }
  outPoint[1] = floorHeightAt(*room, outPoint[0], outPoint[2], 1.0f, nullptr, true);
}

bool castRayInRoom(const Room* room, const float origin[3], const float direction[3], float outPoint[3]) {
  if (!room) return false;
  const BoundingBox& box = room->plan.box;
  const Vector3 o{origin[0], origin[1], origin[2]};
  const Vector3 d{direction[0], direction[1], direction[2]};
  Vector3 from = o;
  if (!boxContainsPoint(box, o)) {
    float t = 0.0f;
    Vector3 normal;
    if (!rayHitsBoxWithNormal(box, d, o, t, normal)) return false;
    // Steps 0.01 of the direction's length past the entry face, then clamps, since in a thin box
    // or near an edge that step could leave the box again.
    from = rayPoint(o, d, t + 0.01f);
    clampPointIntoBox(box, from, Vector3{0.0f, 0.0f, 0.0f});
  }
  float t = 0.0f;
  Vector3 normal;
  rayExitFromBox(box, d, from, t, normal);
  // A ray without direction never leaves.
  if (!std::isfinite(t)) return false;
  Vector3 p = rayPoint(from, d, t);
  if (boxContainsPoint(box, p)) {
    const float floor = floorHeightAt(*room, p.x - box.min.x, p.z - box.min.z, 1.0f, nullptr, true);
    if (floor > p.y) p.y = floor;
  }
  outPoint[0] = p.x;
  outPoint[1] = p.y;
  outPoint[2] = p.z;
  return true;
}

}  // namespace world

// A unit's boxes, radius and height, its placement in a room, and the ray
// tests for sight lines and cursor picking.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/random_channels.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "units/unit_type_extents.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/voxel_grid.h"

namespace units {

namespace {

using platform::d3dx::Matrix;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kRadiusCap = 0.849f;
constexpr float kPlayerRadius = 0.45f;
constexpr uint32_t kRandomUnit = 1;
constexpr int32_t kStackTries = 20;
// placeUnit counts collisions: past 20 it stops sliding along z and tries random points, past 40
// it takes the point it has, overlapping or not.
constexpr int32_t kMostTries = 40;

core::Vector3 transformPoint(const core::Vector3& p, const Matrix& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

core::Vector3 transformDirection(const core::Vector3& d, const Matrix& m) {
  return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
          d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// The corners in the order of the oriented-box records.
void boxCorners(const core::BoundingBox& box, core::Vector3 out[8]) {
  // Bit 0 of the index picks x, bit 1 y and bit 2 z: corner 5 is max x, min y, max z.
  for (int i = 0; i < 8; ++i) {
    out[i] = {i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z};
  }
}

// Fits a new axis-aligned box round the eight moved corners, so a turned box can grow: a 2 by 2
// square turned by 45 degrees needs about 2.83 by 2.83. The inverted start lets the first corner
// set both ends.
core::BoundingBox transformedBox(const core::BoundingBox& box, const Matrix& m) {
  core::Vector3 corners[8];
  boxCorners(box, corners);
  core::BoundingBox out{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  for (const core::Vector3& corner : corners) {
    const core::Vector3 p = transformPoint(corner, m);
    out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
    out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
  }
  return out;
}

void clearBoxes(core::PtrArray<core::BoundingBox>& list) {
  for (uint32_t i = 0; i < list.count; ++i) delete list.items[i];
  list.count = 0;
}

void appendBox(core::PtrArray<core::BoundingBox>& list, const core::BoundingBox& box) {
  core::appendToPtrArray(list, new core::BoundingBox(box));
}

// The slab test: whether the ray's parameter range inside the box overlaps [t0, t1].
bool rayThroughBox(const core::BoundingBox& box, const core::Vector3& origin, const core::Vector3& direction,
                   float* enter, float* leave) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  // The range starts unbounded and each axis narrows it. For a box from 0 to 1, an origin of (-1,
  // 0.5, 0.5) and a direction of (2, 0, 0), it becomes 0.5 to 1. These are multiples of the
  // direction, not distances, and may be negative, which the callers check.
  float first = -FLT_MAX, last = FLT_MAX;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces would divide by zero; it misses unless its origin lies
    // between them.
    if (d[axis] == 0.0f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    float a = (lo[axis] - o[axis]) / d[axis];
    float b = (hi[axis] - o[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    first = std::max(first, a);
    last = std::min(last, b);
  }
  if (first > last) return false;
  *enter = first;
  *leave = last;
  return true;
}

// Strict comparisons, so boxes that only touch do not overlap; a unit set exactly on top of
// another depends on that.
bool boxesOverlap(const core::BoundingBox& a, const core::BoundingBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y && a.min.z < b.max.z &&
         b.min.z < a.max.z;
}

// The overall box of a unit's world boxes; false without any.
bool worldBoxOf(const Unit& unit, core::BoundingBox& out) {
  const core::PtrArray<core::BoundingBox>& list = unit.bounds.worldBoxes;
  if (list.count == 0) return false;
  out = *list.items[0];
  for (uint32_t i = 1; i < list.count; ++i) {
    const core::BoundingBox& b = *list.items[i];
    out.min = {std::min(out.min.x, b.min.x), std::min(out.min.y, b.min.y), std::min(out.min.z, b.min.z)};
    out.max = {std::max(out.max.x, b.max.x), std::max(out.max.y, b.max.y), std::max(out.max.z, b.max.z)};
  }
  return true;
}

world::Room* roomOfUnit(const Unit& unit) {
  if (unit.spawn.roomIndex < 0) return nullptr;
  return world::roomAt(world::dungeonAt(unit.spawn.dungeonIndex), unit.spawn.roomIndex);
}

// The first colliding unit of the room, other than the unit, whose world box overlaps the box.
const Unit* overlappingUnit(const Unit& unit, const world::Room& room, const core::BoundingBox& box,
                            core::BoundingBox& otherBox) {
  // otherBox also receives boxes of units that do not overlap, so it has a meaning only when a
  // unit is returned.
  for (int32_t id : room.unitIds) {
    const Unit* other = gUnitTable().unitAt(id);
    if (!other || other == &unit || !other->flags.collides || other->flags.dummy) continue;
    if (worldBoxOf(*other, otherBox) && boxesOverlap(box, otherBox)) return other;
  }
  return nullptr;
}

}  // namespace

void Unit::recomputeBounds() {
  if (flags.dummy) return;
  clearBoxes(bounds.localBoxes);
  clearBoxes(bounds.worldBoxes);
  render::Visual* visual = animation.visual ? animation.visual->visual : nullptr;
  if (visual && animation.visualLoaded) {
    if (const render::ExtentBoxList* list = visual->visualExtentBoxes()) {
      for (uint32_t i = 0; i < list->count; ++i) {
        const render::ExtentBox& b = list->items[i];
        appendBox(bounds.localBoxes, {{b.min[0], b.min[1], b.min[2]}, {b.max[0], b.max[1], b.max[2]}});
      }
    }
  }
  // Guarantees at least one local box, which the read of items[0] below and the main box rely on.
  if (bounds.localBoxes.count == 0) {
    core::BoundingBox extent;
    unitTypeExtent(spawn.unitTypeId, extent);
    appendBox(bounds.localBoxes, extent);
  }

  core::BoundingBox main = *bounds.localBoxes.items[0];
  for (uint32_t i = 1; i < bounds.localBoxes.count; ++i) {
    const core::BoundingBox& b = *bounds.localBoxes.items[i];
    main.min = {std::min(main.min.x, b.min.x), std::min(main.min.y, b.min.y), std::min(main.min.z, b.min.z)};
    main.max = {std::max(main.max.x, b.max.x), std::max(main.max.y, b.max.y), std::max(main.max.z, b.max.z)};
  }
  const core::Vector3& s = spawn.scale;
  auto scaled = [&](core::BoundingBox b) {
    return core::BoundingBox{{b.min.x * s.x, b.min.y * s.y, b.min.z * s.z},
                             {b.max.x * s.x, b.max.y * s.y, b.max.z * s.z}};
  };
  // The local list is kept scaled, while the world matrix scales by itself, so the unscaled boxes
  // are set aside for it. At scale 2, a box reaching to 1 is stored as 2 locally, and the copy of
  // 1 also becomes 2 in the world instead of 4.
  std::vector<core::BoundingBox> modelBoxes;
  for (uint32_t i = 0; i < bounds.localBoxes.count; ++i) {
    modelBoxes.push_back(*bounds.localBoxes.items[i]);
    *bounds.localBoxes.items[i] = scaled(*bounds.localBoxes.items[i]);
  }
  const core::BoundingBox unscaled = main;
  main = scaled(main);
  bounds.mainLocalBox = main;
  // The world matrix pivots about the box's centre: rebuilt before the world
  // boxes so that they do not lag one change behind.
  if (!flags.tumbling) {
    // Skipped while tumbling, so the pivot then stays where it was.
    motion.boxCentre = {(main.min.x + main.max.x) * 0.5f, (main.min.y + main.max.y) * 0.5f,
                        (main.min.z + main.max.z) * 0.5f};
  }
  buildUnitWorldMatrix(*this, worldMatrix, spawn.rotation, spawn.position, spawn.scale);

  for (uint32_t i = 0; i < bounds.localBoxes.count; ++i) {
    appendBox(bounds.worldBoxes, transformedBox(modelBoxes[i], worldMatrix));
  }
  core::Vector3 corners[8];
  boxCorners(unscaled, corners);
  for (int i = 0; i < 8; ++i) {
    const core::Vector3 w = transformPoint(corners[i], worldMatrix);
    const float local[4] = {corners[i].x, corners[i].y, corners[i].z, 1.0f};
    const float world[4] = {w.x, w.y, w.z, 1.0f};
    std::copy_n(local, 4, boxFrame.localCorners[i]);
    std::copy_n(world, 4, bounds.worldCorners[i]);
  }
  // An oriented box for each box of the visual, in world space.
  for (uint32_t i = 0; i < boxFrame.orientedBoxes.count; ++i) delete boxFrame.orientedBoxes.items[i];
  boxFrame.orientedBoxes.count = 0;
  if (item.obb || item.animatedOBB) {
    for (uint32_t i = 0; i < bounds.localBoxes.count; ++i) {
      auto* record = new core::CornerBox;
      const core::BoundingBox& b = modelBoxes[i];
      setBoxCorners(*record, b.min, b.max);
      // Moving the corners themselves keeps the box oriented, where a refitted axis-aligned box
      // would lose the turn; the centre was computed in model space and has to be computed anew.
      for (core::Vector3& corner : record->corners) corner = transformPoint(corner, worldMatrix);
      core::computeCornerCentre(*record);
      appendOrientedBox(record);
    }
  }

  const float dx = std::fabs(main.max.x - main.min.x);
  const float dy = std::fabs(main.max.y - main.min.y);
  const float dz = std::fabs(main.max.z - main.min.z);
  // A tumbling unit is treated as a ball: a box 1 wide, 3 high and 2 deep gives radius 1 and
  // height 2. The return also skips the radius cap and the player's radius.
  if (flags.tumbling) {
    motion.radius = std::max(dx, dz) / 2.0f;
    motion.halfHeight = motion.radius;
    motion.quarterHeight = motion.radius / 2.0f;
    motion.height = 2.0f * motion.radius;
    return;
  }
  float h = dy;
  // Lying down swaps the roles of the sides: a box 0.6 by 2 by 0.8 gives height 0.6 and radius 1,
  // which the cap lowers to 0.849.
  if (item.fallenOver) {
    motion.radius = dy / 2.0f;
    h = std::min(dx, dz);
  } else {
    motion.radius = std::max(dx, dz) / 2.0f;
  }
  motion.height = h;
  motion.halfHeight = h / 2.0f;
  motion.quarterHeight = motion.halfHeight / 2.0f;
  if (motion.radius > kRadiusCap) motion.radius = kRadiusCap;
  if (baseKind == kPlayerKind) motion.radius = kPlayerRadius;
}

void setBoxCorners(core::CornerBox& record, const core::Vector3& min, const core::Vector3& max) {
  boxCorners({min, max}, record.corners);
  core::computeCornerCentre(record);
}

void Unit::appendOrientedBox(core::CornerBox* record) { core::appendToPtrArray(boxFrame.orientedBoxes, record); }

void Unit::applyTipOver() {
  if (item.fallenOver) return;
  const float angle = item.tipAngle;
  // Only a tilt between 45 and 135 degrees swaps the sizes; the flag below is set at other angles
  // too, so later calls return at once.
  if (angle > 0.7853982f && angle < 2.3561945f) {
    const core::BoundingBox& box = bounds.mainLocalBox;
    const float dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
    motion.radius = dy / 2.0f;
    motion.height = std::min(dx, dz);
    motion.halfHeight = motion.height / 2.0f;
  }
  item.fallenOver = 1;
}

// Tries points for the centre of the main box until it is free of other colliding units, then
// writes the result to the spawn, goal and look fields. On a collision the unit is stacked on the
// other one, else moved along z, else sent to a random point. In a room, mode 1 only lowers the
// point by half the height.
bool Unit::placeUnit(const core::Vector3& position, bool settle, bool useRotation, const core::Vector3& rotation,
                     uint32_t mode) {
  if (flags.dummy) return false;
  // No room, either because settle is off or because the unit has none, means the point is taken
  // as given.
  world::Room* room = settle ? roomOfUnit(*this) : nullptr;
  Matrix turn;
  platform::d3dx::matrixIdentity(&turn);
  if (useRotation) {
    Matrix rx, ry, rz;
    platform::d3dx::matrixRotationX(&rx, -rotation.x);
    platform::d3dx::matrixRotationY(&ry, rotation.y);
    platform::d3dx::matrixRotationZ(&rz, rotation.z);
    platform::d3dx::matrixMultiply(&turn, &rx, &ry);
    platform::d3dx::matrixMultiply(&turn, &turn, &rz);
  }
  // The main box centred on a point, turned by the placement's rotation.
  auto movedBox = [&](const core::Vector3& p) {
    const core::BoundingBox& b = bounds.mainLocalBox;
    const core::Vector3 half{(b.max.x - b.min.x) * 0.5f, (b.max.y - b.min.y) * 0.5f, (b.max.z - b.min.z) * 0.5f};
    core::BoundingBox turned = transformedBox({{-half.x, -half.y, -half.z}, half}, turn);
    return core::BoundingBox{{turned.min.x + p.x, turned.min.y + p.y, turned.min.z + p.z},
                             {turned.max.x + p.x, turned.max.y + p.y, turned.max.z + p.z}};
  };
  auto onFloor = [&](const core::Vector3& p, float h) {
    core::Vector3 normal{0.0f, 1.0f, 0.0f};
    float y = world::floorHeightAt(*room, p.x, p.z, motion.radius, &normal, false) + h;
    if (!flags.isStatic && motion.driveForces[3] > motion.driveForces[0]) y += 0.5f;
    return y;
  };

  core::Vector3 p = position;
  bool standing = false;  // on another unit
  bool searchUpwards = false;
  for (int32_t tries = 0;;) {
    core::BoundingBox box = movedBox(p);
    if (!flags.isStatic && item.tipAngle > kEpsilon && item.placeFlat) applyTipOver();
    const float h = (box.max.y - box.min.y) * 0.5f;
    if (!room) break;
    if (!flags.collides || item.overlappingObstruction) {
      p.y = mode == 1 ? p.y - h : onFloor(p, h);
      break;
    }
    if (mode == 1) {
      p.y -= h;
      break;
    }
    // A stacked unit keeps its height; dropping it to the floor again would bring the same
    // collision back.
    if (!standing) p.y = onFloor(p, h);
    box = movedBox(p);
    core::BoundingBox otherBox;
    if (!overlappingUnit(*this, *room, box, otherBox)) break;
    ++tries;
    const core::BoundingBox& roomBox = room->plan.box;
    // Stand on it while it leaves headroom below the room's top; mode 2 never stacks.
    const float top = otherBox.max.y + h;
    if (mode != 2 && top + h <= roomBox.max.y) {
      if (!flags.isStatic || top > p.y) p.y = top;
      standing = true;
      if (tries > kMostTries) break;
      continue;
    }
    if (tries > kMostTries) break;
    standing = false;
    if (tries <= kStackTries && mode != 2) {
      // Steps down in z by the radius, then starts again above the requested point. From z = 1
      // with radius 0.4 the tries are 0.6, 0.2, 1.4, 1.8. Beyond the room's far edge the random
      // search below takes over.
      if (!searchUpwards) {
        p.z -= motion.radius;
        if (p.z < kEpsilon) {
          searchUpwards = true;
          p.z = position.z + motion.radius;
        }
      } else {
        p.z += motion.radius;
      }
      if (p.z <= roomBox.max.z) {
        buildUnitWorldMatrix(*this, worldMatrix, spawn.rotation, p, spawn.scale);
        continue;
      }
    }
    const float hx = (box.max.x - box.min.x) * 0.5f, hz = (box.max.z - box.min.z) * 0.5f;
    core::RandomChannels& random = core::gRandomChannels();
    // Keeps the whole box inside the room. A box wider than the room inverts the range and gets
    // the middle: room 0 to 4 and half width 3 give 3 to 1, hence 2.
    const float loX = roomBox.min.x + hx, hiX = roomBox.max.x - hx;
    const float loZ = roomBox.min.z + hz, hiZ = roomBox.max.z - hz;
    const float x = random.randomFloat(kRandomUnit, loX, hiX);
    const float z = random.randomFloat(kRandomUnit, loZ, hiZ);
    p.x = loX <= hiX ? x : (roomBox.min.x + roomBox.max.x) * 0.5f;
    p.z = loZ <= hiZ ? z : (roomBox.min.z + roomBox.max.z) * 0.5f;
  }

  setGoalPoint(p, true);
  spawn.targetPoint = p;
  refs.taskPoint = p;
  const float yaw = useRotation ? rotation.y : unitYaw();
  // One unit ahead of the point: yaw 0 looks along +z.
  motion.lookPoint = {p.x + std::sin(yaw), p.y, p.z + std::cos(yaw)};
  refs.taskLookPoint = motion.lookPoint;
  if (useRotation) {
    // Stored before setUnitPosition, which builds the matrix and the boxes from spawn.rotation.
    spawn.rotation = rotation;
    motion.targetHeading = rotation;
    spawn.facing = rotation;
  }
  setUnitPosition(p);
  // Looked up again because room is null without settle. The grid is updated only for a unit the
  // room already lists.
  world::Room* home = roomOfUnit(*this);
  if (home && std::find(home->unitIds.begin(), home->unitIds.end(), unitId) != home->unitIds.end()) {
    world::updateUnitVoxels(*home, unitId, p);
  }
  return true;
}

// Takes the direction before the origin, the reverse of pickUnitByRay. A box counts when its range
// and [t0, t1] share at least one value.
bool Unit::rayHitsUnit(const core::Vector3& direction, const core::Vector3& origin, float t0, float t1) const {
  for (uint32_t i = 0; i < bounds.worldBoxes.count; ++i) {
    float enter = 0.0f, leave = 0.0f;
    if (rayThroughBox(*bounds.worldBoxes.items[i], origin, direction, &enter, &leave) && leave >= t0 && enter <= t1) {
      return true;
    }
  }
  return false;
}

bool Unit::pickUnitByRay(const core::Vector3& origin, const core::Vector3& direction, core::Vector3& hit) const {
  // The world matrix without its scale: the scaled main box is in that frame.
  Matrix pivot, frame, t, inverse;
  const core::BoundingBox& box = bounds.mainLocalBox;
  platform::d3dx::matrixTranslation(&pivot, -motion.boxCentre.x, -(box.min.y + box.max.y) * 0.5f, -motion.boxCentre.z);
  platform::d3dx::matrixTranslation(&t, spawn.position.x, spawn.position.y, spawn.position.z);
  platform::d3dx::matrixMultiply(&frame, &pivot, &rotationMatrix);
  platform::d3dx::matrixMultiply(&frame, &frame, &t);
  if (!platform::d3dx::matrixInverse(&inverse, nullptr, &frame)) return false;
  float enter = 0.0f, leave = 0.0f;
  // The inverse is affine, so a parameter found in the unit's frame holds for the world ray too. A
  // negative leave means the whole box lies behind the origin.
  if (!rayThroughBox(box, transformPoint(origin, inverse), transformDirection(direction, inverse), &enter, &leave) ||
      leave < 0.0f) {
    return false;
  }
  // An origin inside the box makes enter negative; the hit is then the origin itself.
  const float at = enter > 0.0f ? enter : 0.0f;
  hit = {origin.x + at * direction.x, origin.y + at * direction.y, origin.z + at * direction.z};
  return true;
}

// Aims a little ahead along the velocity: 2 along x gives a point 0.3 further on. The target unit
// and the pending action are dropped, which leaves that point as the goal.
void Unit::stopAndAim() {
  const core::Vector3& p = spawn.position;
  const core::Vector3& v = spawn.velocity;
  const core::Vector3 aim{p.x + 0.15f * v.x, p.y + 0.15f * v.y, p.z + 0.15f * v.z};
  setGoalPoint(aim, true);
  spawn.targetPoint = aim;
  motion.lookPoint = aim;
  spawn.targetUnitId = kNoUnit;
  flags.actionPending = 0;
}

}  // namespace units

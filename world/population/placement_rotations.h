#pragma once
// The rotations of placed pieces that the columns and the unit placement
// draw: a unit turned against a wall, a quarter turn, a base's turn by its
// style, a shaft's lean, a wall column's slope. Every draw is made on the
// terrain channel, in the order given. The object placement keeps the same
// rules for its own entries; these serve until both share one copy.
#include <cmath>
#include <cstdint>

#include "core/math_types.h"
#include "core/random_channels.h"
#include "world/plan/room_plan.h"
#include "world/room.h"

namespace world::placement_rotations {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kLeastAngle = 1.1920929e-7f;

inline core::RandomChannels& terrain() { return core::gRandomChannels(); }

// Orientation flags: None 2, Random 4, WallAligned 8, WallPerpendicular 16;
// the first set decides.
inline void pickPlacementYaw(core::Vector3& out, uint32_t orientation, const WallSegment& wall) {
  out = {0.0f, 0.0f, 0.0f};
  if (orientation & 2) return;
  if (orientation & 4) {
    out.y = terrain().randomFloat(core::kRandomTerrain, -kPi, kPi);
    return;
  }
  const float a = std::asin(wall.inwardNormal.x);
  const float b = std::acos(wall.inwardNormal.z);
  if (orientation & 8) {
    out.y = std::fabs(a) <= kLeastAngle ? a : b;
  } else if (orientation & 16) {
    out.y = std::fabs(a) <= kLeastAngle ? b : a;
  }
}

inline void randomQuarterTurn(core::Vector3& out) {
  out = {0.0f, static_cast<float>(terrain().randomInt(core::kRandomTerrain, 0, 3)) * kPi * 0.5f, 0.0f};
}

// Base styles: round turns freely, square and ionic by quarter turns.
inline void randomStyleYaw(uint32_t baseStyle, core::Vector3& out) {
  out = {0.0f, 0.0f, 0.0f};
  if (baseStyle & 8) {
    out.y = terrain().randomFloat(core::kRandomTerrain, 0.0f, 2.0f * kPi);
  } else if (baseStyle & (4 | 16)) {
    out.y = static_cast<float>(terrain().randomInt(core::kRandomTerrain, 0, 3)) * kPi * 0.5f;
  }
}

// Column styles: round 2, square 4, octagon 8, cross 16. The lean grows
// with the radius against half the room's height and the coarseness.
inline void columnTilt(const Room& room, uint32_t columnStyle, core::Vector3& out) {
  const RoomPlan& plan = room.plan;
  const float r = plan.columnRadius / ((plan.box.max.y - plan.box.min.y) * 0.5f) * plan.columnCoarseness;
  out.x = terrain().randomFloat(core::kRandomTerrain, -r, r);
  out.z = terrain().randomFloat(core::kRandomTerrain, -r, r);
  out.y = 0.0f;
  if (columnStyle & 2) {
    out.y = terrain().randomFloat(core::kRandomTerrain, 0.0f, 2.0f * kPi);
  } else if (columnStyle & (4 | 16)) {
    out.y = static_cast<float>(terrain().randomInt(core::kRandomTerrain, 0, 3)) * kPi * 0.5f;
  } else if (columnStyle & 8) {
    out.y = static_cast<float>(terrain().randomInt(core::kRandomTerrain, 0, 7)) * kPi * 0.25f;
  }
}

inline void wallSlopeTilt(const Room& room, bool positiveX, bool positiveZ, bool alongX, core::Vector3& out) {
  out = {0.0f, 0.0f, 0.0f};
  const float s = room.plan.wallSlope;
  if (alongX) {
    out.x = positiveX ? s : -s;
  } else {
    out.z = positiveZ ? s : -s;
  }
}

}  // namespace world::placement_rotations

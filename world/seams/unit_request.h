#pragma once
// A wish for a new unit as the world hands it to the unit layer: the unit is
// made later, when the creation message comes back. Mode and flag are passed
// through untouched; the unit layer gives them their meaning.
#include <cstdint>

#include "core/math_types.h"

namespace world {

struct UnitRequest {
  int32_t unitTypeId = -1;
  int32_t dungeonIndex = -1;
  int32_t roomId = -1;
  core::Vector3 position{0.0f, 0.0f, 0.0f};
  core::Vector3 rotation{0.0f, 0.0f, 0.0f};
  core::Vector3 scale{1.0f, 1.0f, 1.0f};
  uint8_t mode = 0;  // goes where the request takes its settle flag
  uint8_t flag = 0;  // goes where the request takes its placement mode
  int32_t reason = 0;
  int32_t holderId = -1;
  int32_t placementId = -1;
  // Spell ids of a champion's affixes, the monster prefix first; -1 none.
  int32_t affixes[7] = {-1, -1, -1, -1, -1, -1, -1};
};

}  // namespace world

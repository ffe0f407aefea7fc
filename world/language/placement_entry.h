#pragma once
// One "place" or "externalPlace" statement of a room or portal definition:
// an object the room builder may put into the room when it is populated.
#include <cstdint>

#include "core/ptr_array.h"

namespace world {

struct PlacementEntry {
  float chance = 1.0f;  // the chance that the object is placed
  uint32_t placement = 1;
  int32_t unitType = -1;
  uint8_t external = 0;
  uint8_t hasPosition = 0;
  float position[4] = {};  // from the room's origin
  float rotation[4] = {};
  int32_t scriptId = -1;  // how controls and scripts find the created unit
  core::PtrArray<> list{16};
};

// A "control" (second target -1) or "dualcontrol" statement, by script ids.
struct ControlTriple {
  int32_t control = -1;
  int32_t firstTarget = -1;
  int32_t secondTarget = -1;
};

}  // namespace world

#pragma once
// The model-space box of each unit type's visual, measured once and kept:
// the bounds of a unit whose own visual is not loaded.
#include <cstdint>

#include "core/math_types.h"

namespace units {

// The box of the type's main visual; -0.1..0.1 on each axis for a type
// whose visual is not a loadable mesh.
void unitTypeExtent(int32_t unitTypeId, core::BoundingBox& out);
// Stores a measured box (tools and tests that know their models).
void setUnitTypeExtent(int32_t unitTypeId, const core::BoundingBox& box);
// Forgets every measured box.
void clearUnitTypeExtents();

}  // namespace units

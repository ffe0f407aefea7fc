#pragma once
// The extent box of a unit's model that carries a tag (a flame's, say),
// looked up once and remembered in the caller's index.
#include <cstdint>

#include "render/extent_box.h"

namespace units {

class Unit;

// -1 in cached: not looked up yet; -2: the model has none. Null without a
// model, without boxes or without one so tagged.
const render::ExtentBox* taggedExtentBox(Unit& unit, int32_t tag, int32_t& cached);

}  // namespace units

/*
 * Turns a tag into a box of the unit's model, searching only while the caller's index is -1.
 */
#include "units/tagged_box.h"

#include "render/visual.h"
#include "units/unit.h"

namespace units {

const render::ExtentBox* taggedExtentBox(Unit& unit, int32_t tag, int32_t& cached) {
  render::Visual* model = unit.unitVisual(false);
  render::ExtentBoxList* boxes = model ? model->visualExtentBoxes() : nullptr;
  // cached stays untouched here, so a model without boxes yet is still searched later.
  if (!boxes || boxes->count == 0) return nullptr;
  if (cached == -1) {
    cached = -2;
    for (uint32_t i = 0; i < boxes->count; ++i) {
      if (boxes->items[i].tag == tag) {
        cached = static_cast<int32_t>(i);
        break;
      }
    }
  }
  return cached >= 0 ? render::extentBoxAt(*boxes, static_cast<uint32_t>(cached)) : nullptr;
}

}  // namespace units

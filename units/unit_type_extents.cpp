#include "units/unit_type_extents.h"

#include <vector>

#include "database/unit_vocabulary.h"
#include "render/visual.h"
#include "render/visual_manager.h"

namespace units {

namespace {

struct Extent {
  bool known = false;
  core::BoundingBox box{};
};

std::vector<Extent>& extents() {
  static std::vector<Extent> table(database::kUnitTypeIdCount);
  return table;
}

constexpr core::BoundingBox kNotAMesh{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};

core::BoundingBox measure(int32_t unitTypeId) {
  render::VisualManager& manager = render::gVisualManager();
  render::VisualRef* ref = manager.acquireUnitTypeVisual(unitTypeId, 0, true, -1, -1, 1, 1, false, false, -1);
  core::BoundingBox box = kNotAMesh;
  render::Visual* visual = ref ? ref->visual : nullptr;
  if (visual && visual->visualKind == render::kMeshVisual && visual->loadVisual(true)) {
    const render::ExtentBoxList* list = visual->visualExtentBoxes();
    if (list && list->count > 0) {
      box = {{list->overallMin[0], list->overallMin[1], list->overallMin[2]},
             {list->overallMax[0], list->overallMax[1], list->overallMax[2]}};
    }
  }
  manager.releaseVisualModel(&ref);
  return box;
}

}  // namespace

void unitTypeExtent(int32_t unitTypeId, core::BoundingBox& out) {
  if (unitTypeId < 0 || unitTypeId >= database::kUnitTypeIdCount) {
    out = kNotAMesh;
    return;
  }
  Extent& entry = extents()[static_cast<size_t>(unitTypeId)];
  if (!entry.known) {
    entry.box = measure(unitTypeId);
    entry.known = true;
  }
  out = entry.box;
}

void setUnitTypeExtent(int32_t unitTypeId, const core::BoundingBox& box) {
  if (unitTypeId < 0 || unitTypeId >= database::kUnitTypeIdCount) return;
  extents()[static_cast<size_t>(unitTypeId)] = {true, box};
}

void clearUnitTypeExtents() {
  for (Extent& entry : extents()) entry.known = false;
}

}  // namespace units

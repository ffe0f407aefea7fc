/*
 * Keeps one lazily filled box per unit type id: the first request measures it through the
 * database, later ones get the stored copy until the table is cleared. Ids outside the table read
 * as the small default and are ignored on writing.
 */
#include "units/unit_type_extents.h"

#include <vector>

#include "database/dbase.h"
#include "database/unit_vocabulary.h"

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

// Through the database's extent files (written beside the meshes and read
// back); a type whose visual gives no box keeps the small default.
core::BoundingBox measure(int32_t unitTypeId) {
  float box[6];
  if (!database::gDatabase().unitTypeExtent(unitTypeId, box)) return kNotAMesh;
  // Refused only when no axis has a positive extent; a flat box such as 0..1, 0..0, 0..1 passes.
  if (!(box[0] < box[3] || box[1] < box[4] || box[2] < box[5])) return kNotAMesh;
  return {{box[0], box[1], box[2]}, {box[3], box[4], box[5]}};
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
    // Set even when measuring fell back to the default, so a failed type is not measured again
    // until the table is cleared.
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

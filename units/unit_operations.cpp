/*
 * Adapts Unit's methods to callers that hold plain float arrays and integer flags. Most functions
 * repack their arguments into vectors and booleans, forward to the Unit method of the same name
 * and copy any result back out. A null unit makes the queries answer false and the setters do
 * nothing, except where noted. The icon lookup is the one with a cache, kept in the unit itself.
 */
#include "units/unit_operations.h"

#include <algorithm>
#include <cmath>

#include "core/text_helpers.h"
#include "database/dbase.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"

namespace units {

bool pickUnitByRay(const Unit* unit, const float origin[3], const float direction[3], float outPoint[3]) {
  core::Vector3 hit{};
  if (!unit ||
      !unit->pickUnitByRay({origin[0], origin[1], origin[2]}, {direction[0], direction[1], direction[2]}, hit)) {
    // outPoint keeps its old contents on a miss, so read it only after a true result.
    return false;
  }
  outPoint[0] = hit.x;
  outPoint[1] = hit.y;
  outPoint[2] = hit.z;
  return true;
}

bool rayHitsUnit(const Unit* unit, const float direction[3], const float origin[3], float from, float to) {
  return unit &&
         unit->rayHitsUnit({direction[0], direction[1], direction[2]}, {origin[0], origin[1], origin[2]}, from, to);
}

bool isUnitDead(const Unit* unit) { return unit && unit->isDead(); }

bool isUnitSelectable(const Unit* unit) { return unit && unit->isUnitSelectable(); }

void unitFacingDirection(const Unit* unit, float out[3]) {
  // The unit is dereferenced directly, so it must not be null here.
  const core::Vector3 f = unit->unitFacingDirection();
  out[0] = f.x;
  out[1] = f.y;
  out[2] = f.z;
}

// The type's icon, or the missing-icon picture; acquired once and kept.
void unitIconTexture(Unit* unit, render::TextureHandle* out) {
  if (unit->item.iconTexture == render::kNoTexture) {
    const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unit->spawn.unitTypeId);
    // An unknown type, a null icon name and an empty icon name all lead to the placeholder.
    const char16_t* icon = type && type->icon.get() && *type->icon.get() ? type->icon.get() : u"icon-missing";
    unit->item.iconTexture = render::acquireTexture(icon);
  }
  // Asking for the icon also brings in the unit's sounds if they are not loaded yet.
  if (!unit->current.soundsLoaded) loadUnitAudible(*unit);
  *out = unit->item.iconTexture;
}

void setUnitDisplayName(Unit* unit, const char16_t* name) {
  if (unit) unit->setUnitDisplayName(name);
}

void placeUnit(Unit* unit, const float position[3], int32_t settle, int32_t mode, const float rotation[3],
               int32_t useRotation) {
  if (!unit) return;
  // The rotation array is read even when useRotation is 0, so it must point to three floats.
  unit->placeUnit({position[0], position[1], position[2]}, settle != 0, useRotation != 0,
                  {rotation[0], rotation[1], rotation[2]}, static_cast<uint32_t>(mode));
}

float criticalHitChance(const Unit& unit) { return unit.current.criticalHitChance; }

}  // namespace units

#pragma once
// The kinds and animation facts the AI's machine, setters and handlers all ask.
#include "database/unit_vocabulary.h"
#include "units/unit.h"

namespace units {

inline bool isUnitKind(const Unit& unit, database::UnitKind kind) {
  return unit.baseKind == static_cast<int32_t>(kind);
}
inline bool isProjectileOrBlast(const Unit& unit) {
  return isUnitKind(unit, database::UnitKind::kProjectile) || isUnitKind(unit, database::UnitKind::kBlast);
}
inline bool isDoorUnit(const Unit& unit) {
  return isUnitKind(unit, database::UnitKind::kDoor) || isUnitKind(unit, database::UnitKind::kVerticalDoor);
}
// The length of the animation playing now; 0 before any has started.
inline float currentAnimationLength(const Unit& unit) {
  return unit.animation.duration > 0.0f ? unit.animation.duration : 0.0f;
}

}  // namespace units

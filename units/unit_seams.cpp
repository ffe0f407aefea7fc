#include "units/unit_seams.h"

#include "core/call_trace.h"
#include "database/dbase.h"
#include "units/unit.h"
#include "units/unit_kind_traits.h"
#include "units/unit_kinds.h"
#include "units/unit_table.h"

namespace units {

bool initUnitFromRecord(Unit& unit, const CreationRecord& record) {
  unit.spawn = record.spawn;
  if (const UnitKindProperties* traits = unitKindTraits(unit.baseKind)) {
    unit.flags.pickupable = traits->pickupable;
    unit.flags.selectable = traits->selectable;
    unit.flags.selfPropelled = traits->selfPropelled;
    unit.flags.hearsNoises = traits->hearsNoises;
    unit.flags.takesHitEffects = traits->takesHitEffects;
    unit.flags.hasInventory = traits->hasInventory;
    unit.flags.perceives = traits->perceives;
    unit.flags.isStatic = traits->isStatic;
    unit.flags.rigidBody = traits->rigidBody;
    unit.unitClass = traits->unitClass;
  }
  if (const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unit.spawn.unitTypeId)) {
    if (type->hasInventory) unit.flags.hasInventory = 1;
    if (type->displayName) unit.flags.selectable = 1;
    unit.typeName = type->engineName.get() ? type->engineName.get() : u"";
    if (unit.displayName.empty() && type->friendlyName.get()) unit.displayName = type->friendlyName.get();
  }
  buildUnitWorldMatrix(unit, unit.worldMatrix, unit.spawn.rotation, unit.spawn.position, unit.spawn.scale);
  return true;
}

void updateUnitAi(Unit* unit) { core::recordCallf("updateUnitAi %d", unit ? unit->unitId : -1); }

bool addItemToInventory(Unit* holder, int32_t itemId) {
  if (!holder) return false;
  auto fits = [&](uint32_t container) { return holder->containers[container].count < 10; };
  uint32_t target = kContainerCount;
  const Unit* item = nullptr;
  item = gUnitTable().unitAt(itemId);
  const int32_t wanted = item ? item->spawn.placementId : -1;
  if (wanted >= 0 && wanted < static_cast<int32_t>(kContainerCount) && fits(static_cast<uint32_t>(wanted))) {
    target = static_cast<uint32_t>(wanted);
  } else {
    for (uint32_t c = 12; c < kContainerCount && target == kContainerCount; ++c) {
      if (fits(c)) target = c;
    }
  }
  if (target == kContainerCount) return false;
  core::appendToIdArray(holder->containers[target], itemId);
  if (Unit* found = gUnitTable().unitAt(itemId)) found->spawn.holderId = holder->unitId;
  return true;
}

void addStockItem(TradeCabinetUnit* cabinet, int32_t itemId) {
  if (cabinet) core::appendToArray(cabinet->stock, StockEntry{0, itemId});
}

// Effect records, sounds, scripts and visuals are not held by any unit yet.
void releaseEffectRecords(Unit&, core::IdArray& list) { list.count = 0; }
void releaseEffectRecord(int32_t) {}
void forgetEffectSource(Unit&, core::IdArray&, int32_t) {}
void releaseAudibleSet(int32_t& id) { id = kNoHandle; }
void releaseUnitScript(int32_t& handle, int32_t) { handle = kNoHandle; }
void runUnitScript(int32_t, int32_t) {}
void releaseVisual(int32_t& visual) { visual = kNoHandle; }
void recomputeUnitBounds(Unit&) {}
float thrownAttackBonus(const Unit&) { return 0.0f; }
bool playIdleAnimation(Unit& unit) { return unit.animation.visual != kNoHandle; }
render::TextureHandle unitVisualTexture(const Unit& unit) { return unit.animation.texture; }

}  // namespace units

#include "units/unit_seams.h"

#include <algorithm>

#include "audio/audible_set.h"
#include "core/call_trace.h"
#include "database/dbase.h"
#include "render/visual_manager.h"
#include "units/effect_pool.h"
#include "units/noise_list.h"
#include "units/skill_use_record.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_kinds.h"
#include "units/unit_script_hooks.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/seams/world_units.h"

namespace units {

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

// Sounds are not held by any unit yet; scripts go to the installed hooks.
void forgetEffectSource(Unit&, core::IdArray&, int32_t) {}
void releaseAudibleSet(int32_t& id) { audio::releaseAudibleSet(id); }
void releaseUnitScript(int32_t& handle, int32_t unitId) { unitScriptHooks().releaseUnitScript(handle, unitId); }
void runUnitScript(int32_t handle, int32_t unitId) { unitScriptHooks().runUnitScript(handle, unitId); }
void releaseVisual(render::VisualRef*& visual) { render::gVisualManager().releaseVisualModel(&visual); }
void recomputeUnitBounds(Unit& unit) { unit.recomputeBounds(); }
float thrownAttackBonus(const Unit&) { return 0.0f; }

// Every default behaviour starts as idle until the behaviours land.
void startDefaultBehavior(Unit& unit, int32_t) { enterIdleState(unit); }

void enterIdleState(Unit& unit) {
  constexpr int32_t kAiIdle = 1;
  if (unit.ai.aiState != kAiIdle) unit.ai.idleAnimTimer = 0.0f;
  unit.ai.aiState = kAiIdle;
  unit.ai.behaviorTimer = unit.animation.duration > 0.0f ? unit.animation.duration : 0.0f;
}

int32_t compileUnitScript(const char16_t* fileName, int32_t unitId, bool defaultAllowed) {
  return unitScriptHooks().compileUnitScript(fileName, unitId, defaultAllowed);
}

// The records are kept; nothing applies them to the stats yet.
void applySpellEffectsToUnit(Unit& unit, int32_t spellId, int32_t level) {
  const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
  if (!spell) return;
  for (const database::EffectDefinition& definition : spell->effects) {
    if (definition.price) continue;
    int32_t handle = -1;
    EffectRecord* record = newEffect(&handle);
    if (!record) return;
    const float steps = static_cast<float>(level - 1);
    record->kind = definition.effectType;
    record->usage = definition.effectUsage;
    record->damageKind = definition.damageType;
    record->spellId = spellId;
    record->level = level;
    record->magnitude = definition.valueAndRate[0] + steps * definition.valueAndRate[1];
    record->duration = definition.durationAndRate[0] + steps * definition.durationAndRate[1];
    record->chance = definition.chance;
    record->permanent = definition.permanent ? 1 : 0;
    record->sourceUnit = unit.unitId;
    core::appendToIdArray(unit.effects.lists[0], handle);
  }
  unit.current.dirty = 1;
}

int32_t loadAudibleSet(int32_t unitTypeId) { return audio::loadAudibleSet(unitTypeId); }
void attachQuestParticles(Unit& unit) { core::recordCallf("attachQuestParticles %d", unit.unitId); }

// Spells and the combat choice land with their own code; until then the
// rest is recorded.
void castEffectSpell(Unit& unit, EffectRecord& record) {
  core::recordCallf("castEffectSpell %d %d", unit.unitId, record.spellId);
}
int32_t chooseCombatStyle(Unit&) { return 1; }
void enterDead(Unit& unit) {
  constexpr int32_t kAiDead = 24;
  unit.ai.aiState = kAiDead;
}
int32_t selectedQuickItemSlot() { return -1; }

// The AI steering, camera and sound work land with their own code;
// until then the update's calls are recorded and change nothing.
void updateCameraDistance(Unit& unit) { core::recordCallf("updateCameraDistance %d", unit.unitId); }
void pursueActionTarget(Unit& unit) { core::recordCallf("pursueActionTarget %d", unit.unitId); }
void steerToGoal(Unit& unit) { core::recordCallf("steerToGoal %d", unit.unitId); }
void steerFirstPerson(Unit& unit) { core::recordCallf("steerFirstPerson %d", unit.unitId); }
void updatePlayerAnimation(Unit& unit) { core::recordCallf("updatePlayerAnimation %d", unit.unitId); }
void computeSteering(Unit& unit) { core::recordCallf("computeSteering %d", unit.unitId); }
void emitNoise(const core::Vector3& at, float strength, int32_t unitId, int32_t roomId) {
  core::recordCallf("emitNoise %d %d %.4f", unitId, roomId, strength);
  emitNoise(strength, at.x, at.y, at.z, static_cast<uint32_t>(unitId), static_cast<uint32_t>(roomId));
}
void enterDeath(Unit& unit) {
  constexpr int32_t kAiDeath = 23;
  unit.ai.aiState = kAiDeath;
}
void playUiSound(int32_t sound) { core::recordCallf("playUiSound %d", sound); }

// The processor's other operations land with combat, objects and the
// inventory; until then each is recorded.

void useQuickItem(Unit& p, int32_t container) {
  core::recordCallf("useQuickItem unit=%d container=%d", p.unitId, container);
}
void swapWeaponSets(Unit& p) { core::recordCallf("swapWeaponSets unit=%d", p.unitId); }
void castSelectedSkill(Unit& p) { core::recordCallf("castSelectedSkill unit=%d", p.unitId); }
void pullLever(Unit& u) { core::recordCallf("pullLever unit=%d", u.unitId); }
void operateVerticalDoor(Unit& u) { core::recordCallf("operateVerticalDoor unit=%d", u.unitId); }
void closeDoor(Unit& u) { core::recordCallf("closeDoor unit=%d", u.unitId); }
void openDoor(Unit& u) {
  core::recordCallf("openDoor unit=%d", u.unitId);
  world::worldUnits().openDoor(u);
}
void openContainer(Unit& u, int32_t openerId) {
  core::recordCallf("openContainer unit=%d opener=%d", u.unitId, openerId);
}
void extinguishTorch(Unit& u) { core::recordCallf("extinguishTorch unit=%d", u.unitId); }
void pickUpGold(Unit& p, int32_t goldId) { core::recordCallf("pickUpGold unit=%d gold=%d", p.unitId, goldId); }
void receiveItem(Unit& p, int32_t itemId) { core::recordCallf("receiveItem unit=%d item=%d", p.unitId, itemId); }

bool insertSocketGem(Unit& item, int32_t gemId) {
  core::recordCallf("insertSocketGem item=%d gem=%d", item.unitId, gemId);
  const uint32_t sockets = std::min<uint32_t>(item.item.socketCount, 3);
  for (uint32_t i = 0; i < sockets; ++i) {
    if (item.item.sockets[i] == -1) {
      item.item.sockets[i] = gemId;
      return true;
    }
  }
  return false;
}

void spendAttributePoint(Unit& u, int32_t statId) {
  core::recordCallf("spendAttributePoint unit=%d stat=%d", u.unitId, statId);
}
void spendTalentPoint(Unit& u, int32_t skillId) {
  core::recordCallf("spendTalentPoint unit=%d skill=%d", u.unitId, skillId);
}
void spendMasteryPoint(Unit& u, int32_t skillId) {
  core::recordCallf("spendMasteryPoint unit=%d skill=%d", u.unitId, skillId);
}
void takeItemFromContainer(Unit& taker, int32_t holderId, int32_t itemId) {
  core::recordCallf("takeItemFromContainer unit=%d holder=%d item=%d", taker.unitId, holderId, itemId);
}
void addExperience(Unit& u, int32_t points) { core::recordCallf("addExperience unit=%d points=%d", u.unitId, points); }
void buyEffect(Unit& u, int32_t price, const EffectRecord& e) {
  core::recordCallf(
      "buyEffect unit=%d price=%d kind=%d usage=%d magnitude=%g duration=%g damageKind=%d sourceUnit=%d "
      "sourceRoom=%d timed=%d permanent=%d",
      u.unitId, price, e.kind, e.usage, e.magnitude, e.duration, e.damageKind, e.sourceUnit, e.sourceRoom, e.timed,
      e.permanent);
  // Hits arrive here with price 0 and land on the unit.
  if (static_cast<int64_t>(u.gold) < price) return;
  u.gold = static_cast<uint32_t>(static_cast<int64_t>(u.gold) - price);
  if (EffectRecord* copy = addEffectCopy(e)) addEffectToUnit(u, copy->handle);
}
void placeHeldItemInSlot(Unit& p, int32_t controlId) {
  core::recordCallf("placeHeldItemInSlot unit=%d control=%d", p.unitId, controlId);
}
void swapHeldItemWithSlot(Unit& p, int32_t controlId) {
  core::recordCallf("swapHeldItemWithSlot unit=%d control=%d", p.unitId, controlId);
}
void selectQuickItemOfType(Unit& p, int32_t unitTypeId) {
  core::recordCallf("selectQuickItemOfType unit=%d type=%d", p.unitId, unitTypeId);
}
void drinkHealthPotion(Unit& p) { core::recordCallf("drinkHealthPotion unit=%d", p.unitId); }
void drinkManaPotion(Unit& p) { core::recordCallf("drinkManaPotion unit=%d", p.unitId); }

void sellItemToMerchant(Unit& seller, int32_t itemId) {
  core::recordCallf("sellItemToMerchant unit=%d item=%d", seller.unitId, itemId);
}
void buyItemFromMerchant(Unit& buyer, int32_t itemId, int32_t price) {
  core::recordCallf("buyItemFromMerchant unit=%d item=%d price=%d", buyer.unitId, itemId, price);
}

}  // namespace units

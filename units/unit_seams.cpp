#include "units/unit_seams.h"

#include "audio/audible_set.h"
#include "core/call_trace.h"
#include "database/dbase.h"
#include "render/visual_manager.h"
#include "units/effect_pool.h"
#include "units/noise_list.h"
#include "units/skill_effects.h"
#include "units/skill_use_record.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_kinds.h"
#include "units/unit_script_hooks.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/seams/world_units.h"

namespace units {

// Sounds are not held by any unit yet; scripts go to the installed hooks.
void forgetEffectSource(Unit&, core::IdArray&, int32_t) {}
void releaseAudibleSet(int32_t& id) { audio::releaseAudibleSet(id); }
void releaseUnitScript(int32_t& handle, int32_t unitId) { unitScriptHooks().releaseUnitScript(handle, unitId); }
void runUnitScript(int32_t handle, int32_t unitId) { unitScriptHooks().runUnitScript(handle, unitId); }
void releaseVisual(render::VisualRef*& visual) { render::gVisualManager().releaseVisualModel(&visual); }
void recomputeUnitBounds(Unit& unit) { unit.recomputeBounds(); }
float thrownAttackBonus(const Unit&) { return 0.0f; }

int32_t compileUnitScript(const char16_t* fileName, int32_t unitId, bool defaultAllowed) {
  return unitScriptHooks().compileUnitScript(fileName, unitId, defaultAllowed);
}

// Affixes and emitters: each definition the unit itself receives, built at
// the level and handed to the unit.
void applySpellEffectsToUnit(Unit& unit, int32_t spellId, int32_t level) {
  const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
  if (!spell) return;
  for (const database::EffectDefinition& definition : spell->effects) {
    if (definition.effectType < 1 || definition.price) continue;
    EffectRecord* record = makeEffectFromDefinition(definition, level);
    if (!record) return;
    record->spellId = definition.spell != -1 ? definition.spell : spellId;
    record->sourceUnit = unit.unitId;
    addEffectToUnit(unit, record->handle);
  }
  unit.current.dirty = 1;
}

int32_t loadAudibleSet(int32_t unitTypeId) { return audio::loadAudibleSet(unitTypeId); }
void attachQuestParticles(Unit& unit) { core::recordCallf("attachQuestParticles %d", unit.unitId); }

int32_t selectedQuickItemSlot() { return unitServices().quickItemChoice(); }

// The noise and sound work land with their own code; until then the
// update's calls are recorded.
void emitNoise(const core::Vector3& at, float strength, int32_t unitId, int32_t roomId) {
  core::recordCallf("emitNoise %d %d %.4f", unitId, roomId, strength);
  emitNoise(strength, at.x, at.y, at.z, static_cast<uint32_t>(unitId), static_cast<uint32_t>(roomId));
}
void playUiSound(int32_t sound) { core::recordCallf("playUiSound %d", sound); }

}  // namespace units

/*
 * Keeps a unit's active list, its shrine-buff slot and the effect pool in step. Adding a record by
 * handle either applies and frees it at once or lists it; listed ones are later applied by index
 * or counted down until spent. Both of those paths retire live records through removeUnitEffect,
 * which also clears the shrine slot and marks the stats dirty. A handle whose record is already
 * gone stays listed until applyListedEffect drops it.
 */
#include "units/unit_effects.h"

#include "database/unit_vocabulary.h"
#include "render/texture_manager.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"

namespace units {

namespace {

struct ShrineBuffRow {
  int32_t kind;
  int32_t damageKind;  // -1: any
  ShrineBuffDisplay display;
};

constexpr ShrineBuffRow kShrineBuffs[] = {
    {kStatExperience, -1, {u"shrinebuff-improvedxpgain.tex", u"You will gain experience in combat more rapidly"}},
    {kStatMasteries, -1, {u"shrinebuff-improvedmasteries.tex", u"All of your mastery is increased"}},
    {kStatTalents, -1, {u"shrinebuff-improvedtalents.tex", u"All of your talents are more powerful"}},
    {kStatAttackPct, -1, {u"shrinebuff-improvedattack.tex", u"Your attacks become more accurate"}},
    {kStatDefensePct, -1, {u"shrinebuff-improveddefense.tex", u"You are now much harder for enemies to hit"}},
    {kStatResistance, kDamageFire, {u"shrinebuff-resistfire.tex", u"You feel resistant to fire"}},
    {kStatResistance, kDamageCold, {u"shrinebuff-resistcold.tex", u"You feel resistant to cold"}},
    {kStatResistance, kDamageLightning, {u"shrinebuff-resistlightning.tex", u"You feel resistant to lightning"}},
    {kStatResistance, kDamagePoison, {u"shrinebuff-resistpoison.tex", u"You feel resistant to poison"}},
    {kStatResistance, kDamageMagic, {u"shrinebuff-resistmagic.tex", u"You feel resistant to magic"}},
};

// The source is looked up afresh, so a record whose source unit is no longer in the table does not
// count as a shrine buff.
bool fromShrine(const EffectRecord& record) {
  const Unit* source = gUnitTable().unitAt(record.sourceUnit);
  return source && source->baseKind == static_cast<int32_t>(database::UnitKind::kShrine);
}

void takeShrineBuff(Unit& unit, const EffectRecord& record) {
  // Replacing a buff overwrites only the slot: the earlier effect stays in the active list, and
  // when it ends its handle no longer matches, so the newer icon survives.
  unit.effects.special[kShrineBuffSlot] = record.handle;
  const ShrineBuffDisplay* display = shrineBuffDisplay(record.kind, record.damageKind);
  if (!display) return;
  // A buff replacing an earlier one takes over the slot's icon.
  render::releaseTexture(&unit.markers.textures[0]);
  unit.markers.textures[0] = render::acquireTexture(display->icon);
  unitServices().addMessage(display->message);
}

void clearShrineBuffSlot(Unit& unit, int32_t handle) {
  if (unit.effects.special[kShrineBuffSlot] != handle) return;
  render::releaseTexture(&unit.markers.textures[0]);
  unit.effects.special[kShrineBuffSlot] = kNoHandle;
}

}  // namespace

const ShrineBuffDisplay* shrineBuffDisplay(int32_t kind, int32_t damageKind) {
  // The first match wins: kStatResistance with kDamageCold passes the fire row and stops at the
  // cold one. The result points into the static table, so callers must not free it.
  for (const ShrineBuffRow& row : kShrineBuffs) {
    if (row.kind == kind && (row.damageKind < 0 || row.damageKind == damageKind)) return &row.display;
  }
  return nullptr;
}

void addEffectToUnit(Unit& unit, int32_t handle) {
  EffectRecord* record = effectAt(handle);
  if (!record) return;
  // A shrine buff is timed, so it skips the instantaneous branch below and is listed as well as
  // shown.
  if (record->usage == kUsageCarry && record->timed && fromShrine(*record)) takeShrineBuff(unit, *record);
  if (record->usage == kUsageCarry && !record->timed && !record->permanent) {
    applyEffect(unit, *record);
    removeEffect(handle);
    return;
  }
  core::appendToIdArray(unit.effects.lists[kActiveEffects], handle);
  markStatsDirty(unit);
}

void removeUnitEffect(Unit& unit, int32_t handle) {
  clearShrineBuffSlot(unit, handle);
  core::IdArray& list = unit.effects.lists[kActiveEffects];
  for (uint32_t i = 0; i < list.count; ++i) {
    if (list.items[i] != handle) continue;
    core::removeIdArrayAt(list, i);
    removeEffect(handle);
    markStatsDirty(unit);
    return;
  }
}

// After a removal the index may hold a different entry, so a caller walking the list must advance
// only on 1 and check the count again.
int32_t applyListedEffect(Unit& unit, uint32_t index) {
  core::IdArray& list = unit.effects.lists[kActiveEffects];
  if (index >= list.count) return 0;
  const int32_t handle = list.items[index];
  EffectRecord* record = effectAt(handle);
  if (!record) {
    core::removeIdArrayAt(list, index);
    return 0;
  }
  if (record->usage == kUsageEnter && unit.spawn.roomIndex != record->room) {
    removeUnitEffect(unit, handle);
    return 0;
  }
  applyEffect(unit, *record);
  // A record with duration 0 that is neither timed nor permanent is applied once and then removed.
  if (record->duration > kEffectTimeEpsilon || record->timed || record->permanent) return 1;
  removeUnitEffect(unit, handle);
  return 0;
}

void countDownUnitEffects(Unit& unit, float dt) {
  core::IdArray& list = unit.effects.lists[kActiveEffects];
  for (uint32_t i = 0; i < list.count;) {
    const int32_t handle = list.items[i];
    EffectRecord* record = effectAt(handle);
    // A permanent record is lowered but stays; with dt 0.25, a started record of 0.5 that is not
    // permanent is gone by the second call.
    if (record && record->timed && record->started) {
      record->duration -= dt;
      if (!record->permanent && record->duration <= kEffectTimeEpsilon) {
        // The entry moving into this place has not been counted yet.
        removeUnitEffect(unit, handle);
        continue;
      }
    }
    ++i;
  }
}

}  // namespace units

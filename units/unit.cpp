/*
 * Builds an empty unit, releases what it holds at its end, and carries out the small state changes
 * in between. Other units are held as ids, so the destructor gives carried, attached and socketed
 * ones back to the unit table, while forgetUnit and forgetUnits wipe the ids of units that are
 * gone. A change of position goes through the spawn record to the world matrix and then to the
 * bounds. Equipment changes arrive as a container number and leave through an overridable hook
 * that does nothing here.
 */
#include "units/unit.h"

#include <cfloat>
#include <cmath>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "units/effect_pool.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"

namespace units {

namespace {

platform::d3dx::Matrix identity() {
  platform::d3dx::Matrix m;
  platform::d3dx::matrixIdentity(&m);
  return m;
}

// A vector no longer than the tolerance gives zero instead of a division by almost nothing; (0, 3,
// 4) has length 5 and gives (0, 0.6, 0.8).
core::Vector3 normalised(float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length <= core::kFloatTolerance) return {0.0f, 0.0f, 0.0f};
  return {x / length, y / length, z / length};
}

// Takes the id by reference and clears it, so the field cannot release the same unit twice.
void releaseId(int32_t& id) {
  if (id != kNoUnit) gUnitTable().releaseUnit(id);
  id = kNoUnit;
}

}  // namespace

Unit::Unit(int32_t id, int32_t kind, int32_t unitTypeId)
    : attachmentMatrix(identity()),
      worldMatrix(identity()),
      rotationMatrix(identity()),
      pivotMatrix(identity()),
      unitId(id),
      baseKind(kind) {
  spawn.unitTypeId = unitTypeId;
  for (core::IdArray& container : containers) container.growBy = kListGrowStep;
}

// The order matters to what the unit shares: its effects and markers go
// first, then the units it holds are released, then its own storage.
Unit::~Unit() {
  releaseEffectInstance(markers.questParticles);
  releaseEffectInstance(markers.deathEffect);
  for (render::TextureHandle& texture : markers.textures) render::releaseTexture(&texture);
  // Only a unit with the inventory flag releases the units in its containers; the arrays
  // themselves are freed at the end either way.
  if (flags.hasInventory) {
    for (core::IdArray& container : containers) {
      for (uint32_t i = 0; i < container.count; ++i) releaseId(container.items[i]);
      container.count = 0;
    }
  }
  for (core::IdArray& list : effects.lists) removeEffectList(list);
  for (uint32_t i = 0; i < attachments.count; ++i) {
    AttachmentRecord* record = attachments.items[i];
    releaseId(record->unitId);
    delete record;
  }
  core::freeArrayStorage(attachments);
  for (int32_t& gem : item.sockets) releaseId(gem);
  typeName.clear();
  displayName.clear();
  releaseAudibleSet(audibleSetId);
  releaseUnitScript(scripts.worldScript, unitId);
  releaseUnitScript(scripts.playerScript, unitId);
  render::releaseTexture(&item.iconTexture);
  render::releaseTexture(&shadow.texture);
  render::releaseTexture(&item.wearTexture);
  for (core::IdArray& list : effects.lists) core::freeArrayStorage(list);
  // These arrays hold pointers to boxes the unit owns, so freeing the storage alone would leak
  // them.
  for (auto* boxes : {&bounds.localBoxes, &bounds.worldBoxes}) {
    for (uint32_t i = 0; i < boxes->count; ++i) delete boxes->items[i];
    core::freeArrayStorage(*boxes);
  }
  for (uint32_t i = 0; i < boxFrame.orientedBoxes.count; ++i) delete boxFrame.orientedBoxes.items[i];
  core::freeArrayStorage(boxFrame.orientedBoxes);
  intent = MoveIntent{};
  releaseVisual(animation.visual);
  render::releaseTexture(&animation.texture);
  for (core::IdArray& container : containers) core::freeArrayStorage(container);
}

// Empty hooks, so a caller may run one without asking for the unit's kind; a kind's class
// overrides those it reacts to.
void Unit::refreshWholeModel() {}
void Unit::glovesChanged() {}
void Unit::bootsChanged() {}
void Unit::weaponChanged() {}
void Unit::offHandChanged() {}
void Unit::spareOffHandChanged() {}
void Unit::spareWeaponChanged() {}
void Unit::bodyChanged() {}
void Unit::amuletChanged() {}
void Unit::helmChanged() {}
void Unit::firstRingChanged() {}
void Unit::secondRingChanged() {}
void Unit::legsChanged() {}

// Rebuilds the matrix but not the bounds; unlike setUnitPosition, it leaves recomputeBounds to the
// caller.
void Unit::setUnitRotation(const core::Vector3& rotation) {
  spawn.rotation = rotation;
  buildUnitWorldMatrix(*this, worldMatrix, spawn.rotation, spawn.position, spawn.scale);
}

void Unit::setUnitPosition(const core::Vector3& position) {
  spawn.position = position;
  // recomputeBounds rebuilds this matrix too, but returns at once for a dummy unit, which gets its
  // new matrix only here.
  buildUnitWorldMatrix(*this, worldMatrix, spawn.rotation, spawn.position, spawn.scale);
  recomputeBounds();
}

void Unit::setGoalPoint(const core::Vector3& point, bool hold) {
  spawn.goalPoint = point;
  flags.holdAtGoal = hold ? 1 : 0;
}

void Unit::clearUnitLocation() {
  spawn.dungeonIndex = -1;
  spawn.roomIndex = -1;
}

void Unit::dropHealthToMinimum() {
  stats.health = -FLT_MAX;
  current.health = -FLT_MAX;
}

// An id outside 0 to kSkillCount - 1 counts as level 0 and never indexes the array.
uint32_t Unit::skillLevel(int32_t spellId) const {
  if (spellId < 0 || spellId >= static_cast<int32_t>(kSkillCount)) return 0;
  return skills.levels[spellId];
}

core::Vector3 Unit::unitFacingDirection() const {
  return normalised(rotationMatrix.m[2][0], rotationMatrix.m[2][1], rotationMatrix.m[2][2]);
}

void Unit::unitForwardVector(core::Vector3& out) const {
  out = normalised(worldMatrix.m[2][0] * spawn.scale.x, worldMatrix.m[2][1] * spawn.scale.y,
                   worldMatrix.m[2][2] * spawn.scale.z);
}

bool Unit::isUnitSelectable() const { return flags.selectable || unitServices().editorContext(); }

// Level 1 counts the base alone. With base 3 and 2 per level, level 5 gives 4 * 2 + 3 = 11; a
// bonus of -1 brings that to 0, which is no attack.
bool Unit::hasThrownAttack() const {
  const float atLevel = static_cast<float>(spawn.level - 1) * stats.thrownAttack.perLevel + stats.thrownAttack.base;
  return atLevel * (1.0f + thrownAttackBonus(*this)) > 0.0f;
}

bool Unit::isRunning() const {
  if (baseKind != kPlayerKind || lifeState != kLifeUp) return false;
  if (core::gConfig().getConfigInt(cfg::kPlayerRun) == 0 || current.stamina <= 0.0f) return false;
  // Compared squared to spare the root: the command must be longer than about 0.32.
  const core::Vector3& c = motion.command;
  return c.x * c.x + c.y * c.y + c.z * c.z > 0.1f;
}

bool Unit::pickIdleVariation() {
  playUnitAnimation(1, false);
  return animation.visual && animation.visualLoaded;
}

bool Unit::isSelfPropelled() const {
  if (core::gConfig().getConfigInt(cfg::kNoAI) != 0) return unitServices().isPlayerSlot(unitId);
  return flags.selfPropelled != 0;
}

void Unit::setUnitDisplayName(const char16_t* name) { displayName = name ? name : u""; }

void Unit::runWorldScript() {
  if (scripts.worldScript != kNoHandle) runUnitScript(scripts.worldScript, unitId);
}

void Unit::runPlayerScript() {
  if (scripts.playerScript != kNoHandle) runUnitScript(scripts.playerScript, unitId);
}

void Unit::removeShrineBuff() {
  // A reference into the unit, so clearing it last also empties the slot; until then it still
  // names the effect to take off the list and remove.
  int32_t& handle = effects.special[4];
  if (handle == kNoHandle) return;
  core::removeIdArrayValue(effects.lists[0], handle);
  removeEffect(handle);
  handle = kNoHandle;
  render::releaseTexture(&markers.textures[0]);
  markStatsDirty(*this);
}

// Deletes the record without releasing the unit it names, unlike the destructor. Returning after
// the first match also ends the loop before the shortened array matters.
void Unit::removeAttachment(int32_t id) {
  for (uint32_t i = 0; i < attachments.count; ++i) {
    if (attachments.items[i]->unitId != id) continue;
    delete attachments.items[i];
    core::removePtrArrayAt(attachments, i);
    return;
  }
}

void Unit::refreshEquipmentHook(uint32_t container) {
  switch (container) {
    case 0: amuletChanged(); break;
    case 1: helmChanged(); break;
    case 2: bodyChanged(); break;
    case 3: spareWeaponChanged(); break;
    case 4: spareOffHandChanged(); break;
    case 5: offHandChanged(); break;
    case 6: weaponChanged(); break;
    case 7: bootsChanged(); break;
    case 8: glovesChanged(); break;
    case 9: firstRingChanged(); break;
    case 10: secondRingChanged(); break;
    case 11: legsChanged(); break;
    default: break;
  }
}

void Unit::forgetUnit(int32_t id) {
  if (flags.isStatic || id == kNoUnit) return;
  for (int32_t* field :
       {&spawn.targetUnitId, &refs.lastBumped, &refs.lastAttacker, &spawn.creatorId, &spawn.holderId}) {
    if (*field == id) *field = kNoUnit;
  }
  forgetEffectSource(*this, effects.lists[0], id);
  forgetEffectSource(*this, effects.lists[2], id);
  for (core::IdArray& container : containers) core::removeIdArrayValue(container, id);
}

void Unit::forgetUnits(const std::vector<uint8_t>& deleted) {
  if (flags.isStatic) return;
  // Negative ids and ids past the mask's end count as still present.
  auto gone = [&](int32_t id) { return id >= 0 && static_cast<size_t>(id) < deleted.size() && deleted[id]; };
  for (int32_t* field :
       {&spawn.targetUnitId, &refs.lastBumped, &refs.lastAttacker, &spawn.creatorId, &spawn.holderId}) {
    if (gone(*field)) *field = kNoUnit;
  }
  for (int list : {0, 2}) {
    if (effects.lists[list].count == 0) continue;
    for (size_t id = 0; id < deleted.size(); ++id) {
      if (deleted[id]) forgetEffectSource(*this, effects.lists[list], static_cast<int32_t>(id));
    }
  }
  for (core::IdArray& container : containers) {
    // Runs from the back, so a removal disturbs only entries already checked; the unsigned index
    // stops after 0.
    for (uint32_t i = container.count; i-- > 0;) {
      if (gone(container.items[i])) core::removeIdArrayAt(container, i);
    }
  }
}

}  // namespace units

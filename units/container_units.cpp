/*
 * Takes a container from closed to opened and emptied. openContainer sets state to 1, and
 * updateUnit then advances openingTime each frame until the smoke time or the animation's end,
 * when finishOpening puts it to rest, giveUp drops the items and the unit is released from the
 * table. The inert flag, cleared in initUnit for containers that can open, decides whether
 * openContainer starts anything. The container owns its particles until detachUnitFromRoom hands
 * their visual to the room or releases them.
 */
#include "units/container_units.h"

#include <algorithm>

#include "core/call_trace.h"
#include "database/dbase.h"
#include "database/unit_type_record.h"
#include "render/visual_manager.h"
#include "units/ai_item_seams.h"
#include "units/ai_unit_traits.h"
#include "units/life_state.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/effects/room_effects.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace units {

namespace {

constexpr int32_t kParticleKind = 3;
constexpr int32_t kUseSound = 1;
constexpr int32_t kWarningSound = 2;
constexpr int32_t kDeathSound = 27;
constexpr int32_t kOpenAnimation = 1;
constexpr float kSmokeTime = 0.25f;
constexpr float kOpeningRate = 0.45f;
constexpr float kRewardLift = 0.1f;
constexpr float kLeftInRoom = 5.0f;
// Crates and barrels drop as crates; everything else as a container.
constexpr int32_t kCrateType = 260;
constexpr int32_t kBarrelType = 263;
constexpr int32_t kCrateDrop = 3;
constexpr int32_t kContainerDrop = 4;

bool isRewardChest(const Unit& unit) { return unit.spawn.unitTypeId == kQuestRewardChestType; }

void makeParticles(ContainerUnit& c, const char16_t* file) {
  // The container holds a single instance, so the old one must go before the pointer is
  // overwritten.
  releaseEffectInstance(c.particles);
  c.particles = createEffectInstance(kParticleKind, file, c.spawn.position);
}

int32_t playerLevel() {
  const Unit* player = gUnitTable().unitAt(unitServices().localPlayerId());
  return player ? player->current.level : 1;
}

// The registered items first, then the container's own loot.
void giveUp(ContainerUnit& c, int32_t dropKind) {
  const UnitSpawnRecord& s = c.spawn;
  HeldItemRecord held;
  while (takeHeldItem(s.placementId, held)) {
    spawnItemOfType(s.dungeonIndex, s.roomIndex, held.itemLevel, held.flags, s.position, held.itemUnitType);
  }
  // The loot follows the player's level, not the container's, and counts as level 1 when there is
  // no player unit.
  const int32_t level = playerLevel();
  dropLoot(s.dungeonIndex, s.roomIndex, level, level, s.position, dropKind);
}

void finishOpening(ContainerUnit& c) {
  // The resting pose lies 0.01 before the end of the animation; updateUnit sets this time again
  // whenever it runs in state 0.
  c.openingTime = currentAnimationLength(c) - 0.01f;
  c.state = 0;
  c.inert = 1;
}

void rewardFound() {
  UnitServices& services = unitServices();
  services.addMessage(u"Your reward is at hand!");
  services.setQuestComplete();
  services.addJournalEntry(u"\nQuest completed\n\n");
}

// Finds the id by comparing visual pointers in the visual manager's list; -1 means that no record
// shares this visual.
int32_t effectIdOf(const EffectInstance& effect) {
  const core::PtrArray<render::EffectInstanceRecord>& records = render::gVisualManager().effectInstances;
  for (uint32_t i = 0; i < records.count; ++i) {
    if (records.items[i]->visual == effect.visual) return records.items[i]->id;
  }
  return -1;
}

world::Room* roomOf(const Unit& unit) {
  world::DungeonInstance* instance = world::dungeonAt(unit.spawn.dungeonIndex);
  // A dungeon index that finds nothing falls back to the current dungeon.
  if (!instance) instance = world::gDungeonRegistry().current();
  return world::roomAt(instance, unit.spawn.roomIndex);
}

}  // namespace

ContainerUnit::~ContainerUnit() { releaseEffectInstance(particles); }

bool ContainerUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(spawn.unitTypeId);
  hasOpenAnimation = type && type->hasOpenAnimation ? 1 : 0;
  // The flag starts at 1, so a container with neither an opening animation nor smoke never starts
  // opening.
  if (hasOpenAnimation || smokeKind()) inert = 0;
  if (smokeKind()) {
    // It can be struck open.
    flags.takesHitEffects = 1;
    flags.isStatic = 0;
  }
  if (isRewardChest(*this)) makeParticles(*this, u"treasure.prt");
  return ok;
}

bool ContainerUnit::updateUnit() {
  const bool ok = Unit::updateUnit();
  if (state == 0) {
    setAnimationTime(openingTime, false);
    return ok;
  }
  const float dt = unitServices().frameDelta();
  if (smokeKind()) {
    // Smoke kinds run on plain frame time and finish past 0.25. The others advance at 0.45 of it,
    // so an animation of length 0.9 needs 2.0 of frame time.
    openingTime += dt;
    if (openingTime > kSmokeTime) {
      finishOpening(*this);
      const int32_t type = spawn.unitTypeId;
      giveUp(*this, type == kCrateType || type == kBarrelType ? kCrateDrop : kContainerDrop);
      int32_t self = unitId;
      gUnitTable().releaseUnit(self);
    }
    return ok;
  }
  if (!animationStarted) {
    animationStarted = 1;
    playUnitAnimation(kOpenAnimation, false);
  }
  openingTime += kOpeningRate * dt;
  if (openingTime > currentAnimationLength(*this)) {
    finishOpening(*this);
    if (isRewardChest(*this)) rewardFound();
    giveUp(*this, kContainerDrop);
    int32_t self = unitId;
    gUnitTable().releaseUnit(self);
  }
  setAnimationTime(openingTime, false);
  return ok;
}

bool ContainerUnit::drawUnit(const float* matrix, int32_t mode) {
  if (unitServices().effectPass()) {
    if (!particles) return true;
    // Works on a copy, so the lift raises the particles and not the chest itself.
    platform::d3dx::Matrix m = worldMatrix;
    if (isRewardChest(*this)) m.m[3][1] += kRewardLift;
    particles->draw(&m.m[0][0]);
    return true;
  }
  // Alpha falls from 1 to 0 as openingTime reaches 0.25, the same moment the smoke time runs out;
  // at 0.1 it is 0.6. The clamp holds it at 0 for longer animations.
  if (state == 1) tint.a = 1.0f - std::min(1.0f, std::max(0.0f, 4.0f * openingTime));
  return Unit::drawUnit(matrix, mode);
}

void ContainerUnit::detachUnitFromRoom() {
  Unit::detachUnitFromRoom();
  if (!particles) return;
  world::Room* room = roomOf(*this);
  // The search goes by the visual pointer, so it has to come before that pointer is cleared.
  const int32_t effect = effectIdOf(*particles);
  if (room && effect != -1) {
    world::attachRoomEffect(*room, effect, &worldMatrix.m[0][0], kLeftInRoom, kLeftInRoom);
    particles->visual = nullptr;  // the room owns it now
  }
  releaseEffectInstance(particles);
}

void openContainer(Unit& unit, int32_t openerId) {
  core::recordCallf("openContainer unit=%d opener=%d", unit.unitId, openerId);
  auto* c = dynamic_cast<ContainerUnit*>(&unit);
  if (!c || c->waitingOpener != kNoUnit) return;
  if (c->inert) {
    // Once an opener is stored, the check above ignores every later call.
    c->waitingOpener = openerId;
    playUnitAudible(c, kUseSound, 0);
    return;
  }
  // Starting again would set openingTime back to 0 in the middle of the opening.
  if (c->state == 1) return;
  // Smoke replaces any particles already there, while other containers get new ones only if they
  // have none, so a reward chest outside the smoke kind keeps its treasure effect.
  if (c->smokeKind()) {
    makeParticles(*c, u"smoke.prt");
  } else if (!c->particles) {
    makeParticles(*c, u"chest.prt");
  }
  c->openingTime = 0.0f;
  c->state = 1;
  playUnitAudible(c, c->smokeKind() ? kDeathSound : kWarningSound, 0);
  c->dropHealthToMinimum();
  updateLifeState(*c);
}

}  // namespace units

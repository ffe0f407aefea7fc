/*
 * Holds back the effects of game-flow triggers until the update after they are queued, then
 * performs them through a replaceable TriggerWorld. queueTriggerList puts a list into pending;
 * updateTriggerLists works through active first and only then moves pending over, so a list is
 * first tried in the following update. performTrigger turns a trigger's kind into calls on the
 * world object, whose default methods reach the script services, the units and the current
 * dungeon. Both queues live in one owner, which resetTriggerLists empties.
 */
#include "flow/trigger_lists.h"

#include "core/call_trace.h"
#include "flow/room_hooks.h"
#include "flow/script_services.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/seams/world_seams.h"

namespace flow {

namespace {

constexpr int32_t kFoundSecretEvent = 36;
constexpr int32_t kDungeonLever = 230;
constexpr int32_t kExplorationPoints = 100;

TriggerWorld gDefaultTriggerWorld;
TriggerWorld* gWorld = &gDefaultTriggerWorld;

// Answers 1 while the trigger cannot act yet; no kind waits so far.
int32_t performTrigger(const TriggerRecord& trigger) {
  TriggerWorld& world = triggerWorld();
  switch (trigger.kind) {
    case kTriggerAncientTomb:
    case kTriggerSecretArea:
    case kTriggerSecretAreaToo: {
      // A tomb pays the same 100 points and plays the same sound as a secret area, but !tomb keeps
      // it out of the player's secretsFound.
      const bool tomb = trigger.kind == kTriggerAncientTomb;
      world.showText(tomb ? u"Exploration bonus! You have discovered an ancient tomb"
                          : u"Exploration bonus! You have discovered a secret area");
      const int32_t player = world.playerUnitId();
      world.sendExperience(player, kExplorationPoints);
      world.foundSecret(player, !tomb);
      return 0;
    }
    case kTriggerCloseGate: world.closeGate(); return 0;
    default: return 0;
  }
}

// True means the list is finished and may be erased. A new list has countdown 0, so a first update
// with delta 0.016 gives -0.016 and performs it at once. An answer of 1 would keep the list, hold
// it for 5 seconds and then start again from its first trigger.
bool updateList(TriggerList& list, float delta) {
  list.countdown -= delta;
  if (list.countdown > 0.0f) return false;
  for (const auto& trigger : list.triggers) {
    if (performTrigger(*trigger) == 1) {
      list.countdown = kTriggerRetrySeconds;
      return false;
    }
  }
  return true;
}

}  // namespace

TriggerListOwner& gTriggerLists() {
  static TriggerListOwner owner;
  return owner;
}

TriggerWorld::~TriggerWorld() = default;
float TriggerWorld::frameDelta() { return world::worldSeams().frameTime(); }
int32_t TriggerWorld::playerUnitId() { return scriptWorld().playerUnitId(); }
void TriggerWorld::showText(const char16_t* text) { scriptWorld().showText(text); }
void TriggerWorld::sendExperience(int32_t unitId, int32_t points) { scriptWorld().sendExperience(unitId, points); }

void TriggerWorld::foundSecret(int32_t unitId, bool countArea) {
  units::Unit* unit = units::gUnitTable().unitAt(unitId);
  if (!unit) return;
  units::playUnitAudible(unit, kFoundSecretEvent, 0);
  if (auto* player = dynamic_cast<units::PlayerUnit*>(unit); player && countArea) ++player->secretsFound;
}

void TriggerWorld::closeGate() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  const int32_t definition = instance->findRoomDefinitionIndex(u"basementWestHall");
  if (definition < 0) return;
  const world::Room* room = instance->findRoomByDefinition(definition, nullptr);
  if (!room) return;
  for (int32_t id : room->unitIds) {
    units::Unit* unit = units::gUnitTable().unitAt(id);
    if (unit && unit->spawn.unitTypeId == kDungeonLever) {
      units::pullLever(*unit);
      return;
    }
  }
}

TriggerWorld& triggerWorld() { return *gWorld; }
// The pointer is borrowed, so a replacement must stay alive for as long as it is set.
void setTriggerWorld(TriggerWorld* world) { gWorld = world ? world : &gDefaultTriggerWorld; }

void queueTriggerList(int32_t kind) {
  auto list = std::make_unique<TriggerList>();
  auto trigger = std::make_unique<TriggerRecord>();
  trigger->kind = kind;
  list->triggers.push_back(std::move(trigger));
  gTriggerLists().pending.push_back(std::move(list));
}

void updateTriggerLists() {
  core::recordCall("updateTriggerLists");
  TriggerListOwner& owner = gTriggerLists();
  const float delta = triggerWorld().frameDelta();
  for (size_t k = 0; k < owner.active.size();) {
    // Erasing shifts the next list into slot k, so k advances only when the list stays.
    if (updateList(*owner.active[k], delta)) owner.active.erase(owner.active.begin() + static_cast<ptrdiff_t>(k));
    else ++k;
  }
  // Done after the loop, so a list queued while triggers run neither grows the vector being walked
  // nor runs in the same update.
  for (auto& list : owner.pending) owner.active.push_back(std::move(list));
  owner.pending.clear();
}

void startTriggerLists() { core::recordCall("startTriggerLists"); }

void resetTriggerLists() {
  core::recordCall("resetTriggerLists");
  gTriggerLists().active.clear();
  gTriggerLists().pending.clear();
  clearRoomHookFlags();
}

}  // namespace flow

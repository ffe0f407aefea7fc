/*
 * Puts a unit into a behaviour state by storing the state number together with the timer,
 * animation, flags and drops that belong to its start. The functions write to the unit passed in
 * and keep nothing themselves; the per-frame handlers later read the same behaviorTimer, robStep
 * and patrolIndex. An entry that starts an animation does so before it measures the length for the
 * timer. A unit's end goes through enterDeath, enterDead and enterDecay, with loot given out at
 * the first of them. startDefaultBehavior turns a unit type's default behaviour into one of these
 * entries and then runs the state at once.
 */
#include "units/ai_enter.h"

#include "core/random_channels.h"
#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "render/texture_manager.h"
#include "units/ai_handlers.h"
#include "units/ai_item_seams.h"
#include "units/ai_machine.h"
#include "units/ai_state.h"
#include "units/ai_unit_traits.h"
#include "units/engage.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_predicates.h"
#include "units/unit_routes.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using database::UnitKind;

constexpr uint32_t kFactionMonsters = 2;
constexpr uint32_t kFirstPackContainer = 12;
constexpr int32_t kDeathAnimation = 5;
constexpr int32_t kDeathSoundEvent = 27;
constexpr int32_t kDeathDropSource = 9;

bool isTrap(const Unit& unit) { return isUnitKind(unit, UnitKind::kTrap); }

void setState(Unit& unit, AiState state) { unit.ai.aiState = static_cast<int32_t>(state); }

// Falls back to level 1 when the local player has no unit, so dropLoot still gets a level to work
// with.
int32_t playerLevel() {
  const Unit* player = gUnitTable().unitAt(unitServices().localPlayerId());
  return player ? player->current.level : 1;
}

// What a dying thief carried off goes back on the floor where it falls.
void returnStolenItems(Unit& unit) {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  for (uint32_t c = kFirstPackContainer; c < kContainerCount; ++c) {
    core::IdArray& pack = unit.containers[c];
    // The first id is taken out before it is looked up, so the loop ends even if an id no longer
    // names a unit. With ids 7 and 9, 7 is removed, 9 moves to index 0 and the next pass takes it.
    while (pack.count > 0) {
      const int32_t itemId = pack.items[0];
      core::removeIdArrayAt(pack, 0);
      Unit* item = gUnitTable().unitAt(itemId);
      if (!item) continue;
      // Holder, dungeon and room are rewritten before placeUnit, so the item already belongs to
      // the dying unit's room when it is placed.
      item->spawn.holderId = kNoUnit;
      item->spawn.dungeonIndex = unit.spawn.dungeonIndex;
      item->spawn.roomIndex = unit.spawn.roomIndex;
      item->placeUnit(unit.spawn.position, true, false, {}, 0);
      if (instance) instance->addUnitToDungeon(itemId, item, unit.spawn.roomIndex);
      unitServices().addMessage(u"You found your stolen items");
    }
  }
}

void dropDeathLoot(Unit& unit) {
  const UnitSpawnRecord& s = unit.spawn;
  dropLoot(s.dungeonIndex, s.roomIndex, playerLevel(), unit.current.level, s.position, kDeathDropSource);
  if (isUnitKind(unit, UnitKind::kContainer)) {
    HeldItemRecord held;
    // The loop ends at the first false, so it relies on takeHeldItem using up the record it hands
    // back.
    while (takeHeldItem(s.placementId, held)) {
      spawnItemOfType(s.dungeonIndex, s.roomIndex, held.itemLevel, held.flags, s.position, held.itemUnitType);
    }
  }
  returnStolenItems(unit);
}

}  // namespace

void enterTask(Unit& unit) {
  setState(unit, AiState::Task);
  unit.ai.behaviorTimer = currentAnimationLength(unit);
}

void enterIdle(Unit& unit) {
  // Clearing the timer lets playIdleVariation pick anew on its next call; entering Idle again
  // keeps the running countdown. The test must come before setState, which would make it fail
  // every time.
  if (unit.ai.aiState != static_cast<int32_t>(AiState::Idle)) unit.ai.idleAnimTimer = 0.0f;
  // A door showing action 1 keeps that animation; other units change theirs now, so the timer
  // below measures the new one.
  if (!(isDoorUnit(unit) && unit.animation.action == 1)) unit.pickIdleVariation();
  setState(unit, AiState::Idle);
  unit.ai.behaviorTimer = currentAnimationLength(unit);
}

void enterIdleState(Unit& unit) { enterIdle(unit); }

void enterBored(Unit& unit) {
  setState(unit, AiState::Bored);
  unit.ai.behaviorTimer = 2.0f;
}

// Both act on their first frame.
void enterLook(Unit& unit) {
  setState(unit, AiState::Look);
  unit.ai.behaviorTimer = -0.01f;
}
void enterSeek(Unit& unit) {
  setState(unit, AiState::Seek);
  unit.ai.behaviorTimer = -0.01f;
}

// The one-line entries leave behaviorTimer as the last state left it. That matters for Amble, Flit
// and Soar, whose handlers read it: a leftover positive value makes an ambling unit rest first.
void enterWatch(Unit& unit) { setState(unit, AiState::Watch); }
void enterTrack(Unit& unit) { setState(unit, AiState::Track); }
void enterApproach(Unit& unit) { setState(unit, AiState::Approach); }
void enterEngage(Unit& unit) { setState(unit, AiState::Engage); }
void enterDodge(Unit& unit) { setState(unit, AiState::Dodge); }
void enterRetreat(Unit& unit) { setState(unit, AiState::Retreat); }
void enterFlee(Unit& unit) { setState(unit, AiState::Flee); }
void enterHunt(Unit& unit) { setState(unit, AiState::Hunt); }
void enterAmble(Unit& unit) { setState(unit, AiState::Amble); }
void enterFlit(Unit& unit) { setState(unit, AiState::Flit); }
void enterSoar(Unit& unit) { setState(unit, AiState::Soar); }
void enterLurk(Unit& unit) { setState(unit, AiState::Lurk); }
void enterDefend(Unit& unit) { setState(unit, AiState::Defend); }
void enterCompletelyDead(Unit& unit) { setState(unit, AiState::CompletelyDead); }
void enterFollowCursor(Unit& unit) { setState(unit, AiState::FollowCursor); }

// Starts the round at the closest point, the earlier one on a tie. From x = 0, points at x = 3 and
// x = -2 give 9 and 4, so index 1 wins. With no points the index is 0, and runPatrol deals with
// the empty list.
void enterPatrol(Unit& unit) {
  const std::vector<core::Vector3>& points = unit.refs.patrolPoints;
  const bool walker = isWalker(unit);
  int32_t nearest = 0;
  float best = 0.0f;
  for (size_t i = 0; i < points.size(); ++i) {
    const float dx = points[i].x - unit.spawn.position.x;
    const float dy = walker ? 0.0f : points[i].y - unit.spawn.position.y;
    const float dz = points[i].z - unit.spawn.position.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (i == 0 || d < best) {
      best = d;
      nearest = static_cast<int32_t>(i);
    }
  }
  unit.refs.patrolIndex = nearest;
  setState(unit, AiState::Patrol);
}

void enterDeath(Unit& unit) {
  unit.playUnitAnimation(kDeathAnimation, false);
  unit.spawn.targetUnitId = kNoUnit;
  setState(unit, AiState::Death);
  // Projectiles and blasts vanish at once, while other units stay visible for the length of the
  // death animation started above.
  if (isProjectileOrBlast(unit)) {
    unit.ai.behaviorTimer = 0.0f;
    unit.flags.visible = 0;
  } else {
    unit.ai.behaviorTimer = currentAnimationLength(unit);
  }
  playUnitAudible(&unit, kDeathSoundEvent, 0);
  if (unit.item.faction == kFactionMonsters && !isUnitKind(unit, UnitKind::kProjectile)) dropDeathLoot(unit);
  // Gives back the icon reference that showStolenIcon may have stored on a thief.
  render::releaseTexture(&unit.markers.textures[0]);
}

void enterDead(Unit& unit) {
  setState(unit, AiState::Dead);
  if (isLightCaster(unit)) {
    if (world::Room* room = world::roomAt(world::gDungeonRegistry().current(), unit.spawn.roomIndex)) {
      room->lightsValid = 0;
    }
  }
  // The early return leaves the collides flag of projectiles and blasts as it was and gives them
  // no resting time.
  if (isProjectileOrBlast(unit)) {
    unit.ai.behaviorTimer = 0.0f;
    UnitLighting& l = unit.lighting;
    l.lightcaster = l.diffuse = l.ambient = l.alwayscastlight = 0;
    return;
  }
  // runDead holds a body still while this timer is above 5, so a draw of 8 means 3 of lying there
  // before it sinks.
  unit.ai.behaviorTimer = core::gRandomChannels().randomFloat(core::kRandomUnit, 6.0f, 10.0f);
  if (!isTrap(unit)) unit.flags.collides = 0;
}

void enterDecay(Unit& unit) {
  // A trap keeps its present state, so it does not reach runDecay, which releases the unit, by
  // this way.
  if (!isTrap(unit)) setState(unit, AiState::Decay);
}

void enterRob(Unit& unit) {
  // Robbing starts from step 0 only on arrival from another state; a repeated call must not throw
  // away the progress of a theft.
  if (unit.ai.aiState != static_cast<int32_t>(AiState::Rob)) unit.aiExtra.robStep = 0;
  setState(unit, AiState::Rob);
}

void startDefaultBehavior(Unit& unit, int32_t unitTypeId) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unitTypeId);
  // An unknown unit type is treated like a default behaviour of 0.
  const AiState state = aiStateForDefaultBehavior(type ? type->defaultAIBehavior : 0);
  switch (state) {
    case AiState::Bored: enterBored(unit); break;
    case AiState::Task: enterTask(unit); break;
    case AiState::Look: enterLook(unit); break;
    case AiState::Seek: enterSeek(unit); break;
    case AiState::Hunt: enterHunt(unit); break;
    case AiState::Amble: enterAmble(unit); break;
    case AiState::Flit: enterFlit(unit); break;
    case AiState::Soar: enterSoar(unit); break;
    case AiState::Lurk: enterLurk(unit); break;
    case AiState::Patrol: enterPatrol(unit); break;
    case AiState::Defend: enterDefend(unit); break;
    case AiState::Watch: enterWatch(unit); break;
    case AiState::Track: enterTrack(unit); break;
    case AiState::Approach: enterApproach(unit); break;
    case AiState::Engage: enterEngage(unit); break;
    case AiState::Dodge: enterDodge(unit); break;
    case AiState::Retreat: enterRetreat(unit); break;
    case AiState::Flee: enterFlee(unit); break;
    case AiState::Death: enterDeath(unit); break;
    // States without a case, such as Rob or Dead, end up as Idle too.
    default: enterIdle(unit); break;
  }
  // Runs after the entry so the handler sees its fresh timer: Look and Seek start at -0.01 and
  // pick their point in this very call.
  runBehaviorState(unit);
}

}  // namespace units

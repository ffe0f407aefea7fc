/*
 * Gives one unit its AI turn for a frame: the timers run down, then noise, perception, alertness,
 * the decision and the state's handler follow in that order. Each step reads what the one before
 * left in the unit. Perception writes the target, whether it is seen and how far off it is;
 * alertness turns these into a level between the arousal level and 1.5; the decision compares that
 * level with fixed thresholds and calls an enter function. The dispatcher then picks the handler
 * from the resulting aiState, so a new state already acts in the frame that chose it.
 */
#include "units/ai_machine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/vector_math.h"
#include "database/unit_vocabulary.h"
#include "units/ai_enter.h"
#include "units/ai_handlers.h"
#include "units/ai_state.h"
#include "units/ai_unit_traits.h"
#include "units/effect_kinds.h"
#include "units/engage.h"
#include "units/line_of_sight.h"
#include "units/unit.h"
#include "units/unit_predicates.h"
#include "units/unit_routes.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using database::UnitKind;

// Type 140 uses slot 0 of the instance's levelTable; lower types have no slot and are not
// remembered.
constexpr int32_t kFirstRememberedType = 140;
constexpr int32_t kFollowCursorType = 155;
// A remembered level holds while it is at most this far from the target's: with 10 remembered, a
// target of level 16 gives 10 and one of level 17 gives 17.
constexpr float kLevelWindow = 6.0f;
// The view test asks for a cosine above this, which leaves only a narrow cone straight behind the
// unit unseen.
constexpr float kSpotCosine = -0.99503719f;  // cos 3.0415928
constexpr float kTrapSpotCosine = -1.0f;     // cos pi: a trap sees all round
// This equals the lowest threshold in chooseByAlertness, which asks for more than 0.1, so a level
// resting here starts no new state.
constexpr float kDefeatedAlertness = 0.1f;

bool hasStatus(const Unit& unit, StatusFlag flag) { return unit.current.statusFlags[flag] != 0; }

// The target's id stays, so decideBehavior still finds a target and lets alertness fade instead of
// sending the unit to idle.
void loseTarget(Unit& unit) {
  unit.ai.targetSeen = 0;
  unit.aiExtra.targetDistance = kNoTargetDistance;
}

// Attached units get their turn through the full update, so one that stops early in its turn
// passes the frame on to its own attachments. An id that resolves to no unit ends at the null
// check there.
void thinkForAttachments(Unit& unit) {
  for (uint32_t i = 0; i < unit.attachments.count; ++i) {
    const AttachmentRecord* record = unit.attachments.items[i];
    if (record) updateUnitAi(gUnitTable().unitAt(record->unitId));
  }
}

// Affixes 1, 2, 5, 6 and 7 mark a unit that stands apart from its type's memory.
bool takesPartInLevelMemory(const Unit& unit) {
  for (int index : {0, 1, 4, 5, 6}) {
    if (unit.spawn.affixIds[index] != -1) return false;
  }
  return true;
}

}  // namespace

void updateUnitAi(Unit* unit) {
  if (!unit) return;
  core::recordCallf("updateUnitAi %d", unit->unitId);
  const float step = unitServices().tickStep();
  UnitAi& ai = unit->ai;
  // The timers are not held at zero; code that waits for one tests for a value below zero, so
  // exactly 0 still counts as running.
  ai.behaviorTimer -= step;
  ai.attackTimer -= step;
  ai.recastTimer -= step;
  ai.itemUseTime -= step;
  if (unit->unitClass == kClassNone) {
    if (ai.aiState != static_cast<int32_t>(AiState::Idle)) thinkForAttachments(*unit);
    return;
  }
  if (core::gConfig().getConfigInt(cfg::kNoAI) != 0) {
    thinkForAttachments(*unit);
    return;
  }
  hearNoise(*unit);
  updatePerception(*unit);
  updateAlertness(*unit);
  decideBehavior(*unit);
  runBehaviorState(*unit);
}

// A player in another room gets a distance just below the starting maximum, so it is picked only
// when no player shares the unit's room. Between equal distances the lower slot wins, because the
// comparison is strict.
int32_t nearestPlayerUnit(const Unit& unit) {
  const UnitServices& services = unitServices();
  int32_t best = kNoUnit;
  float bestDistance = std::numeric_limits<float>::max();
  for (int32_t slot = 0; slot < 8; ++slot) {
    const Unit* player = gUnitTable().unitAt(services.playerSlot(slot));
    if (!player) continue;
    const float d = player->spawn.roomIndex == unit.spawn.roomIndex
                        ? core::pointDistance(player->spawn.position, unit.spawn.position)
                        : kOtherRoomDistance;
    if (d < bestDistance) {
      bestDistance = d;
      best = player->unitId;
    }
  }
  return best;
}

void updatePerception(Unit& unit) {
  // This must be read before the target is overwritten below, since only a unit that had none is
  // matched to the target's level.
  const bool hadTarget = unit.spawn.targetUnitId != kNoUnit;
  if (unit.unitClass == kClassNone || unit.unitClass == kClassVermin || unit.isDead()) return;
  const int32_t nearest = nearestPlayerUnit(unit);
  const Unit* target = gUnitTable().unitAt(nearest);
  if (!target) {
    // An empty slot list leaves the unit without a target, so it goes idle.
    unit.spawn.targetUnitId = kNoUnit;
    loseTarget(unit);
    return;
  }
  if (!hadTarget && !isProjectileOrBlast(unit)) matchLevelToTarget(unit, static_cast<float>(target->spawn.level));
  unit.spawn.targetUnitId = nearest;
  if (hasStatus(unit, kBlinded) || hasStatus(*target, kInvisible)) {
    loseTarget(unit);
    return;
  }
  // A robbing unit goes on perceiving its victim after the knock-out; others drop to the defeated
  // alertness.
  if (isKnockedOutOrDead(*target) && !unit.ai.robbing) {
    loseTarget(unit);
    unit.ai.alertnessLevel = kDefeatedAlertness;
    return;
  }
  core::Vector3 point = target->spawn.position;
  const bool sameRoom = target->spawn.roomIndex == unit.spawn.roomIndex;
  if (!sameRoom) {
    const world::DungeonInstance* instance = world::gDungeonRegistry().current();
    const world::Room* room = world::roomAt(instance, unit.spawn.roomIndex);
    const int32_t portalId = room ? world::portalToRoom(*room, target->spawn.roomIndex) : -1;
    const world::Portal* portal = instance ? instance->portalAt(portalId) : nullptr;
    // Without a portal straight to the target's room, the seen flag, distance and last position
    // keep their values from earlier frames.
    if (!portal) return;
    world::transformThroughPortal(*room, *portal, point);
  }
  const float d = core::pointDistance(point, unit.spawn.position);
  // Written as a negation so that a NaN distance is caught too.
  if (!(d >= 0.0f)) {
    loseTarget(unit);
    return;
  }
  // Sight is gained only inside one room. Once set, the flag skips the angle, radius and line
  // tests until something clears it, so a target that steps behind a wall stays seen.
  if (sameRoom && !unit.ai.targetSeen) {
    core::Vector3 forward{};
    unit.unitForwardVector(forward);
    core::Vector3 toward = core::vectorDifference(point, unit.spawn.position);
    const float length = core::vectorLength(toward);
    // A target within 0.1 is left unscaled, which keeps the product near zero and lets it pass the
    // angle test from any side.
    if (length > 0.1f) toward = core::scaledVector(toward, 1.0f / length);
    const float cosine = isUnitKind(unit, UnitKind::kTrap) ? kTrapSpotCosine : kSpotCosine;
    if (core::dotVectors(forward, toward) > cosine && d < unit.ai.visualPerceptionRadius &&
        lineOfSight(unit, *target)) {
      unit.ai.targetSeen = 1;
    }
  }
  unit.aiExtra.lastTargetPosition = point;
  unit.aiExtra.targetDistance = d;
}

// The first unit of a type to be matched stores its target's level in the instance, and later ones
// of that type reuse it. Units with the marked affixes, or with types outside the table, take the
// target's level directly. A level outside the window is used without replacing the stored one.
void matchLevelToTarget(Unit& unit, float level) {
  float remembered = level;
  const int32_t slot = unit.spawn.unitTypeId - kFirstRememberedType;
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (takesPartInLevelMemory(unit) && instance && slot >= 0 && slot < static_cast<int32_t>(world::kLevelTableSize)) {
    float& entry = instance->levelTable[slot];
    if (entry < 0.0f) entry = level;
    remembered = entry;
  }
  const float chosen = std::fabs(level - remembered) > kLevelWindow ? level : remembered;
  const int32_t matched = static_cast<int32_t>(std::floor(chosen + 0.5f));
  unit.spawn.level = matched;
  unit.current.level = matched;
  markStatsDirty(unit);
  // This has to come before health is copied from healthMax, or the unit would be filled to the
  // maximum of its old level.
  recomputeStats(unit);
  unit.stats.health = unit.current.healthMax;
  unit.current.health = unit.current.healthMax;
  unit.aiExtra.levelMatched = 1;
}

void clearLevelMemory(world::DungeonInstance& instance) {
  // matchLevelToTarget takes a negative entry as empty, so level 0 would still count as
  // remembered.
  std::fill(std::begin(instance.levelTable), std::end(instance.levelTable), -1.0f);
}

void updateAlertness(Unit& unit) {
  UnitAi& ai = unit.ai;
  if (unit.unitClass == kClassNone || !unit.flags.perceives) {
    ai.alertnessLevel = ai.arousalLevel;
    return;
  }
  if (unit.isDead()) return;
  const Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId);
  if (target && ai.targetSeen && isConscious(*target)) {
    const float d = unit.aiExtra.targetDistance;
    // With an aggro radius of 8 and a visual radius of 20, the bands end at 8, 14 and 20. Each
    // lifts the level to just above a threshold of chooseByAlertness, and the tests at 0.705,
    // 0.505 and 0.305 renew it before decay can carry it below that threshold.
    if (d < ai.aggroRadius) {
      if (ai.alertnessLevel < 0.705f) ai.alertnessLevel = 0.77f;
    } else if (d < (ai.visualPerceptionRadius + ai.aggroRadius) * 0.5f) {
      if (ai.alertnessLevel < 0.505f) ai.alertnessLevel = 0.57f;
    } else if (d < ai.visualPerceptionRadius) {
      if (ai.alertnessLevel < 0.305f) ai.alertnessLevel = 0.37f;
    }
  }
  ai.alertnessLevel += unit.motion.recentDamage * 3.0f;
  // A unit without a maximum calms at no rate rather than dividing by zero.
  const float healthShare = unit.current.healthMax > 0.0f ? unit.current.health / unit.current.healthMax : 0.0f;
  // Healthier units calm faster: at full health 0.77 falls to 0.7 in 8.75 units of tick time, at
  // half health in twice that.
  ai.alertnessLevel -= healthShare * unitServices().tickStep() * 0.008f;
  ai.alertnessLevel = std::min(std::max(ai.alertnessLevel, ai.arousalLevel), 1.5f);
}

bool mustFlee(const Unit& unit) { return hasStatus(unit, kFeared); }
bool hasHealthLeft(const Unit& unit) { return unit.current.health > 0.0f; }

// The checks stand in order of rank: the death sequence, lost health, a missing target, robbing, a
// defeated target, fear, and last alertness. Robbing comes before the defeated check because the
// victim may be knocked out, which would otherwise send the thief to its task.
void decideBehavior(Unit& unit) {
  UnitAi& ai = unit.ai;
  if (unit.spawn.unitTypeId == kFollowCursorType) {
    enterFollowCursor(unit);
    unit.motion.halfHeight = unit.motion.height * 0.5f;
    return;
  }
  switch (static_cast<AiState>(ai.aiState)) {
    case AiState::Death:
      if (ai.behaviorTimer < 0.0f) enterDead(unit);
      return;
    case AiState::Dead:
      if (ai.behaviorTimer < 0.0f) enterDecay(unit);
      return;
    case AiState::Decay:
    case AiState::CompletelyDead: return;
    default: break;
  }
  // Vermin get this far only for the death sequence above; health and alertness do not move them
  // here.
  if (unit.unitClass == kClassVermin) return;
  if (!hasHealthLeft(unit)) {
    enterDeath(unit);
    return;
  }
  const Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId);
  if (!target) {
    enterIdle(unit);
    return;
  }
  if (ai.robbing) {
    enterRob(unit);
    ai.alertnessLevel = kDefeatedAlertness;
    return;
  }
  if (isKnockedOutOrDead(*target)) {
    ai.alertnessLevel = kDefeatedAlertness;
    ai.targetSeen = 0;
    enterTask(unit);
    return;
  }
  if (mustFlee(unit) && !ai.hasFled) {
    enterFlee(unit);
    return;
  }
  chooseByAlertness(unit);
}

bool chooseByAlertness(Unit& unit) {
  UnitAi& ai = unit.ai;
  const Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId);
  if (!target || isKnockedOutOrDead(*target)) return false;
  const float a = ai.alertnessLevel;
  // A setter runs only on a change of state, so a unit that stays in its state is not restarted
  // each frame.
  auto enter = [&](AiState state, void (*setter)(Unit&)) {
    if (ai.aiState != static_cast<int32_t>(state)) setter(unit);
  };
  if (ai.targetSeen) {
    if (a >= 0.7f) {
      // When the target has its eight engagers, the unit keeps its present state.
      if (target->engagedCount < static_cast<uint32_t>(kMaxEngagers)) enter(AiState::Engage, enterEngage);
    } else if (a > 0.5f) {
      enter(AiState::Track, enterTrack);
    } else if (a > 0.3f) {
      enter(AiState::Watch, enterWatch);
    }
    return false;
  }
  // Being hurt makes an unseen target seen; the state follows from the branch above on the next
  // call.
  if (unit.motion.recentDamage != 0.0f) {
    ai.targetSeen = 1;
    return false;
  }
  if (a > 0.5f) {
    enter(AiState::Seek, enterSeek);
  } else if (a > 0.2f) {
    enter(AiState::Look, enterLook);
  } else if (a > 0.1f) {
    enter(AiState::Task, enterTask);
    // With the target dropped, the next one perceived counts as new and is level matched again.
    // The timer is set after the setter so that taskdelay is what remains.
    unit.spawn.targetUnitId = kNoUnit;
    ai.behaviorTimer = ai.taskdelay;
    return true;
  }
  return false;
}

void runBehaviorState(Unit& unit) {
  switch (aiHandlerState(unit.ai.aiState)) {
    case AiState::Task: runTask(unit); break;
    case AiState::Bored: runBored(unit); break;
    case AiState::Look: runLook(unit); break;
    case AiState::Seek: runSeek(unit); break;
    case AiState::Watch: runWatch(unit); break;
    case AiState::Track: runTrack(unit); break;
    case AiState::Approach: runApproach(unit); break;
    case AiState::Engage: runEngage(unit); break;
    case AiState::Dodge: runDodge(unit); break;
    case AiState::Retreat: runRetreat(unit); break;
    case AiState::Flee: runFlee(unit); break;
    case AiState::Hunt: runHunt(unit); break;
    case AiState::Amble: runAmble(unit); break;
    case AiState::Flit: runFlit(unit); break;
    case AiState::Soar: runSoar(unit); break;
    case AiState::Lurk: runLurk(unit); break;
    case AiState::Patrol: runPatrol(unit); break;
    case AiState::Defend: runDefend(unit); break;
    case AiState::Death: runDeath(unit); break;
    case AiState::Dead: runDead(unit); break;
    case AiState::Decay: runDecay(unit); break;
    // Named here because the default would run the idle handler on it.
    case AiState::CompletelyDead: break;
    case AiState::Rob: runRob(unit); break;
    case AiState::FollowCursor: runFollowCursor(unit); break;
    default: runIdle(unit); break;
  }
}

}  // namespace units

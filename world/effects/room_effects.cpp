/*
 * Keeps each room's list of leftover effects and playing sound sets, and runs the room's pending
 * work. Attaching the first entry puts the room on the current instance's pending list;
 * serviceRoomPending then ages the entries, admits arrivals and tells its caller whether to keep
 * the room listed. An entry is either a sound set or a visual effect, told apart by one flag, and
 * is released before it leaves the list. Effects are held by id and looked up on each use, because
 * the instance may have gone in the meantime.
 */
#include "world/effects/room_effects.h"

#include <algorithm>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/particle_system.h"
#include "render/renderer_base.h"
#include "render/visual_manager.h"
#include "world/effects/room_ambience.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

// The float epsilon, used as the bound below which a time or multiplier counts as zero.
constexpr float kLeast = 1.1920929e-7f;

ArrivalAdmitter gAdmitter = nullptr;

render::EffectInstanceRecord* effectRecord(int32_t effect) {
  if (effect == -1) return nullptr;
  core::PtrArray<render::EffectInstanceRecord>& records = render::gVisualManager().effectInstances;
  for (uint32_t i = 0; i < records.count; ++i) {
    // Ids are not indexes into the array, so the records are searched one by one.
    if (records.items[i]->id == effect) return records.items[i];
  }
  return nullptr;
}

// An effect stops emitting when its emission rate is 0; only particle
// systems emit.
void stopEmitting(int32_t effect) {
  render::EffectInstanceRecord* record = effectRecord(effect);
  if (auto* system = record ? dynamic_cast<render::ParticleSystem*>(record->visual) : nullptr)
    system->settings.particlesPerSecond = 0.0f;
}

void joinPendingList(Room& room) {
  // An empty list is taken to mean that the room is not yet queued, so this has to run before the
  // new entry is pushed.
  if (!room.effects.empty()) return;
  if (DungeonInstance* instance = gDungeonRegistry().current()) instance->pendingRooms.push_back(room.id());
}

void releaseEntry(RoomEffect& entry) {
  if (entry.flags[kEffectIsSoundSet]) {
    roomSoundServices().releaseAudibleSet(entry.soundSet);
  } else {
    // An instance already gone is left alone.
    if (render::EffectInstanceRecord* record = effectRecord(entry.effect)) {
      // The release call takes the address of a pointer, so it gets a local copy and not the
      // record's own field.
      render::Visual* visual = record->visual;
      render::gVisualManager().releaseEffectInstance(&visual);
    }
    entry.effect = -1;
  }
}

void releaseUnitsRenderData(const std::vector<int32_t>& ids, bool keepCache) {
  WorldUnits& units = worldUnits();
  for (int32_t id : ids) {
    // Ids that no longer name a unit are skipped.
    if (units::Unit* unit = units.unitAt(id)) units.releaseRenderData(*unit, keepCache);
  }
}

}  // namespace

void setArrivalAdmitter(ArrivalAdmitter admitter) { gAdmitter = admitter; }

void attachRoomEffect(Room& room, int32_t effect, const float transform[16], float emitTime, float life) {
  joinPendingList(room);
  RoomEffect entry;
  if (transform) std::copy(transform, transform + 16, entry.transform);
  entry.effect = effect;
  entry.life = life;
  entry.emitTime = emitTime;
  if (emitTime < kLeast) {
    stopEmitting(effect);
    // Keeps updateRoomEffects from stopping the same effect a second time.
    entry.flags[kEffectStopped] = 1;
  }
  pushRoomEffect(room.effects, entry);
}

void attachRoomSoundSet(Room& room, int32_t soundSet) {
  joinPendingList(room);
  RoomEffect entry;
  entry.soundSet = soundSet;
  entry.flags[kEffectIsSoundSet] = 1;
  pushRoomEffect(room.effects, entry);
}

void updateRoomEffects(Room& room) {
  // Time left must fall below zero, not just reach it. With frames of 0.25, an emit time of 0.5 is
  // 0 after two frames and stops the emission on the third; a life of 2.0 releases the effect on
  // the ninth. The gap between the two lets particles already emitted die out.
  const float dt = worldSeams().frameTime();
  RoomSoundServices& sounds = roomSoundServices();
  uint32_t i = 0;
  while (i < room.effects.size()) {
    RoomEffect& entry = room.effects[i];
    if (entry.flags[kEffectIsSoundSet]) {
      // Sound sets have no timer: they stay for as long as they are busy.
      if (sounds.isAudibleSetBusy(entry.soundSet)) {
        ++i;
        continue;
      }
    } else {
      entry.life -= dt;
      entry.emitTime -= dt;
      if (entry.emitTime < 0.0f && !entry.flags[kEffectStopped]) {
        stopEmitting(entry.effect);
        entry.flags[kEffectStopped] = 1;
      }
      if (!(entry.life < 0.0f)) {
        ++i;
        continue;
      }
    }
    // The next entry moves into this index.
    releaseEntry(entry);
    removeRoomEffect(room.effects, i);
  }
}

void releaseRoomEffects(Room& room) {
  while (!room.effects.empty()) {
    // The entry is released first, since removing it loses the only id the room holds.
    releaseEntry(room.effects.front());
    removeRoomEffect(room.effects, 0);
  }
}

bool serviceRoomPending(Room& room) {
  bool effectsRemain = false;
  if (!room.effects.empty()) {
    updateRoomEffects(room);
    effectsRemain = !room.effects.empty();
  }
  // Effects age even during the hold countdown, but arrivals wait until it has run out. Queued
  // arrivals still count as remaining work, so the room is not dropped while it waits.
  if (!(worldSeams().holdCountdown() < kLeast)) return effectsRemain || !room.arrivals.empty();
  if (!room.arrivals.empty() && gAdmitter) gAdmitter(room);
  return effectsRemain || !room.arrivals.empty();
}

void releaseRoomRenderData(Room& room, bool keepCache) {
  room.plan.geometryPending = 1;
  // The slot goes back to the renderer only when the room holds one and the cache is not kept; the
  // id is forgotten in either case.
  if (room.renderCacheId != -1 && !keepCache && render::gRenderer)
    render::gRenderer->releaseRoomGeometrySlot(static_cast<uint32_t>(room.id()), room.renderCacheId);
  room.renderCacheId = -1;
  // The attract-mode camera keeps its units' render data through the release.
  if (core::gConfig().getConfigInt(cfg::kAttractMode) == 0) {
    releaseUnitsRenderData(room.unitIds, keepCache);
    releaseUnitsRenderData(room.extraUnits, keepCache);
    releaseUnitsRenderData(room.thirdUnits, keepCache);
  }
  releaseRoomEffects(room);
}

void blendRoomColour(Room& room) {
  // Set even when there is no neighbour fog; the blended value and colour then keep what they
  // held.
  room.blendReady = 1;
  const RoomPlan& plan = room.plan;
  if (!plan.neighbourFogSet) return;
  const float f = plan.blendFactor;
  // Linear in the factor: with 0.25, a neighbour multiplier of 0.8 and an own one of 0.4, the
  // value is 0.6 + 0.1 = 0.7.
  room.blendedValue = (1.0f - f) * plan.neighbourFogMultiplier + f * plan.fogMultiplier;
  // The colour is switched, not mixed: the neighbour's holds until the factor reaches 1, unless
  // its multiplier is practically zero, when the room's own is used at once.
  const float* colour = f < 1.0f && plan.neighbourFogMultiplier >= kLeast ? plan.neighbourFogColor : plan.fogColor;
  std::copy(colour, colour + 4, room.blendedColor);
}

}  // namespace world

// A unit's sounds: played at the position the listener hears them from,
// moved as the unit moves, the fixtures' ambient sound by distance, and the
// set handed to the room while it still sounds when the unit goes.
#include "units/unit_sounds.h"

#include <cmath>

#include "audio/audible_set.h"
#include "core/call_trace.h"
#include "units/unit.h"
#include "units/unit_drawing_seams.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/effects/room_effects.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

constexpr int32_t kIdleSlot = 0;
constexpr int32_t kUseSlot = 1;
constexpr int32_t kDeathSlot = 2;
constexpr int32_t kEquipSlot = 3;

// Borrowed from the caller, which must keep the recorder alive until it sets another or null.
const AudibleRecorder* gRecorder = nullptr;

Unit* localListener() { return gUnitTable().unitAt(unitServices().localPlayerId()); }

// The test against kNoUnit matters because localPlayerId() answers -1 when there is no player;
// without it a unit whose id is -1 would pass as the local player.
bool isLocalPlayer(const Unit& unit) { return unit.unitId != kNoUnit && unit.unitId == unitServices().localPlayerId(); }

world::Room* roomOf(int32_t roomId) { return world::roomAt(world::gDungeonRegistry().current(), roomId); }

// Each callback is tested by itself, since a recorder may fill in just one of the two.
void play(Unit& unit, int32_t slot, const core::Vector3& at) {
  if (gRecorder && gRecorder->played) gRecorder->played(unit.unitId, slot, at);
  const float p[3] = {at.x, at.y, at.z};
  audio::playAudible(unit.audibleSetId, slot, p, nullptr);
}

void stop(Unit& unit) {
  if (gRecorder && gRecorder->stopped) gRecorder->stopped(unit.unitId);
  audio::stopAudibleSet(unit.audibleSetId);
}

}  // namespace

void setAudibleRecorder(const AudibleRecorder* recorder) { gRecorder = recorder; }

// Writes the unit's own position first, so out is set even when the result is false. Two units
// that are both in no room (-1) count as sharing one. Otherwise only a portal leading straight
// from the listener's room counts: a unit two rooms away is not heard.
bool heardPosition(const Unit& unit, const Unit& listener, core::Vector3& out) {
  out = unit.spawn.position;
  if (unit.spawn.roomIndex == listener.spawn.roomIndex) return true;
  const world::Room* room = roomOf(listener.spawn.roomIndex);
  const world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!room || !instance) return false;
  const world::Portal* portal = instance->portalAt(world::portalToRoom(*room, unit.spawn.roomIndex));
  if (!portal) return false;
  world::transformThroughPortal(*room, *portal, out);
  return true;
}

void loadUnitAudible(Unit& unit) {
  // Set before anything below plays: playUnitAudible calls back here while the flag is clear, so
  // setting it later would recurse without end.
  unit.current.soundsLoaded = 1;
  // Bounds wait for the visual: a type placed by its visual has none before it.
  if (unit.animation.visualLoaded) recomputeUnitBounds(unit);
  // A set the unit already holds is kept, so a repeated call does not load a second one over it.
  if (unit.audibleSetId == kNoHandle) unit.audibleSetId = loadAudibleSet(unit.spawn.unitTypeId);
  if (unit.audibleSetId != kNoHandle) playUnitAudible(&unit, kIdleSlot, 0);
  if (unit.animation.visualLoaded) unit.refreshWholeModel();
}

// Works down the numbered cases, and the first that fits decides the position. For example, an
// item carried by another unit has room -1: its equip sound (slot 3) passes case 2 and plays at
// the holder in case 4, while its idle sound (slot 0) ends at case 2.
void playUnitAudible(Unit* unit, int32_t slot, int32_t force) {
  core::recordCallf("playUnitAudible %d %d %d", unit ? unit->unitId : -1, slot, force);
  if (!unit || unit->audibleSetId == kNoHandle) return;
  if (!unit->current.soundsLoaded) loadUnitAudible(*unit);
  // 1.
  if (frontEndScreenOpen() && slot != kIdleSlot && slot != kEquipSlot) return;
  const bool inRoom = unit->spawn.roomIndex != -1;
  const bool useOrEquip = slot == kUseSlot || slot == kEquipSlot;
  // 2.
  if (!inRoom && !useOrEquip) return;
  // 3.
  if (isLocalPlayer(*unit)) return play(*unit, slot, unit->spawn.position);
  // 4.
  if (useOrEquip && unit->holder() != kNoUnit) {
    // A holder id that names no unit does not end the call; it falls through to the listener's
    // cases.
    if (const Unit* holder = gUnitTable().unitAt(unit->holder())) return play(*unit, slot, holder->spawn.position);
  }
  // 5.
  const Unit* listener = localListener();
  if (!listener) return;
  // Only a use or equip sound gets this far without a room. With no place of its own it is heard
  // at the listener when forced, and dropped otherwise.
  if (!inRoom) {
    if (force) play(*unit, slot, listener->spawn.position);
    return;
  }
  core::Vector3 at;
  if (heardPosition(*unit, *listener, at)) play(*unit, slot, at);
}

// Differs from playUnitAudible when there is no listener: the sound then plays at the unit's own
// position instead of being dropped.
void playUnitAudibleMoving(Unit& unit, int32_t slot, const core::Vector3&) {
  if (unit.audibleSetId == kNoHandle) return;
  if (!unit.current.soundsLoaded) loadUnitAudible(unit);
  if (frontEndScreenOpen() && slot != kIdleSlot) return;
  if (unit.spawn.roomIndex == -1) return;
  const Unit* listener = localListener();
  if (isLocalPlayer(unit) || !listener) return play(unit, slot, unit.spawn.position);
  core::Vector3 at;
  // The sound layer's plays take no velocity; the position carries the sound.
  if (heardPosition(unit, *listener, at)) play(unit, slot, at);
}

void moveUnitAudible(Unit& unit) {
  if (unit.audibleSetId == kNoHandle || unit.spawn.roomIndex == -1) return;
  const Unit* listener = localListener();
  core::Vector3 at = unit.spawn.position;
  // The order of the tests keeps the unit's own position in at for the local player or without a
  // listener. When the unit can't be heard its sounds are released, but it keeps its set id.
  if (listener && !isLocalPlayer(unit) && !heardPosition(unit, *listener, at)) {
    audio::releaseAudibleSounds(unit.audibleSetId);
    return;
  }
  const float p[3] = {at.x, at.y, at.z};
  audio::moveAudibleSet(unit.audibleSetId, p);
}

// Distance is measured in three dimensions after the position is carried into the listener's room.
// An offset of (12, 0, 16) gives exactly 20, which already stops the sound; anything nearer plays
// the idle slot.
void updateUnitAmbientAudible(Unit* unit, Unit* listener) {
  core::recordCallf("updateUnitAmbientAudible %d %d", unit ? unit->unitId : -1, listener ? listener->unitId : -1);
  if (!unit || !listener || unit->audibleSetId == kNoHandle) return;
  core::Vector3 at;
  if (!heardPosition(*unit, *listener, at)) {
    audio::releaseAudibleSounds(unit->audibleSetId);
    return;
  }
  const core::Vector3& l = listener->spawn.position;
  const float dx = at.x - l.x, dy = at.y - l.y, dz = at.z - l.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) >= kAmbientReach) {
    stop(*unit);
    return;
  }
  playUnitAudible(unit, kIdleSlot, 0);
}

// A unit in no room, such as a carried item, falls back on the listener's room to keep its sounds.
// With neither room the set stays with the unit.
void Unit::detachUnitFromRoom() {
  const Unit* listener = localListener();
  world::Room* room = roomOf(spawn.roomIndex);
  if (!room && listener) room = roomOf(listener->spawn.roomIndex);
  if (!room || audibleSetId == kNoHandle) return;
  // The set still sounding its use, equip or death plays on in the room.
  world::Room& keeper = *room;
  if (audio::deferAudibleRelease([&keeper](int32_t set) { world::attachRoomSoundSet(keeper, set); }, audibleSetId)) {
    // Once the hand-over succeeds the unit must forget the id, or it could release a set that now
    // belongs to the room.
    audibleSetId = kNoHandle;
  }
}

}  // namespace units

/*
 * Moves doors, gates and levers through small state machines. openDoor, operateVerticalDoor and
 * pullLever check that the unit is at rest, set a moving state and play a sound; updateUnit then
 * advances a timer each frame and returns the state to still at the end. The timer's resting value
 * tells a gate or lever which way to go next, while a door keeps that in its open flag. A lever
 * works its targets when its own swing ends. Doors also switch their portal in the current dungeon
 * and save their state as a fixed block of bytes.
 */
#include "units/door_units.h"

#include <cstring>

#include "core/call_trace.h"
#include "core/file_stream.h"
#include "database/dbase.h"
#include "render/visual.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/population/object_placement.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/rooms/room_units.h"

namespace units {
namespace {

constexpr float kTimeEpsilon = 1.1920929e-7f;
constexpr float kAnimationPace = 0.6f;
constexpr float kGateRise = 2.2f;
constexpr float kJolt = 0.005f;
constexpr float kDoorLift = 0.05f;
constexpr int32_t kSwingAnimation = 1;
constexpr int32_t kUseSound = 1;
constexpr int32_t kWarningSound = 2;
constexpr int32_t kLockSound = 3;
constexpr int32_t kDoorKind = 52;
constexpr int32_t kGateKind = 53;

// These numbers go into the door's saved block, and decodeDoorBlock turns any other number into
// kDoorStill, so renumbering them would change how saved doors load.
enum DoorState : int32_t { kDoorStill = 0, kDoorOpening = 2, kDoorClosing = 4 };
enum GateState : int32_t { kGateStill = 0, kGateUnlocking = 1, kGateRising = 2, kGateLocking = 3, kGateLowering = 4 };
enum LeverState : int32_t { kLeverStill = 0, kLeverPulling = 1, kLeverReturning = 2 };

world::DungeonInstance* currentInstance() { return world::gDungeonRegistry().current(); }

// The length of the swing animation, known once the visual is loaded.
float swingLength(Unit& unit) {
  render::Visual* visual = unit.animation.visualLoaded ? unit.unitVisual(false) : nullptr;
  if (visual) {
    // Slot 0 stands in when the visual lacks the stance's swing animation. Before the visual is
    // loaded, the duration stored in the unit is used instead. A length that isn't positive
    // becomes 0, and an opening door then finishes on its first update.
    int32_t slot = unit.stanceAnimation(kSwingAnimation);
    if (!visual->visualHasAnimation(slot)) slot = 0;
    const float length = visual->visualAnimationDuration(slot);
    return length > 0.0f ? length : 0.0f;
  }
  return unit.animation.duration > 0.0f ? unit.animation.duration : 0.0f;
}

// The three window doors can be seen through when shut.
bool seeThroughWhenShut(int32_t unitTypeId) { return unitTypeId == 232 || unitTypeId == 234 || unitTypeId == 236; }

void setDoorPortal(const DoorUnit& door, bool open) {
  // A door with no portal, or with an index that finds none in the current dungeon, swings without
  // changing any portal.
  world::Portal* portal = door.portalIndex >= 0 ? world::portalAt(currentInstance(), door.portalIndex) : nullptr;
  if (!portal) return;
  portal->open = open ? 1 : 0;
  portal->seeThrough = open || seeThroughWhenShut(door.spawn.unitTypeId) ? 1 : 0;
}

// Writes the lowest byte first whatever the machine's own order, so 0x01020304 is stored as 04 03
// 02 01. getU32 has to stay its mirror.
void putU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getU32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return v;
}
void putFloat(uint8_t* at, float f) {
  uint32_t v;
  // The bits go through memcpy because reading a float through an integer pointer is undefined
  // behaviour in C++.
  std::memcpy(&v, &f, 4);
  putU32(at, v);
}
float getFloat(const uint8_t* at) {
  const uint32_t v = getU32(at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

// ---- doors ----

bool DoorUnit::initUnit(const CreationRecord& record) {
  Unit::initUnit(record);
  return true;
}

// The layout is four flag bytes, the portal index at 4, the state at 8, the reserved bytes from
// 12, then five floats from 36 up to 56. A portal index of -1 is stored as four bytes of 0xFF and
// comes back as -1. decodeDoorBlock reads the same offsets, so the two must change together.
void encodeDoorBlock(const DoorUnit& door, uint8_t out[kDoorBlockSize]) {
  out[0] = door.locked;
  out[1] = door.open;
  out[2] = door.keyLocked;
  out[3] = door.animationStarted;
  putU32(out + 4, static_cast<uint32_t>(door.portalIndex));
  putU32(out + 8, static_cast<uint32_t>(door.state));
  std::memcpy(out + 12, door.reserved, sizeof door.reserved);
  putFloat(out + 36, door.reservedFloat);
  putFloat(out + 40, door.referencePoint.x);
  putFloat(out + 44, door.referencePoint.y);
  putFloat(out + 48, door.referencePoint.z);
  putFloat(out + 52, door.animationTime);
}

void decodeDoorBlock(DoorUnit& door, const uint8_t in[kDoorBlockSize]) {
  door.locked = in[0];
  door.open = in[1];
  door.keyLocked = in[2];
  door.animationStarted = in[3];
  door.portalIndex = static_cast<int32_t>(getU32(in + 4));
  // The index is checked against the current dungeon, which must therefore be in place before its
  // doors are read, or a good index would become -1.
  if (door.portalIndex != -1 && !world::portalAt(currentInstance(), door.portalIndex)) door.portalIndex = -1;
  door.state = static_cast<int32_t>(getU32(in + 8));
  if (door.state != kDoorStill && door.state != kDoorOpening && door.state != kDoorClosing) door.state = kDoorStill;
  std::memcpy(door.reserved, in + 12, sizeof door.reserved);
  door.reservedFloat = getFloat(in + 36);
  door.referencePoint = {getFloat(in + 40), getFloat(in + 44), getFloat(in + 48)};
  door.animationTime = getFloat(in + 52);
}

bool DoorUnit::writeUnitData(core::FileStream* stream) {
  if (!Unit::writeUnitData(stream)) return false;
  uint8_t block[kDoorBlockSize];
  encodeDoorBlock(*this, block);
  return stream->writeFileStreamBlock(block, kDoorBlockSize);
}

bool DoorUnit::readUnitData(core::FileStream* stream) {
  // The base unit's data comes first in the stream, in the order writeUnitData wrote it.
  if (!Unit::readUnitData(stream)) return false;
  uint8_t block[kDoorBlockSize];
  if (!stream->readFileStreamBlock(block, kDoorBlockSize)) return false;
  decodeDoorBlock(*this, block);
  return true;
}

void placeDoor(DoorUnit& door, const world::WallSegment* placement, const core::Vector3& position) {
  if (placement) door.referencePoint = placement->inwardNormal;
  core::Vector3 rotation{0.0f, 0.0f, 0.0f};
  world::pickPlacementYaw(rotation, world::kOrientWallAligned, placement);
  door.setUnitYaw(rotation.y);
  // The half height and kDoorLift are added to the given height: with a half height of 1.0, a door
  // placed at 0 goes to 1.05.
  const float at[3] = {position.x, position.y + door.motion.halfHeight + kDoorLift, position.z};
  const float turn[3] = {rotation.x, rotation.y, rotation.z};
  placeUnit(&door, at, 0, 0, turn, 0);
}

void lockDoor(DoorUnit& door, bool keyFlag) {
  // A door standing open can't be locked; the call then changes nothing and makes no sound.
  if (door.open && door.state == kDoorStill) return;
  playUnitAudible(&door, kLockSound, 0);
  door.locked = 1;
  door.keyLocked = keyFlag ? 1 : 0;
}

void openDoor(Unit& unit) {
  core::recordCallf("openDoor unit=%d", unit.unitId);
  auto* door = dynamic_cast<DoorUnit*>(&unit);
  if (!door) return;
  // Tested before the state, so a locked door gives its warning sound whatever it is doing.
  if (door->locked) {
    playUnitAudible(door, kWarningSound, 0);
    return;
  }
  if (door->open || door->state != kDoorStill) return;
  door->animationTime = 0.0f;
  door->state = kDoorOpening;
  playUnitAudible(door, kUseSound, 0);
}

void closeDoor(Unit& unit) {
  core::recordCallf("closeDoor unit=%d", unit.unitId);
  auto* door = dynamic_cast<DoorUnit*>(&unit);
  if (!door || !door->open || door->state != kDoorStill) return;
  // Closing plays the swing backwards, so the time starts at the full length and runs down to 0.
  door->animationTime = swingLength(*door);
  door->state = kDoorClosing;
  playUnitAudible(door, kUseSound, 0);
}

void toggleDoor(DoorUnit& door) {
  if (door.open && door.state == kDoorStill) {
    closeDoor(door);
  } else {
    // A door in motion also comes here, and openDoor leaves its movement as it was.
    openDoor(door);
  }
}

bool DoorUnit::updateUnit() {
  if (state != kDoorOpening && state != kDoorClosing) return true;
  // The animation is started just once; after that setAnimationTime sets the pose for both
  // directions.
  if (!animationStarted) {
    playUnitAnimation(kSwingAnimation, false);
    animationStarted = 1;
  }
  // The swing runs at 0.6 of frame time, so a length of 1.2 needs 2.0 of frame time.
  const float step = kAnimationPace * unitServices().frameDelta();
  recomputeBounds();
  if (state == kDoorOpening) {
    const float length = swingLength(*this);
    animationTime += step;
    if (animationTime >= length) {
      animationTime = length;
      state = kDoorStill;
      open = 1;
      // The portal opens only when the swing is complete, and it stays open until a closing swing
      // is complete too.
      setDoorPortal(*this, true);
    }
  } else {
    animationTime -= step;
    if (animationTime < 0.0f) {
      animationTime = 0.0f;
      state = kDoorStill;
      open = 0;
      setDoorPortal(*this, false);
    }
  }
  setAnimationTime(animationTime, false);
  return true;
}

// ---- gates ----

bool VerticalDoorUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  if (const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(spawn.unitTypeId)) {
    travelTime = type->openCloseTime;
    unlockTime = type->unlockTime;
    // Only the sign of the record's value counts, and 0 goes with the positive ones.
    direction = type->openDirection < 0 ? -1.0f : 1.0f;
  }
  return ok;
}

void operateVerticalDoor(Unit& unit) {
  core::recordCallf("operateVerticalDoor unit=%d", unit.unitId);
  auto* gate = dynamic_cast<VerticalDoorUnit*>(&unit);
  if (!gate || gate->state != kGateStill) return;
  // A time near 0 means the gate rests at its starting end, and a larger one that it rests at the
  // far end. Leaving the start passes through kGateUnlocking first if the gate has an unlock time.
  if (gate->time < kTimeEpsilon) {
    gate->state = gate->unlockTime <= kTimeEpsilon ? kGateRising : kGateUnlocking;
  } else {
    gate->state = kGateLowering;
  }
  playUnitAudible(gate, kUseSound, 0);
}

bool VerticalDoorUnit::updateUnit() {
  if (!started) {
    started = 1;
    // Taken on the first update, so the gate must already stand in its starting place by then.
    // Later heights and depths are worked out from these values.
    lowestHeight = spawn.position.y;
    highestHeight = lowestHeight + kGateRise;
    restDepth = spawn.position.z;
  }
  const float delta = unitServices().frameDelta();
  const bool instant = travelTime <= kTimeEpsilon;
  float share = -1.0f;  // of the travel, when the height changes
  switch (state) {
    case kGateUnlocking:
    case kGateLocking:
      time += delta;
      // Both phases end with time at 0. Rising needs that to count from the start, and after
      // locking it is how operateVerticalDoor knows that the gate is back at its starting end.
      if (time > unlockTime) {
        state = state == kGateUnlocking ? kGateRising : kGateStill;
        time = 0.0f;
        shift = 0.0f;
      } else {
        // The jolt grows with time up to 0.005. Halfway through the phase it is 0.0025, taken as
        // negative while unlocking and positive while locking.
        const float jolt = unlockTime > kTimeEpsilon ? time / unlockTime * kJolt : 0.0f;
        shift = state == kGateUnlocking ? -jolt : jolt;
      }
      break;
    case kGateRising:
      time += delta;
      // A gate without travel time stands up at once; its time marks it up.
      if (instant || time >= travelTime) {
        time = instant ? 1.0f : travelTime;
        state = kGateStill;
      }
      share = instant ? 1.0f : time / travelTime;
      break;
    case kGateLowering:
      time -= delta;
      if (instant || time < 0.0f) {
        time = 0.0f;
        // The time is already 0 here, so a locking phase counts up from its beginning.
        state = unlockTime > kTimeEpsilon ? kGateLocking : kGateStill;
      }
      // The clamp above keeps the share from going below 0, and the instant case avoids dividing
      // by a travel time of about 0.
      share = instant ? 0.0f : time / travelTime;
      break;
    default: return true;
  }
  core::Vector3 at = spawn.position;
  // The share is still -1 while unlocking or locking, so the height is left alone then. Halfway
  // through its travel the gate is 1.1 from its start, above it for direction 1 and below it for
  // -1.
  if (share >= 0.0f) at.y = lowestHeight + (highestHeight - lowestHeight) * share * direction;
  at.z = restDepth + shift;
  setUnitPosition(at);
  return true;
}

// ---- levers ----

void pullLever(Unit& unit) {
  core::recordCallf("pullLever unit=%d", unit.unitId);
  auto* lever = dynamic_cast<LeverUnit*>(&unit);
  if (!lever || lever->state != kLeverStill) return;
  // The targets are looked up on the first pull and then kept. If both are still kNoUnit, the next
  // pull looks again.
  if (lever->controlled[0] == kNoUnit && lever->controlled[1] == kNoUnit) {
    if (const world::Room* room = world::roomAt(currentInstance(), lever->spawn.roomIndex))
      world::controlTargets(*room, lever->spawn.placementId, &lever->controlled[0], &lever->controlled[1]);
  }
  // A time near 0 means the lever is in its first position and swings forward; otherwise it swings
  // back.
  lever->state = lever->animationTime < kTimeEpsilon ? kLeverPulling : kLeverReturning;
  playUnitAudible(lever, kUseSound, 0);
}

bool LeverUnit::updateUnit() {
  if (state != kLeverPulling && state != kLeverReturning) return true;
  if (!animationStarted) {
    playUnitAnimation(kSwingAnimation, false);
    animationStarted = 1;
  }
  const float step = kAnimationPace * unitServices().frameDelta();
  bool done = false;
  if (state == kLeverPulling) {
    const float length = swingLength(*this);
    animationTime += step;
    if (animationTime >= length) {
      animationTime = length;
      done = true;
    }
  } else {
    animationTime -= step;
    if (animationTime <= 0.0f) {
      animationTime = 0.0f;
      done = true;
    }
  }
  setAnimationTime(animationTime, false);
  // The targets are worked only in the update that ends the swing, and in both directions, so
  // returning the lever operates them again.
  if (!done) return true;
  state = kLeverStill;
  for (int32_t id : controlled) {
    Unit* target = gUnitTable().unitAt(id);
    if (!target) continue;  // gone since the lever learned of it
    // A target already in motion carries on as it was, since toggleDoor and operateVerticalDoor
    // start only units at rest.
    if (target->baseKind == kDoorKind) {
      if (auto* door = dynamic_cast<DoorUnit*>(target)) toggleDoor(*door);
    } else if (target->baseKind == kGateKind) {
      operateVerticalDoor(*target);
    }
  }
  return true;
}

}  // namespace units

#pragma once
// Doors that swing open and shut in their portals, gates that slide up and
// down, and the levers that work them.
#include <cstdint>

#include "units/unit.h"

namespace world {
struct WallSegment;
}

namespace units {

inline constexpr uint32_t kDoorBlockSize = 56;

class DoorUnit : public Unit {
 public:
  using Unit::Unit;
  bool initUnit(const CreationRecord& record) override;
  // The unit's record, then the door block.
  bool writeUnitData(core::FileStream* stream) override;
  bool readUnitData(core::FileStream* stream) override;
  bool updateUnit() override;
  const char* className() const override { return "DoorUnit"; }

  uint8_t locked = 0;
  uint8_t open = 0;
  uint8_t keyLocked = 0;
  uint8_t animationStarted = 0;
  int32_t portalIndex = -1;
  int32_t state = 0;  // 0 still, 2 opening, 4 closing
  uint8_t reserved[24] = {};
  float reservedFloat = 0.0f;
  core::Vector3 referencePoint{0.0f, 0.0f, 1.0f};
  float animationTime = 0.0f;
};

// The door block as it lies in the unit's file record, little-endian.
void encodeDoorBlock(const DoorUnit& door, uint8_t out[kDoorBlockSize]);
// A portal index the current instance does not hold becomes -1, a state
// other than 0, 2 or 4 becomes 0.
void decodeDoorBlock(DoorUnit& door, const uint8_t in[kDoorBlockSize]);

void placeDoor(DoorUnit& door, const world::WallSegment* placement, const core::Vector3& position);
// An open, still door stays as it is.
void lockDoor(DoorUnit& door, bool keyFlag);
// An open, still door closes; anything else is asked to open.
void toggleDoor(DoorUnit& door);
// openDoor and closeDoor (units/unit_seams.h) are here too.

class VerticalDoorUnit : public Unit {
 public:
  using Unit::Unit;
  bool initUnit(const CreationRecord& record) override;
  bool updateUnit() override;
  const char* className() const override { return "VerticalDoorUnit"; }

  uint8_t started = 0;
  int32_t state = 0;  // 0 still, 1 unlocking, 2 rising, 3 locking, 4 lowering
  float time = 0.0f;
  float lowestHeight = 0.0f;
  float highestHeight = 0.0f;
  float travelTime = 0.0f;
  float unlockTime = 0.0f;
  float direction = 1.0f;
  // Where the gate stands across its travel, and its jolt off that.
  float restDepth = 0.0f;
  float shift = 0.0f;
};

class LeverUnit : public Unit {
 public:
  using Unit::Unit;
  bool updateUnit() override;
  const char* className() const override { return "LeverUnit"; }

  uint8_t animationStarted = 0;
  int32_t controlled[2] = {kNoUnit, kNoUnit};
  int32_t state = 0;  // 0 still, 1 pulling, 2 returning
  float animationTime = 0.0f;
};

// pullLever and operateVerticalDoor (units/unit_seams.h) are here too.

}  // namespace units

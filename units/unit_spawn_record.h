#pragma once
// What a unit is created from: the spawn record, which the unit keeps as its
// own first fields, and the creation extension that travels with it through
// the client's creation messages and is read only when the unit is made.
#include <cstdint>

#include "core/math_types.h"

namespace units {

inline constexpr int32_t kNoUnit = -1;

// The column record of the room a prop stands on, copied in by the full
// creation request for props that name a placement.
struct ColumnValues {
  uint8_t flag = 0;
  uint32_t sizes[3] = {0, 0, 0};
  uint32_t texture = 0xFFFFFFFFu;
  uint32_t style = 0xFFFFFFFFu;
};

struct UnitSpawnRecord {
  int32_t unitTypeId = -1;
  int32_t level = 1;
  int32_t dungeonIndex = -1;
  int32_t roomIndex = -1;  // -1: in no room (carried, or a marker)
  int32_t holderId = kNoUnit;
  int32_t creatorId = kNoUnit;
  core::Vector3 position{};
  core::Vector3 extraVector{};
  core::Vector3 rotation{};  // Euler angles: x, y (yaw), z
  core::Vector3 facing{};
  core::Vector3 scale{1.0f, 1.0f, 1.0f};  // (1, 1, 1): the unit type's scale
  core::Vector3 velocity{};
  core::Vector3 goalPoint{};
  int32_t placementId = -1;  // a room column, or the container an item goes into
  uint32_t stackCount = 0;   // 0: the unit type's count
  uint8_t settle = 1;
  uint8_t identified = 1;
  uint32_t placementMode = 0;
  int32_t targetUnitId = kNoUnit;
  core::Vector3 targetPoint{};
  int32_t targetRoomId = -1;
  int32_t spellId = -1;
  int32_t spellLevel = -1;
  int32_t affixIds[7] = {-1, -1, -1, -1, -1, -1, -1};
  ColumnValues column;
};

struct CreationExtension {
  int32_t baseKind = -1;  // the unit type's baseunittype
  uint8_t playerFlag = 0;
  uint8_t localPlayerFlag = 0;
  int32_t reason = 0;  // 0..15
  uint8_t firstNoUpdate = 0;
  uint8_t doorFlag = 0;
  int32_t linkRoomId = -1;
  int32_t linkPortalId = -1;
  core::Vector3 linkPosition{};
  core::Vector3 linkDirection{};
  uint8_t secondNoUpdate = 0;
  uint8_t roomListFlag = 0;
};

// The client's creation record: assembled from the messages of one creation
// group and handed to the unit table when the group's last message arrives.
struct CreationRecord {
  UnitSpawnRecord spawn;
  CreationExtension extension;
};

// What a unit was created for; the table acts on some of them once the unit exists.
enum CreationReason : int32_t {
  kReasonPlain = 0,
  kReasonQuestReady = 3,
  kReasonQuestActive = 4,
  kReasonQuestCompleted = 5,
  kReasonRoomBuilding = 6,
  kReasonCompassNeedle = 7,
  kReasonAlerted = 8,
  kReasonIntoInventory = 9,
  kReasonCopy = 10,
  kReasonPoisonFind = 11,
  kReasonDeathEssenceFind = 12,
  kReasonPet = 13,
  kReasonMerchantStock = 14,
  kReasonProjectile = 15,
};

}  // namespace units

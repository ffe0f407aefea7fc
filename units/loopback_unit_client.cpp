/*
 * Queues requests to create or delete units and later applies them to the unit table in one batch.
 * Each create method fills a creation record with what its request carries, and deliver hands the
 * records over in the order queued. The returned 1 only means the call was taken: the table sees
 * nothing until deliver runs.
 */
#include "units/loopback_unit_client.h"

#include "units/unit_table.h"

namespace units {

// The unit id is the second value; the first is ignored. Types other than deletion also return 1
// but queue nothing.
int32_t LoopbackUnitClient::sendPairCommand(uint32_t type, int32_t, int32_t second) {
  if (type == kMsgDeleteUnit) pending_.push_back({true, second, {}});
  return 1;
}

// Each group carries only its own fields; the rest keep the record's
// constructor values, as the message processor's reset leaves them.
int32_t LoopbackUnitClient::sendUnitCreation(int32_t baseKind, int32_t unitTypeId, int32_t level,
                                             int32_t dungeonIndex, int32_t roomIndex, uint8_t localPlayer,
                                             const core::Vector3& position, uint8_t settle,
                                             const core::Vector3& rotation, const core::Vector3& scale,
                                             uint32_t placementMode) {
  CreationRecord r;
  r.extension.baseKind = baseKind;
  r.spawn.unitTypeId = unitTypeId;
  r.spawn.dungeonIndex = dungeonIndex;
  r.spawn.roomIndex = roomIndex;
  r.spawn.level = level;
  r.extension.localPlayerFlag = localPlayer;
  r.extension.playerFlag = 1;
  r.spawn.settle = settle;
  // Only the low byte is kept, so 0x102 arrives as 2.
  r.spawn.placementMode = placementMode & 0xFF;
  r.spawn.position = position;
  r.spawn.rotation = r.spawn.facing = rotation;
  r.spawn.scale = scale;
  // The id belongs to deletions; for a creation deliver reads only the record.
  pending_.push_back({false, kNoUnit, r});
  return 1;
}

int32_t LoopbackUnitClient::sendCreateRequest(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex,
                                              int32_t roomIndex, uint8_t noUpdate, const float link[6],
                                              int32_t linkRoomId, int32_t linkPortalId) {
  CreationRecord r;
  r.extension.baseKind = baseKind;
  r.spawn.unitTypeId = unitTypeId;
  r.spawn.dungeonIndex = dungeonIndex;
  r.spawn.roomIndex = roomIndex;
  // Any nonzero value becomes 1 here, whereas sendCreateRequestAt stores its two flags as given.
  r.extension.firstNoUpdate = noUpdate ? 1 : 0;
  r.extension.linkRoomId = linkRoomId;
  r.extension.linkPortalId = linkPortalId;
  // The caller must pass six floats: the position first, then the direction.
  r.extension.linkPosition = {link[0], link[1], link[2]};
  r.extension.linkDirection = {link[3], link[4], link[5]};
  pending_.push_back({false, kNoUnit, r});
  return 1;
}

int32_t LoopbackUnitClient::sendCreateRequestAt(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex,
                                                int32_t roomIndex, uint8_t secondNoUpdate, uint8_t firstNoUpdate,
                                                const core::Vector3& position, uint8_t settle,
                                                const core::Vector3& rotation, const core::Vector3& scale,
                                                uint32_t placementMode, int32_t reason) {
  CreationRecord r;
  r.extension.secondNoUpdate = secondNoUpdate;
  r.extension.firstNoUpdate = firstNoUpdate;
  r.spawn.settle = settle;
  r.spawn.placementMode = placementMode & 0xFF;
  r.extension.baseKind = baseKind;
  r.spawn.unitTypeId = unitTypeId;
  r.spawn.dungeonIndex = dungeonIndex;
  r.spawn.roomIndex = roomIndex;
  r.extension.reason = reason;
  r.spawn.position = position;
  r.spawn.rotation = r.spawn.facing = rotation;
  r.spawn.scale = scale;
  pending_.push_back({false, kNoUnit, r});
  return 1;
}

int32_t LoopbackUnitClient::sendCreateRequestFull(const CreationRecord& values) {
  // Works on a copy, so the caller's record stays unchanged while the fields below are
  // overwritten.
  CreationRecord r = values;
  r.spawn.placementMode &= 0xFF;
  r.spawn.facing = r.spawn.rotation;
  r.spawn.targetRoomId = -1;  // no message carries it
  // These flags and the link are reset whatever the caller filled in, so a full request cannot
  // create a player, a door or a portal link through them.
  r.extension.playerFlag = 0;
  r.extension.localPlayerFlag = 0;
  r.extension.doorFlag = 0;
  r.extension.roomListFlag = 0;
  r.extension.linkRoomId = r.extension.linkPortalId = -1;
  r.extension.linkPosition = r.extension.linkDirection = {0.0f, 0.0f, 0.0f};
  pending_.push_back({false, kNoUnit, r});
  return 1;
}

void LoopbackUnitClient::deliver() {
  std::vector<Pending> batch;
  // Creating a unit may send new requests, which append to pending_. Looping over a separate batch
  // keeps that growth from invalidating the loop and leaves the new requests for the next call.
  batch.swap(pending_);
  UnitTable& table = gUnitTable();
  for (const Pending& p : batch) {
    if (p.deletion) {
      // The table only queues the deletion here, while a creation is carried out at once.
      table.queueUnitDeletion(p.unitId);
    } else {
      table.createUnitFromMessage(p.record);
    }
  }
}

// Called during a delivery, this drops only requests sent since that delivery began; the batch
// being applied is separate.
void LoopbackUnitClient::clear() { pending_.clear(); }

}  // namespace units

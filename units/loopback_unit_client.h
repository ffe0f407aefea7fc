#pragma once
// The client's unit slots without the message layer: each request is kept
// as the creation record its messages would assemble, and handed to the
// unit table when the client next processes its messages, so a unit exists
// one pump after it was asked for. A deletion request (102) queues its id
// at that pump; other pair commands are not answered.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "units/unit_client_slots.h"

namespace units {

class LoopbackUnitClient : public UnitClientSlots {
 public:
  int32_t sendPairCommand(uint32_t type, int32_t first, int32_t second) override;
  int32_t sendUnitCreation(int32_t baseKind, int32_t unitTypeId, int32_t level, int32_t dungeonIndex,
                           int32_t roomIndex, uint8_t localPlayer, const core::Vector3& position, uint8_t settle,
                           const core::Vector3& rotation, const core::Vector3& scale,
                           uint32_t placementMode) override;
  int32_t sendCreateRequest(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                            uint8_t noUpdate, const float link[6], int32_t linkRoomId, int32_t linkPortalId) override;
  int32_t sendCreateRequestAt(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                              uint8_t secondNoUpdate, uint8_t firstNoUpdate, const core::Vector3& position,
                              uint8_t settle, const core::Vector3& rotation, const core::Vector3& scale,
                              uint32_t placementMode, int32_t reason) override;
  int32_t sendCreateRequestFull(const CreationRecord& values) override;

  // Applies everything sent before this call, in the order sent; what the
  // applied requests send in turn waits for the next call.
  void deliver();
  // Forgets everything not yet delivered.
  void clear();
  size_t pendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    bool deletion;
    int32_t unitId;
    CreationRecord record;
  };
  std::vector<Pending> pending_;
};

}  // namespace units

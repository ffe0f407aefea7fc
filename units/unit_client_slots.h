#pragma once
// The local client's slots that units send through: the pair command that
// asks for a deletion, the value and unit commands, the hit effects, and the
// four creation groups. The message layer
// installs its client; without one nothing is sent.
#include <cstdint>

#include "core/id_array.h"
#include "core/math_types.h"
#include "units/unit_spawn_record.h"

namespace units {

class Unit;
struct EffectRecord;

inline constexpr uint32_t kMsgDeleteUnit = 102;

class UnitClientSlots {
 public:
  virtual ~UnitClientSlots();
  // Slot 6: a message with two words.
  virtual int32_t sendPairCommand(uint32_t type, int32_t first, int32_t second) = 0;
  // Slot 9: as slot 6 (award experience, ...).
  virtual int32_t sendValueCommand(uint32_t type, int32_t a, int32_t b) = 0;
  // Slot 11: a message with one word (start robbing, ...).
  virtual int32_t sendUnitCommand(uint32_t type, int32_t word) = 0;
  // Slot 5: a message with three words; -1 from a client that sends none.
  virtual int32_t sendTripleCommand(uint32_t type, int32_t a, int32_t b, int32_t c);
  // Slot 14: the type alone.
  virtual int32_t sendCommand(uint32_t type);
  // Slot 17: an effect given to a unit.
  virtual int32_t sendEffectListMessage(int32_t targetId, const EffectRecord& effect) = 0;
  // Slot 18: the effects of a hit, sent through slot 17.
  virtual void applyHitEffects(Unit* attacker, const core::IdArray& effects, Unit* target) = 0;
  // Slot 21: a player unit.
  virtual int32_t sendUnitCreation(int32_t baseKind, int32_t unitTypeId, int32_t level, int32_t dungeonIndex,
                                   int32_t roomIndex, uint8_t localPlayer, const core::Vector3& position,
                                   uint8_t settle, const core::Vector3& rotation, const core::Vector3& scale,
                                   uint32_t placementMode) = 0;
  // Slot 22: a unit of a room being built, with its room link.
  virtual int32_t sendCreateRequest(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                                    uint8_t noUpdate, const float link[6], int32_t linkRoomId,
                                    int32_t linkPortalId) = 0;
  // Slot 23: a unit at a place.
  virtual int32_t sendCreateRequestAt(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                                      uint8_t secondNoUpdate, uint8_t firstNoUpdate, const core::Vector3& position,
                                      uint8_t settle, const core::Vector3& rotation, const core::Vector3& scale,
                                      uint32_t placementMode, int32_t reason) = 0;
  // Slot 24: every value of a creation request, in the creation record's fields.
  virtual int32_t sendCreateRequestFull(const CreationRecord& values) = 0;
};

// Null while no client exists.
UnitClientSlots* unitClientSlots();
void setUnitClientSlots(UnitClientSlots* slots);

}  // namespace units

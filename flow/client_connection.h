#pragma once
// The interface through which game code sends actions and answers come
// back, in its slot order. The unit table reaches its slots (6 and 21 to
// 24) through the interface the unit layer declares. Every sending slot
// answers 1: sending never fails.
#include <cstdint>

#include "core/id_array.h"
#include "core/math_types.h"
#include "units/effect_pool.h"
#include "units/unit_client_slots.h"

namespace units {
class Unit;
}

namespace flow {

class ClientConnection : public units::UnitClientSlots {
 public:
  // Slot 0.
  ~ClientConnection() override;
  // Slot 1: nothing calls it.
  virtual void reservedSlot() = 0;
  // Slot 2: game reset.
  virtual void shutdownClient() = 0;
  // Slot 3: once a frame, after the server answered its queue.
  virtual void processClientMessages() = 0;
  // Slot 4: 52 bytes: word at 16, points at 28 and 40.
  virtual int32_t sendPointCommand(uint32_t type, int32_t word, const core::Vector3& point,
                                   const core::Vector3& second) = 0;
  // Slots 5, 7, 8: 28 bytes: words at 16, 20, 24.
  virtual int32_t sendTripleCommand(uint32_t type, int32_t a, int32_t b, int32_t c) = 0;
  // Slot 6 is the unit layer's sendPairCommand: 28 bytes, words at 16 and 20.
  virtual int32_t sendTradeCommand(uint32_t type, int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t sendReseedCommand(uint32_t type, int32_t a, int32_t b, int32_t c) = 0;
  // Slot 9 is the unit layer's sendValueCommand: as slot 6.
  // Slots 10 and 11: 28 bytes, a word at 16.
  virtual int32_t sendItemCommand(uint32_t type, int32_t word) = 0;
  // Slot 11 is the unit layer's sendUnitCommand.
  // Slot 12: 28 bytes, a byte at 16.
  virtual int32_t sendByteCommand(uint32_t type, uint8_t value) = 0;
  // Slot 13: 28 bytes, a u16 at 16; nothing calls it.
  virtual int32_t sendShortCommand(uint32_t type, uint16_t value) = 0;
  // Slot 14: 16 bytes, the type only.
  virtual int32_t sendCommand(uint32_t type) = 0;
  // Slot 15: message 80, an item dropped into a room.
  virtual int32_t sendTwoPointCommand(int32_t unitId, int32_t roomId, const float point[3],
                                      const float rotation[3]) = 0;
  // Slot 16: messages 71 and 72, an effect bought for gold; nothing calls it.
  virtual int32_t sendEffectMessage(int32_t unitId, int32_t price, float magnitude, int32_t kind, float duration,
                                    uint8_t timed, int32_t usage, int32_t damageKind, uint8_t permanent,
                                    int32_t sourceUnit, int32_t sourceRoom, const core::Vector3& sourcePosition) = 0;
  // Slots 17 (messages 73, 74 and 75) and 18 (the effects of a hit, sent
  // through slot 17) are the unit layer's.
  // Slot 19: messages 86 and 87.
  virtual int32_t sendSkillUse(int32_t caster, int32_t dungeonIndex, int32_t roomIndex, int32_t skillId,
                               int32_t skillLevel, const core::Vector3& position, const core::Vector3& direction,
                               int32_t target) = 0;
  // Slot 20: messages 88 and 89.
  virtual int32_t sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeonIndex,
                                   int32_t roomIndex, int32_t skillId, int32_t skillLevel,
                                   const core::Vector3& position, const core::Vector3& direction, int32_t target) = 0;
  // Slots 21 to 24 are the unit layer's creation slots.
  // Slot 25: a server answer into the received list.
  virtual void receiveMessage(const uint8_t* message) = 0;
};

}  // namespace flow

#pragma once
// The in-process client: every record it builds goes at once into the local
// server's queue, and the server's answers collect in its received list
// until the frame's message pump applies them (client_message_processor.cpp).
#include <cstdint>

#include "core/ptr_array.h"
#include "flow/client_connection.h"
#include "flow/game_message.h"
#include "flow/message_pools.h"
#include "units/effect_pool.h"
#include "units/skill_use_record.h"
#include "units/unit_spawn_record.h"
#include "world/population/columns.h"

namespace flow {

class LocalClient : public ClientConnection {
 public:
  LocalClient() = default;
  ~LocalClient() override;

  void reservedSlot() override {}
  // Clears the client pointer (and the unit layer's, when it is this one)
  // and frees the received list and the pools.
  void shutdownClient() override;
  void processClientMessages() override;
  int32_t sendPointCommand(uint32_t type, int32_t word, const core::Vector3& point,
                           const core::Vector3& second) override;
  int32_t sendTripleCommand(uint32_t type, int32_t a, int32_t b, int32_t c) override;
  int32_t sendPairCommand(uint32_t type, int32_t a, int32_t b) override;
  int32_t sendTradeCommand(uint32_t type, int32_t a, int32_t b, int32_t c) override {
    return sendTripleCommand(type, a, b, c);
  }
  int32_t sendReseedCommand(uint32_t type, int32_t a, int32_t b, int32_t c) override {
    return sendTripleCommand(type, a, b, c);
  }
  int32_t sendValueCommand(uint32_t type, int32_t a, int32_t b) override { return sendPairCommand(type, a, b); }
  int32_t sendItemCommand(uint32_t type, int32_t word) override;
  int32_t sendUnitCommand(uint32_t type, int32_t word) override { return sendItemCommand(type, word); }
  int32_t sendByteCommand(uint32_t type, uint8_t value) override;
  int32_t sendShortCommand(uint32_t type, uint16_t value) override;
  int32_t sendCommand(uint32_t type) override;
  int32_t sendTwoPointCommand(int32_t unitId, int32_t roomId, const float point[3], const float rotation[3]) override;
  int32_t sendEffectMessage(int32_t unitId, int32_t price, float magnitude, int32_t kind, float duration, uint8_t timed,
                            int32_t usage, int32_t damageKind, uint8_t permanent, int32_t sourceUnit,
                            int32_t sourceRoom, const core::Vector3& sourcePosition) override;
  int32_t sendEffectListMessage(int32_t targetId, const units::EffectRecord& effect) override;
  void applyHitEffects(units::Unit* attacker, const core::IdArray& effects, units::Unit* target) override;
  int32_t sendSkillUse(int32_t caster, int32_t dungeonIndex, int32_t roomIndex, int32_t skillId, int32_t skillLevel,
                       const core::Vector3& position, const core::Vector3& direction, int32_t target) override;
  int32_t sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeonIndex, int32_t roomIndex,
                           int32_t skillId, int32_t skillLevel, const core::Vector3& position,
                           const core::Vector3& direction, int32_t target) override;
  int32_t sendUnitCreation(int32_t baseKind, int32_t unitTypeId, int32_t level, int32_t dungeonIndex, int32_t roomIndex,
                           uint8_t localPlayer, const core::Vector3& position, uint8_t settle,
                           const core::Vector3& rotation, const core::Vector3& scale, uint32_t placementMode) override;
  int32_t sendCreateRequest(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                            uint8_t noUpdate, const float link[6], int32_t linkRoomId, int32_t linkPortalId) override;
  int32_t sendCreateRequestAt(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                              uint8_t secondNoUpdate, uint8_t firstNoUpdate, const core::Vector3& position,
                              uint8_t settle, const core::Vector3& rotation, const core::Vector3& scale,
                              uint32_t placementMode, int32_t reason) override;
  int32_t sendCreateRequestFull(const units::CreationRecord& values) override;
  // A copy in a record of this client's pool; a size other than 16, 28 or
  // 52 is dropped (logged the first time).
  void receiveMessage(const uint8_t* message) override;

  uint32_t sequence() const { return sequence_; }
  const MessagePools& pools() const { return pools_; }
  const core::PtrArray<uint8_t>& received() const { return received_; }
  const units::CreationRecord& creationRecord() const { return creation_; }
  const units::SkillUseRecord& castUse() const { return castUse_; }
  const units::SkillUseRecord& itemUse() const { return itemUse_; }
  const units::EffectRecord& assembledEffect() const { return effect_; }

  // Where the full creation request reads a room's column record; the
  // room's own records unless a test puts another source here.
  using ColumnLookup = bool (*)(const world::Room* room, int32_t index, uint32_t sizes[3], uint32_t* style,
                                uint32_t* texture);
  ColumnLookup columnLookup = world::columnInfoAt;

 private:
  // Steps 1 to 3 of every record: a pool record with its header and stamp.
  GameMessage begin(uint8_t type, uint8_t size);
  // Steps 5 and 6: into the server's queue; the record goes straight back
  // to its pool, since nothing reads a sent record again.
  void post(GameMessage message);
  // One answer's row of the processor.
  void applyMessage(const GameMessage& message);

  uint32_t sequence_ = 0;
  MessagePools pools_;
  core::PtrArray<uint8_t> received_{1024};
  units::CreationRecord creation_;
  // The groups' records, kept between their messages.
  units::SkillUseRecord castUse_;
  units::SkillUseRecord itemUse_;
  units::EffectRecord effect_;
};

// Game start: with remote false a local client becomes the one client and
// the unit layer's client slots; with remote true nothing is created.
void createLocalClient(bool remote);

extern LocalClient* gLocalClient;  // null before a game starts

}  // namespace flow

/*
 * Carries the values for creating a unit in groups of fixed-layout messages and rebuilds them on
 * the receiving side. The LocalClient senders write fields at offsets 16 to 48 and
 * applyCreationMessage reads them from the same offsets, so a change on one side needs the same
 * change on the other. The record holds the partial result between calls: a group's messages must
 * arrive in order, with no other group's first message between them, because that one resets the
 * record. Fields that a group neither carries nor sets keep their defaults.
 */
#include "flow/unit_creation_messages.h"

#include "flow/local_client.h"
#include "world/instances/dungeon_instance.h"

namespace flow {

namespace {

constexpr int32_t kFirstColumnKind = 30;
constexpr int32_t kContainerKind = 47;

// Any nonzero byte becomes 1, so a flag read this way is stored as exactly 0 or 1.
uint8_t flagByte(const GameMessage& m, uint32_t offset) { return m.byte(offset) != 0 ? 1 : 0; }

}  // namespace

int32_t LocalClient::sendUnitCreation(int32_t baseKind, int32_t unitTypeId, int32_t level, int32_t dungeonIndex,
                                      int32_t roomIndex, uint8_t localPlayer, const core::Vector3& position,
                                      uint8_t settle, const core::Vector3& rotation, const core::Vector3& scale,
                                      uint32_t placementMode) {
  GameMessage first = begin(90, kLargeMessage);
  first.setId(16, baseKind);
  first.setId(20, unitTypeId);
  first.setId(24, dungeonIndex);
  first.setId(28, roomIndex);
  first.setId(32, level);
  first.setByte(36, localPlayer);
  first.setByte(37, settle);
  // Only the low byte travels, so a placement mode must lie within 0 to 255 to arrive unchanged;
  // 256 would arrive as 0.
  first.setByte(38, static_cast<uint8_t>(placementMode));
  post(first);
  GameMessage second = begin(91, kLargeMessage);
  second.setPoint(16, position);
  second.setPoint(28, rotation);
  second.setPoint(40, scale);
  post(second);
  return 1;
}

// link must hold six floats: 0 to 2 arrive as linkPosition and 3 to 5 as linkDirection. No level,
// settle flag or placement mode is sent, so those stay at the defaults that message 92 restores.
int32_t LocalClient::sendCreateRequest(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                                       uint8_t noUpdate, const float link[6], int32_t linkRoomId,
                                       int32_t linkPortalId) {
  GameMessage first = begin(92, kLargeMessage);
  first.setId(16, baseKind);
  first.setId(20, unitTypeId);
  first.setId(24, dungeonIndex);
  first.setId(28, roomIndex);
  // Travels as a word here, while messages 94 and 96 use a byte at 17; both end up in
  // firstNoUpdate.
  first.setWord(32, noUpdate);
  first.setId(36, linkRoomId);
  first.setId(40, linkPortalId);
  post(first);
  GameMessage second = begin(93, kLargeMessage);
  second.setPoint(16, link);
  second.setPoint(28, link + 3);
  post(second);
  return 1;
}

int32_t LocalClient::sendCreateRequestAt(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                                         uint8_t secondNoUpdate, uint8_t firstNoUpdate, const core::Vector3& position,
                                         uint8_t settle, const core::Vector3& rotation, const core::Vector3& scale,
                                         uint32_t placementMode, int32_t reason) {
  GameMessage first = begin(94, kLargeMessage);
  first.setByte(16, secondNoUpdate);
  first.setByte(17, firstNoUpdate);
  first.setByte(18, settle);
  first.setByte(19, static_cast<uint8_t>(placementMode));
  first.setId(20, baseKind);
  first.setId(24, unitTypeId);
  first.setId(28, dungeonIndex);
  first.setId(32, roomIndex);
  first.setId(36, reason);
  post(first);
  GameMessage second = begin(95, kLargeMessage);
  second.setPoint(16, position);
  second.setPoint(28, rotation);
  second.setPoint(40, scale);
  post(second);
  return 1;
}

// Sends the spawn record in six messages. 96 and 97 reuse the layouts of 94 and 95, with holder,
// creator and level added at 40, 44 and 48, so the receiver can share their cases.
int32_t LocalClient::sendCreateRequestFull(const units::CreationRecord& values) {
  const units::UnitSpawnRecord& v = values.spawn;
  const units::CreationExtension& ext = values.extension;

  // A prop standing on a room column takes the column's record along.
  units::ColumnValues column;
  // Needs a placement, a room and a base kind from 30 up other than 47: kinds 30 and 46 are looked
  // up, 29 and 47 are not.
  if (v.placementId >= 0 && v.roomIndex != -1 && ext.baseKind >= kFirstColumnKind && ext.baseKind != kContainerKind) {
    const world::Room* room = world::roomAt(world::gDungeonRegistry().current(), v.roomIndex);
    // The lookup fills a separate value, so one that fails after writing some fields still leaves
    // column at its defaults.
    units::ColumnValues found;
    if (room && columnLookup && columnLookup(room, v.placementId, found.sizes, &found.style, &found.texture)) {
      column = found;
      column.flag = 1;
    }
  }

  GameMessage m = begin(96, kLargeMessage);
  m.setByte(16, ext.secondNoUpdate);
  m.setByte(17, ext.firstNoUpdate);
  m.setByte(18, v.settle);
  m.setByte(19, static_cast<uint8_t>(v.placementMode));
  m.setId(20, ext.baseKind);
  m.setId(24, v.unitTypeId);
  m.setId(28, v.dungeonIndex);
  m.setId(32, v.roomIndex);
  m.setId(36, ext.reason);
  m.setId(40, v.holderId);
  m.setId(44, v.creatorId);
  m.setId(48, v.level);
  post(m);

  m = begin(97, kLargeMessage);
  m.setPoint(16, v.position);
  m.setPoint(28, v.rotation);
  m.setPoint(40, v.scale);
  post(m);

  m = begin(98, kLargeMessage);
  m.setPoint(16, v.velocity);
  m.setPoint(28, v.goalPoint);
  m.setPoint(40, v.extraVector);
  post(m);

  m = begin(99, kLargeMessage);
  m.setId(16, v.targetUnitId);
  m.setId(20, v.spellId);
  m.setId(24, v.spellLevel);
  m.setId(28, v.placementId);
  m.setWord(32, v.stackCount);
  m.setId(36, v.affixIds[0]);
  m.setId(40, v.affixIds[1]);
  m.setId(44, v.affixIds[2]);
  post(m);

  m = begin(100, kLargeMessage);
  // Affixes 3 to 6 go at 16, 20, 24 and 28, after the three in message 99, which makes seven. The
  // target point starts at 40, not directly behind them at 32.
  for (uint32_t i = 0; i < 4; ++i) m.setId(16 + 4 * i, v.affixIds[3 + i]);
  m.setPoint(40, v.targetPoint);
  post(m);

  m = begin(101, kLargeMessage);
  m.setByte(16, column.flag);
  // Sent inverted: 1 means not identified, and the case for 101 turns it back.
  m.setByte(17, v.identified ? 0 : 1);
  for (uint32_t i = 0; i < 3; ++i) m.setWord(20 + 4 * i, column.sizes[i]);
  m.setWord(32, column.texture);
  m.setWord(36, column.style);
  post(m);
  return 1;
}

bool applyCreationMessage(units::CreationRecord& record, const GameMessage& m) {
  units::UnitSpawnRecord& s = record.spawn;
  units::CreationExtension& e = record.extension;
  switch (m.type()) {
    case 90:
      record = units::CreationRecord{};
      e.baseKind = m.id(16);
      s.unitTypeId = m.id(20);
      s.dungeonIndex = m.id(24);
      s.roomIndex = m.id(28);
      s.level = m.id(32);
      e.localPlayerFlag = flagByte(m, 36);
      s.settle = flagByte(m, 37);
      s.placementMode = m.byte(38);
      // No sender writes this flag; arriving as message 90 is what sets it.
      e.playerFlag = 1;
      return false;
    case 92:
      record = units::CreationRecord{};
      e.baseKind = m.id(16);
      s.unitTypeId = m.id(20);
      s.dungeonIndex = m.id(24);
      s.roomIndex = m.id(28);
      e.firstNoUpdate = m.word(32) != 0 ? 1 : 0;
      e.linkRoomId = m.id(36);
      e.linkPortalId = m.id(40);
      return false;
    case 93:
      e.linkPosition = m.point(16);
      e.linkDirection = m.point(28);
      return true;
    case 94:
    case 96:
      record = units::CreationRecord{};
      e.secondNoUpdate = flagByte(m, 16);
      e.firstNoUpdate = flagByte(m, 17);
      s.settle = flagByte(m, 18);
      s.placementMode = m.byte(19);
      e.baseKind = m.id(20);
      s.unitTypeId = m.id(24);
      s.dungeonIndex = m.id(28);
      s.roomIndex = m.id(32);
      e.reason = m.id(36);
      // Message 94 ends with the reason, so offsets 40 to 48 are read only from a 96.
      if (m.type() == 96) {
        s.holderId = m.id(40);
        s.creatorId = m.id(44);
        s.level = m.id(48);
      }
      return false;
    case 91:
    case 95:
    case 97:
      s.position = m.point(16);
      // The facing is not sent; it starts out equal to the rotation.
      s.rotation = s.facing = m.point(28);
      s.scale = m.point(40);
      // 91 and 95 complete their groups here, while 97 still has 98 to 101 to follow.
      return m.type() != 97;
    case 98:
      s.velocity = m.point(16);
      s.goalPoint = m.point(28);
      s.extraVector = m.point(40);
      return false;
    case 99:
      s.targetUnitId = m.id(16);
      s.spellId = m.id(20);
      s.spellLevel = m.id(24);
      s.placementId = m.id(28);
      s.stackCount = m.word(32);
      s.affixIds[0] = m.id(36);
      s.affixIds[1] = m.id(40);
      s.affixIds[2] = m.id(44);
      return false;
    case 100:
      for (uint32_t i = 0; i < 4; ++i) s.affixIds[3 + i] = m.id(16 + 4 * i);
      s.targetPoint = m.point(40);
      return false;
    case 101:
      s.column.flag = flagByte(m, 16);
      s.identified = m.byte(17) == 0 ? 1 : 0;
      for (uint32_t i = 0; i < 3; ++i) s.column.sizes[i] = m.word(20 + 4 * i);
      s.column.texture = m.word(32);
      s.column.style = m.word(36);
      return true;
    // Other types leave the record as it is and do not ask for a unit.
    default: return false;
  }
}

}  // namespace flow

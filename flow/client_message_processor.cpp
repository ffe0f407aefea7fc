// The client's message processor: what each server answer does to the game
// objects. The records of the multi-message groups (skill uses, effects,
// unit creation) live on the client between the group's messages.
#include "core/call_trace.h"
#include "flow/effect_messages.h"
#include "flow/game_client_seams.h"
#include "flow/local_client.h"
#include "flow/unit_creation_messages.h"
#include "units/command_history.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"
#include "world/rooms/room_units.h"

namespace flow {

namespace {

// The movement command numbers of the attack and skill rows.
constexpr uint32_t kSwingCommand = 2;
constexpr uint32_t kMeleeCommand = 3;
constexpr uint32_t kRangedCommand = 4;
constexpr uint32_t kSwapCommand = 5;
constexpr uint32_t kCastCommand = 6;

// Placements of the processor: at the point, no settling, the second flag
// set, the rotation word unused.
void placeAt(units::Unit& unit, const core::Vector3& point, const core::Vector3& rotation) {
  const float at[3] = {point.x, point.y, point.z};
  const float turn[3] = {rotation.x, rotation.y, rotation.z};
  units::placeUnit(&unit, at, 0, 1, turn, 0);
}

// 80: the unit lies in the room of word 20 of the current instance. A room
// the instance lacks changes nothing.
void moveUnitIntoRoom(units::Unit& unit, const GameMessage& m) {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  const int32_t roomId = m.id(20);
  world::Room* room = world::roomAt(instance, roomId);
  if (!room) return;
  const int32_t id = unit.unitId;
  // A unit still listed in a room leaves it first, so no room keeps a
  // stale entry for it.
  if (unit.spawn.roomIndex != -1) {
    world::unitLeavesRoom(world::roomAt(instance, unit.spawn.roomIndex), id, roomId);
  }
  world::unitEntersRoom(room, id, -1);
  world::setUnitRoom(id, roomId);
  unit.spawn.roomIndex = roomId;
  unit.spawn.holderId = units::kNoUnit;
  instance->addDungeonUnitId(id);
  placeAt(unit, m.point(28), m.point(40));
}

}  // namespace

void LocalClient::applyMessage(const GameMessage& m) {
  const uint8_t type = m.type();
  units::UnitTable& table = units::gUnitTable();
  units::Unit* player = table.unitAt(units::unitServices().localPlayerId());
  // The unit of word 16; a row whose unit does not exist changes nothing.
  units::Unit* unit = table.unitAt(m.id(16));
  GameClientSeams& game = gameClientSeams();
  // The player's rows: the operation, then the movement command it counts as.
  auto playerAction = [&](void (*operation)(units::Unit&), uint32_t command) {
    if (!player) return;
    operation(*player);
    if (command) units::recordCommand(command);
  };

  if (type >= kFirstCreationMessage && type <= kLastCreationMessage) {
    if (applyCreationMessage(creation_, m)) {
      table.createUnitFromMessage(creation_);
      creation_ = units::CreationRecord{};
    }
    return;
  }
  switch (type) {
    case 37: game.setPaused(m.byte(16) != 0); break;
    case 47: playerAction([](units::Unit& u) { units::startAttackSwing(u); }, kSwingCommand); break;
    case 48: playerAction(units::performMeleeAttack, kMeleeCommand); break;
    case 49:
      if (player) units::useQuickItem(*player, m.id(16));
      break;
    case 50: playerAction(units::fireRangedAttack, kRangedCommand); break;
    case 51: playerAction(units::swapWeaponSets, kSwapCommand); break;
    case 52: playerAction(units::castSelectedSkill, kCastCommand); break;
    case 53:
      if (unit) unit->runPlayerScript();
      break;
    case 54:
      if (unit) units::pullLever(*unit);
      break;
    case 55:
      if (unit) units::operateVerticalDoor(*unit);
      break;
    case 56:
      if (unit) units::closeDoor(*unit);
      break;
    case 57:
      if (unit) units::openDoor(*unit);
      break;
    case 58:
      if (unit) units::openContainer(*unit, m.id(20));
      break;
    case 59:
      if (unit) units::extinguishTorch(*unit);
      break;
    case 60:
      if (player) units::pickUpGold(*player, m.id(16));
      break;
    case 61:
      if (unit) game.takeItemOnCursor(unit->unitId);
      break;
    case 62: game.dropPendingItem(); break;
    case 63:
      if (player) units::receiveItem(*player, m.id(16));
      break;
    case 64:
      if (unit && units::insertSocketGem(*unit, m.id(20))) game.clearCursorItem();
      break;
    case 66:
      if (unit) units::spendAttributePoint(*unit, m.id(20));
      break;
    case 67:
      if (unit) units::spendTalentPoint(*unit, m.id(20));
      break;
    case 68:
      if (unit) units::spendMasteryPoint(*unit, m.id(20));
      break;
    case 69:
      if (unit) units::takeItemFromContainer(*unit, m.id(20), m.id(24));
      break;
    case 70:
      if (unit) units::addExperience(*unit, m.id(20));
      break;
    case 71:
    case 73:
    case 74: storeEffectFields(effect_, m); break;
    case 72:
    case 75:
      storeEffectFields(effect_, m);
      if (unit) units::buyEffect(*unit, type == 72 ? m.id(24) : 0, effect_);
      units::clearEffect(effect_);
      break;
    case 76:
      if (player) units::placeHeldItemInSlot(*player, m.id(16));
      break;
    case 77:
      if (player) units::swapHeldItemWithSlot(*player, m.id(16));
      break;
    case 78: game.sellPendingItem(); break;
    case 79:
      if (unit) placeAt(*unit, m.point(28), m.point(40));
      break;
    case 80:
      if (unit) moveUnitIntoRoom(*unit, m);
      break;
    case 82:
      if (player && m.id(16) == player->unitId) game.setPendingQuickSlot(m.id(20));
      break;
    case 83:
      if (player) units::selectQuickItemOfType(*player, m.id(20));
      break;
    case 84:
      if (player) units::drinkHealthPotion(*player);
      break;
    case 85:
      if (player) units::drinkManaPotion(*player);
      break;
    case 86:
      castUse_.reset();
      castUse_.caster = m.id(16);
      castUse_.dungeonIndex = m.id(20);
      castUse_.roomIndex = m.id(24);
      castUse_.skillId = m.id(28);
      castUse_.skillLevel = m.id(32);
      castUse_.target = m.id(36);
      break;
    case 87:
      castUse_.position = m.point(16);
      castUse_.direction = m.point(28);
      castUse_.source = castUse_.user = castUse_.caster;
      units::applyCastSkill(castUse_);
      castUse_.reset();
      break;
    case 88:
      itemUse_.reset();
      itemUse_.caster = m.id(16);
      itemUse_.source = m.id(20);
      itemUse_.dungeonIndex = m.id(24);
      itemUse_.roomIndex = m.id(28);
      itemUse_.skillId = m.id(32);
      itemUse_.skillLevel = m.id(36);
      itemUse_.target = m.id(40);
      itemUse_.user = m.id(44);
      break;
    case 89:
      itemUse_.position = m.point(16);
      itemUse_.direction = m.point(28);
      units::applyItemSkill(itemUse_);
      itemUse_.reset();
      break;
    case 102:
      // An id that names no unit (one already gone) is not queued.
      table.queueUnitDeletion(m.id(20));
      break;
    case 103:
      if (unit) unit->addEngagedCount(m.id(20));
      break;
    case 104:
      if (unit) unit->setEngagedCount(m.id(20));
      break;
    case 105:
      if (unit) unit->startRobbing();
      break;
    case 106:
      if (unit) units::sellItemToMerchant(*unit, m.id(20));
      break;
    case 107:
      if (unit) units::buyItemFromMerchant(*unit, m.id(20), m.id(24));
      break;
    case 108:
      // A stale or repeated request changes nothing there.
      if (world::DungeonInstance* instance = world::gDungeonRegistry().current())
        instance->openRoomBeyondPortal(m.id(16), m.id(20));
      break;
    case 118: table.releaseAiUnits(); break;
    case 119:
      table.pruneWorldUnits();
      units::clearMerchantRestockList();
      break;
    case 120: game.releaseSelectedUnit(); break;
    default: break;  // 39 and the types without a handler, 121 and 122 among them
  }
}

}  // namespace flow

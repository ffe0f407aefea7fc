/*
 * Carries out what scripts ask for, mostly by direct reads and writes on the unit table and the
 * current dungeon instance. Experience is the exception: it leaves as a client message. A request
 * whose unit, zone or instance is not found changes nothing. The hooks at the end pass compile,
 * run and release on to the world file functions, with -1 as the handle for no script.
 */
#include "flow/game_script_world.h"

#include <algorithm>

#include "core/vector_math.h"
#include "flow/local_client.h"
#include "flow/world_files.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_entry.h"
#include "world/seams/world_seams.h"

namespace flow {

namespace {
constexpr int32_t kIntoHolderInventory = 9;
}

int32_t GameScriptWorld::playerUnitId() { return world::worldSeams().playerUnitId(); }

void GameScriptWorld::sendExperience(int32_t unitId, int32_t points) {
  // Without a local client the points are dropped. The server answers 70 with the same two words,
  // so the request comes back through the client's received list.
  if (gLocalClient) gLocalClient->sendValueCommand(70, unitId, points);
}

void GameScriptWorld::showText(const char16_t* text) { world::worldSeams().addMessage(text); }

// Written straight into the unit, with no message, unlike sendExperience.
void GameScriptWorld::addMasteryPoints(int32_t unitId, int32_t points) {
  if (units::Unit* unit = units::gUnitTable().unitAt(unitId))
    unit->skills.masteryPoints += static_cast<uint32_t>(points);
}

void GameScriptWorld::addTalentPoints(int32_t unitId, int32_t points) {
  if (units::Unit* unit = units::gUnitTable().unitAt(unitId))
    unit->skills.talentPoints += static_cast<uint32_t>(points);
}

// The holder is passed on by id without a lookup here.
void GameScriptWorld::giveUnit(int32_t unitTypeId, int32_t holderId) {
  const core::Vector3 zero{0.0f, 0.0f, 0.0f};
  const core::Vector3 one{1.0f, 1.0f, 1.0f};
  units::gUnitTable().requestCreateUnit(0, 0, 1, unitTypeId, -1, -1, 0, &zero, 0, &zero, &one, 0, kIntoHolderInventory,
                                        holderId, -1, &zero, nullptr, nullptr, -1, 0.0f, 0.0f, 0.0f, -1, 0, -1, 0, -1,
                                        -1, -1, -1, -1, -1, -1);
}

void GameScriptWorld::rejuvenate(int32_t unitId) {
  units::Unit* unit = units::gUnitTable().unitAt(unitId);
  if (!unit) return;
  // Both copies of the value are set from the maximum in current: with healthMax 120, stats and
  // current both end at 120.
  unit->current.health = unit->stats.health = unit->current.healthMax;
  unit->current.mana = unit->stats.mana = unit->current.manaMax;
}

void GameScriptWorld::setNotifyState(int32_t unitId, uint8_t state) {
  if (units::Unit* unit = units::gUnitTable().unitAt(unitId)) unit->scripts.notifyState = state;
}

int32_t GameScriptWorld::zoneMonsterCount(const char16_t* zone, bool dead) {
  const world::DungeonInstance* instance = world::dungeonAt(world::findDungeonByName(zone));
  // -1 means no such zone instance, which keeps it apart from 0, an instance without such
  // monsters.
  if (!instance) return -1;
  return dead ? instance->deadMonsters : instance->liveMonsters;
}

// Duplicates are not filtered: adding unit 5 twice lists it twice, and removeScriptedUnit takes
// out only the first match. Both use whichever instance is current at the call, so a pair of calls
// must fall within the same one.
void GameScriptWorld::addScriptedUnit(int32_t unitId) {
  if (world::DungeonInstance* instance = world::gDungeonRegistry().current()) instance->scriptedUnits.push_back(unitId);
}

void GameScriptWorld::removeScriptedUnit(int32_t unitId) {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  auto& list = instance->scriptedUnits;
  const auto found = std::find(list.begin(), list.end(), unitId);
  if (found != list.end()) list.erase(found);
}

int32_t WorldFileScriptHooks::compileUnitScript(const char16_t* fileName, int32_t unitId, bool defaultAllowed) {
  if (!fileName || !*fileName) return -1;
  return readWorldFile(unitId, fileName, defaultAllowed);
}

// The flow:: prefix is needed: without it the name would find this method again and recurse
// without end. The two arguments also change places.
void WorldFileScriptHooks::runUnitScript(int32_t handle, int32_t unitId) { flow::runUnitScript(unitId, handle); }

void WorldFileScriptHooks::releaseUnitScript(int32_t& handle, int32_t unitId) {
  removeUnitScript(unitId, handle);
  // The caller's own variable is reset, so it no longer holds the removed handle.
  handle = -1;
}

GameScriptWorld& gameScriptWorld() {
  static GameScriptWorld world;
  return world;
}

WorldFileScriptHooks& worldFileScriptHooks() {
  static WorldFileScriptHooks hooks;
  return hooks;
}

}  // namespace flow

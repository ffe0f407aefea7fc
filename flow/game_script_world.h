#pragma once
// The game's answers to the scripts: the player of the game client, the
// client's messages, the unit table and the current dungeon instance; and
// the unit layer's script hooks over the world files.
#include "flow/script_services.h"
#include "units/unit_script_hooks.h"

namespace flow {

class GameScriptWorld : public ScriptWorld {
 public:
  int32_t playerUnitId() override;
  void sendExperience(int32_t unitId, int32_t points) override;
  void showText(const char16_t* text) override;
  void addMasteryPoints(int32_t unitId, int32_t points) override;
  void addTalentPoints(int32_t unitId, int32_t points) override;
  void giveUnit(int32_t unitTypeId, int32_t holderId) override;
  void rejuvenate(int32_t unitId) override;
  void setNotifyState(int32_t unitId, uint8_t state) override;
  int32_t zoneMonsterCount(const char16_t* zone, bool dead) override;
  void addScriptedUnit(int32_t unitId) override;
  void removeScriptedUnit(int32_t unitId) override;
};

class WorldFileScriptHooks : public units::UnitScriptHooks {
 public:
  // A type that names no file has no script and no error.
  int32_t compileUnitScript(const char16_t* fileName, int32_t unitId, bool defaultAllowed) override;
  void runUnitScript(int32_t handle, int32_t unitId) override;
  void releaseUnitScript(int32_t& handle, int32_t unitId) override;
};

GameScriptWorld& gameScriptWorld();
WorldFileScriptHooks& worldFileScriptHooks();

}  // namespace flow

#pragma once
// What the scripts ask of the layers around them. Each base class is the
// default: it records every request with core::recordCallf and answers as
// little as the interpreter needs, so tools, tests and the fuzzing build run
// without the game. The application installs the real ones at start.
#include <cstdint>

namespace flow {

// The player's unit, messages, texts, units and dungeon counts.
class ScriptWorld {
 public:
  virtual ~ScriptWorld();
  // The unit in the game client's first player slot; -1 none.
  virtual int32_t playerUnitId();
  // Message 70 for the unit through the client's slot 9.
  virtual void sendExperience(int32_t unitId, int32_t points);
  // One line of the on-screen messages.
  virtual void showText(const char16_t* text);
  virtual void addMasteryPoints(int32_t unitId, int32_t points);
  virtual void addTalentPoints(int32_t unitId, int32_t points);
  // A level-1 unit of the type into the holder's inventory.
  virtual void giveUnit(int32_t unitTypeId, int32_t holderId);
  // Health and mana back to their maxima.
  virtual void rejuvenate(int32_t unitId);
  virtual void setNotifyState(int32_t unitId, uint8_t state);
  // The dead or live monster count of the dungeon instance of that name; -1 none.
  virtual int32_t zoneMonsterCount(const char16_t* zone, bool dead);
  // The current dungeon instance's list of units that own a unit script.
  virtual void addScriptedUnit(int32_t unitId);
  virtual void removeScriptedUnit(int32_t unitId);
  // A uniform draw on the Script random channel.
  virtual float scriptDraw();
};

// The sound manager: sounds by name at a volume, without a position.
class ScriptSounds {
 public:
  virtual ~ScriptSounds();
  // The playing sound's handle; -1 when it cannot be played.
  virtual int32_t playSound(const char16_t* name, float volume);
  // True once the sound has finished (or never was).
  virtual bool soundEnded(int32_t handle);
  virtual void releaseSound(int32_t handle);

 private:
  int32_t lastHandle_ = 0;
};

// The inventory: the player's gold.
class ScriptInventory {
 public:
  virtual ~ScriptInventory();
  virtual void addGold(int32_t unitId, int32_t amount);
};

// The quest and story tables; until they exist every lookup answers -1.
class ScriptQuests {
 public:
  virtual ~ScriptQuests();
  virtual int32_t findQuest(const char16_t* name);
  virtual int32_t findStory(const char16_t* name);
  // The quest's state 1..6; -1 when the handle names no quest.
  virtual int32_t questState(int32_t quest);
  // Forward only.
  virtual void setQuestState(int32_t quest, int32_t state);
  virtual void appendQuestTask(int32_t quest, const char16_t* text);
  virtual void addQuestToPanel(int32_t quest);
};

ScriptWorld& scriptWorld();
ScriptSounds& scriptSounds();
ScriptInventory& scriptInventory();
ScriptQuests& scriptQuests();
// Null restores the default; the caller keeps ownership.
void setScriptWorld(ScriptWorld* world);
void setScriptSounds(ScriptSounds* sounds);
void setScriptInventory(ScriptInventory* inventory);
void setScriptQuests(ScriptQuests* quests);

}  // namespace flow

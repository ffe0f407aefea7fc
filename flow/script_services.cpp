/*
 * Keeps the four services the interpreter talks to and supplies their default behaviour. Each
 * accessor returns the object behind a global pointer, and the matching setter swaps that pointer.
 * A reference fetched before a swap still leads to the former object, so a service should be
 * installed before scripts run. With the default quest service every quest lookup gives -1, and
 * the builtins that would change a quest return before they request anything.
 */
#include "flow/script_services.h"

#include <string>

#include "core/call_trace.h"
#include "core/random_channels.h"

namespace flow {

namespace {
constexpr uint32_t kScriptChannel = 3;

// Reduces a text to ASCII for the trace. Each 16-bit unit from 0x80 up becomes one question mark,
// so a surrogate pair gives two; null gives an empty string.
std::string narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return out;
}

ScriptWorld gDefaultWorld;
ScriptSounds gDefaultSounds;
ScriptInventory gDefaultInventory;
ScriptQuests gDefaultQuests;
// Initialised with constant addresses, so the accessors work even during the start-up of other
// static objects. The pointers are never null, as the setters replace null with the default.
ScriptWorld* gWorld = &gDefaultWorld;
ScriptSounds* gSounds = &gDefaultSounds;
ScriptInventory* gInventory = &gDefaultInventory;
ScriptQuests* gQuests = &gDefaultQuests;
}  // namespace

ScriptWorld::~ScriptWorld() = default;
int32_t ScriptWorld::playerUnitId() { return -1; }
void ScriptWorld::sendExperience(int32_t unitId, int32_t points) {
  core::recordCallf("message 70 unit=%d points=%d", unitId, points);
}
void ScriptWorld::showText(const char16_t* text) { core::recordCallf("text \"%s\"", narrow(text).c_str()); }
void ScriptWorld::addMasteryPoints(int32_t unitId, int32_t points) {
  core::recordCallf("mastery unit=%d +%d", unitId, points);
}
void ScriptWorld::addTalentPoints(int32_t unitId, int32_t points) {
  core::recordCallf("talent unit=%d +%d", unitId, points);
}
void ScriptWorld::giveUnit(int32_t unitTypeId, int32_t holderId) {
  core::recordCallf("giveunit type=%d holder=%d", unitTypeId, holderId);
}
void ScriptWorld::rejuvenate(int32_t unitId) { core::recordCallf("rejuvenate unit=%d", unitId); }
void ScriptWorld::setNotifyState(int32_t unitId, uint8_t state) {
  core::recordCallf("notify unit=%d state=%u", unitId, state);
}
int32_t ScriptWorld::zoneMonsterCount(const char16_t*, bool) { return -1; }
void ScriptWorld::addScriptedUnit(int32_t unitId) { core::recordCallf("scripted +%d", unitId); }
void ScriptWorld::removeScriptedUnit(int32_t unitId) { core::recordCallf("scripted -%d", unitId); }
// Not recorded, and not a fixed answer: each call takes a value from the shared random channels,
// so the choice between two sounds varies here too.
float ScriptWorld::scriptDraw() { return core::gRandomChannels().randomUniform(kScriptChannel); }

ScriptSounds::~ScriptSounds() = default;
int32_t ScriptSounds::playSound(const char16_t* name, float volume) {
  core::recordCallf("play \"%s\" volume=%g", narrow(name).c_str(), volume);
  // Handles start at 1 and count up, so a default sound counts as playing and is later released,
  // which shows in the trace.
  return ++lastHandle_;
}
// Every sound counts as finished at once, so a waiting script resumes at the manager's next check.
bool ScriptSounds::soundEnded(int32_t) { return true; }
void ScriptSounds::releaseSound(int32_t handle) { core::recordCallf("release sound=%d", handle); }

ScriptInventory::~ScriptInventory() = default;
void ScriptInventory::addGold(int32_t unitId, int32_t amount) { core::recordCallf("gold unit=%d +%d", unitId, amount); }

ScriptQuests::~ScriptQuests() = default;
int32_t ScriptQuests::findQuest(const char16_t*) { return -1; }
int32_t ScriptQuests::findStory(const char16_t*) { return -1; }
int32_t ScriptQuests::questState(int32_t) { return -1; }
void ScriptQuests::setQuestState(int32_t quest, int32_t state) {
  core::recordCallf("questState quest=%d state=%d", quest, state);
}
void ScriptQuests::appendQuestTask(int32_t quest, const char16_t* text) {
  core::recordCallf("questTask quest=%d \"%s\"", quest, narrow(text).c_str());
}
void ScriptQuests::addQuestToPanel(int32_t quest) { core::recordCallf("questPanel quest=%d", quest); }

ScriptWorld& scriptWorld() { return *gWorld; }
ScriptSounds& scriptSounds() { return *gSounds; }
ScriptInventory& scriptInventory() { return *gInventory; }
ScriptQuests& scriptQuests() { return *gQuests; }
// The object is not owned here; whoever installed it must pass null or another object before
// destroying it.
void setScriptWorld(ScriptWorld* world) { gWorld = world ? world : &gDefaultWorld; }
void setScriptSounds(ScriptSounds* sounds) { gSounds = sounds ? sounds : &gDefaultSounds; }
void setScriptInventory(ScriptInventory* inventory) { gInventory = inventory ? inventory : &gDefaultInventory; }
void setScriptQuests(ScriptQuests* quests) { gQuests = quests ? quests : &gDefaultQuests; }

}  // namespace flow

#pragma once
// Quests: named records whose state only moves forward, with a title, a task
// text scripts may extend, and scripts run on entering states 3, 4 and 5.
// Defined in "_quests.txt" and addressed by scripts through their handles.
#include <cstdint>
#include <memory>
#include <string>

#include "core/hash_table.h"
#include "core/string_hash_map.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"
#include "flow/script_services.h"

namespace flow {

struct QuestRecord {
  uint32_t state = 1;  // 1 not available .. 6 retired
  std::u16string name;
  std::u16string task;
  bool hasTask = false;
  std::u16string title;
  ScriptStream giveScript;
  ScriptStream rewardScript;
  ScriptStream completeScript;
  uint32_t handle = 0;
};

struct QuestTable {
  core::StringHashMap names;  // name -> handle, letter case ignored
  core::HashTable records;    // handle -> QuestRecord*
  QuestTable();
  ~QuestTable();
  QuestTable(const QuestTable&) = delete;
  QuestTable& operator=(const QuestTable&) = delete;
};

QuestTable& gQuestTable();

// Reads "_quests.txt" from the "Scripts" folder; without it the table stays empty.
void loadQuests();
// The same over tokens already opened.
void compileQuests(ScriptTokenSource& tokens);
QuestRecord* questByHandle(int32_t handle);
// -1 when no quest has that name.
int32_t questHandleByName(const char16_t* name);
// Moves forward only; runs the script of the state reached (3 give, 4
// complete, 5 reward) with the quest as "this".
void setQuestState(int32_t handle, uint32_t state);
void resetQuests();
void clearQuests();
void appendQuestTask(int32_t handle, const char16_t* text);

// The scripts' view of the quest and story tables.
class TableScriptQuests : public ScriptQuests {
 public:
  int32_t findQuest(const char16_t* name) override;
  int32_t findStory(const char16_t* name) override;
  int32_t questState(int32_t quest) override;
  void setQuestState(int32_t quest, int32_t state) override;
  // Also tells the quest log that its quests changed.
  void appendQuestTask(int32_t quest, const char16_t* text) override;
  void addQuestToPanel(int32_t quest) override;
};

TableScriptQuests& tableScriptQuests();

}  // namespace flow

#pragma once
// Stories: named scripts with a title. "_story.txt" defines them and names
// the starting story, which runs when a unit enters a start-story room.
#include <cstdint>
#include <string>

#include "core/hash_table.h"
#include "core/string_hash_map.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"

namespace flow {

struct StoryRecord {
  uint32_t handle = 0;
  uint32_t state = 1;  // 2 marks the current story
  std::u16string name;
  std::u16string title;
  ScriptStream startScript;
};

struct StoryTable {
  core::StringHashMap names;  // name -> handle
  core::HashTable records;    // handle -> StoryRecord*
  int32_t startingStory = -1;
  int32_t currentStory = -1;
  StoryTable();
  ~StoryTable();
  StoryTable(const StoryTable&) = delete;
  StoryTable& operator=(const StoryTable&) = delete;
};

StoryTable& gStoryTable();

// Reads "_story.txt" from the "Scripts" folder.
void loadStories();
void compileStories(ScriptTokenSource& tokens);
StoryRecord* storyByHandle(int32_t handle);
int32_t storyHandleByName(const char16_t* name);
// Runs the starting story's script, then shows its title on the HUD.
void startStory();
void resetStories();
void clearStories();

}  // namespace flow

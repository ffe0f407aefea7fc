#include "flow/stories.h"
#include "world/seams/world_seams.h"

// The start of the story is the one step that reaches the game around it.
namespace flow {

void startStory() {
  StoryTable& table = gStoryTable();
  if (table.startingStory == -1) return;
  table.currentStory = table.startingStory;
  StoryRecord* story = storyByHandle(table.startingStory);
  if (!story) return;
  if (story->startScript.data) {
    ScriptRunFlags flags;
    gScriptManager().runScript(kNoQuest, -1, -1, story->startScript.data.get(), story->startScript.size, flags);
  }
  world::worldSeams().addHudAnnouncement(story->title.c_str());
}

}  // namespace flow

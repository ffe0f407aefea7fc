// Quest and story files: byte 0 picks "_quests.txt" or "_story.txt"; the
// file is read, every quest is moved through its states (running its
// scripts) and the tables are freed.
#include <cstdint>
#include <cstring>

#include "core/error_report.h"
#include "flow/quests.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"
#include "flow/script_services.h"
#include "flow/stories.h"

namespace {

class SilentReporter : public core::ErrorReporter {
 public:
  void showReport(const char16_t*) override {}
};

}  // namespace

// The quest table tells the quest log; the interface is not in this build.
namespace ui {
void addQuestToPanel(int32_t) {}
void markQuestListChanged(int32_t) {}
}  // namespace ui

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentReporter reporter;
  core::setErrorReporter(&reporter);
  flow::setScriptQuests(&flow::tableScriptQuests());
  if (size == 0) return 0;
  const bool quests = data[0] % 2 == 0;
  ++data;
  --size;
  flow::ScriptTextTokens tokens(data, size, quests ? u"_quests.txt" : u"_story.txt");
  if (quests) {
    flow::compileQuests(tokens);
    core::HashTable& records = flow::gQuestTable().records;
    for (int32_t handle = 0; handle < 64; ++handle) {
      for (uint32_t state = 1; state <= 6; ++state) flow::setQuestState(handle, state);
    }
    flow::resetQuests();
    if (records.iterating) __builtin_trap();  // every walk ends
  } else {
    flow::compileStories(tokens);
    flow::resetStories();
    const flow::StoryTable& table = flow::gStoryTable();
    if (table.startingStory != -1 && !flow::storyByHandle(table.startingStory)) __builtin_trap();
  }
  flow::clearStories();
  flow::clearQuests();
  flow::gScriptManager().clear();
  return 0;
}

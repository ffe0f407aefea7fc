// World files and script streams: byte 0 picks a world script (no default
// clauses), a player script or a raw stream; every compiled stream then runs
// on the recording world, waits included, and the script is removed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/error_report.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"
#include "flow/world_files.h"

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
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 3;
  ++data;
  --size;
  flow::ScriptManager& manager = flow::gScriptManager();
  if (kind == 2) {
    flow::ScriptRunFlags flags;
    manager.runScript(flow::kNoQuest, -1, -1, data, static_cast<uint32_t>(size), flags);
    manager.runCondition(-1, -1, data, static_cast<uint32_t>(size));
  } else {
    flow::ScriptTextTokens tokens(data, size, u"fuzz.wld");
    int32_t handle = flow::compileWorldFile(5, u"fuzz.wld", tokens, kind == 1);
    for (int pass = 0; pass < 3; ++pass) {
      flow::runUnitScript(5, handle);
      manager.advance(2.0f);
    }
    if (manager.currentUnit != -1) __builtin_trap();  // every way out resets it
    flow::removeUnitScript(5, handle);
    if (handle != -1 || manager.scripts.count != 0) __builtin_trap();
  }
  manager.clear();
  return 0;
}

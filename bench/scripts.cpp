// Scripts: compiling a world file of about 2 KB, running a unit script of
// 20 clauses of plain builtins, and 10,000 ended play and playWithWait
// calls, whose sounds and waiting records the checks release.
#include <benchmark/benchmark.h>

#include <string>

#include "flow/script_language.h"
#include "flow/script_manager.h"
#include "flow/script_services.h"
#include "flow/world_files.h"

namespace {

// Every effect goes nowhere; every sound has ended.
class QuietWorld : public flow::ScriptWorld, public flow::ScriptSounds, public flow::ScriptInventory {
 public:
  int32_t playerUnitId() override { return 1; }
  void sendExperience(int32_t, int32_t) override {}
  void showText(const char16_t*) override {}
  void addMasteryPoints(int32_t, int32_t) override {}
  void addTalentPoints(int32_t, int32_t) override {}
  void rejuvenate(int32_t) override {}
  void addScriptedUnit(int32_t) override {}
  void removeScriptedUnit(int32_t) override {}
  // Handles count up from 1 and are not reused, so two sounds of one world never share a handle.
  int32_t playSound(const char16_t*, float) override { return ++last; }
  // Answering true at once is what lets a single advance call retire every play in the last
  // benchmark.
  bool soundEnded(int32_t) override { return true; }
  void releaseSound(int32_t) override {}
  void addGold(int32_t, int32_t) override {}
  int32_t last = 0;
};

struct Installed {
  QuietWorld world;
  Installed() {
    flow::setScriptWorld(&world);
    flow::setScriptSounds(&world);
    flow::setScriptInventory(&world);
  }
  // The manager is cleared while the world is still installed, so whatever clearing calls reaches
  // a live object. The three pointers are then reset before the world member is destroyed.
  ~Installed() {
    flow::gScriptManager().clear();
    flow::setScriptWorld(nullptr);
    flow::setScriptSounds(nullptr);
    flow::setScriptInventory(nullptr);
  }
};

// The clause number appears in both the condition and the experience, so no two clauses have the
// same text. With 22 clauses this comes to 2,070 bytes: ten of 93 and twelve of 95.
std::string clauses(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "if (ZoneLiveMonsterCount(\"keep\") != " + std::to_string(i) + ")\n{\n";
    text += "    givexp(" + std::to_string(i) + ");\n    giveGold(5);\n    rejuvenate();\n}\n";
  }
  return text;
}

void compileWorldFile2K(benchmark::State& state) {
  Installed installed;
  const std::string text = clauses(22);
  // The file is open before the clock runs, as the game's loose file would be.
  for (auto _ : state) {
    state.PauseTiming();
    {
      // The inner block ends the tokens' life while the clock is paused, so only the compile is
      // timed. Removing the script each pass keeps compiled scripts from piling up on unit 1.
      flow::ScriptTextTokens tokens(text.data(), text.size(), u"bench.wld");
      state.ResumeTiming();
      int32_t handle = flow::compileWorldFile(1, u"bench.wld", tokens, false);
      state.PauseTiming();
      flow::removeUnitScript(1, handle);
    }
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(compileWorldFile2K)->Unit(benchmark::kMicrosecond);

void runTwentyClauses(benchmark::State& state) {
  Installed installed;
  std::string text;
  // The condition is constant and true, so every body runs: 40 builtin calls a pass, from a script
  // compiled once before the loop.
  for (int i = 0; i < 20; ++i) text += "if (1) { givexp(" + std::to_string(i) + "); giveMasteryPoints(1); }\n";
  flow::ScriptTextTokens tokens(text.data(), text.size(), u"bench.wld");
  int32_t handle = flow::compileWorldFile(1, u"bench.wld", tokens, false);
  for (auto _ : state) benchmark::DoNotOptimize(flow::runUnitScript(1, handle));
  flow::removeUnitScript(1, handle);
}
BENCHMARK(runTwentyClauses)->Unit(benchmark::kMicrosecond);

void endedPlaysLeaveNothing(benchmark::State& state) {
  Installed installed;
  // play("a") playWithWait("b")
  const uint8_t stream[] = {0x18, 0, 1, 0, 'a', 0, 0x19, 0, 1, 0, 'b', 0, 0xff, 0xff};
  flow::ScriptManager& manager = flow::gScriptManager();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      // Fresh flags for each run keep one run's outcome from reaching the next.
      flow::ScriptRunFlags flags;
      manager.runScript(flow::kNoQuest, -1, -1, stream, sizeof stream, flags);
    }
    // One check has to clear what all 10,000 runs left behind, and it is timed with them. Entries
    // that stayed would make later passes slower, hence the test below.
    manager.advance(flow::kWaitCheckSeconds);
    if (!manager.playSounds.empty() || !manager.waiting.empty()) state.SkipWithError("the lists kept entries");
  }
}
BENCHMARK(endedPlaysLeaveNothing)->Unit(benchmark::kMillisecond);

}  // namespace

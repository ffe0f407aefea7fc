// The flow's frame work and its file: one frame of the weather clock plus
// the trigger lists with 100 lists waiting (target under 5 us), and reading
// a quest file of 200 quests (target under 5 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "core/error_report.h"
#include "flow/quests.h"
#include "flow/script_language.h"
#include "flow/trigger_lists.h"
#include "flow/weather_clock.h"

namespace {

// No game around: a fixed frame time, a player indoors, nothing to tell.
class QuietWeather : public flow::WeatherWorld {
 public:
  float frameDelta() override { return 1.0f / 60.0f; }
  int32_t playerUnitId() override { return 1; }
  int32_t playerRoomType() override { return 5; }
  bool announceHour(int32_t) override { return true; }
  void addNotice(const char16_t*) override {}
};

class QuietTriggers : public flow::TriggerWorld {
 public:
  float frameDelta() override { return 1.0f / 60.0f; }
};

class SilentReporter : public core::ErrorReporter {
 public:
  void showReport(const char16_t*) override {}
};

void ClockAndTriggerFrame(benchmark::State& state) {
  QuietWeather weather;
  QuietTriggers triggers;
  flow::setWeatherWorld(&weather);
  flow::setTriggerWorld(&triggers);
  for (int k = 0; k < 100; ++k) flow::queueTriggerList(flow::kTriggerSecretArea);
  flow::updateTriggerLists();
  // Lists far from their time: every frame counts each one down.
  for (auto& list : flow::gTriggerLists().active) list->countdown = 1.0e9f;
  for (auto _ : state) {
    flow::updateWeatherClock();
    flow::updateTriggerLists();
  }
  benchmark::DoNotOptimize(flow::gWeatherClock().hour);
  flow::resetTriggerLists();
  flow::setWeatherWorld(nullptr);
  flow::setTriggerWorld(nullptr);
}
BENCHMARK(ClockAndTriggerFrame);

std::string questFile(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "quest q" + n + " {\n  title = \"Quest " + n + "\";\n  task = \"Do the thing number " + n +
            "\";\n  give { givexp(" + n +
            "); }\n  complete { giveGold(5); rejuvenate(); }\n"
            "  reward { givexp(10); giveTalentPoints(1); }\n}\n";
  }
  return text;
}

void LoadTwoHundredQuests(benchmark::State& state) {
  SilentReporter reporter;
  core::ErrorReporter* previous = core::setErrorReporter(&reporter);
  const std::string text = questFile(200);
  for (auto _ : state) {
    flow::clearQuests();
    flow::ScriptTextTokens tokens(text.data(), text.size(), u"_quests.txt");
    flow::compileQuests(tokens);
  }
  benchmark::DoNotOptimize(flow::gQuestTable().records.count);
  flow::clearQuests();
  core::setErrorReporter(previous);
}
BENCHMARK(LoadTwoHundredQuests)->Unit(benchmark::kMillisecond);

}  // namespace

// The console on the paths a player meets every frame: a bound command,
// parsed once, run on each key press (target: under 50 ns), and a whole
// four-parameter bind line parsed and run (target: under 3 us).
#include <benchmark/benchmark.h>

#include "core/config_console_commands.h"
#include "core/console.h"
#include "core/console_commands.h"
#include "ui/screen_console_commands.h"

namespace {

struct Table {
  Table() {
    core::clearConsoleCommands();
    core::registerConfigConsoleCommands();
    ui::registerScreenConsoleCommands();
  }
};

void BM_BoundCommand(benchmark::State& state) {
  static Table table;
  const core::ConsoleCommand* command = nullptr;
  core::ConsoleParam params[core::kConsoleMaxParams];
  uint32_t count = 0;
  char16_t error[256];
  if (!core::executeConsoleLine(u"changeLightPass(1)", error, 256, &command, true, &count, params) || !command) {
    state.SkipWithError("the line did not parse");
    return;
  }
  for (auto _ : state) {
    command->handler(params, count);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BoundCommand);

void BM_BindLine(benchmark::State& state) {
  static Table table;
  char16_t error[256];
  for (auto _ : state) {
    const bool ok = core::executeConsoleLine(u"bind(\"game\", \"F5\", \"saveGame(\\\"Bob\\\")\", 0)", error, 256);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_BindLine);

}  // namespace

// core's globals as a fresh process has them.
#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/console.h"
#include "core/console_commands.h"
#include "core/console_deferred.h"
#include "core/debug_stats.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "core/random_channels.h"
#include "tests/support/headless_world.h"

namespace {
// As a namespace-scope object it hands the lambda over during static initialisation, before any
// test body runs.
const testing_support::GlobalReset reset([] {
  core::gLog().closeLogs();
  core::gGameFileSystem().closeArchives();
  // Defaults are restored one key at a time, so the loop has to cover ids 0 to kConfigKeyCount -
  // 1.
  for (uint32_t id = 0; id < cfg::kConfigKeyCount; ++id) core::gConfig().resetConfigToDefault(id);
  core::gRandomChannels().clearRandomChannels();
  core::gDeferredConsoleActions().clearDeferredConsoleActions();
  core::gDebugStats() = core::DebugStats();
  core::setConsoleCommandTable({});
  core::clearConsoleCommands();
  core::setErrorReporter(nullptr);
  core::gCallTrace = nullptr;
  core::isWin9x = 0;
  // Unlike its neighbours this value starts at 2, so zeroing it would not give the fresh state.
  core::ExitAction = 2;
  core::gMainWindow = nullptr;
});
}  // namespace

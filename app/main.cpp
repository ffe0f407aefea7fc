// The program: globals are constructed here, in a fixed order, before the
// entry function runs.
#include "app/entry.h"
#include "app/platform_links.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "database/dbase.h"
#include "platform/system/system_layer.h"

int main(int argc, char** argv) {
  platform::sys();
  core::gLog();
  core::gConfig();
  core::gGameFileSystem();
  app::linkPlatformLayers();
  database::gDatabase();

  char commandLine[1024];
  app::buildCommandLine(argc, argv, commandLine, sizeof commandLine);
  return app::winMain(nullptr, nullptr, commandLine, platform::SW_SHOWNORMAL);
}

/*
 * Gathers the console commands of the ui, render, world, flow, audio, core and app modules into
 * one table and hands the deferred console actions their two callbacks. Removal takes the
 * callbacks away first and clears the table after that.
 */
#include "app/console_command_table.h"

#include "app/player_console_commands.h"
#include "audio/volume_console_commands.h"
#include "core/config_console_commands.h"
#include "core/console_commands.h"
#include "core/console_deferred.h"
#include "flow/message_console_commands.h"
#include "flow/weather_console_commands.h"
#include "render/renderer_base.h"
#include "render/renderer_console_commands.h"
#include "ui/console_targets.h"
#include "ui/screen_console_commands.h"
#include "world/console/room_console_commands.h"

namespace app {

namespace {
// Sets two request fields and captures nothing itself; without a renderer the request is dropped.
void requestScreenshot() {
  if (!render::gRenderer) return;
  render::gRenderer->screenshotRequested = 1;
  render::gRenderer->screenshotAsJpeg = 0;
}
}  // namespace

void installConsoleCommands() {
  ui::registerScreenConsoleCommands();
  render::registerRendererConsoleCommands();
  world::registerRoomConsoleCommands();
  flow::registerMessageConsoleCommands();
  flow::registerWeatherConsoleCommands();
  audio::registerVolumeConsoleCommands();
  core::registerConfigConsoleCommands();
  registerPlayerConsoleCommands();
  core::gDeferredConsoleActions().setTargets({&ui::refreshWorldMapTexture, &requestScreenshot});
}

void removeConsoleCommands() {
  core::gDeferredConsoleActions().setTargets({});
  core::clearConsoleCommands();
}

}  // namespace app

#include "core/console_commands.h"

#include <string>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "render/renderer_base.h"
#include "world/dungeon_registry.h"

namespace core {

// The commands land with their own change; until then every line of a
// script names a command that is not found.
std::span<const ConsoleCommand> programConsoleCommands() { return {}; }

// Save games land with the console commands; until then nothing is written.
void saveGame(const char16_t* name) {
  recordCall("saveGame " + platform::utf16ToUtf8(name ? name : u""));
}

void loadGame(const char16_t* name) {
  recordCall("loadGame " + platform::utf16ToUtf8(name ? name : u""));
}

bool setLightingModel(int32_t model) {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer || !renderer->supportsLightingModel(model)) return false;
  gConfig().setConfigInt(cfg::kLightingModel, model);
  renderer->applyDisplaySettings();
  if (world::DungeonInstance* instance = world::gDungeonRegistry().current()) world::invalidateRoomLights(instance);
  return true;
}

}  // namespace core

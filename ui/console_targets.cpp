/*
 * Passes interface requests made by console commands on to the input map, the tray screen or the
 * heads-up display, and leaves a call trace entry for several of them; leaving for the main menu
 * does nothing beyond that entry.
 */
#include "ui/console_targets.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"
#include "ui/hud_screen.h"
#include "ui/input_map.h"
#include "ui/tray_screen.h"

namespace ui {

namespace {
std::string text(const char16_t* s) { return platform::utf16ToUtf8(s ? s : u""); }
}  // namespace

bool bindKey(const char16_t* contextName, const char16_t* keySpec, const char16_t* commandText, bool held) {
  return gInputMap().bindKey(contextName, keySpec, commandText, held ? 1 : 0);
}

void markInventorySelection(int32_t value) {
  core::recordCallf("markInventorySelection %d", value);
  gTrayScreen().scroll(value);
}

void refreshRunWalkButton() {
  core::recordCall("refreshRunWalkButton");
  gHudScreen().updateRunWalkButton();
}

void exitToMainMenu() { core::recordCall("exitToMainMenu"); }

}  // namespace ui

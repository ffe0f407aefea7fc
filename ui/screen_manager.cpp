#include "ui/screen_manager.h"

#include "core/call_trace.h"
#include "core/process_globals.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "ui/private_messages.h"

namespace ui {

bool editorMode = false;

ScreenManager& gScreenManager() {
  static ScreenManager manager;
  return manager;
}

void ScreenManager::createScreens() {
  interfaceExists_ = true;
  core::recordCall("createScreens");
}

void ScreenManager::destroyScreens() {
  interfaceExists_ = false;
  for (bool& o : open_) o = false;
  core::recordCall("destroyScreens");
}

// The screens land with the interface; until then there is nothing to lay out.
void ScreenManager::relayoutScreens() { core::recordCall("relayoutScreens"); }
void ScreenManager::releaseScreenManagerSound() { core::recordCall("releaseScreenManagerSound"); }

void ScreenManager::refreshCursorMode(int32_t mode) {
  lastCursorMode_ = mode;
  core::recordCallf("refreshCursorMode %d", mode);
}

void ScreenManager::pushScreen(int32_t id) {
  if (id < 0 || id >= kScreenCount || open_[id]) return;
  open_[id] = true;
  core::recordCallf("pushScreen %d", id);
  if (id == kExitScreen) openExitScreen();
}

void ScreenManager::popScreen(int32_t id, bool) {
  if (!isScreenOpen(id)) return;
  open_[id] = false;
  core::recordCallf("popScreen %d", id);
}

void ScreenManager::closeAllScreens() {
  for (bool& o : open_) o = false;
  core::recordCall("closeAllScreens");
}

bool ScreenManager::drawScreens() {
  core::recordCall("drawScreens");
  return standInDrawResult;
}

void ScreenManager::applyCursor() { core::recordCall("applyCursor"); }

void openExitScreen() {
  core::ExitAction = 2;
  platform::win().postMessage(core::gMainWindow, kMsgEndProgram, 0, 0);
}

// The dialog screen lands with the interface; until then the question is a
// message box, answered by the user or, without one, by the next scripted
// answer (yes by default).
void showWindowQuestionDialog(platform::WindowHandle window, uintptr_t value, const char16_t* text) {
  core::recordCall("showWindowQuestionDialog " + platform::utf16ToUtf8(text ? text : u""));
  const int answer =
      platform::sys().messageBox(window, text, core::kProductName, platform::MB_YESNO | platform::MB_ICONQUESTION);
  platform::win().sendMessage(window, kMsgQuestionAnswer, value, answer == platform::IDYES ? 1 : -1);
}

}  // namespace ui

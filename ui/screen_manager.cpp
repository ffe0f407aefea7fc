/*
 * Owns the interface screens in slots indexed by id and keeps the open ones in a vector of plain
 * pointers, newest first. Input walks that vector from the front until a screen consumes it or is
 * modal, while drawing walks it from the back so that newer screens land on top. Opening and
 * closing change the vector and then work out the cursor and mouse look again from the screens
 * left in it. The pointers are borrowed from the slots, so a screen has to leave the vector before
 * its slot is emptied or replaced. createScreens must run before a push can open anything.
 */
#include "ui/screen_manager.h"

#include <algorithm>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "platform/system/system_layer.h"
#include "platform/window/window_layer.h"
#include "render/renderer_base.h"
#include "ui/character_creation_screen.h"
#include "ui/character_panel.h"
#include "ui/console_screen.h"
#include "ui/dialog_screen.h"
#include "ui/editor_screens.h"
#include "ui/exit_screen.h"
#include "ui/hud_screen.h"
#include "ui/input_map.h"
#include "ui/ip_address_screen.h"
#include "ui/load_game_screen.h"
#include "ui/main_menu_screen.h"
#include "ui/message_box_screen.h"
#include "ui/network_screens.h"
#include "ui/options_screen.h"
#include "ui/parchment_screens.h"
#include "ui/pause_screen.h"
#include "ui/pet_choice_screen.h"
#include "ui/private_messages.h"
#include "ui/progress_screen.h"
#include "ui/screen.h"
#include "ui/shop_screen.h"
#include "ui/tray_screen.h"
#include "ui/world_map_screen.h"

namespace ui {

bool editorMode = false;

namespace {

// The order the screens are made in; it has no effect on their ids.
constexpr int32_t kConstructionOrder[kScreenCount] = {0,  1,  2,  3,  4,  5,  6,  7, 21, 20, 22, 14, 15, 16, 17, 18,
                                                      19, 23, 24, 25, 27, 29, 30, 8, 9,  10, 11, 12, 13, 26, 28, 31};

bool validId(int32_t id) { return id >= 0 && id < kScreenCount; }

// Without an interface there is no exit screen to ask: the program ends now.
void endProgramAtOnce() {
  // Stored before the message is posted, so the value is already in place when the message is
  // handled.
  core::ExitAction = 2;
  platform::win().postMessage(core::gMainWindow, kMsgEndProgram, 0, 0);
}

// Never answers null: an id without a class of its own gets a plain Screen. The caller sets the
// screen's id afterwards.
std::unique_ptr<Screen> makeScreen(int32_t id) {
  switch (id) {
    case kMainMenuScreenId: return std::make_unique<MainMenuScreen>();
    case kCharacterCreationScreenId: return std::make_unique<CharacterCreationScreen>();
    case kHudScreen: return std::make_unique<HudScreen>();
    case kConsoleScreenId: return std::make_unique<ConsoleScreen>();
    case kMultiplayerMenuScreen: return std::make_unique<MultiplayerMenuScreen>();
    case kGameNameScreen: return std::make_unique<GameNameScreen>();
    case kServerListScreen: return std::make_unique<ServerListScreen>();
    case kStatusTextScreen: return std::make_unique<StatusTextScreen>();
    case kConnectingScreen: return std::make_unique<ConnectingScreen>();
    case kIpAddressScreen: return std::make_unique<IpAddressScreen>();
    case kPlacementListScreen: return std::make_unique<PlacementListScreen>();
    case kUnitEditorScreen: return std::make_unique<UnitEditorScreen>();
    case kDialogScreen: return std::make_unique<DialogScreen>();
    case kMessageBoxScreen: return std::make_unique<MessageBoxScreen>();
    case kProgressScreen: return std::make_unique<ProgressScreen>();
    case kTrayScreenId: return std::make_unique<TrayScreen>();
    case kExitScreen: return std::make_unique<ExitScreen>();
    case kPauseScreenId: return std::make_unique<PauseScreen>();
    case kOptionsScreenId: return std::make_unique<OptionsScreen>();
    case kEnteringGameScreenId: return std::make_unique<EnteringGameScreen>();
    case kParchmentChoiceScreenId: return std::make_unique<ParchmentChoiceScreen>();
    case kParchmentMessageScreenId: return std::make_unique<ParchmentMessageScreen>();
    case kPetChoiceScreenId: return std::make_unique<PetChoiceScreen>();
    case kShopScreenId: return std::make_unique<ShopScreen>();
    case kLoadGameScreenId: return std::make_unique<LoadGameScreen>();
    case kWorldMapScreenId: return std::make_unique<WorldMapScreen>();
    case kSheetScreen:
    case kQuestLogScreen:
    case kInventoryScreen:
    case kTalentsScreen:
    case kMasteryScreen:
    case kCalendarScreen: {
      // Six ids share this one class, so the panel has to be told which of them it serves.
      auto panel = std::make_unique<CharacterPanel>();
      panel->setPanelScreenId(static_cast<uint32_t>(id));
      return panel;
    }
    // Screens of later features are plain screens until they land.
    default: return std::make_unique<Screen>();
  }
}

// noFade alone closes at once, but fadeOutOnClose overrides it for the closing side: with both
// set, the screen still fades out.
bool fadesOnClose(const Screen& s) { return !s.noFade || s.fadeOutOnClose; }

}  // namespace

ScreenManager& gScreenManager() {
  static ScreenManager manager;
  return manager;
}

// These are defaulted here because the header only declares Screen, and unique_ptr needs the full
// type to delete one. A move keeps the stack valid, since the screens themselves stay at their
// addresses.
ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;
ScreenManager::ScreenManager(ScreenManager&&) noexcept = default;
ScreenManager& ScreenManager::operator=(ScreenManager&&) noexcept = default;

// May be called again: slots that already hold a screen keep it, and the cursor is loaded only
// while there is none.
bool ScreenManager::createScreens() {
  core::recordCall("createScreens");
  interfaceExists_ = true;
  if (!arrowCursor_) arrowCursor_ = platform::win().loadCursor(nullptr, kInterfaceCursorId);
  for (int32_t id : kConstructionOrder) {
    if (!screens_[id]) screens_[id] = makeScreen(id);
    screens_[id]->id = id;
  }
  relayoutScreens();
  return true;
}

void ScreenManager::destroyScreens() {
  core::recordCall("destroyScreens");
  // Cleared first, so a push made from a screen's destroy is refused instead of opening a screen
  // that is about to be freed.
  interfaceExists_ = false;
  soundHandle = -1;
  // The stack goes before the screens, so it never holds a pointer to a freed one.
  stack_.clear();
  stack_.shrink_to_fit();
  for (auto& s : screens_) {
    if (s) s->destroy();
    s.reset();
  }
}

// No sound is ever given to the manager; the handle only goes back to none.
void ScreenManager::releaseScreenManagerSound() {
  core::recordCall("releaseScreenManagerSound");
  soundHandle = -1;
}

void ScreenManager::relayoutScreens() {
  core::recordCall("relayoutScreens");
  for (auto& s : screens_)
    if (s) s->layout();
}

void ScreenManager::installScreen(int32_t id, std::unique_ptr<Screen> screen) {
  if (!validId(id)) return;
  // The assignment below frees the old screen, so its pointer must be off the stack by then. A
  // null screen simply empties the slot.
  if (screens_[id]) removeFromStack(screens_[id].get());
  screens_[id] = std::move(screen);
  if (screens_[id]) screens_[id]->id = id;
}

Screen* ScreenManager::screenById(int32_t id) const { return validId(id) ? screens_[id].get() : nullptr; }

// Being open means being on the stack, whatever Screen::state says. A screen that is fading out is
// therefore still open.
bool ScreenManager::isScreenOpen(int32_t id) const {
  const Screen* s = screenById(id);
  return s && std::find(stack_.begin(), stack_.end(), s) != stack_.end();
}

void ScreenManager::removeFromStack(const Screen* screen) {
  const auto it = std::find(stack_.begin(), stack_.end(), screen);
  if (it != stack_.end()) stack_.erase(it);
}

// Opens a screen at the front of the stack. A refused push leaves the stack and the cursor as they
// were.
void ScreenManager::pushScreen(int32_t id) {
  if (!validId(id)) return;
  Screen* s = screens_[id].get();
  if (!interfaceExists_ || !s) {
    // A close of the window must still end the program, interface or not.
    if (id == kExitScreen) {
      core::recordCallf("pushScreen %d", id);
      endProgramAtOnce();
      return;
    }
    auto& log = core::gLog();
    log.selectLog(0);
    log.logWrite(u"Screen %d not opened: the interface does not exist", id);
    return;
  }
  // A screen that is already open is not moved to the front. Only the message box reports the
  // second push, since its new question would otherwise be lost without a sign.
  if (isScreenOpen(id)) {
    if (id == kMessageBoxScreen) {
      platform::sys().messageBox(core::gMainWindow, u"Error attempting to recursively put message box on window stack",
                                 u"Error", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    return;
  }
  core::recordCallf("pushScreen %d", id);
  s->open();
  // Opening may have replaced the screens (a reset from inside a screen).
  if (screens_[id].get() != s || isScreenOpen(id)) return;
  // The front is first to get input and last to be drawn.
  stack_.insert(stack_.begin(), s);
  // No screen has the id -1, so every open screen is counted.
  updateCursorMode(-1);
}

void ScreenManager::popScreen(int32_t id, bool force) {
  if (!validId(id) || stack_.empty() || !isScreenOpen(id)) return;
  core::recordCallf("popScreen %d", id);
  popScreenNow(id, force);
}

// Does the work of popScreen without recording the call, so closeScreenWithFade can use it too.
// With force the fade is skipped.
void ScreenManager::popScreenNow(int32_t id, bool force) {
  if (!isScreenOpen(id)) return;
  Screen* s = screens_[id].get();
  if (!force && fadesOnClose(*s)) {
    closeScreenWithFade(id);
    return;
  }
  // Taken off before beginClose, because an answer given there may push this same screen again,
  // and pushScreen refuses one that is still on the stack.
  removeFromStack(s);
  s->beginClose();
  // An answer given while closing may have opened the screen again (the
  // next question): it is then open, not closed.
  if (!isScreenOpen(id)) s->closed();
  updateCursorMode(-1);
}

void ScreenManager::closeScreenWithFade(int32_t id) {
  if (!validId(id) || stack_.empty() || !isScreenOpen(id)) return;
  Screen* s = screens_[id].get();
  // popScreenNow and this method hand over to each other on opposite answers of the same test, so
  // the two cannot call each other in a loop.
  if (!fadesOnClose(*s)) {
    popScreenNow(id, false);
    return;
  }
  // A fade already running is left alone, so beginClose is not run a second time.
  if (s->state == kScreenClosing) return;
  s->beginClose();
  // The closing screen stays on the stack to be drawn but no longer counts for the cursor. If it
  // was the only one open and the third-person setting is 0, the cursor hides and mouse look
  // returns as the fade starts, not when it ends.
  updateCursorMode(id);
}

void ScreenManager::closeAllScreens() {
  core::recordCall("closeAllScreens");
  // A screen's close may open or close others: each is taken off first.
  while (!stack_.empty()) {
    Screen* s = stack_.front();
    stack_.erase(stack_.begin());
    s->beginClose();
  }
  updateCursorMode(-1);
}

bool ScreenManager::dispatchKeyToScreens(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam) {
  if (!interfaceExists_) return true;
  // Handlers may push or pop screens: the stack is read by index at each step.
  for (size_t i = 0; i < stack_.size(); ++i) {
    Screen* s = stack_[i];
    // A modal screen ends the walk even when its handler answers false, so nothing beneath it sees
    // the key.
    if (s->onKey(window, message, wParam, lParam) || s->modal) return true;
  }
  return false;
}

bool ScreenManager::dispatchMouseToScreens(uint32_t event, uint32_t position) {
  if (!interfaceExists_) return true;
  // Both halves are read as unsigned: 0x01900280 gives x 640 and y 400, and a coordinate can never
  // be negative.
  const ControlPoint p{static_cast<int32_t>(position & 0xFFFFu), static_cast<int32_t>(position >> 16)};
  for (size_t i = 0; i < stack_.size(); ++i) {
    Screen* s = stack_[i];
    if (s->onMouse(event, p) || s->modal) return true;
  }
  return false;
}

// Unlike keys and mouse events, this reaches every open screen, below a modal one as well.
void ScreenManager::broadcastInputFocus(bool hasFocus) {
  for (size_t i = 0; i < stack_.size(); ++i) stack_[i]->inputFocus(hasFocus);
}

void ScreenManager::refreshCursorMode(int32_t ignoredId) {
  core::recordCallf("refreshCursorMode %d", ignoredId);
  updateCursorMode(ignoredId);
}

// The third-person setting forces a visible cursor and no mouse look. Without it, one screen that
// wants the cursor is enough to show it, and one that does not let mouse look through is enough to
// stop it. The two are separate: a screen may show the cursor and keep mouse look on. With an
// empty stack the cursor is hidden and mouse look is on.
void ScreenManager::updateCursorMode(int32_t ignoredId) {
  lastCursorMode_ = ignoredId;
  const bool thirdPerson = core::gConfig().getConfigInt(cfg::k3rdPersonCamera) != 0;
  bool wantsCursor = false, blocksMouseLook = false;
  for (const Screen* s : stack_) {
    if (s->id == ignoredId) continue;
    wantsCursor = wantsCursor || s->wantsCursor;
    blocksMouseLook = blocksMouseLook || !s->mouseLookPassThrough;
  }
  cursorVisible_ = thirdPerson || wantsCursor;
  setSystemCursor();
  auto& input = gInputMap();
  if (!thirdPerson && !blocksMouseLook) {
    input.mouseLook = true;
    // Done at each recount that leaves mouse look on, not just when it switches on.
    input.centreCursor();
  } else {
    input.mouseLook = false;
  }
}

void ScreenManager::applyCursor() {
  core::recordCall("applyCursor");
  setSystemCursor();
}

// A null handle shows no cursor. setCursorVisible only stores the flag, which takes effect when
// this next runs.
void ScreenManager::setSystemCursor() { platform::win().setCursor(cursorVisible_ ? arrowCursor_ : nullptr); }

bool ScreenManager::drawScreens() {
  core::recordCall("drawScreens");
  if (stack_.empty()) return true;
  render::RendererBase* r = render::gRenderer;
  // Leaves the interface out of a requested screenshot when the setting asks for it; skipping
  // counts as success.
  if (r && r->screenshotRequested && core::gConfig().getConfigInt(cfg::kNoscreenshotclutter) != 0) return true;
  int32_t savedCull = 0;
  bool savedWireframe = false;
  if (r) {
    // Cull mode and wireframe are saved and put back, but depth is not: it is turned on at the end
    // whatever it was before.
    r->setDepthEnabled(0);
    savedCull = r->cullMode;
    if (savedCull != 0) r->setCullMode(0);
    savedWireframe = r->wireframe != 0;
    if (savedWireframe) r->setWireframe(false);
    // A frame already begun by the caller is drawn into as it is.
    if (!r->isInScene()) {
      int32_t status = 0;
      r->beginFrame(&status);
      if (status != 0) {
        // No frame to draw into: a lost device skips the interface this
        // frame, anything else fails it.
        r->setDepthEnabled(1);
        if (savedCull != 0) r->setCullMode(savedCull);
        if (savedWireframe) r->setWireframe(true);
        return status == 1;
      }
    }
  }
  // Oldest first; a screen whose fade ends removes itself during its draw,
  // so the stack is read again at each step.
  for (size_t i = stack_.size(); i-- > 0;) {
    // Several screens may leave during one draw. If three shrink to one while i is 2, then i = 1
    // is skipped here and i = 0 is still drawn.
    if (i >= stack_.size()) continue;
    Screen* s = stack_[i];
    s->update();
    // update may have changed the stack, so the screen is drawn only if it still stands at this
    // index.
    if (i < stack_.size() && stack_[i] == s) s->draw();
  }
  if (r) {
    r->setDepthEnabled(1);
    if (savedCull != 0) r->setCullMode(savedCull);
    if (savedWireframe) r->setWireframe(true);
  }
  return true;
}

}  // namespace ui

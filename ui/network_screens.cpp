/*
 * Drives the multiplayer screens, which pass control along by popping themselves and pushing the
 * next one. The menu leads to the game name or, through the address dialog, to the connecting
 * screen; Cancel and Back lead the other way. Dialog replies arrive in dialogResult(), where a
 * value constant tells which question was answered. The layout, logo, click and switching helpers
 * at the top are shared, and control 0 is the logo on the two screens that call setLogo().
 */
#include "ui/network_screens.h"

#include <string>

#include "core/config_table.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/edit_box.h"
#include "ui/interface_clock.h"
#include "ui/ip_address_screen.h"
#include "ui/list_box.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint32_t kButtonKind = 1;
constexpr uint32_t kEditKind = 3;
constexpr uint32_t kListKind = 5;
constexpr uint32_t kPictureKind = 6;
constexpr int32_t kMainMenuScreen = 0;
constexpr float kRefreshSeconds = 5.0f;
// Dialog values: the IP join, the game name's message, the password.
constexpr uint32_t kIpJoinValue = 5;
// Also the value on which ConnectingScreen::dialogResult() asks for a password.
constexpr uint32_t kNameMessageValue = 4;
constexpr uint32_t kPasswordValue = 7;

const LayoutRecord kMultiplayerLayout[] = {
    {0, kButtonKind, 0, 50, 20, 1024, 220, nullptr, nullptr},
    {1, kButtonKind, 3, 382, 300, 642, 380, u"Create Game", nullptr},
    {2, kButtonKind, 3, 382, 400, 642, 480, u"Find Game", nullptr},
    {3, kButtonKind, 3, 382, 600, 642, 680, u"IP Join", nullptr},
    {4, kButtonKind, 3, 32, 640, 160, 736, u"Back", nullptr},
};

// Controls are looked up by id, not by row: Cancel is 4 and stands before Ok, which is 3.
const LayoutRecord kGameNameLayout[] = {
    {0, kPictureKind, 3, 50, 20, 1024, 220, u"Server", nullptr},
    {1, kPictureKind, 2, 332, 100, 407, 128, u"Game name", nullptr},
    {2, kEditKind, 1, 412, 85, 712, 135, nullptr, nullptr},
    {4, kButtonKind, 3, 32, 640, 160, 736, u"Cancel", nullptr},
    {3, kButtonKind, 3, 863, 640, 991, 736, u"Ok", nullptr},
};

const LayoutRecord kServerListLayout[] = {
    {0, kListKind, 0, 20, 20, 1004, 600, nullptr, nullptr},
    {1, kButtonKind, 3, 32, 640, 160, 736, u"Cancel", nullptr},
    {2, kButtonKind, 3, 863, 640, 991, 736, u"Join", nullptr},
};

const LayoutRecord kStatusTextLayout[] = {
    {0, kPictureKind, 3, 256, 284, 768, 484, nullptr, nullptr},
};

const LayoutRecord kConnectingLayout[] = {
    {0, kButtonKind, 0, 50, 20, 1024, 220, nullptr, nullptr},
    {1, kPictureKind, 3, 0, 300, 1024, 340, u"Connecting", nullptr},
};

// Taking the table by reference lets N come from the array itself, so the returned count follows
// when a row is added. Either output pointer may be null.
template <size_t N>
uint32_t describeTable(int32_t id, const LayoutRecord (&table)[N], int32_t* outLayoutId,
                       const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = id;
  if (outTable) *outTable = table;
  return static_cast<uint32_t>(N);
}

// The logo stands as a disabled button with one picture for both states.
void setLogo(Screen& screen) {
  // The logo must be control 0 of the screen's table, and of a kind that asButton() accepts;
  // otherwise nothing happens.
  if (Button* logo = asButton(screen.findControl(0))) {
    logo->setButtonTextures(u"ulvaxlogo.tex", u"ulvaxlogo.tex");
    logo->setHiddenDisabled(false, true);
  }
}

// A left press on a button of the screen: pressed, its sound played.
bool clicked(Screen& screen, uint16_t id, uint32_t event, ControlPoint p) {
  // A miss has no side effects, so callers can chain several calls with else-if and at most one
  // button answers a press.
  if (event != 0) return false;
  Button* b = asButton(screen.findControl(id));
  if (!b || !b->clickTest(p, false)) return false;
  pressButton(b);
  return true;
}

// Callers pass their own id by value, so nothing is read from the old screen after it has been
// popped.
void switchScreens(int32_t from, int32_t to) {
  gScreenManager().popScreen(from, false);
  gScreenManager().pushScreen(to);
}

// ASCII letters, digits, space and underscore only; accented letters and punctuation are refused.
bool nameCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ' || c == u'_';
}

}  // namespace

// ---- 8: the multiplayer menu ----

MultiplayerMenuScreen::MultiplayerMenuScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t MultiplayerMenuScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  return describeTable(kMultiplayerMenuScreen, kMultiplayerLayout, outLayoutId, outTable);
}

void MultiplayerMenuScreen::open() {
  Screen::open();
  setLogo(*this);
}

bool MultiplayerMenuScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return fadeMode != kFadingOut; }

bool MultiplayerMenuScreen::onMouse(uint32_t event, ControlPoint p) {
  // No button answers during the fade-out, so a second click can't switch screens again.
  if (fadeMode == kFadingOut) return false;
  hoverTime = 0.0f;
  if (clicked(*this, 1, event, p)) {
    switchScreens(id, kGameNameScreen);
  } else if (clicked(*this, 2, event, p)) {
    // Finding games needs a transport: the button only answers.
  } else if (clicked(*this, 3, event, p)) {
    // The dialog's reply comes back to dialogResult() with this value, and only there does the
    // screen change.
    showIpAddressDialog(this, kIpJoinValue);
  } else if (clicked(*this, 4, event, p)) {
    switchScreens(id, kMainMenuScreen);
  }
  return true;
}

void MultiplayerMenuScreen::dialogResult(int32_t kind, uint32_t value, int32_t result) {
  // Result 1 is the confirmation; with another result the menu simply stays.
  if (kind == 1 && value == kIpJoinValue && result == 1) switchScreens(id, kConnectingScreen);
}

// ---- 9: the game name ----

GameNameScreen::GameNameScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t GameNameScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  return describeTable(kGameNameScreen, kGameNameLayout, outLayoutId, outTable);
}

// The controls exist only after Screen::create(), so the title colour and the edit box limits are
// set after it. The name can hold 32 characters.
bool GameNameScreen::create() {
  if (!Screen::create()) return false;
  if (PictureControl* title = asPicture(findControl(0))) {
    static constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) title->textColour[i] = kBlue[i];
    title->pictureOnlyWithoutText = 1;
  }
  if (EditBox* name = asEditBox(findControl(2))) {
    name->setEditBackground(u"editarea.tex");
    name->inset = 15;
    name->maxLength = 32;
  }
  return true;
}

// Works on WM_CHAR, which carries the finished character with shift and keyboard layout applied;
// other key messages are reported as handled and change nothing.
bool GameNameScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message != platform::WM_CHAR) return true;
  EditBox* name = asEditBox(findControl(2));
  if (!name) return true;
  const char16_t c = static_cast<char16_t>(wParam);
  // WM_CHAR delivers Backspace as character 8, which nameCharacter() would refuse, so it is tested
  // first.
  if (c == 8) {
    name->backspace();
  } else if (nameCharacter(c)) {
    name->typeChar(c);
  }
  return true;
}

bool GameNameScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (clicked(*this, 4, event, p)) {
    switchScreens(id, kMultiplayerMenuScreen);
    return true;
  }
  // Ok is tested by hand and not with clicked(), which would press the button and play its sound
  // even for a name that is then refused.
  Button* ok = asButton(findControl(3));
  if (event != 0 || !ok || !ok->clickTest(p, false)) return true;
  const EditBox* name = asEditBox(findControl(2));
  // A missing edit box counts as an empty name.
  const std::u16string text = name ? name->text : std::u16string();
  // An empty name is refused along with one of spaces, since neither has a character to find. A
  // name such as " a" passes, and its leading space is not trimmed.
  if (text.find_first_not_of(u' ') != std::u16string::npos) {
    pressButton(ok);
    gScreenManager().popScreen(id, false);
    // Game type 1 marks this path; New Game on the main menu writes 0. The name itself is used
    // only for the check above.
    core::gConfig().setConfigInt(cfg::kGameType, 1);
  } else {
    showMessageDialog(this, kNameMessageValue, u"Game name cannot be all spaces");
  }
  return true;
}

// ---- 10: the server list ----

ServerListScreen::ServerListScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t ServerListScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  return describeTable(kServerListScreen, kServerListLayout, outLayoutId, outTable);
}

// The list is emptied on opening and again when closing begins, so entries from an earlier visit
// never show.
void ServerListScreen::open() {
  Screen::open();
  refreshTimer = kRefreshSeconds;
  if (ListBox* list = asListBox(findControl(0))) list->clearItems(false);
}

void ServerListScreen::beginClose() {
  Screen::beginClose();
  if (ListBox* list = asListBox(findControl(0))) list->clearItems(false);
}

void ServerListScreen::update() {
  Screen::update();
  refreshTimer -= gInterfaceClock().realDelta;
  // Restarts from the full 5 s, so the overshoot of a long frame is not carried into the next
  // period.
  if (refreshTimer < 0.0f) refreshTimer = kRefreshSeconds;
}

bool ServerListScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (clicked(*this, 1, event, p)) {
    switchScreens(id, kMultiplayerMenuScreen);
  } else if (clicked(*this, 2, event, p)) {
    const ListBox* list = asListBox(findControl(0));
    // A negative selection means that no row is chosen. The message uses value 0, which
    // dialogResult() ignores, so closing it leaves the list open.
    if (!list || list->selected < 0) showMessageDialog(this, 0, u"Please select a server first");
  }
  return true;
}

void ServerListScreen::dialogResult(int32_t kind, uint32_t value, int32_t result) {
  // Only a confirmed password dialog goes on; replies to other dialogs end here.
  if (kind != 1 || value != kPasswordValue || result != 1) return;
  // The password would go with the join request; there is none to send.
  (void)dialogText();
  switchScreens(id, kConnectingScreen);
}

// ---- 11: a status text ----

StatusTextScreen::StatusTextScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t StatusTextScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  return describeTable(kStatusTextScreen, kStatusTextLayout, outLayoutId, outTable);
}

// Reports input as handled while the text is up, and stops doing so once the fade-out begins.
bool StatusTextScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return fadeMode != kFadingOut; }
bool StatusTextScreen::onMouse(uint32_t, ControlPoint) { return fadeMode != kFadingOut; }

// ---- 12: connecting ----

ConnectingScreen::ConnectingScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t ConnectingScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  return describeTable(kConnectingScreen, kConnectingLayout, outLayoutId, outTable);
}

void ConnectingScreen::open() {
  Screen::open();
  setLogo(*this);
}

bool ConnectingScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return fadeMode != kFadingOut; }
bool ConnectingScreen::onMouse(uint32_t, ControlPoint) { return fadeMode != kFadingOut; }

// Three dialog values steer this screen: 1 goes back to the multiplayer menu, 4 opens the password
// prompt and 7 is that prompt's own reply. The result is not looked at, so confirming and
// cancelling take the same path.
void ConnectingScreen::dialogResult(int32_t kind, uint32_t value, int32_t) {
  if (kind != 1) return;
  if (value == 1) {
    switchScreens(id, kMultiplayerMenuScreen);
  } else if (value == kNameMessageValue) {
    // The reply returns to this same method with kPasswordValue.
    showTextInputDialog(this, kPasswordValue, u"Enter password for game");
  } else if (value == kPasswordValue) {
    // Read as the join would read it, then dropped: nothing is sent.
    (void)dialogText();
  }
}

// Replaces the "Connecting" text from the layout; without control 1 the call does nothing.
void ConnectingScreen::setStatusText(const char16_t* text) {
  if (Control* status = findControl(1)) status->setText(text, -1);
}

}  // namespace ui

/*
 * Runs the front menu, from its first layout to the hand-over to the next screen. Key and mouse
 * events go through noteInput(), which restarts the idle timer and turns a running fade around;
 * update() moves that fade on each frame using fadeState, idleTimer and fadeClock. A click that
 * leaves the menu stores its target in nextScreen and starts the close, and closed() pushes the
 * target afterwards. Options and the dialogs open while the menu stays, and the exit question
 * answers through dialogResult().
 */
#include "ui/main_menu_screen.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/interface_clock.h"
#include "ui/pause_screen.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr int32_t kCreationScreen = 1;
constexpr int32_t kLoadGameScreen = 6;
// Despite the name, open() gives this to the backdrop as texV; the title gets 1.0. It equals
// 684/1024.
constexpr float kTitleV = 0.66796875f;

const LayoutRecord kMainMenuLayout[] = {
    {kMenuBackdrop, 9, 0, 0, 0, 1024, 768, nullptr, nullptr},
    {kMenuTitle, 9, 0, 10, 50, 1014, 306, nullptr, nullptr},
    {kMenuNewGame, 1, 3, 402, 420, 622, 460, u"New Game", nullptr},
    {kMenuLoadGame, 1, 3, 402, 480, 622, 520, u"Load Game", nullptr},
    {kMenuMultiplayer, 1, 3, 402, 540, 622, 580, u"Multiplayer", u"Not available in this version"},
    {kMenuOptions, 1, 3, 402, 600, 622, 640, u"Options", nullptr},
    {kMenuQuit, 1, 3, 402, 660, 622, 700, u"Quit", nullptr},
    {kMenuCredits, 9, 0, 0, 0, 1024, 768, nullptr, nullptr},
    {kMenuCreditsBack, 1, 3, 392, 670, 632, 720, u"Back", nullptr},
    {kMenuVersion, 9, 1, 5, 743, 300, 768, u"Version 0.1.1.0", nullptr},
    {kMenuLogo, 1, 0, 640, 752, 1024, 768, nullptr, nullptr},
};

// Only these follow the idle fade. The logo, the version text and the credits controls keep their
// own alpha.
constexpr uint16_t kFadingButtons[] = {kMenuNewGame, kMenuLoadGame, kMenuMultiplayer, kMenuOptions, kMenuQuit};

void setPicture(Screen& s, uint16_t id, const char16_t* texture, float u, float v) {
  PictureControl* p = asPicture(s.findControl(id));
  if (!p) return;
  p->setTexture(texture);
  p->texU = u;
  p->texV = v;
}

// Hidden and disabled change together, so a control taken out of sight is not left enabled.
void setShown(Screen& s, uint16_t id, bool shown) {
  if (Control* c = s.findControl(id)) c->setHiddenDisabled(!shown, !shown);
}

}  // namespace

MainMenuScreen::MainMenuScreen() {
  noFade = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t MainMenuScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kMainMenuScreenId;
  if (outTable) *outTable = kMainMenuLayout;
  return static_cast<uint32_t>(std::size(kMainMenuLayout));
}

// The version text is restyled here because findControl() needs the controls that
// createFromLayout() makes. All four colour components become 1, opaque white.
bool MainMenuScreen::create() {
  if (!createFromLayout()) return false;
  if (PictureControl* version = asPicture(findControl(kMenuVersion))) {
    version->pictureOnlyWithoutText = 1;
    for (float& c : version->textColour) c = 1.0f;
  }
  return true;
}

// Resets the whole fade, so a menu that was left faded out comes back with visible buttons and a
// full 15 s of idle time. fadeClock must be exactly 0 here, because update() takes that value as
// the sign to load the fade length.
void MainMenuScreen::open() {
  Screen::open();
  fadeState = kMenuShown;
  idleTimer = kMenuIdleSeconds;
  flags[0] = flags[1] = 0;
  fadeClock = 0.0f;
  setButtonAlpha(1.0f);

  setPicture(*this, kMenuBackdrop, u"ui-worldmapcloudy.tex", 1.0f, kTitleV);
  setPicture(*this, kMenuTitle, u"ui-velmorrow.tex", 1.0f, 1.0f);
  setPicture(*this, kMenuCredits, u"ui-credits.tex", 0.9f, 0.68359375f);
  if (Button* logo = asButton(findControl(kMenuLogo))) {
    logo->setButtonTextures(u"ui-duskfen.tex", u"ui-duskfen.tex");
    logo->texU = 1.0f;
    logo->texV = 0.375f;
  }
  showCredits(false);

  static constexpr float kOrigin[3] = {0, 0, 0}, kFront[3] = {0, 0, 1}, kTop[3] = {0, 1, 0};
  // The listener sits at the origin, facing +z with +y up.
  audio::gSoundManager().setListenerPosition(kOrigin);
  audio::gSoundManager().setListenerOrientation(kFront, kTop);
  auto& config = core::gConfig();
  config.setConfigInt(cfg::kAutoRun, 0);
  config.setConfigInt(cfg::kAttractMode, 1);
}

void MainMenuScreen::setButtonAlpha(float alpha) {
  for (uint16_t id : kFadingButtons)
    if (Control* c = findControl(id)) c->alpha = alpha;
}

// Quit (402..622 by 660..700) overlaps the credits' Back button (392..632 by 670..720), so the one
// is shown only while the other is hidden.
void MainMenuScreen::showCredits(bool show) {
  setShown(*this, kMenuCredits, show);
  setShown(*this, kMenuCreditsBack, show);
  setShown(*this, kMenuQuit, !show);
}

// fadeClock holds the visible share of the fade in seconds: it falls from 3 to 0 on the way out
// and climbs again on the way in. Alpha is the clock over 3, so 1.5 s left gives 0.5. Once faded
// out, nothing changes until noteInput() sets a new state.
void MainMenuScreen::update() {
  Screen::update();
  // Real time, so that the fade runs while the game behind is paused.
  const float dt = gInterfaceClock().realDelta;
  switch (fadeState) {
    case kMenuShown:
      // The timer runs only while the buttons are fully shown. It then stays at or below zero
      // through the fade, which is how noteInput() knows that the menu went idle.
      idleTimer -= dt;
      if (idleTimer <= 0.0f) {
        fadeState = kMenuFadingOut;
        // Only the first fade after open() finds 0 here. After a fade-in the clock still stands at
        // 3 or slightly above, say 3.02, and is used as it is; the clamp below hides the excess.
        if (fadeClock == 0.0f) fadeClock = kMenuFadeSeconds;
      }
      break;
    case kMenuFadingOut:
      fadeClock -= dt;
      if (fadeClock < 0.0f) fadeState = kMenuFadedOut;
      // The last step usually takes the clock below zero, and the clamp makes that a clean alpha
      // of 0.
      setButtonAlpha(std::clamp(fadeClock / kMenuFadeSeconds, 0.0f, 1.0f));
      break;
    case kMenuFadingIn:
      fadeClock += dt;
      if (fadeClock >= kMenuFadeSeconds) fadeState = kMenuShown;
      setButtonAlpha(std::clamp(fadeClock / kMenuFadeSeconds, 0.0f, 1.0f));
      break;
    default: break;
  }
}

// Reverses a fade without a jump: with 1.2 s left on the clock the buttons stand at alpha 0.4 and
// need another 1.8 s to return. The idle test must come before the timer is restarted, or it would
// never hold. Input during a fade-in only restarts the timer.
void MainMenuScreen::noteInput() {
  if (idleTimer <= 0.0f && fadeState != kMenuShown) {
    fadeState = kMenuFadingIn;
    // The buttons come back from where the fade left them.
    if (fadeClock < 0.0f) fadeClock = 0.0f;
  }
  idleTimer = kMenuIdleSeconds;
}

bool MainMenuScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) {
  noteInput();
  return true;
}

void MainMenuScreen::leaveFor(int32_t screen) {
  // Set before the close is requested, since closed() reads it.
  nextScreen = screen;
  gScreenManager().closeScreenWithFade(id);
}

bool MainMenuScreen::onMouse(uint32_t event, ControlPoint p) {
  noteInput();
  // Once the menu is fading out, a second click can't replace the chosen screen.
  if (fadeMode == kFadingOut) return false;
  hoverTime = 0.0f;
  if (event != 0) return true;
  Control* hit = controlAtPoint(p);
  if (!hit) return true;
  Button* button = asButton(hit);
  switch (hit->id) {
    case kMenuNewGame:
      pressButton(button);
      leaveFor(kCreationScreen);
      // Game type 0 marks this path; the game name screen writes 1 instead.
      core::gConfig().setConfigInt(cfg::kGameType, 0);
      break;
    case kMenuLoadGame:
      // Checked before leaving, so that without saves the menu stays open under the message.
      if (core::gGameFileSystem().countSavedGames() < 1) {
        showMessageDialog(this, kNoSavesMessage, u"You have no save games to load");
      } else {
        pressButton(button);
        leaveFor(kLoadGameScreen);
      }
      break;
    case kMenuMultiplayer: pressButton(button); break;
    case kMenuOptions:
      pressButton(button);
      // Pushed on top without closing the menu, so nextScreen is not involved.
      gScreenManager().pushScreen(kOptionsScreenId);
      break;
    case kMenuQuit:
      pressButton(button);
      showQuestionDialog(this, kExitQuestion, u"Exit?");
      break;
    case kMenuLogo:
      pressButton(button);
      showCredits(true);
      break;
    case kMenuCreditsBack:
      pressButton(button);
      showCredits(false);
      break;
    default: break;
  }
  return true;
}

// Only a confirmed exit question passes. The reply to the no-saves message carries value 4 and is
// dropped here.
void MainMenuScreen::dialogResult(int32_t kind, uint32_t value, int32_t result) {
  if (kind != 1 || value != kExitQuestion || result != 1) return;
  // A screen chosen earlier must not open behind the exit screen.
  nextScreen = -1;
  gScreenManager().closeScreenWithFade(id);
  platform::win().sendMessage(core::gMainWindow, platform::WM_CLOSE, 0, 0);
}

// nextScreen is not cleared after the push, so code that closes the menu for good must set it to
// -1 first, as dialogResult() does.
void MainMenuScreen::closed() {
  Screen::closed();
  if (nextScreen != -1) gScreenManager().pushScreen(nextScreen);
}

}  // namespace ui

/*
 * Provides three screens built from fixed layout tables: a parchment with four choices, a
 * parchment message with an Ok button, and a status screen with a logo. For each, describe
 * supplies the table from which the controls are made. The text setters may be called before a
 * screen is first shown, as they create the controls when needed. The two parchment screens close
 * themselves on input; the status screen does not.
 */
#include "ui/parchment_screens.h"

#include "audio/ui_sound_table.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint32_t kLeftPress = 0;
constexpr uint32_t kLeftRelease = 1;

// Id 0 is the background and ids 1 to 4 are the choices, stacked 110 apart. The mouse handler and
// setChoice both rely on this numbering.
const LayoutRecord kChoiceLayout[] = {
    {0, 9, 0, 0, 0, 512, 570, nullptr, nullptr},    {1, 1, 5, 40, 40, 460, 130, nullptr, nullptr},
    {2, 1, 5, 40, 150, 460, 240, nullptr, nullptr}, {3, 1, 5, 40, 260, 460, 350, nullptr, nullptr},
    {4, 1, 5, 40, 370, 460, 460, nullptr, nullptr},
};

constexpr uint16_t kParchment = 1;
constexpr uint16_t kOk = 0;
const LayoutRecord kMessageLayout[] = {
    {kParchment, 6, 4, 0, 0, 512, 570, nullptr, nullptr},
    {kOk, 1, 3, 224, 498, 288, 530, u"Ok", nullptr},
};

constexpr uint16_t kLogo = 0;
constexpr uint16_t kStatus = 1;
const LayoutRecord kEnteringLayout[] = {
    {kLogo, 1, 0, 50, 20, 1024, 220, nullptr, nullptr},
    {kStatus, 6, 3, 0, 300, 1024, 340, u"Entering Game", nullptr},
};

void setPictureTexture(Screen& s, uint16_t id, const char16_t* name) {
  if (PictureControl* p = asPicture(s.findControl(id))) p->setTexture(name);
}

}  // namespace

uint32_t ParchmentChoiceScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kParchmentChoiceScreenId;
  if (outTable) *outTable = kChoiceLayout;
  return static_cast<uint32_t>(std::size(kChoiceLayout));
}

bool ParchmentChoiceScreen::create() {
  // The controls must exist before the texture is set, because setPictureTexture looks the picture
  // up by id and does nothing when it is not found.
  if (!createFromLayout()) return false;
  setPictureTexture(*this, 0, u"ui-parchment.tex");
  return true;
}

bool ParchmentChoiceScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return true; }

bool ParchmentChoiceScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  // Only the press acts; it closes the screen at once, without waiting for the release.
  if (event != kLeftPress) return true;
  for (uint16_t which = 1; which <= 4; ++which) {
    Control* c = findControl(which);
    if (!c || !c->clickTest(p, false)) continue;
    audio::playUiSound(audio::kUiButtonPush);
    gScreenManager().popScreen(id, false);
    break;
  }
  return true;
}

void ParchmentChoiceScreen::setChoice(int32_t index, const char16_t* text, int32_t count, uint8_t flagA, uint8_t flagB,
                                      uint16_t value) {
  // Anything but 0 to 3 is ignored, which protects the array of choices.
  if (index < 0 || index > 3) return;
  choices[index] = {flagA, flagB, value};
  if (!created) create();
  // Index 2 belongs to button id 3, since id 0 is the parchment.
  if (Control* button = findControl(static_cast<uint16_t>(index + 1))) button->setText(text, count);
}

ParchmentMessageScreen::ParchmentMessageScreen() {
  noFade = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t ParchmentMessageScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kParchmentMessageScreenId;
  if (outTable) *outTable = kMessageLayout;
  return static_cast<uint32_t>(std::size(kMessageLayout));
}

bool ParchmentMessageScreen::create() {
  if (!createFromLayout()) return false;
  if (PictureControl* parchment = asPicture(findControl(kParchment))) {
    parchment->setTexture(u"ui-parchment.tex");
    parchment->disabled = 1;
    parchment->textInset = 40;
  }
  if (Control* ok = findControl(kOk)) ok->font = 1;
  return true;
}

void ParchmentMessageScreen::open() {
  Screen::open();
  // Cleared so that a release closes the screen only after a press on Ok in this showing.
  okPressed = 0;
}

bool ParchmentMessageScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  // Space arrives as a character and Escape as a key press, hence the two message kinds.
  if ((message == platform::WM_CHAR && wParam == 32) ||
      (message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE))
    gScreenManager().popScreen(id, false);
  return true;
}

bool ParchmentMessageScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (event == kLeftPress) {
    // The press only arms the closing. Once armed, the next release closes the screen wherever the
    // pointer is, as its position is not tested again.
    if (Button* ok = asButton(findControl(kOk)); ok && ok->clickTest(p, false)) {
      okPressed = 1;
      pressButton(ok);
    }
  } else if (event == kLeftRelease && okPressed) {
    // Closed on the release, so that the release does not reach what lies below.
    gScreenManager().popScreen(id, false);
  }
  return true;
}

void ParchmentMessageScreen::setParchmentText(const char16_t* text) {
  // Without this a text set before the first showing would find no control and be lost.
  if (!created) create();
  if (Control* parchment = findControl(kParchment)) parchment->setText(text, -1);
}

uint32_t EnteringGameScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kEnteringGameScreenId;
  if (outTable) *outTable = kEnteringLayout;
  return static_cast<uint32_t>(std::size(kEnteringLayout));
}

void EnteringGameScreen::open() {
  Screen::open();
  // The logo is a button used as a picture: both textures are the same, and it is disabled so that
  // it stays passive.
  if (Button* logo = asButton(findControl(kLogo))) {
    logo->setButtonTextures(u"ulvaxlogo.tex", u"ulvaxlogo.tex");
    logo->hidden = 0;
    logo->disabled = 1;
  }
}

// Gives false only while the screen fades out; mouse events get true at any time.
bool EnteringGameScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return fadeMode != kFadingOut; }

bool EnteringGameScreen::onMouse(uint32_t, ControlPoint) { return true; }

void EnteringGameScreen::setStatusText(const char16_t* text) {
  // Creates the controls first, so the status can be set before the screen is opened.
  if (!created) create();
  if (Control* status = findControl(kStatus)) status->setText(text, -1);
}

}  // namespace ui

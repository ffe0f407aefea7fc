/*
 * Runs the screen on which a new character gets its class and name. create() builds the controls
 * from the layout table, open() resets the choice, and onKey() and onMouse() lead to
 * chooseClass(), play() and leaveFor(). The last two record the follow-up screen in nextScreen
 * before asking the screen manager to close this one, and closed() then pushes it. play()
 * validates the input first, then changes the game through the installed seams object and the
 * local player's unit, with saving as the last step.
 */
#include "ui/character_creation_screen.h"

#include <cwctype>

#include "audio/ui_sound_table.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/edit_box.h"
#include "ui/pause_screen.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "units/inventory.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace ui {

namespace {

constexpr int32_t kWorldMapScreen = 7;
constexpr float kClassPictureV = 0.751953125f;

// Each record gives id, control kind, style, left, top, right, bottom, text and tooltip; the
// backdrop spans 0, 0 to 1024, 768. create() and the input handlers find controls by id, so the
// ids here have to stay those of the enum.
const LayoutRecord kCreationLayout[] = {
    {kCreationBackdrop, 9, 0, 0, 0, 1024, 768, nullptr, nullptr},
    {kCreationHeading, 6, 3, 412, 20, 612, 50, u"Choose a class", nullptr},
    {kCreationDescription, 6, 5, 128, 515, 896, 555, u"Class description", nullptr},
    {kCreationWarrior, 1, 0, 150, 90, 480, 490, nullptr, u"Warrior"},
    {kCreationWizard, 1, 0, 544, 90, 874, 490, nullptr, u"Wizard"},
    {kCreationNameLabel, 6, 2, 262, 590, 467, 630, u"Character name", nullptr},
    {kCreationName, 3, 1, 472, 580, 722, 630, nullptr, nullptr},
    {kCreationKeyboard, 6, 0, 396, 630, 652, 758, nullptr, nullptr},
    {kCreationBack, 1, 3, 32, 720, 160, 760, u"Back", nullptr},
    {kCreationPlay, 1, 3, 863, 720, 991, 760, u"Play", nullptr},
};

constexpr char16_t kWarriorText[] =
    u"Warrior : Master of weapons and combat\nImproved melee defense and health regeneration";
constexpr char16_t kWizardText[] = u"Wizard : Master of elemental magic\nImproved ranged defense and mana regeneration";

CharacterCreationSeams gDefaultSeams;
// Not owned: an installed object has to stay alive until it is replaced. The pointer is never
// null, because setCharacterCreationSeams() swaps null for the default, so the getter can
// dereference it unchecked.
CharacterCreationSeams* gSeams = &gDefaultSeams;

// An empty string counts as blank too, since the search then also yields npos.
bool onlyBlanks(const std::u16string& text) { return text.find_first_not_of(u' ') == std::u16string::npos; }

// Control characters fail this test, so the WM_CHAR that comes with Return (13) or Escape (27)
// adds nothing to the name. What counts as a letter depends on the C locale in force.
bool typeable(char16_t c) { return c == u' ' || std::iswalnum(static_cast<wint_t>(c)) != 0; }

// Accepts null, so callers can pass the result of a lookup straight in.
void setButtonPictures(Button* b, const char16_t* normal, const char16_t* pressed) {
  if (!b) return;
  b->setButtonTextures(normal, pressed);
  b->texU = 1.0f;
  b->texV = kClassPictureV;
}

}  // namespace

void setCharacterCreationSeams(CharacterCreationSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }
CharacterCreationSeams& characterCreationSeams() { return *gSeams; }

CharacterCreationScreen::CharacterCreationScreen() {
  noFade = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t CharacterCreationScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kCharacterCreationScreenId;
  if (outTable) *outTable = kCreationLayout;
  return static_cast<uint32_t>(std::size(kCreationLayout));
}

bool CharacterCreationScreen::create() {
  // The lookups below need the controls to exist, so a failed build ends here.
  if (!createFromLayout()) return false;
  if (PictureControl* backdrop = asPicture(findControl(kCreationBackdrop))) {
    backdrop->setTexture(u"ui-worldmapcloudy.tex");
    backdrop->texV = 0.66796875f;
  }
  if (PictureControl* heading = asPicture(findControl(kCreationHeading))) {
    heading->font = 2;
    heading->textShadow = 1;
    const float navy[4] = {0, 0, 0.5f, 1};
    std::copy(navy, navy + 4, heading->shadowColour);
  }
  for (uint16_t textOnly : {kCreationHeading, kCreationDescription, kCreationNameLabel})
    if (PictureControl* p = asPicture(findControl(textOnly))) p->pictureOnlyWithoutText = 1;
  if (PictureControl* keyboard = asPicture(findControl(kCreationKeyboard))) {
    keyboard->setTexture(u"ui-keyboard.tex");
    keyboard->setHiddenDisabled(true, true);
  }
  if (EditBox* edit = asEditBox(findControl(kCreationName))) {
    edit->maxLength = static_cast<int32_t>(kCharacterNameMax);
    edit->inset = 15;
    edit->setEditBackground(u"editarea.tex");
  }
  setButtonPictures(asButton(findControl(kCreationWarrior)), u"ui-warrior.tex", u"ui-warriorselected.tex");
  setButtonPictures(asButton(findControl(kCreationWizard)), u"ui-wizard.tex", u"ui-wizardselected.tex");
  return true;
}

void CharacterCreationScreen::open() {
  chosenClass = -1;
  Screen::open();
  // Replaces the layout's placeholder text until chooseClass() supplies a real description.
  if (Control* description = findControl(kCreationDescription)) description->setText(u" ", -1);
  if (Control* edit = findControl(kCreationName)) edit->clearText();
}

void CharacterCreationScreen::update() {
  Screen::update();
  // Repeated on each update, so the keyboard picture goes back to hidden if something has shown it
  // since create().
  if (Control* keyboard = findControl(kCreationKeyboard)) keyboard->setHiddenDisabled(true, true);
  if (chosenClass == -1) return;
  // The pressed look follows chosenClass: with 137 chosen the warrior button gets 0 and the wizard
  // button 1, so picking one class releases the other.
  if (Button* warrior = asButton(findControl(kCreationWarrior))) warrior->pressed = chosenClass == kWarriorClassId;
  if (Button* wizard = asButton(findControl(kCreationWizard))) wizard->pressed = chosenClass == kWizardClassId;
}

std::u16string CharacterCreationScreen::name() const {
  const Control* edit = findControl(kCreationName);
  // Without the edit box the name is empty, which play() turns away like a blank one.
  return edit ? edit->text : std::u16string();
}

bool CharacterCreationScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  // Input is refused during a fade-out, so Play or Back cannot run a second time while the screen
  // is going away.
  if (fadeMode == kFadingOut) return false;
  EditBox* edit = asEditBox(findControl(kCreationName));
  if (message == platform::WM_CHAR && edit) {
    const auto c = static_cast<char16_t>(wParam);
    if (c == 8) edit->backspace();
    else if (typeable(c)) edit->typeChar(c);
  } else if (message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE) {
    audio::playUiSound(audio::kUiButtonPush);
    leaveFor(kMainMenuScreenId);
  } else if (message == platform::WM_KEYDOWN && wParam == platform::VK_RETURN) {
    play();
  }
  return true;
}

bool CharacterCreationScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  hoverTime = 0.0f;
  if (event != 0) return true;
  Control* hit = controlAtPoint(p);
  if (!hit) return true;
  switch (hit->id) {
    case kCreationWarrior: chooseClass(kWarriorClassId); break;
    case kCreationWizard: chooseClass(kWizardClassId); break;
    case kCreationBack:
      pressButton(asButton(hit));
      leaveFor(kMainMenuScreenId);
      break;
    case kCreationPlay: play(); break;
    default: break;
  }
  return true;
}

void CharacterCreationScreen::chooseClass(int32_t unitType) {
  chosenClass = unitType;
  if (Control* description = findControl(kCreationDescription))
    description->setText(unitType == kWarriorClassId ? kWarriorText : kWizardText, -1);
  audio::playUiSound(audio::kUiButtonPush);
}

void CharacterCreationScreen::leaveFor(int32_t screen) {
  // Has to be set before the close request, because closed() reads it to decide what to push.
  nextScreen = screen;
  gScreenManager().closeScreenWithFade(id);
}

void CharacterCreationScreen::play() {
  audio::playUiSound(audio::kUiButtonPush);
  // Each of the four checks below returns before anything is changed and leaves the screen open
  // under a dialog, so the player can correct the entry and press Play again.
  const std::u16string typed = name();
  // A name of blanks only is no name.
  if (onlyBlanks(typed)) {
    showMessageDialog(this, kCreationMessage, u"Please enter a name");
    return;
  }
  if (chosenClass == -1) {
    showMessageDialog(this, kCreationMessage, u"Please select a class");
    return;
  }
  // Typeable is not always savable ("CON"): the file layer's refusal is
  // shown here, before anything of the game changes.
  if (!core::isAcceptableCharacterName(typed.c_str())) {
    // The refusal goes in as an argument and not as the format, so a percent sign in it is not
    // read as a conversion.
    showMessageDialog(this, kCreationMessage, u"%s", core::characterNameRefusal(typed.c_str()).c_str());
    return;
  }
  if (core::gGameFileSystem().savedGameExists(typed.c_str())) {
    showMessageDialog(this, kCreationMessage, u"Player name already exists.\nPlease choose a new name");
    return;
  }
  // Type and name are held in locals, so the steps after the close request do not depend on the
  // screen's own fields.
  const int32_t unitType = chosenClass;
  CharacterCreationSeams& game = characterCreationSeams();
  // Only game type 0 hands class and name to the seams and goes on to the world map. With other
  // types the unit below is still converted, and the item and save calls still run.
  if (core::gConfig().getConfigInt(cfg::kGameType) == 0) {
    game.setPlayerClassAndName(unitType, typed.c_str());
    nextScreen = kWorldMapScreen;
  } else {
    // Outside a new single-player game nothing opens after this screen.
    nextScreen = -1;
  }
  gScreenManager().closeScreenWithFade(id);

  if (units::Unit* player = units::gUnitTable().unitAt(units::unitServices().localPlayerId())) {
    // The inventory is emptied before giveStartingItems() runs; the other way round the new items
    // would be lost. Without a local player unit this block is skipped, but the seams calls after
    // it still run.
    units::clearInventory(player);
    player->changeUnitType(unitType);
    player->setUnitDisplayName(typed.c_str());
  }
  game.giveStartingItems(unitType);
  // Comes after the items are given and before the save, so that changes carried by messages can
  // be handled before the game is written.
  game.pumpSessionMessages();
  game.saveCurrentGame();
}

void CharacterCreationScreen::closed() {
  Screen::closed();
  // -1 is what play() leaves when nothing should follow; Back and Escape leave the main menu's id
  // here.
  if (nextScreen != -1) gScreenManager().pushScreen(nextScreen);
}

}  // namespace ui

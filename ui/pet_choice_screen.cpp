/*
 * Lets the player pick one of two pets and turns the pick into a spawn request. A left press on a
 * button records the choice, the following release pops the screen, and beginClose builds the
 * request from the player's dungeon, room, position and facing. The two flags carry the choice
 * between these steps, so the request depends on the press having come before the close.
 */
#include "ui/pet_choice_screen.h"

#include "audio/ui_sound_table.h"
#include "ui/character_panel.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "units/unit.h"
#include "units/unit_spawn_record.h"
#include "units/unit_table.h"

namespace ui {

namespace {

constexpr uint32_t kLeftPress = 0;
constexpr uint32_t kLeftRelease = 1;
constexpr uint16_t kParchment = 0;
constexpr uint16_t kColdPicture = 1;
constexpr uint16_t kFirePicture = 2;
constexpr uint16_t kColdButton = 3;
constexpr uint16_t kFireButton = 4;
// The pet stands this far from the player.
constexpr float kPetDistance = 3.0f;

// Controls are created and drawn in this order, so the parchment has to stay first or it would
// cover the pictures and buttons.
const LayoutRecord kPetLayout[] = {
    {kParchment, 9, 4, 0, 0, 512, 570, nullptr, nullptr},
    {kColdPicture, 6, 0, 50, 30, 250, 230, nullptr, nullptr},
    {kFirePicture, 6, 0, 270, 30, 470, 230, nullptr, nullptr},
    {kColdButton, 1, 5, 45, 240, 255, 310, u"Elemental cold skate", nullptr},
    {kFireButton, 1, 5, 265, 240, 475, 310, u"Elemental fire skate", nullptr},
};

void setPictureTexture(Screen& s, uint16_t id, const char16_t* name) {
  if (PictureControl* p = asPicture(s.findControl(id))) p->setTexture(name);
}

}  // namespace

uint32_t PetChoiceScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kPetChoiceScreenId;
  if (outTable) *outTable = kPetLayout;
  return static_cast<uint32_t>(std::size(kPetLayout));
}

bool PetChoiceScreen::create() {
  if (!createFromLayout()) return false;
  setPictureTexture(*this, kParchment, u"ui-parchment.tex");
  setPictureTexture(*this, kColdPicture, u"ui-petcold.tex");
  setPictureTexture(*this, kFirePicture, u"ui-petfire.tex");
  return true;
}

void PetChoiceScreen::open() {
  Screen::open();
  choiceMade = 0;
  // A choice left over from an earlier opening would let the first release close the screen, so
  // both flags start at zero.
  fireChosen = 0;
}

void PetChoiceScreen::beginClose() {
  Screen::beginClose();
  // Only a choice asks for a pet: a screen closed with the others asks for none.
  if (!choiceMade) return;
  // Cleared before the request is made, because beginClose can run twice for one fading close and
  // the second run must not ask for another pet.
  choiceMade = 0;
  const units::Unit* player = panelPlayerUnit();
  // Without a player unit there is no place to put the pet, and the choice is dropped.
  if (!player) return;
  // The facing with x and z exchanged: the pet stands beside the player, not before it.
  const core::Vector3 f = player->unitFacingDirection();
  units::UnitSpawnRecord pet;
  pet.unitTypeId = fireChosen ? kFirePetUnitType : kColdPetUnitType;
  pet.dungeonIndex = player->spawn.dungeonIndex;
  pet.roomIndex = player->spawn.roomIndex;
  const core::Vector3& p = player->spawn.position;
  pet.position = {p.x + kPetDistance * f.z, p.y + kPetDistance * f.y, p.z + kPetDistance * f.x};
  units::gUnitTable().requestCreateUnit(pet, units::kReasonPet);
}

// Answers true to each message and acts on none, so no key closes the screen from here.
bool PetChoiceScreen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return true; }

bool PetChoiceScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (event == kLeftPress) {
    for (uint16_t which : {kColdButton, kFireButton}) {
      Control* c = findControl(which);
      if (!c || !c->clickTest(p, false)) continue;
      fireChosen = which == kFireButton ? 1 : 0;
      choiceMade = 1;
      audio::playUiSound(audio::kUiButtonPush);
      break;
    }
  } else if (event == kLeftRelease && choiceMade) {
    // The release may fall anywhere, not just on the button. A release with no choice before it
    // does nothing, and a press on the other button before the release replaces the choice.
    gScreenManager().popScreen(id, false);
  }
  return true;
}

}  // namespace ui

#pragma once
// Screen 1: the player picks warrior or wizard, types a name and presses
// Play, which turns the attract game's player into the new character,
// saves it as a new save game and goes on to the world map. Back or Escape
// returns to the main menu.
#include <cstdint>
#include <string>

#include "ui/screen.h"

namespace ui {

constexpr int32_t kCharacterCreationScreenId = 1;
constexpr int32_t kWarriorClassId = 136;
constexpr int32_t kWizardClassId = 137;
constexpr size_t kCharacterNameMax = 16;
constexpr uint32_t kCreationMessage = 4;

enum CharacterCreationControl : uint16_t {
  kCreationBackdrop = 0,
  kCreationHeading = 1,
  kCreationDescription = 2,
  kCreationWarrior = 3,
  kCreationWizard = 4,
  kCreationNameLabel = 5,
  kCreationName = 6,
  kCreationKeyboard = 7,
  kCreationBack = 8,
  kCreationPlay = 9,
};

// What Play asks of the running game. The default answers as if none were
// running; the program installs the real one.
class CharacterCreationSeams {
 public:
  virtual ~CharacterCreationSeams() = default;
  virtual void setPlayerClassAndName(int32_t unitType, const char16_t* name) {
    (void)unitType;
    (void)name;
  }
  virtual void giveStartingItems(int32_t unitType) { (void)unitType; }
  // The in-process server and client handle their messages once.
  virtual void pumpSessionMessages() {}
  // Saves under the player's name and makes it the save to resume.
  virtual void saveCurrentGame() {}
};

// Null restores the default.
void setCharacterCreationSeams(CharacterCreationSeams* seams);
CharacterCreationSeams& characterCreationSeams();

class CharacterCreationScreen : public Screen {
 public:
  CharacterCreationScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void update() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void closed() override;

  // The typed name.
  std::u16string name() const;

  int32_t chosenClass = -1;
  int32_t nextScreen = -1;

 private:
  void chooseClass(int32_t unitType);
  void play();
  void leaveFor(int32_t screen);
};

}  // namespace ui

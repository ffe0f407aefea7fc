#pragma once
// Screen 22: the choice between a cold and a fire companion, which asks the
// server for the chosen pet beside the player when the screen closes.
#include <cstdint>

#include "ui/screen.h"

namespace ui {

constexpr int32_t kPetChoiceScreenId = 22;
constexpr int32_t kFirePetUnitType = 409;
constexpr int32_t kColdPetUnitType = 410;

class PetChoiceScreen : public Screen {
 public:
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void beginClose() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  uint8_t choiceMade = 0;
  uint8_t fireChosen = 0;
};

}  // namespace ui

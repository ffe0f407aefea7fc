#pragma once
// The character panel: an open book over the running game. One screen class
// in the slots 14..19, each instance a view of one page (sheet or quest log
// on the left; inventory, talents, masteries or calendar on the right),
// built from one shared table and showing only its own id range.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/id_array.h"
#include "ui/screen.h"

namespace units {
class Unit;
}

namespace ui {

constexpr int32_t kSheetScreen = 14;
constexpr int32_t kQuestLogScreen = 15;
constexpr int32_t kInventoryScreen = 16;
constexpr int32_t kTalentsScreen = 17;
constexpr int32_t kMasteryScreen = 18;
constexpr int32_t kCalendarScreen = 19;
constexpr int32_t kWarriorUnitType = 136;

// One page of the quest log or the calendar.
struct PanelPage {
  uint32_t full = 0;
  uint32_t usedHeight = 0;
  std::u16string text;
};

struct PanelIdRange {
  uint16_t lo, hi;
  uint8_t noTooltips;
};
// The ids a view shows; the talents view by its tree.
PanelIdRange panelIdRange(int32_t screenId, bool warrior);

class CharacterPanel : public Screen {
 public:
  CharacterPanel();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void destroy() override;
  bool draw() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void open() override;
  void beginClose() override;
  void inputFocus(bool hasFocus) override;
  void update() override;

  void setPanelScreenId(uint32_t screenId) { ownScreenId = screenId; }
  // Ids in [lo, hi] shown and enabled, the others hidden and disabled.
  void showControlRange(int32_t lo, int32_t hi);
  // The view closes itself.
  void closeView();
  bool showsTalentTree() const { return ownScreenId == kTalentsScreen || ownScreenId == kMasteryScreen; }

  uint32_t ownScreenId = kSheetScreen;
  uint8_t questNewText = 0;
  core::IdArray questIds{16};
  uint32_t questPageIndex = 0;
  std::vector<std::unique_ptr<PanelPage>> questPages;
  uint8_t calendarNewText = 0;
  uint32_t calendarPageIndex = 0;
  std::vector<std::unique_ptr<PanelPage>> calendarPages;
  render::TextureHandle socketTexture = -1;
  uint8_t warrior = 1;

 private:
  // The background control of the view, null when none.
  Control* viewBackground() const;
};

// The panel view in the slot; null before the screens exist.
CharacterPanel* characterPanel(int32_t screenId);
// The local player's unit, null when none.
units::Unit* panelPlayerUnit();

}  // namespace ui

#pragma once
// Two developer screens for building levels while the game runs: screen 29
// lists the database's unit types by category and creates the clicked one
// in front of the player; screen 30 moves, turns, re-dresses and re-times
// the unit selected in the world.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/screen.h"

namespace ui {

constexpr int32_t kPlacementListScreen = 29;
constexpr int32_t kUnitEditorScreen = 30;

// A category button (the sort type) or an entry (the unit type id).
struct PlacementRecord {
  uint8_t isCategory = 0;
  uint32_t value = 0;
};

class PlacementListScreen : public Screen {
 public:
  PlacementListScreen();
  bool create() override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  // Replaces the entry buttons with the unit types of one category.
  void listUnitTypesInCategory(int32_t sortType);

  uint32_t fixedControls = 0;

 private:
  Control* addButton(const char16_t* text, const ControlRect& rect, const float colour[4], PlacementRecord record);
  void placeUnitType(int32_t unitTypeId);
  std::vector<std::unique_ptr<PlacementRecord>> records_;
};

class UnitEditorScreen : public Screen {
 public:
  UnitEditorScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void update() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  // The fields from the shown unit, or empty with "no unit selected".
  void refresh();

  int32_t shownUnit = -1;
  int32_t shownAnimation = -1;
  uint32_t typingBox = 8;

 private:
  // Reads the six boxes, adds the offsets and puts the unit there.
  void moveAndTurn(const float offset[6]);
  void apply();
};

}  // namespace ui

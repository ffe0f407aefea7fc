#pragma once
// The quick-item tray (screen 24): a column of the pack's potions and scrolls
// at the right edge, scrolled by the wheel; each change of the selection
// goes to the server as message 82, whose answer sets the heads-up
// display's quick slot.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/screen.h"
#include "ui/tray_selection.h"

namespace ui {

constexpr int32_t kTrayScreenId = 24;
constexpr uint32_t kMsgSelectQuickItem = 82;

// One square of the column as the last draw placed it.
struct TrayEntry {
  int32_t container = -1;  // pack slot 0..15
  ControlRect square;
  std::u16string count;  // the stack's size when above one
  bool selected = false;
};

class TrayScreen : public Screen {
 public:
  TrayScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void destroy() override;
  void open() override;
  void update() override;
  bool draw() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void inputFocus(bool hasFocus) override;

  // A wheel turn while open: > 0 up one, < 0 down one; sent with the next draw.
  void scroll(int32_t step) { selection.scroll(step); }
  // Message 82 with the player's id and the selected pack slot.
  void sendSelection() const;

  TraySelection selection;
  std::vector<TrayEntry> entries;
  std::u16string selectedName;
  ControlRect nameRect;

 private:
  void close();
  render::TextureHandle blackTexture_ = -1;
};

// The screen in slot 24; before the screens exist a stand-by that is never shown.
TrayScreen& gTrayScreen();

}  // namespace ui

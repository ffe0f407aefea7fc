#pragma once
// Screen 26: four address fields, Ok and Cancel. Its answer goes to the
// screen or window that asked, as a dialog's does; the address stays in
// `segments` for the caller to read.
#include <cstdint>

#include "platform/window/window_types.h"
#include "ui/screen.h"

namespace ui {

constexpr int32_t kIpAddressScreen = 26;

class IpAddressScreen : public Screen {
 public:
  IpAddressScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void layout() override;
  void open() override;
  void beginClose() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  // Reads the four fields (an empty one counts 0) into segments; false, with
  // "Invalid IP address segment %ld" for the first outside 0..255, otherwise.
  bool parseAddressSegments();

  int32_t result = -1;  // 1 Ok, -1 Cancel
  int32_t focusField = 1;
  int32_t segments[4] = {0, 0, 0, 0};

 private:
  void focus(int32_t field);
  void closeWith(int32_t answer);
};

// Opens screen 26 with its answer routed to the target's dialogResult.
void showIpAddressDialog(Screen* target, uint32_t value);

}  // namespace ui

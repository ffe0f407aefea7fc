#include "ui/error_box.h"

#include "core/process_globals.h"
#include "platform/system/system_layer.h"
#include "ui/screen_manager.h"

namespace ui {

void ErrorBoxReporter::showReport(const char16_t* text) {
  // The dialog screen takes over once the interface exists; until then a box.
  if (!gScreenManager().interfaceExists()) {
    platform::sys().messageBox(core::gMainWindow, text, core::kProductName,
                               platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

ErrorBoxReporter& errorBoxReporter() {
  static ErrorBoxReporter reporter;
  return reporter;
}

}  // namespace ui

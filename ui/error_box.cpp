#include "ui/error_box.h"

#include <cstdarg>

#include "core/format_string.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "platform/system/system_layer.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {
char16_t messageBuffer[2048];
}

void showErrorBox(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  core::formatStringV(messageBuffer, 2048, format, args);
  va_end(args);
  auto& log = core::gLog();
  log.debugPrint(u"%s", messageBuffer);
  log.selectLog(0);
  log.logWrite(u"%s", messageBuffer);
  // The dialog screen takes over once the interface exists; until then a box.
  if (!gScreenManager().interfaceExists()) {
    platform::sys().messageBox(core::gMainWindow, messageBuffer, core::kProductName,
                               platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

}  // namespace ui

#include "ui/error_box.h"

#include <cstdarg>

#include "core/format_string.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "platform/system/system_layer.h"
#include "render/dx_error_name.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr size_t kMessageUnits = 2048;
char16_t messageBuffer[kMessageUnits];

// Logs the message in messageBuffer and shows it.
void showMessage() {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s", messageBuffer);
  // The dialog screen takes over once the interface exists; until then a box.
  if (!gScreenManager().interfaceExists()) {
    platform::sys().messageBox(core::gMainWindow, messageBuffer, core::kProductName,
                               platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

}  // namespace

void showErrorBox(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  core::formatStringV(messageBuffer, kMessageUnits, format, args);
  va_end(args);
  core::gLog().debugPrint(u"%s", messageBuffer);
  showMessage();
}

void showDxErrorBox(int32_t result, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  core::formatStringV(messageBuffer, kMessageUnits, format, args);
  va_end(args);
  size_t used = 0;
  while (used < kMessageUnits - 1 && messageBuffer[used] != 0) ++used;
  render::dxErrorName(result, messageBuffer + used, kMessageUnits - used);
  showMessage();
}

}  // namespace ui

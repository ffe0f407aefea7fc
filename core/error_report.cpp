/*
 * Formats an error into one shared buffer, logs it and passes it to the installed reporter, or to
 * a platform message box when there is none. Logging comes first, so the text is on record before
 * a reporter that may wait for the user. Because the buffer is shared, one report must finish
 * before the next begins, and a reporter that raises an error itself overwrites the text it was
 * given.
 */
#include "core/error_report.h"

#include <cstdarg>

#include "core/format_string.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "platform/d3d9/result_names.h"
#include "platform/system/system_layer.h"

namespace core {

namespace {

constexpr size_t kMessageUnits = 2048;
char16_t messageBuffer[kMessageUnits];

// Before the interface exists the main window (if any) owns a plain box.
class MessageBoxReporter final : public ErrorReporter {
 public:
  void showReport(const char16_t* text) override {
    platform::sys().messageBox(gMainWindow, text, kProductName, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
};

MessageBoxReporter defaultReporter;
// Null stands for defaultReporter. The object is not owned and must outlive its time here.
ErrorReporter* installed = nullptr;

// Logs the message in messageBuffer and shows it.
void showMessage() {
  auto& log = gLog();
  log.selectLog(0);
  log.logWrite(u"%s", messageBuffer);
  errorReporter()->showReport(messageBuffer);
}

}  // namespace

ErrorReporter* setErrorReporter(ErrorReporter* reporter) {
  // Asked through errorReporter(), so the result is the default reporter rather than null when
  // none was installed, and can be passed back as it is.
  ErrorReporter* previous = errorReporter();
  installed = reporter;
  return previous;
}

ErrorReporter* errorReporter() { return installed ? installed : &defaultReporter; }

void showErrorBox(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(messageBuffer, kMessageUnits, format, args);
  va_end(args);
  gLog().debugPrint(u"%s", messageBuffer);
  showMessage();
}

void showDxErrorBox(int32_t result, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(messageBuffer, kMessageUnits, format, args);
  va_end(args);
  // Finds the terminator, which the result's name then overwrites. used stops at 2047, so even a
  // full buffer leaves one unit for the call below.
  size_t used = 0;
  while (used < kMessageUnits - 1 && messageBuffer[used] != 0) ++used;
  platform::d3d9::dxErrorName(result, messageBuffer + used, kMessageUnits - used);
  showMessage();
}

}  // namespace core

#pragma once
// The program-wide error report: debugger output, log, and what the user
// sees. Every subsystem reports through here; the interface installs its
// reporter at start, and until then a report is a platform message box.
#include <cstdint>

namespace core {

// Shows a finished report to the user. The text has been logged already.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void showReport(const char16_t* text) = 0;
};

// Returns the reporter it replaces; null puts the platform message box back.
ErrorReporter* setErrorReporter(ErrorReporter* reporter);
ErrorReporter* errorReporter();

void showErrorBox(const char16_t* format, ...);
// The same report with the DirectX result code's name and value appended,
// and without the copy on the debugger output.
void showDxErrorBox(int32_t result, const char16_t* format, ...);

}  // namespace core

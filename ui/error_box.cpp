#include "ui/error_box.h"

#include "ui/dialogs.h"

namespace ui {

// core has logged the report and written the debugger line already.
void ErrorBoxReporter::showReport(const char16_t* text) { showErrorDialog(text); }

ErrorBoxReporter& errorBoxReporter() {
  static ErrorBoxReporter reporter;
  return reporter;
}

}  // namespace ui

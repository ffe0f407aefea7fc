#pragma once
// The interface's error reporter: once the interface exists its dialog
// screen shows the report; until then a box owned by the main window.
#include "core/error_report.h"

namespace ui {

class ErrorBoxReporter final : public core::ErrorReporter {
 public:
  void showReport(const char16_t* text) override;
};

// The reporter start-up installs with core::setErrorReporter.
ErrorBoxReporter& errorBoxReporter();

}  // namespace ui

// The fuzzing build's reporter: core formats and logs every report, so every
// message's arguments are read; the report is then counted and dropped, as a
// fuzzer cannot answer boxes.
#include "core/error_report.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace fuzz {

namespace {
struct DroppingReporter final : core::ErrorReporter {
  void showReport(const char16_t* text) override { noteReport(text); }
};
}  // namespace

void installDroppingReporter() {
  static DroppingReporter reporter;
  core::setErrorReporter(&reporter);
}

}  // namespace fuzz

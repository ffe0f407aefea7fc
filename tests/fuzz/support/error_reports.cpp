// The error box of the fuzzing build: formatted like the real one, so every
// message's arguments are read, then dropped; a fuzzer cannot answer boxes.
#include <cstdarg>

#include "core/format_string.h"
#include "render/dx_error_name.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "ui/error_box.h"

namespace ui {

void showErrorBox(const char16_t* format, ...) {
  char16_t text[2048];
  va_list args;
  va_start(args, format);
  core::formatStringV(text, 2048, format, args);
  va_end(args);
  fuzz::noteReport(text);
}

void showDxErrorBox(int32_t result, const char16_t* format, ...) {
  char16_t text[2048];
  va_list args;
  va_start(args, format);
  const size_t n = core::formatStringV(text, 2048, format, args);
  va_end(args);
  char16_t name[128];
  render::dxErrorName(result, name, 128);
  (void)n;
  fuzz::noteReport(text);
  fuzz::noteReport(name);
}

}  // namespace ui

#include "ui/notice_list.h"

#include <cstdarg>

#include "core/call_trace.h"
#include "core/format_string.h"
#include "platform/system/utf8.h"

namespace ui {

// The notice list lands with the interface; a notice is only recorded.
void addNotice(const char16_t* format, ...) {
  char16_t text[256];
  va_list args;
  va_start(args, format);
  core::formatStringV(text, 256, format, args);
  va_end(args);
  core::recordCall("addNotice " + platform::utf16ToUtf8(text));
}

void trimNotices() { core::recordCall("trimNotices"); }
void drawNotices() { core::recordCall("drawNotices"); }
void clearNotices() { core::recordCall("clearNotices"); }

}  // namespace ui

#include "core/log.h"

#include <cstdarg>

#include "core/format_string.h"
#include "platform/system/system_layer.h"

namespace core {

// Until the log file lands, every line goes to the debugger output.

namespace {
char16_t lineBuffer[2048];
char narrowBuffer[2048];
}  // namespace

Log::Log() = default;
Log::~Log() { closeLogs(); }

bool Log::openSystemLog() {
  enabled_ = 1;
  return true;
}

int32_t Log::openLog(const char16_t*) { return 0; }

void Log::selectLog(uint32_t id) {
  if (id == 0) currentId_ = 0;
}

void Log::logWrite(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, 2048, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.outputDebugString(lineBuffer);
  s.outputDebugString(u"\n");
}

void Log::logWriteTo(uint32_t id, const char16_t* format, ...) {
  if (id >= 16) return;
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, 2048, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.outputDebugString(lineBuffer);
  s.outputDebugString(u"\n");
}

void Log::closeLog(uint32_t) {}

void Log::closeLogs() { enabled_ = 0; }

void Log::debugPrint(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, 2048, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.outputDebugString(lineBuffer);
  s.outputDebugString(u"\r\n");
}

void Log::debugPrintNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatNarrowV(narrowBuffer, 2048, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.outputDebugStringNarrow(narrowBuffer);
  s.outputDebugString(u"\r\n");
}

Log& gLog() {
  static Log log;
  return log;
}

const char16_t* monthName(int32_t month) {
  static const char16_t* const names[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  return (month >= 1 && month <= 12) ? names[month - 1] : u"UFO";
}

}  // namespace core

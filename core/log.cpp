/*
 * Formats each line into a shared buffer and hands it to writeLine, which sends it to the slot's
 * file stream when logging is enabled and the slot is open, and otherwise to the debugger output.
 * The debugPrint methods skip the files altogether. openLog puts a stream from the game file
 * system into the first free slot, and logWrite targets currentId_, which stays 0, so the system
 * log has to be the first one opened to receive those lines. Since the next call overwrites the
 * buffers, each line is written out before another is formatted.
 */
#include "core/log.h"

#include <cstdarg>
#include <cstdlib>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/d3d9/result_names.h"
#include "platform/system/system_layer.h"

namespace core {

namespace {
char16_t lineBuffer[Log::kLineUnits];
char narrowBuffer[Log::kLineUnits];
// Kept apart from lineBuffer because showSystemMessageBox logs its text through calls that
// overwrite lineBuffer, and still needs the text for the box afterwards.
char16_t messageBoxBuffer[Log::kLineUnits];

// The debugger output of one finished line.
void sendDebugLine(const char16_t* text) {
  auto& s = platform::sys();
  s.outputDebugString(text);
  s.outputDebugString(u"\r\n");
}

bool forceLogWrite() { return gConfig().getConfigInt(cfg::kForceLogWrite) != 0; }
}  // namespace

// The file system is made first so that it outlives the log, whose
// destructor closes streams the file system keeps a list of.
Log::Log() { gGameFileSystem(); }
Log::~Log() { closeLogs(); }

// enabled_ is set here and not in openLog, so logs opened without this call have their lines sent
// to the debugger.
bool Log::openSystemLog() {
  char16_t name[kPathSize];
  formatString(name, kPathSize, u"system%ld", 0);
  if (openLog(name) < 0) return false;
  enabled_ = 1;
  return true;
}

int32_t Log::openLog(const char16_t* name) {
  FileStream* stream = gGameFileSystem().createUserTextFile(name);
  if (!stream) {
    core::showErrorBox(u"Failed to open log file '%s'", name);
    return -1;
  }
  int32_t slot = -1;
  for (uint32_t i = 0; i < kSlots; ++i) {
    if (!streams_[i]) {
      slot = static_cast<int32_t>(i);
      break;
    }
  }
  if (slot < 0) {
    stream->closeFileStream();  // nothing else would ever close it
    core::showErrorBox(u"Failed to open log file. bad log id '%s'", name);
    return -1;
  }
  streams_[slot] = stream;
  // Closed between lines, so that every finished line is on disk.
  if (forceLogWrite()) stream->closeFileStreamFile();
  return slot;
}

void Log::selectLog(uint32_t id) {
  if (id == 0) currentId_ = 0;
}

// The text is written as it stands: it is never used as a format again.
void Log::writeLine(uint32_t id, const char16_t* text) {
  FileStream* stream = id < kSlots ? streams_[id] : nullptr;
  const bool force = forceLogWrite();
  // In forced mode the file was closed after the last line, so it is reopened first; if that fails
  // the line is dropped and does not go to the debugger either.
  if (force && stream && !stream->reopenFileStreamForAppend()) return;
  if (enabled_ && stream) {
    // Lines end with LF on disk.
    stream->writeFileStreamText(text);
    stream->writeFileStreamText(u"\n");
    stream->flushFileStream();
  } else {
    sendDebugLine(text);
  }
  // Closes just the file; the stream object keeps its slot for the next reopen.
  if (force && stream) stream->closeFileStreamFile();
}

void Log::logWrite(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  writeLine(currentId_, lineBuffer);
}

void Log::logWriteTo(uint32_t id, const char16_t* format, ...) {
  // An id past the slots is dropped, while a valid id with no open stream still reaches the
  // debugger.
  if (id >= kSlots) return;
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  writeLine(id, lineBuffer);
}

void Log::logDirectXError(int32_t result, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  writeLine(currentId_, lineBuffer);
  // Reusing lineBuffer is possible here because the message has already been written out.
  platform::d3d9::dxErrorName(result, lineBuffer, kLineUnits);
  writeLine(currentId_, lineBuffer);
}

void Log::logDirectXErrorTo(uint32_t id, int32_t result, const char16_t* format, ...) {
  if (id >= kSlots) return;
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  writeLine(id, lineBuffer);
  platform::d3d9::dxErrorName(result, lineBuffer, kLineUnits);
  writeLine(id, lineBuffer);
}

void Log::closeLog(uint32_t id) {
  if (id >= kSlots || !streams_[id]) return;
  streams_[id]->closeFileStream();
  // Clearing the slot sends later lines to the debugger and lets openLog use the slot again.
  streams_[id] = nullptr;
}

void Log::closeLogs() {
  for (uint32_t i = 0; i < kSlots; ++i) closeLog(i);
  enabled_ = 0;
}

void Log::debugPrint(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  sendDebugLine(lineBuffer);
}

void Log::debugPrintNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatNarrowV(narrowBuffer, kLineUnits, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.outputDebugStringNarrow(narrowBuffer);
  s.outputDebugString(u"\r\n");
}

// Unlike in logDirectXError, the text and the result name share one line with a single line end,
// so the format has to bring its own separator.
void Log::debugPrintDirectXError(int32_t result, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.outputDebugString(lineBuffer);
  platform::d3d9::dxErrorName(result, lineBuffer, kLineUnits);
  s.outputDebugString(lineBuffer);
  s.outputDebugString(u"\r\n");
}

void Log::assertionFailed(const char* fileName, uint32_t line, const char16_t* expression, bool failed) {
  if (!failed) return;
  char16_t file[kPathSize];
  narrowToWide(file, fileName, kPathSize);
  formatString(messageBoxBuffer, kLineUnits, u"Assertion failed:\n%s(%lu)\nExpression: %s", file, line,
               expression ? expression : u"");
  auto& s = platform::sys();
  const int answer = s.messageBox(gMainWindow, messageBoxBuffer, u"ERROR",
                                  platform::MB_ABORTRETRYIGNORE | platform::MB_ICONINFORMATION);
  if (answer == platform::IDRETRY) {
    s.debugBreak();
  } else if (answer == platform::IDABORT) {
    // std::exit runs static destructors, so the log made by gLog still closes its streams.
    std::exit(1);
  }
}

bool Log::showSystemMessageBox(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(messageBoxBuffer, kLineUnits, format, args);
  va_end(args);
  // Passed through %s so that percent signs in the finished text are not read as a format.
  debugPrint(u"%s", messageBoxBuffer);
  selectLog(0);
  logWrite(u"%s", messageBoxBuffer);
  return platform::sys().messageBox(gMainWindow, messageBoxBuffer, kProductName,
                                    platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION) == platform::IDOK;
}

void Log::fatalDebugBox(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatStringV(lineBuffer, kLineUnits, format, args);
  va_end(args);
  auto& s = platform::sys();
  s.messageBox(nullptr, lineBuffer, u"Error", platform::MB_OK | platform::MB_ICONEXCLAMATION);
  s.debugBreak();
}

Log& gLog() {
  static Log log;
  return log;
}

const char16_t* monthName(int32_t month) {
  static const char16_t* const names[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  // Month 1 gives names[0], Jan, and 12 gives names[11], Dec; 0 or 13 fails the range check.
  return (month >= 1 && month <= 12) ? names[month - 1] : u"UFO";
}

}  // namespace core

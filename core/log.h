#pragma once
// The log: lines to system0.txt in the user folder, the debugger output when
// no log is open. Every write is selectLog(0) then logWrite. It also owns the
// debugger-output operations and the assertion and fatal boxes.
//
// The line buffers are shared and reused by every call: no operation here is
// reentrant, and a format argument must not point into them.
#include <cstdint>

namespace core {

class FileStream;

class Log {
 public:
  static constexpr uint32_t kSlots = 16;
  static constexpr uint32_t kLineUnits = 2048;  // at most 2047 characters a line

  Log();
  ~Log();  // closes every open stream
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // "system0" in the user folder; on success lines go to the file.
  bool openSystemLog();
  // Creates "<name>.txt" in the user folder; the slot, or -1 after an error box.
  int32_t openLog(const char16_t* name);
  void selectLog(uint32_t id);  // only 0 is taken
  void logWrite(const char16_t* format, ...);
  void logWriteTo(uint32_t id, const char16_t* format, ...);
  // The line, then a second line naming the result code.
  void logDirectXError(int32_t result, const char16_t* format, ...);
  void logDirectXErrorTo(uint32_t id, int32_t result, const char16_t* format, ...);
  void closeLog(uint32_t id);
  void closeLogs();

  void debugPrint(const char16_t* format, ...);
  void debugPrintNarrow(const char* format, ...);
  void debugPrintDirectXError(int32_t result, const char16_t* format, ...);

  // Nothing unless failed. Abort ends the program with exit code 1, Retry
  // breaks into the debugger, Ignore returns.
  void assertionFailed(const char* fileName, uint32_t line, const char16_t* expression, bool failed);
  // Logged, then asked with OK and Cancel; true for OK.
  bool showSystemMessageBox(const char16_t* format, ...);
  // A box without owner, then a break into the debugger.
  void fatalDebugBox(const char16_t* format, ...);

  bool enabled() const { return enabled_ != 0; }
  uint32_t currentId() const { return currentId_; }
  FileStream* stream(uint32_t id) const { return id < kSlots ? streams_[id] : nullptr; }

 private:
  void writeLine(uint32_t id, const char16_t* text);

  uint8_t enabled_ = 0;
  uint32_t currentId_ = 0;
  FileStream* streams_[kSlots] = {};
};

Log& gLog();

// The month's short name for 1 to 12, "UFO" otherwise.
const char16_t* monthName(int32_t month);

}  // namespace core

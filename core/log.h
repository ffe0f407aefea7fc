#pragma once
// The log: lines to system0.txt in the user folder, the debugger output when
// no log is open. Every write is selectLog(0) then logWrite.
#include <cstdint>

namespace core {

class Log {
 public:
  Log();
  ~Log();

  bool openSystemLog();
  int32_t openLog(const char16_t* name);
  void selectLog(uint32_t id);
  void logWrite(const char16_t* format, ...);
  void logWriteTo(uint32_t id, const char16_t* format, ...);
  void closeLog(uint32_t id);
  void closeLogs();
  void debugPrint(const char16_t* format, ...);
  void debugPrintNarrow(const char* format, ...);

  bool enabled() const { return enabled_ != 0; }
  uint32_t currentId() const { return currentId_; }

 private:
  uint8_t enabled_ = 0;
  uint32_t currentId_ = 0;
};

Log& gLog();

// The month's short name for 1 to 12, "UFO" otherwise.
const char16_t* monthName(int32_t month);

}  // namespace core

#pragma once
// The line reader of the key=value info files (.tex, .prt): lines of at most
// 1,024 characters, trailing CR, LF, blanks and tabs cut, empty lines and
// lines starting "//" skipped. The key is everything before the first "="
// (blanks included), the value everything after it.
#include <cstdint>

namespace core {
class FileStream;
}

namespace render {

class InfoFileLines {
 public:
  static constexpr uint32_t kLineUnits = 1025;

  explicit InfoFileLines(core::FileStream* stream) : stream_(stream) {}

  // The next line that is not empty or a comment; false at the end.
  bool next();
  // The whole line as read (after the cut).
  const char16_t* line() const { return line_; }
  // Splits the current line at its first "="; false when it has none.
  bool split(const char16_t** key, const char16_t** value);

 private:
  core::FileStream* stream_;
  char16_t line_[kLineUnits] = {};
  char16_t key_[kLineUnits] = {};
};

// Values as a C decimal conversion reads them: leading blanks skipped,
// reading stops at the first character that does not fit, nothing read gives 0.
int32_t infoInt(const char16_t* value);
float infoFloat(const char16_t* value);
// "%f,%f,%f": the components read before the first that does not parse; the rest stay as they are.
void infoColour(const char16_t* value, float* rgb);

}  // namespace render

/*
 * Parses the text of a sound-info file into a SoundInfo, one line at a time. A line is trimmed at
 * its end, skipped if it is empty or starts with two slashes, and split at its first equals sign.
 * The key then picks the field, and small readers turn the value into a number. A key that comes
 * twice keeps its last value.
 */
#include "audio/sound_info.h"

#include <cstdlib>
#include <string>

#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/text_helpers.h"

namespace audio {

namespace {

constexpr uint32_t kLineSize = 1024;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// Decimal, with leading white space and a sign; no digits reads as 0.
int32_t readInteger(const char16_t* text) {
  while (isBlank(*text)) ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  int64_t value = 0;
  while (*text >= u'0' && *text <= u'9') {
    value = value * 10 + (*text++ - u'0');
    // Stops at 2^31, so a long run of digits cannot overflow the 64-bit value, and -2147483648 can
    // still be read exactly.
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

float readFloat(const char16_t* text) {
  std::string narrow;
  // At most 64 characters are taken. A character outside ASCII becomes '?', which ends the number
  // for strtof; text with no number gives 0.
  for (; *text && narrow.size() < 64; ++text) narrow.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return std::strtof(narrow.c_str(), nullptr);
}

}  // namespace

void readSoundInfo(core::FileStream& stream, const char16_t* fileName, SoundInfo& info, bool& is3D) {
  const char16_t* file = fileName ? fileName : u"";
  char16_t line[kLineSize];
  while (stream.readFileStreamLine(line, kLineSize)) {
    size_t n = core::textLength(line);
    while (n > 0 && isBlank(line[n - 1])) line[--n] = 0;
    // After the first test the line has at least one character, so line[1] is at worst the
    // terminator.
    if (n == 0 || (line[0] == u'/' && line[1] == u'/')) continue;
    char16_t* equals = line;
    while (*equals && *equals != u'=') ++equals;
    if (!*equals) {
      core::showErrorBox(u"Error - malformed config entry <%s> in <%s>", line, file);
      continue;
    }
    *equals = 0;
    // Only the line's end was trimmed, so "loop =1" has the key "loop " with a blank and is
    // reported as invalid. A later equals sign stays in the value.
    const char16_t* key = line;
    const char16_t* value = equals + 1;
    if (core::equalNoCase(key, u"filename")) {
      core::copyText(info.filename, 260, value);
    } else if (core::equalNoCase(key, u"loop")) {
      info.loop = readInteger(value) != 0;
    } else if (core::equalNoCase(key, u"stream")) {
      info.stream = readInteger(value) != 0;
    } else if (core::equalNoCase(key, u"music")) {
      info.music = readInteger(value) != 0;
    } else if (core::equalNoCase(key, u"restartIfPlayedAgain")) {
      info.restartIfPlayedAgain = readInteger(value) != 0;
    } else if (core::equalNoCase(key, u"3d")) {
      is3D = readInteger(value) != 0;
    } else if (core::equalNoCase(key, u"mindistance")) {
      info.minDistance = readFloat(value);
    } else if (core::equalNoCase(key, u"maxdistance")) {
      info.maxDistance = readFloat(value);
    } else {
      core::showErrorBox(u"Invalid line <%s> in %s", key, file);
    }
  }
}

}  // namespace audio

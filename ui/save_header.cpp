#include "ui/save_header.h"

#include <cstring>
#include <iterator>

#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"

namespace ui {

namespace {

// Long enough for the longest class word and one more, so "wizards" is no "wizard".
constexpr size_t kClassWordLength = 16;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// One line; the rest of a line longer than the buffer is passed over, so
// the next read starts at the next line.
bool readLine(core::FileStream& stream, char16_t* line) {
  if (!stream.readFileStreamLine(line, kSaveLineLength)) return false;
  size_t length = std::char_traits<char16_t>::length(line);
  if (length + 1 == kSaveLineLength && line[length - 1] != u'\n') {
    char16_t rest[kSaveLineLength];
    while (stream.readFileStreamLine(rest, kSaveLineLength)) {
      const size_t n = std::char_traits<char16_t>::length(rest);
      if (n == 0 || rest[n - 1] == u'\n') break;
    }
  }
  return true;
}

// The text after the key, or null when the line does not begin with it.
const char16_t* afterKey(const char16_t* line, const char16_t* key) {
  const size_t n = std::char_traits<char16_t>::length(key);
  return std::char_traits<char16_t>::compare(line, key, n) == 0 ? line + n : nullptr;
}

// "%lu": blanks, an optional sign, decimal digits; false without a digit.
bool scanUnsigned(const char16_t* text, uint32_t* out) {
  if (!text) return false;
  while (isBlank(*text)) ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  if (*text < u'0' || *text > u'9') return false;
  uint64_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + static_cast<uint64_t>(*text - u'0');
  const uint32_t low = static_cast<uint32_t>(value);
  *out = negative ? 0u - low : low;
  return true;
}

// "%s" bounded by the buffer: blanks skipped, then the word up to the next blank.
bool scanWord(const char16_t* text, char16_t* out, size_t capacity) {
  if (!text) return false;
  while (isBlank(*text)) ++text;
  if (!*text) return false;
  size_t n = 0;
  while (*text && !isBlank(*text) && n + 1 < capacity) out[n++] = *text++;
  out[n] = 0;
  // A word that does not fit is not cut into a shorter one.
  return !*text || isBlank(*text);
}

// "<72,105,>": code units in decimal, each followed by ","; a missing
// comma, the end of the line, ">" or a unit outside 1..65535 ends the name.
void readCodeUnitList(const char16_t* text, char16_t* name, size_t capacity) {
  size_t n = 0;
  ++text;
  while (n + 1 < capacity && *text >= u'0' && *text <= u'9') {
    uint32_t value = 0;
    while (*text >= u'0' && *text <= u'9') {
      if (value <= 65535) value = value * 10 + static_cast<uint32_t>(*text - u'0');
      ++text;
    }
    if (value < 1 || value > 65535 || *text != u',') break;
    name[n++] = static_cast<char16_t>(value);
    ++text;
  }
  name[n] = 0;
}

bool readName(uint32_t version, const char16_t* line, const char16_t* path, char16_t* name, size_t capacity) {
  if (version == 1) {
    scanWord(afterKey(line, u"playerName="), name, capacity);
    return true;
  }
  const char16_t* equals = line;
  while (*equals && *equals != u'=') ++equals;
  if (!*equals) {
    char16_t shown[kSaveLineLength];
    core::copyText(shown, kSaveLineLength, line);
    for (size_t n = std::char_traits<char16_t>::length(shown); n && (shown[n - 1] == u'\n' || shown[n - 1] == u'\r');)
      shown[--n] = 0;
    core::showErrorBox(u"Bad user name in save game '%s' '%s'", path, shown);
    return false;
  }
  const char16_t* text = equals + 1;
  if (*text == u'<') {
    readCodeUnitList(text, name, capacity);
    return true;
  }
  core::copyText(name, capacity, text);
  for (size_t n = std::char_traits<char16_t>::length(name); n && (name[n - 1] == u'\n' || name[n - 1] == u'\r');)
    name[--n] = 0;
  return true;
}

bool readHeaderLines(core::FileStream& stream, SaveHeader& header) {
  char16_t line[kSaveLineLength];
  const auto next = [&] {
    if (!readLine(stream, line)) line[0] = 0;
    return line;
  };
  uint32_t version = 0;
  scanUnsigned(afterKey(next(), u"version="), &version);
  if (version < 1) return false;
  if (version > 2) {
    core::showErrorBox(u"Unknown save game version '%s'", stream.filePath());
    return false;
  }
  char16_t name[kSaveLineLength] = {};
  if (!readName(version, next(), stream.filePath(), name, std::size(name))) return false;
  core::copyText(header.playerName, kSaveNameLength, name);
  char16_t word[kClassWordLength] = {};
  const int32_t unitType =
      scanWord(afterKey(next(), u"playerClass="), word, std::size(word)) ? classFromWord(word) : -1;
  header.playerClass = unitType < 0 ? 136 : unitType;
  if (unitType < 0) return false;
  scanUnsigned(afterKey(next(), u"levelBase="), &header.levelBase);
  return true;
}

}  // namespace

int32_t classFromWord(const char16_t* word) {
  static constexpr struct {
    const char16_t* word;
    int32_t unitType;
  } kClasses[] = {{u"warrior", 136}, {u"wizard", 137}, {u"rogue", 138}, {u"cleric", 139}};
  for (const auto& c : kClasses) {
    size_t i = 0;
    for (; c.word[i] && word[i]; ++i) {
      const char16_t lower = word[i] >= u'A' && word[i] <= u'Z' ? static_cast<char16_t>(word[i] + 32) : word[i];
      if (lower != c.word[i]) break;
    }
    if (!c.word[i] && !word[i]) return c.unitType;
  }
  return -1;
}

bool readSaveHeader(const char16_t* saveName, SaveHeader& header) {
  core::FileStream* stream = core::gGameFileSystem().openSavedGame(saveName);
  if (!stream) {
    core::showErrorBox(u"Unable to open save game '%s'", saveName ? saveName : u"");
    return false;
  }
  const bool ok = readHeaderLines(*stream, header);
  stream->closeFileStream();
  return ok;
}

}  // namespace ui

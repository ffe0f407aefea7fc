/*
 * Stores the configuration values and moves them between text files, the command line, a binary
 * chunk and the callers. Text input is looked up by configIdFromName and converted by
 * setConfigFromText according to the record's type, ending in the typed setters. Those ignore a
 * bad id or a mismatched type and clear isDefault, which makes the getters return the stored value
 * instead of the default. Messages that quote input go through maskSecrets first, so passwords
 * stay out of them.
 */
#include "core/config_table.h"

#include <cstring>
#include <string>

#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "core/text_stream.h"

namespace core {

namespace {

constexpr uint32_t kLineUnits = 1024;  // at most 1023 characters a line

// The caller owns the copy and frees it with delete[]; the extra unit holds the terminator.
char16_t* duplicate(const char16_t* text) {
  const size_t n = textLength(text);
  auto* copy = new char16_t[n + 1];
  std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

// Decimal, leading blanks skipped, whatever does not convert gives 0. Values
// up to 4294967295 keep their low 32 bits, so that what "%lu" writes back
// reads as the same value; beyond that they saturate.
uint32_t configIntFromText(const char16_t* text) {
  const char16_t* p = text ? text : u"";
  while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n' || *p == u'\v' || *p == u'\f') ++p;
  bool negative = false;
  // Either sign is consumed, but only a minus sets negative.
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  int64_t value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Digits are ignored once value reaches 2^40, so it cannot overflow 64 bits yet is still large
    // enough to saturate. "99999999999999" stops at 9999999999999 and returns 2147483647.
    if (value < (int64_t(1) << 40)) value = value * 10 + (*p - u'0');
  }
  if (negative) value = -value;
  if (value > int64_t(UINT32_MAX)) return static_cast<uint32_t>(INT32_MAX);
  if (value < int64_t(INT32_MIN)) return static_cast<uint32_t>(INT32_MIN);
  return static_cast<uint32_t>(value);
}

// Folds ASCII letters only and keeps one unit per unit, so positions found in folded text also
// hold in the original.
char16_t foldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

ConfigTable::ConfigTable() {
  // A record's id is its index in kConfigDefaults. isDefault keeps its initial 1, so the getters
  // return these defaults.
  for (uint32_t i = 0; i < count_; ++i) {
    const ConfigRecordDefault& d = kConfigDefaults[i];
    ConfigEntry& e = entries_[i];
    e.id = i;
    e.name = d.name;
    e.persist = d.persist ? 1 : 0;
    e.type = d.type;
    e.defaultString = d.defaultString;
    e.defaultInt = d.defaultInt;
    e.defaultFloat = d.defaultFloat;
  }
  entries_[cfg::kServerpassword].secret = 1;
  entries_[cfg::kGamepassword].secret = 1;
}

ConfigTable::~ConfigTable() { freeConfigStrings(); }

// A value equal to the default still counts as stored once it is set here.
void ConfigTable::setConfigInt(uint32_t id, int32_t value) {
  if (id >= count_ || entries_[id].type != ConfigType::Integer) return;
  entries_[id].intValue = static_cast<uint32_t>(value);
  entries_[id].isDefault = 0;
}

void ConfigTable::setConfigFloat(uint32_t id, float value) {
  if (id >= count_ || entries_[id].type != ConfigType::Float) return;
  entries_[id].floatValue = value;
  entries_[id].isDefault = 0;
}

void ConfigTable::setConfigString(uint32_t id, const char16_t* text) {
  if (id >= count_ || entries_[id].type != ConfigType::String) return;
  ConfigEntry& e = entries_[id];
  delete[] e.stringValue;
  // Null and empty text both store null with isDefault cleared, so the getter then returns null
  // and not the default string.
  e.stringValue = (text && *text) ? duplicate(text) : nullptr;
  e.isDefault = 0;
}

void ConfigTable::setConfigStringNarrow(uint32_t id, const char* text) {
  std::u16string wide;
  // The unsigned cast turns byte 0xE9 into U+00E9; a signed char would be sign-extended to 0xFFE9.
  for (const char* p = text; p && *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  setConfigString(id, text ? wide.c_str() : nullptr);
}

void ConfigTable::setConfigIntByName(const char16_t* name, int32_t value) {
  const int32_t id = configIdFromName(name);
  if (id >= 0) setConfigInt(static_cast<uint32_t>(id), value);
}

// Only the flag changes. A stored string stays allocated until the next setConfigString or
// freeConfigStrings.
void ConfigTable::resetConfigToDefault(uint32_t id) {
  if (id < count_) entries_[id].isDefault = 1;
}

void ConfigTable::setConfigPersist(uint32_t id, bool persist) {
  if (id < count_) entries_[id].persist = persist ? 1 : 0;
}

// Searches in id order without regard to case; the first match wins, and -1 means a null or
// unknown name.
int32_t ConfigTable::configIdFromName(const char16_t* name) const {
  if (!name) return -1;
  for (uint32_t i = 0; i < count_; ++i) {
    if (equalNoCase(entries_[i].name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Copies the values as the getters report them, so every record here ends up marked as stored,
// even one that was at its default in other. The persist flags are not copied.
void ConfigTable::copyConfigTable(const ConfigTable& other) {
  if (count_ == 0 || other.count_ != count_) return;
  for (uint32_t i = 0; i < count_; ++i) {
    switch (other.entries_[i].type) {
      case ConfigType::String: setConfigString(i, other.getConfigString(i)); break;
      case ConfigType::Float: setConfigFloat(i, other.getConfigFloat(i)); break;
      case ConfigType::Integer: setConfigInt(i, other.getConfigInt(i)); break;
    }
  }
}

void ConfigTable::freeConfigStrings() {
  for (uint32_t i = 0; i < count_; ++i) {
    delete[] entries_[i].stringValue;
    // Clearing the pointer lets the destructor call this again without a double delete.
    entries_[i].stringValue = nullptr;
  }
}

void ConfigTable::setConfigFromText(uint32_t id, const char16_t* value) {
  if (id >= count_) return;
  switch (entries_[id].type) {
    case ConfigType::String: setConfigString(id, value); break;
    case ConfigType::Float: setConfigFloat(id, decimalTextToFloat(value)); break;
    case ConfigType::Integer: setConfigInt(id, static_cast<int32_t>(configIntFromText(value))); break;
  }
}

std::u16string ConfigTable::maskSecrets(const char16_t* text) const {
  std::u16string out(text ? text : u"");
  std::u16string folded = out;
  for (char16_t& c : folded) c = foldCase(c);
  // The value of a secret key is whatever follows its name and the
  // separators after it; a name with nothing after it holds no value.
  size_t cut = std::u16string::npos;
  for (uint32_t i = 0; i < count_; ++i) {
    if (!entries_[i].secret) continue;
    std::u16string name(entries_[i].name);
    for (char16_t& c : name) c = foldCase(c);
    for (size_t at = folded.find(name); at != std::u16string::npos; at = folded.find(name, at + 1)) {
      size_t value = at + name.size();
      while (value < out.size() &&
             (out[value] == u' ' || out[value] == u'\t' || out[value] == u'=' || out[value] == u':')) {
        ++value;
      }
      // The earliest value of any secret key sets the cut, and everything from there to the end is
      // hidden. If a secret key were named "pw", "x=1 PW = abc" would match at 4, its value would
      // start at 9, and the result would be "x=1 PW = ***".
      if (value < out.size() && value < cut) cut = value;
    }
  }
  if (cut != std::u16string::npos) out = out.substr(0, cut) + u"***";
  return out;
}

bool ConfigTable::readConfigFile(FileStream* stream) {
  if (!stream) return true;
  char16_t line[kLineUnits];
  while (stream->readFileStreamLine(line, kLineUnits)) {
    size_t n = textLength(line);
    while (n > 0 && (line[n - 1] == u'\r' || line[n - 1] == u'\n' || line[n - 1] == u' ' || line[n - 1] == u'\t')) {
      --n;
    }
    line[n] = 0;
    // Only slashes at the very start make a comment line. Reading line[1] is in bounds because
    // line[0] is then not the terminator.
    if (n == 0 || (line[0] == u'/' && line[1] == u'/')) continue;
    char16_t* equals = line;
    while (*equals && *equals != u'=') ++equals;
    // The scan stopped at the first '=', so a value may itself contain '='.
    if (!*equals) {
      core::showErrorBox(u"Error - malformed config entry <%s>", maskSecrets(line).c_str());
      continue;
    }
    *equals = 0;  // the key exactly as written, blanks included
    const int32_t id = configIdFromName(line);
    if (id < 0) {
      core::showErrorBox(u"Error - config <%s> not found in table", maskSecrets(line).c_str());
      continue;
    }
    // Blanks after the '=' stay in a string value, while those at the end of the line were trimmed
    // above.
    setConfigFromText(static_cast<uint32_t>(id), equals + 1);
  }
  return true;
}

bool ConfigTable::loadConfig(const char* commandLine, const char16_t* fileName) {
  if (fileName && *fileName) {
    auto& files = gGameFileSystem();
    FileStream* stream = files.openGameConfigFile(fileName);
    // A missing game file ends the load here, before the user's copy and the command line are
    // applied. A null or empty fileName skips both files and goes straight to the command line.
    if (!stream) return false;
    readConfigFile(stream);
    stream->closeFileStream();
    // The user's copy is optional.
    if ((stream = files.openUserFile(fileName))) {
      readConfigFile(stream);
      stream->closeFileStream();
    }
  }
  if (commandLine && *commandLine) {
    std::u16string text;
    // At most 1023 characters of the command line are used; the rest is dropped.
    for (const char* p = commandLine; *p && text.size() < kLineUnits - 1; ++p) {
      text.push_back(static_cast<unsigned char>(*p));
    }
    // Every blank ends a word: two in a row give an empty, malformed word.
    size_t start = 0;
    // Splits at single spaces with no quoting, so a value cannot contain a space. For "a=1 " the
    // last pass starts at 4, the end of the text, and reports an empty word.
    for (;;) {
      size_t end = text.find(u' ', start);
      if (end == std::u16string::npos) end = text.size();
      const std::u16string word = text.substr(start, end - start);
      const size_t eq = word.find(u'=');
      if (eq == std::u16string::npos) {
        core::showErrorBox(u"Error - malformed command-line config <%s>", maskSecrets(word.c_str()).c_str());
      } else {
        const std::u16string key = word.substr(0, eq);
        const int32_t id = configIdFromName(key.c_str());
        if (id < 0) {
          core::showErrorBox(u"Error - config <%s> not found in table", maskSecrets(key.c_str()).c_str());
        } else {
          // For "key=" this points at the terminator, which stores no string or the number 0.
          setConfigFromText(static_cast<uint32_t>(id), word.c_str() + eq + 1);
        }
      }
      if (end == text.size()) break;
      start = end + 1;
    }
  }
  return true;
}

bool ConfigTable::writeUserConfig(const char16_t* fileName) {
  FileStream* stream = gGameFileSystem().createUserFile(fileName);
  if (!stream) {
    core::showErrorBox(u"Unable to open user.cfg for writing");
    return false;
  }
  // The first failed write ends the loop, but the stream is still closed below before the failure
  // is reported.
  bool written = true;
  for (uint32_t i = 0; i < count_ && written; ++i) {
    const ConfigEntry& e = entries_[i];
    // Records at their default are written too, unlike in writeConfigChunk.
    if (!e.persist) continue;
    switch (e.type) {
      case ConfigType::String: {
        const char16_t* value = getConfigString(i);
        // A null string is written as "name=", which reads back as null.
        written = stream->printFileStream(u"%s=%s\n", e.name, value ? value : u"");
        break;
      }
      case ConfigType::Float:
        written = stream->printFileStream(u"%s=%f\n", e.name, static_cast<double>(getConfigFloat(i)));
        break;
      case ConfigType::Integer:
        // A negative value goes out as its unsigned form: -1 is written as 4294967295, which
        // configIntFromText turns back into -1.
        written = stream->printFileStream(u"%s=%lu\n", e.name, static_cast<uint32_t>(getConfigInt(i)));
        break;
    }
  }
  // The file takes the place of the old one only when closing finds every
  // byte written; otherwise the old settings stay.
  const bool replaced = stream->closeFileStream();
  if (!written || !replaced) {
    core::showErrorBox(u"Unable to write settings to user.cfg file");
    return false;
  }
  return true;
}

bool ConfigTable::writeConfigChunk(FileStream* stream) const {
  if (!stream || !stream->beginFileChunk(kConfigChunkId, kConfigChunkVersion)) return false;
  uint32_t kept = 0;
  // The count precedes the records, so this condition must match the one that skips records in the
  // loop below.
  for (uint32_t i = 0; i < count_; ++i) kept += entries_[i].persist && !entries_[i].isDefault;
  bool ok = stream->writeFileStreamU32(kept);
  auto writeUnits = [&](const char16_t* text, uint32_t n) {
    for (uint32_t u = 0; u < n && ok; ++u) ok = stream->writeFileStreamU16(text[u]);
  };
  for (uint32_t i = 0; i < count_ && ok; ++i) {
    const ConfigEntry& e = entries_[i];
    if (!e.persist || e.isDefault) continue;
    const uint32_t nameLength = static_cast<uint32_t>(textLength(e.name));
    const uint32_t textUnits = static_cast<uint32_t>(textLength(e.stringValue));
    // One 32-bit slot serves all types: the integer, the bits of the float, or the number of units
    // in the string that follows the name.
    uint32_t value = e.intValue;
    if (e.type == ConfigType::Float) std::memcpy(&value, &e.floatValue, 4);
    if (e.type == ConfigType::String) value = textUnits;
    ok = stream->writeFileStreamU32(nameLength) && stream->writeFileStreamU32(static_cast<uint32_t>(e.type)) &&
         stream->writeFileStreamU32(value);
    writeUnits(e.name, nameLength);
    if (e.type == ConfigType::String) writeUnits(e.stringValue, textUnits);
  }
  // endFileChunk comes first in the expression so that the chunk is ended even when a write
  // failed.
  return stream->endFileChunk(kConfigChunkId) && ok;
}

bool ConfigTable::readConfigChunk(FileStream* stream) {
  uint16_t id = 0, version = 0;
  uint32_t position = 0;
  if (!stream || !stream->readFileChunkHeader(&id, &version, &position)) return false;
  if (id != kConfigChunkId || version > kConfigChunkVersion) return false;
  uint32_t records = 0;
  if (!stream->readFileStreamU32(&records)) return false;
  // A name or text longer than a configuration line cannot come from the
  // writer: the chunk is damaged.
  auto readUnits = [&](std::u16string& out, uint32_t n) {
    // Checked before the allocation, so a damaged length cannot request a huge string.
    if (n >= kLineUnits) return false;
    out.assign(n, u'\0');
    for (uint32_t u = 0; u < n; ++u) {
      uint16_t unit = 0;
      if (!stream->readFileStreamU16(&unit)) return false;
      out[u] = unit;
    }
    return true;
  };
  // Records are stored as they are read; if a later one fails, the earlier ones keep their new
  // values.
  for (uint32_t r = 0; r < records; ++r) {
    uint32_t nameLength = 0, type = 0, value = 0;
    if (!stream->readFileStreamU32(&nameLength) || !stream->readFileStreamU32(&type) ||
        !stream->readFileStreamU32(&value)) {
      return false;
    }
    std::u16string name, text;
    if (!readUnits(name, nameLength)) return false;
    // The text is read before the name is looked up, so that skipping an unknown record leaves the
    // stream at the start of the next one.
    if (type == static_cast<uint32_t>(ConfigType::String) && !readUnits(text, value)) return false;
    const int32_t at = configIdFromName(name.c_str());
    if (at < 0 || static_cast<uint32_t>(entries_[at].type) != type) continue;
    switch (entries_[at].type) {
      case ConfigType::String: setConfigString(static_cast<uint32_t>(at), text.c_str()); break;
      case ConfigType::Float: {
        float f;
        std::memcpy(&f, &value, 4);
        setConfigFloat(static_cast<uint32_t>(at), f);
        break;
      }
      case ConfigType::Integer: setConfigInt(static_cast<uint32_t>(at), static_cast<int32_t>(value)); break;
    }
  }
  return true;
}

// The table is built on the first call and shared by all callers until the program exits.
ConfigTable& gConfig() {
  static ConfigTable table;
  return table;
}

}  // namespace core

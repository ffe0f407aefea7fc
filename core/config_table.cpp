#include "core/config_table.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "platform/system/utf8.h"
#include "ui/error_box.h"

namespace core {

namespace {

char16_t* duplicate(const char16_t* text) {
  const size_t n = textLength(text);
  auto* copy = new char16_t[n + 1];
  std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

// Decimal conversions as the C library does them: leading blanks skipped,
// whatever does not convert gives 0.
int32_t decimalInt(const char16_t* text) {
  std::string narrow;
  for (const char16_t* p = text; p && *p; ++p) narrow.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return static_cast<int32_t>(std::strtol(narrow.c_str(), nullptr, 10));
}

float decimalFloat(const char16_t* text) {
  std::string narrow;
  for (const char16_t* p = text; p && *p; ++p) narrow.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return static_cast<float>(std::strtod(narrow.c_str(), nullptr));
}

}  // namespace

ConfigTable::ConfigTable() {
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
}

ConfigTable::~ConfigTable() { freeConfigStrings(); }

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
  e.stringValue = (text && *text) ? duplicate(text) : nullptr;
  e.isDefault = 0;
}

void ConfigTable::setConfigStringNarrow(uint32_t id, const char* text) {
  std::u16string wide;
  for (const char* p = text; p && *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  setConfigString(id, text ? wide.c_str() : nullptr);
}

void ConfigTable::setConfigIntByName(const char16_t* name, int32_t value) {
  const int32_t id = configIdFromName(name);
  if (id >= 0) setConfigInt(static_cast<uint32_t>(id), value);
}

void ConfigTable::resetConfigToDefault(uint32_t id) {
  if (id < count_) entries_[id].isDefault = 1;
}

void ConfigTable::setConfigPersist(uint32_t id, bool persist) {
  if (id < count_) entries_[id].persist = persist ? 1 : 0;
}

int32_t ConfigTable::configIdFromName(const char16_t* name) const {
  if (!name) return -1;
  for (uint32_t i = 0; i < count_; ++i) {
    if (equalNoCase(entries_[i].name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}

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
    entries_[i].stringValue = nullptr;
  }
}

void ConfigTable::setConfigFromText(uint32_t id, const char16_t* value) {
  if (id >= count_) return;
  switch (entries_[id].type) {
    case ConfigType::String: setConfigString(id, value); break;
    case ConfigType::Float: setConfigFloat(id, decimalFloat(value)); break;
    case ConfigType::Integer: setConfigInt(id, decimalInt(value)); break;
  }
}

bool ConfigTable::loadConfig(const char* commandLine, const char16_t* fileName) {
  // The configuration files are read by the game file system's loader when it
  // lands; until then only the command line is applied.
  (void)fileName;
  if (commandLine && *commandLine) {
    char line[1024];
    std::strncpy(line, commandLine, sizeof line - 1);
    line[sizeof line - 1] = 0;
    std::u16string text;
    for (const char* p = line; *p; ++p) text.push_back(static_cast<unsigned char>(*p));
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(u' ', start);
      if (end == std::u16string::npos) end = text.size();
      const std::u16string word = text.substr(start, end - start);
      const size_t eq = word.find(u'=');
      if (eq == std::u16string::npos) {
        ui::showErrorBox(u"Error - malformed command-line config <%s>", word.c_str());
      } else {
        const std::u16string key = word.substr(0, eq);
        const int32_t id = configIdFromName(key.c_str());
        if (id < 0) {
          ui::showErrorBox(u"Error - config <%s> not found in table", key.c_str());
        } else {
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
  // Written straight to the user folder until the file system's streams land.
  const std::string path = platform::utf16ToUtf8(gGameFileSystem().userFolder()) +
                           platform::utf16ToUtf8(fileName ? fileName : u"game.cfg");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    ui::showErrorBox(u"Unable to open user.cfg for writing");
    return false;
  }
  for (uint32_t i = 0; i < count_; ++i) {
    const ConfigEntry& e = entries_[i];
    if (!e.persist) continue;
    char16_t line[2048];
    switch (e.type) {
      case ConfigType::String: {
        const char16_t* v = getConfigString(i);
        formatString(line, 2048, u"%s=%s\n", e.name, v ? v : u"");
        break;
      }
      case ConfigType::Float: formatString(line, 2048, u"%s=%f\n", e.name, static_cast<double>(getConfigFloat(i))); break;
      case ConfigType::Integer: formatString(line, 2048, u"%s=%lu\n", e.name, static_cast<uint32_t>(getConfigInt(i))); break;
    }
    out << platform::utf16ToUtf8(line);
  }
  return static_cast<bool>(out);
}

ConfigTable& gConfig() {
  static ConfigTable table;
  return table;
}

}  // namespace core

#pragma once
// The configuration table: 96 typed records read by id. Until a value is
// stored a record reads as its default.
#include <cstdint>
#include <string>

#include "core/config_ids.h"

namespace core {

class FileStream;

enum class ConfigType : uint32_t { String = 0, Float = 1, Integer = 2 };

// "C" then "S", the first letter in the low byte.
inline constexpr uint16_t kConfigChunkId = uint16_t('C' | ('S' << 8));
inline constexpr uint16_t kConfigChunkVersion = 1;

struct ConfigRecordDefault {
  const char16_t* name;
  ConfigType type;
  const char16_t* defaultString;
  uint32_t defaultInt;
  float defaultFloat;
  bool persist;
};
extern const ConfigRecordDefault kConfigDefaults[cfg::kConfigKeyCount];

struct ConfigEntry {
  uint32_t id = 0;
  const char16_t* name = nullptr;
  uint8_t persist = 0;
  uint8_t isDefault = 1;
  ConfigType type = ConfigType::Integer;
  const char16_t* defaultString = nullptr;
  uint32_t defaultInt = 0;
  float defaultFloat = 0.0f;
  char16_t* stringValue = nullptr;  // owned
  uint32_t intValue = 0;
  float floatValue = 0.0f;
  // A value that never appears in a message (the passwords).
  uint8_t secret = 0;
};

class ConfigTable {
 public:
  ConfigTable();  // the 96 built-in records, all at their defaults
  ~ConfigTable();
  ConfigTable(const ConfigTable&) = delete;
  ConfigTable& operator=(const ConfigTable&) = delete;

  uint32_t count() const { return count_; }
  const ConfigEntry& entry(uint32_t id) const { return entries_[id]; }

  // Readers do not check the id; callers pass ids of the table.
  int32_t getConfigInt(uint32_t id) const {
    const ConfigEntry& e = entries_[id];
    return static_cast<int32_t>(e.isDefault ? e.defaultInt : e.intValue);
  }
  float getConfigFloat(uint32_t id) const {
    const ConfigEntry& e = entries_[id];
    return e.isDefault ? e.defaultFloat : e.floatValue;
  }
  const char16_t* getConfigString(uint32_t id) const {
    const ConfigEntry& e = entries_[id];
    return e.isDefault ? e.defaultString : e.stringValue;
  }

  void setConfigInt(uint32_t id, int32_t value);
  void setConfigFloat(uint32_t id, float value);
  void setConfigString(uint32_t id, const char16_t* text);
  void setConfigStringNarrow(uint32_t id, const char* text);
  void setConfigIntByName(const char16_t* name, int32_t value);
  void resetConfigToDefault(uint32_t id);
  void setConfigPersist(uint32_t id, bool persist);
  int32_t configIdFromName(const char16_t* name) const;
  void copyConfigTable(const ConfigTable& other);
  void freeConfigStrings();

  // Stores a value given as text by the record's type: strings as they
  // are (none when empty), numbers by decimal conversion (0 when the text is
  // not a number).
  void setConfigFromText(uint32_t id, const char16_t* value);

  // The game folder's config/<fileName>, then the user folder's, then the
  // words of the command line, each later one winning. False only when the
  // game folder's file is missing (already reported).
  bool loadConfig(const char* commandLine, const char16_t* fileName);
  // "key=value" lines; a bad line is reported and the rest still read. Always true.
  bool readConfigFile(FileStream* stream);
  // The persistent records to the user folder's file, which is replaced only
  // once every line was written.
  bool writeUserConfig(const char16_t* fileName);

  // The persistent records not at their default as one binary chunk ("CS",
  // version 1); reading refuses another chunk or a later version and skips
  // names it does not know or whose type differs.
  bool writeConfigChunk(FileStream* stream) const;
  bool readConfigChunk(FileStream* stream);

  // The text with the value after the name of a secret key hidden, for
  // messages; a name with no value after it stays as written.
  std::u16string maskSecrets(const char16_t* text) const;

 private:
  ConfigEntry entries_[cfg::kConfigKeyCount];
  uint32_t count_ = cfg::kConfigKeyCount;
};

ConfigTable& gConfig();

}  // namespace core

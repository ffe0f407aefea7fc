#pragma once
// The configuration table: 96 typed records read by id. Until a value is
// stored a record reads as its default.
#include <cstdint>
#include <string>

#include "core/config_ids.h"

namespace core {

enum class ConfigType : uint32_t { String = 0, Float = 1, Integer = 2 };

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

  // Stores a value given as text by the record's type.
  void setConfigFromText(uint32_t id, const char16_t* value);

  bool loadConfig(const char* commandLine, const char16_t* fileName);
  bool writeUserConfig(const char16_t* fileName);

 private:
  ConfigEntry entries_[cfg::kConfigKeyCount];
  uint32_t count_ = cfg::kConfigKeyCount;
};

ConfigTable& gConfig();

}  // namespace core

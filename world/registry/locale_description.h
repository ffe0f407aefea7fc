#pragma once
// One loaded locale description, owned by the registry's descriptions table
// under its id. Its base lists take the description file's "rooms" block,
// its portal block the "portals" block; the tag word is the loaded flag.
#include <cstdint>

#include "world/language/style_block.h"

namespace world {

class LocaleDescription : public StyleBlock {
 public:
  static constexpr uint32_t kNameUnits = 64;

  LocaleDescription() { tag = 0; }
  ~LocaleDescription() override = default;

  bool loaded() const { return tag != 0; }

  int32_t cultureIndex = -1;
  int32_t zoneIndex = -1;
  int32_t areaIndex = -1;
  uint32_t terrainType = 1;
  uint32_t id = 0;
  int32_t localeIndex = -1;
  StyleBlock portalParams;
  char16_t name[kNameUnits] = {};
  char16_t displayName[kNameUnits] = {};
};

// A new empty description of the locale with that index, in the
// descriptions table under a new id; its names are the locale's, cut to 63
// characters. Returns the id.
uint32_t createLocaleDescription(int32_t localeIndex);

// Reads the locale's description file unless the description is loaded;
// true when it is loaded. A read that stops on an error leaves it unloaded,
// with what was read so far, and the next entry reads it again from empty
// lists.
bool parseDungeonDescription(LocaleDescription& description);

}  // namespace world

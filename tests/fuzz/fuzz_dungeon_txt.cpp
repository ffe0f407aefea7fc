// dungeon.txt read at game start into the registry, then the lookups by
// name of every record it declared.
#include <cstdint>
#include <string_view>

#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/registry/dungeon_registry.h"

// The input has to be on disk as dungeon.txt before startDungeonRegistry, which reads it. Clearing
// the registry at the end keeps one input's records out of the next run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::writeGameFile("dungeon/dungeon.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  world::startDungeonRegistry();
  auto& registry = world::gDungeonRegistry();
  // The index found is dropped: two records may share a name, so it need not equal k.
  for (uint32_t k = 0; k < registry.zones.count; ++k) world::findZoneIndex(registry.zones.items[k]->name.c_str());
  for (uint32_t k = 0; k < registry.locales.count; ++k) world::findLocaleIndex(registry.locales.items[k]->name.c_str());
  for (uint32_t k = 0; k < registry.areas.count; ++k) world::findAreaIndex(registry.areas.items[k]->name.c_str());
  for (uint32_t k = 0; k < registry.cultures.count; ++k) {
    world::findCultureRecordIndex(registry.cultures.items[k]->name.c_str());
  }
  // These two fixed names are looked up whatever the file declared, so both searches run even when
  // the loops above had no records.
  world::findZoneIndex(u"menuhall");
  world::findLocaleIndex(u"");
  world::clearDungeonRegistry();
  return 0;
}

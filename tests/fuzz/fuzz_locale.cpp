// A locale description file read as entering its locale reads it: the
// registry started from a fixed dungeon.txt that declares it, a new
// description made for the locale and read, and read once more when the
// first read stopped (the next entry does that). Then its room and portal
// values are evaluated and the zone it names has its dungeon file read.
//
// The locale is not entered through enterLocaleByName: instance and room
// ids count for the whole process, so every input would grow the tables
// they index.
#include <cstdint>
#include <string_view>

#include "core/random_channels.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/assets/style_values.h"
#include "tests/fuzz/support/assets/zone_files.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/zones/dungeon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::provideZoneFiles();
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
  fuzz::writeGameFile("dungeon/fuzzed.loc", std::string_view(reinterpret_cast<const char*>(data), size));
  world::startDungeonRegistry();
  auto& registry = world::gDungeonRegistry();

  const uint32_t id = world::createLocaleDescription(world::findLocaleIndex(u"FUZZED"));
  world::LocaleDescription* description = world::findLocaleDescription(id);
  if (description && !world::parseDungeonDescription(*description)) world::parseDungeonDescription(*description);
  if (description) {
    fuzz::evaluateStyleBlock(*description);
    fuzz::evaluateStyleBlock(description->portalParams);
    if (description->zoneIndex >= 0) {
      if (world::DungeonDefinition* zone =
              core::ptrArrayAt(registry.zones, static_cast<uint32_t>(description->zoneIndex))) {
        zone->cultureIndex = description->cultureIndex;
        world::loadDungeonFile(*zone);
        world::currentCulture(*zone);
      }
    }
    if (description->areaIndex >= 0) core::ptrArrayAt(registry.areas, static_cast<uint32_t>(description->areaIndex));
  }
  world::clearDungeonRegistry();
  return 0;
}

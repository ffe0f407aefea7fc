// A zone's dungeon file read as the first room build of the zone reads it:
// the registry started from a fixed dungeon.txt that declares the zone, the
// zone's culture set, the file read, and read once more when the first read
// stopped (the next build does that). Then every room definition is looked
// up by name and index, its values and those of its portal and panel
// sections evaluated, the culture fallback asked for every code, and the
// zone's random zones and start room followed.
//
// No room is built: instance and room ids count for the whole process, so
// every input would grow the tables they index.
#include <cstdint>
#include <string_view>

#include "core/random_channels.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/assets/style_values.h"
#include "tests/fuzz/support/assets/zone_files.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/registry/dungeon_registry.h"
#include "world/zones/dungeon_file.h"
#include "world/zones/zone_room_builder.h"

namespace {

void useDefinitions(world::DungeonDefinition& zone) {
  auto& registry = world::gDungeonRegistry();
  const auto count = static_cast<int32_t>(zone.roomDefinitions.count);
  for (int32_t k = -1; k <= count; ++k) {
    world::RoomDefinition* room = world::roomDefinitionAt(zone, k);
    world::roomDefinitionNameAt(zone, k);
    for (uint32_t code = 0; code < 200; ++code) world::findRoomOrCultureParam(zone, k, code);
    if (!room) continue;
    world::findRoomDefinition(zone, room->name.c_str());
    fuzz::evaluateStyleBlock(*room);
    for (uint32_t p = 0; p < room->portalDefinitions.count; ++p) {
      world::StyleBlock* portal = room->portalDefinitions.items[p];
      fuzz::evaluateStyleBlock(*portal);
      room->findPortalDefinition(portal->tag);
    }
    for (uint32_t p = 0; p < room->panelDefinitions.count; ++p) {
      fuzz::evaluateStyleBlock(*room->panelDefinitions.items[p]);
    }
  }
  for (uint32_t k = 0; k < zone.randomZones.count; ++k) {
    core::ptrArrayAt(registry.zones, static_cast<uint32_t>(zone.randomZones.items[k]));
  }
  world::roomDefinitionAt(zone, zone.startRoom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::provideZoneFiles();
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
  fuzz::writeGameFile("dungeon/fuzzed.dun", std::string_view(reinterpret_cast<const char*>(data), size));
  world::startDungeonRegistry();
  auto& registry = world::gDungeonRegistry();
  const int32_t index = world::findZoneIndex(u"fuzzed");
  if (world::DungeonDefinition* zone = index >= 0 ? registry.zones.items[index] : nullptr) {
    zone->cultureIndex = world::findCultureIndex(u"stone");
    if (!world::loadDungeonFile(*zone)) world::loadDungeonFile(*zone);
    useDefinitions(*zone);
  }
  world::clearDungeonRegistry();
  return 0;
}

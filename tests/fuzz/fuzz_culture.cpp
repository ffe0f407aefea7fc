// A culture file, read at the first lookup of its culture by name as
// dungeon.txt declares it, looked up again (a read that stopped on an error
// is read again), then its values evaluated and its doors block applied to
// an opening.
#include <cstdint>
#include <string_view>

#include "core/random_channels.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/assets/style_values.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/plan/room_plan.h"
#include "world/registry/culture_file.h"
#include "world/registry/dungeon_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
  fuzz::writeGameFile("dungeon/dungeon.txt", "culture \"fuzzed\" \"culture.txt\" \"Fuzzed\" ;\n");
  fuzz::writeGameFile("dungeon/culture.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  world::startDungeonRegistry();
  int32_t index = world::findCultureIndex(u"fuzzed");
  if (index >= 0) index = world::findCultureIndex(u"FUZZED");
  if (index >= 0) {
    world::CultureRecord& culture = *world::gDungeonRegistry().cultures.items[index];
    fuzz::evaluateStyleBlock(culture);
    fuzz::evaluateStyleBlock(culture.doors);
    for (uint32_t code = 0; code < 200; ++code) world::cultureRoomParam(culture, code);
    world::WallOpening opening;
    world::initWallOpening(opening);
    world::applyCultureDoors(culture, opening);
  }
  world::clearDungeonRegistry();
  return 0;
}

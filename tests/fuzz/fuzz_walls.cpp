// walls.txt read at the first wall construction of a game, then pieces of
// both styles picked and every listed piece prepared (its mesh name checked
// and looked up in the mesh folder).
#include <cstdint>
#include <string_view>

#include "core/random_channels.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/registry/wall_construction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
  fuzz::writeGameFile("database/walls.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::writeGameFile("mesh/piece.gr2", "not a model");
  for (int32_t style = -1; style <= 2; ++style) {
    world::WallConstruction& entry = world::getWallConstruction(style);
    world::resetWallPieceChoice(entry);
    for (int pick = 0; pick < 4; ++pick) world::pickWallPiece(entry);
    for (auto* list : {&entry.standard, &entry.broken, &entry.missing}) {
      for (uint32_t k = 0; k < list->count; ++k) world::prepareWallPiece(*list->items[k]);
    }
  }
  world::clearWallConstructionTable();
  return 0;
}

// world's globals as a fresh process has them.
#include "tests/support/headless_world.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/wall_construction.h"
#include "world/worldmap/world_map_data.h"

namespace {
const testing_support::GlobalReset reset([] {
  world::clearDungeonRegistry();
  world::clearWallConstructionTable();
  world::gWorldMapData() = world::WorldMapData();
});
}  // namespace

// world's globals as a fresh process has them.
#include "tests/support/headless_world.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/wall_construction.h"

namespace {
const testing_support::GlobalReset reset([] {
  world::clearDungeonRegistry();
  world::clearWallConstructionTable();
});
}  // namespace

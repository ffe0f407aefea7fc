// world's globals as a fresh process has them.
#include "tests/support/headless_world.h"
#include "world/dungeon_registry.h"

namespace {
const testing_support::GlobalReset reset([] { world::gDungeonRegistry() = world::DungeonRegistry(); });
}  // namespace

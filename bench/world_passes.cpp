// The unit passes run every frame over the active units of the visible
// rooms; the pair collision is quadratic in their number.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/game_client.h"
#include "units/unit_table.h"
#include "world/dungeon_registry.h"

namespace {

struct PassWorld {
  app::GameClient game;

  explicit PassWorld(int count) {
    auto instance = std::make_unique<world::DungeonInstance>();
    for (int id = 0; id < count; ++id) {
      auto* unit = new units::Unit(id, -1, -1);
      unit->ai.aiState = id % 3 == 0 ? 8 : 0;
      unit->spawn.targetUnitId = id % 3 == 0 ? 0 : -1;
      unit->flags.isStatic = id % 4 == 0;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      instance->activeUnitIds.push_back(id);
    }
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
    game.playerUnits[0] = 0;
  }
  ~PassWorld() {
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
  }
};

void BM_CollideAllUnitPairs(benchmark::State& state) {
  PassWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) w.game.collideAllUnitPairs();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollideAllUnitPairs)->Arg(16)->Arg(64)->Arg(256)->Complexity();

void BM_UnitPassesOfAFrame(benchmark::State& state) {
  PassWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.game.thinkUnits();
    w.game.updateUnits();
    w.game.collideAllWithEnvironment();
  }
}
BENCHMARK(BM_UnitPassesOfAFrame)->Arg(64)->Arg(256);

}  // namespace

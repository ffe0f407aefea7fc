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
  std::vector<std::unique_ptr<units::Unit>> units;
  app::GameClient game;

  explicit PassWorld(int count) {
    auto instance = std::make_unique<world::DungeonInstance>();
    for (int id = 0; id < count; ++id) {
      units.push_back(std::make_unique<units::Unit>());
      units.back()->id = id;
      units.back()->aiState = id % 3 == 0 ? 8 : 0;
      units.back()->targetId = id % 3 == 0 ? 0 : -1;
      units.back()->fixedObject = id % 4 == 0;
      units::gUnitTable().units.push_back(units.back().get());
      instance->activeUnitIds.push_back(id);
    }
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
    game.playerUnits[0] = 0;
  }
  ~PassWorld() {
    world::clearDungeonRegistry();
    units::gUnitTable().units.clear();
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

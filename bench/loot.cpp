// Loot on one core: 10,000 rollLoot calls (budget 5 ms); a monster's drop
// of kind 9 up to the factory request (50 us); a cabinet's restock with its
// ware requests (1 ms); the restock countdown over 100 cabinets (5 us).
#include <benchmark/benchmark.h>

#include "core/random_channels.h"
#include "units/loot_generator.h"
#include "units/merchant_cabinet.h"
#include "units/merchant_restock.h"
#include "units/unit_kinds.h"

namespace {

// The factory request is recorded, not carried out: the benches measure
// the generator's draws and tables.
int32_t record(units::LootCreation& last, const units::LootCreation& c) {
  last = c;
  return 0;
}

void BM_RollLoot10000(benchmark::State& state) {
  core::gRandomChannels().initRandomChannel(core::kRandomItems, 7, 0, 0);
  units::LootGenerator g;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      units::LootSpec spec;
      g.rollLoot(static_cast<uint32_t>(1 + i % 70), 10, 9, spec, false);
      benchmark::DoNotOptimize(spec);
    }
  }
}
BENCHMARK(BM_RollLoot10000)->Unit(benchmark::kMillisecond);

void BM_DeathDrop(benchmark::State& state) {
  core::gRandomChannels().initRandomChannel(core::kRandomItems, 7, 0, 0);
  units::LootGenerator g;
  units::LootCreation last;
  g.create = [&last](const units::LootCreation& c) { return record(last, c); };
  for (auto _ : state) {
    g.dropLoot(0, 0, 30, 28, {1.0f, 0.0f, 1.0f}, 9);
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_DeathDrop)->Unit(benchmark::kMicrosecond);

void BM_Restock(benchmark::State& state) {
  core::gRandomChannels().initRandomChannel(core::kRandomItems, 7, 0, 0);
  units::LootCreation last;
  units::gLootGenerator().create = [&last](const units::LootCreation& c) { return record(last, c); };
  units::TradeCabinetUnit cabinet(40, 50, 350);
  for (auto _ : state) {
    units::restockTradeCabinet(cabinet);
    benchmark::DoNotOptimize(last);
  }
  units::gLootGenerator().restoreDefaults();
}
BENCHMARK(BM_Restock)->Unit(benchmark::kMicrosecond);

void BM_RestockCountdown100(benchmark::State& state) {
  units::MerchantRestockList list;
  for (int32_t id = 0; id < 100; ++id) list.addMerchant(id);
  int restocks = 0;
  const auto restock = [&restocks](int32_t) { ++restocks; };
  list.update(0.01f, restock);
  for (auto _ : state) {
    list.update(0.016f, restock);
    benchmark::DoNotOptimize(restocks);
  }
}
BENCHMARK(BM_RestockCountdown100)->Unit(benchmark::kMicrosecond);

}  // namespace

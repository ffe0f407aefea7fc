// Unit stats on one core: recomputing 200 monsters and a player with 12
// equipped and 16 pack items, three effects on each (budget 0.3 ms); the
// per-tick vitals of 500 units with four timed effects each (budget
// 0.1 ms); and a new and a removed effect record once handles have passed
// 1,000,000 (budget 100 ns, no heap allocation: the "heapBytes" counter,
// the heap's growth over a thousand such pairs, must stay 0).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "database/dbase.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"

namespace {

constexpr int32_t kWarrior = 136;
constexpr int32_t kMonsterType = 161;
constexpr int32_t kRingType = 162;

struct BenchServices : units::UnitServices {
  float frameDelta() const override { return 0.001f; }
};

struct StatsWorld {
  BenchServices services;
  int32_t nextId = 1;
  StatsWorld() {
    units::setUnitServices(&services);
    for (auto [type, kind] : {std::pair{kWarrior, 35}, {kMonsterType, 39}, {kRingType, 20}}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = static_cast<database::UnitKind>(kind);
      record->hitpoints[0] = 20.0f;
      record->health = 100.0f;
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
  }
  ~StatsWorld() {
    units::gUnitTable().clearUnitTable();
    units::resetEffectPool();
    units::setUnitServices(nullptr);
    database::gDatabase().freeDatabase();
  }
  units::Unit& make(int32_t kind, int32_t type) {
    const int32_t id = nextId++;
    auto* unit = new units::Unit(id, kind, type);
    unit->spawn.roomIndex = 0;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
  static void give(units::Unit& unit, int32_t count, bool timed) {
    for (int32_t i = 0; i < count; ++i) {
      int32_t handle = -1;
      units::EffectRecord* r = units::newEffect(&handle);
      r->kind = 5 + i % 6;
      r->magnitude = 1.0f;
      r->permanent = timed ? 0 : 1;
      r->timed = r->started = timed ? 1 : 0;
      r->duration = 1e9f;
      units::addEffectToUnit(unit, handle);
    }
  }
};

void BM_RecomputeMonstersAndAnEquippedPlayer(benchmark::State& state) {
  StatsWorld world;
  std::vector<units::Unit*> units;
  for (int i = 0; i < 200; ++i) {
    units::Unit& monster = world.make(39, kMonsterType);
    StatsWorld::give(monster, 3, false);
    units.push_back(&monster);
  }
  units::Unit& player = world.make(35, kWarrior);
  StatsWorld::give(player, 3, false);
  for (uint32_t container = 0; container < 28; ++container) {
    units::Unit& item = world.make(20, kRingType);
    item.spawn.roomIndex = -1;
    item.spawn.holderId = player.unitId;
    StatsWorld::give(item, 3, false);
    units::recomputeStats(item);
    core::appendToIdArray(player.containers[container], item.unitId);
  }
  units.push_back(&player);
  for (auto _ : state) {
    for (units::Unit* unit : units) units::recomputeStats(*unit);
    benchmark::DoNotOptimize(player.current.attributes[0]);
  }
}
BENCHMARK(BM_RecomputeMonstersAndAnEquippedPlayer)->Unit(benchmark::kMicrosecond);

void BM_TickVitalsOf500Units(benchmark::State& state) {
  StatsWorld world;
  std::vector<units::Unit*> units;
  for (int i = 0; i < 500; ++i) {
    units::Unit& unit = world.make(39, kMonsterType);
    StatsWorld::give(unit, 4, true);
    unit.current.healthMax = 100.0f;
    unit.current.health = 50.0f;
    unit.current.healthRegen = 0.001f;
    units.push_back(&unit);
  }
  for (auto _ : state) {
    for (units::Unit* unit : units) units::tickVitalsAndEffects(*unit);
    benchmark::DoNotOptimize(units[0]->current.health);
  }
}
BENCHMARK(BM_TickVitalsOf500Units)->Unit(benchmark::kMicrosecond);

void BM_NewAndRemovedRecordAtHandleAMillion(benchmark::State& state) {
  StatsWorld world;
  // Handles go on over the runs; each run starts from an empty pool and
  // keeps a window of 64 live records.
  std::vector<int32_t> live;
  while (units::lastEffectHandle() < 1000000 || live.size() < 64) {
    int32_t handle = -1;
    units::newEffect(&handle);
    live.push_back(handle);
    if (live.size() > 64) {
      units::removeEffect(live.front());
      live.erase(live.begin());
    }
  }
  auto newAndRemoved = [] {
    int32_t handle = -1;
    units::EffectRecord* record = units::newEffect(&handle);
    benchmark::DoNotOptimize(record);
    units::removeEffect(handle);
  };
  state.counters["heapBytes"] = 0.0;
  newAndRemoved();  // the pool and map reach the window's peak once
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 1000; ++i) newAndRemoved();
  const double grown = static_cast<double>(mallinfo2().uordblks - before);
  state.counters["heapBytes"] = grown;
  for (auto _ : state) newAndRemoved();
  state.counters["handle"] = units::lastEffectHandle();
}
BENCHMARK(BM_NewAndRemovedRecordAtHandleAMillion);

}  // namespace

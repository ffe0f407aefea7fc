// The unit table under load: a level's worth of creations asked for and
// made in one pump (budget 30 ms for 10,000), and a frame's flush of 200
// released units out of 2,000, each forgotten by every other (budget 10 ms).
#include <benchmark/benchmark.h>

#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "units/unit_table.h"

namespace {

constexpr int32_t kMonsterType = 153;
constexpr int32_t kPotionType = 71;

struct TableWorld {
  flow::LocalServer server;
  flow::LocalClient client;
  TableWorld() {
    flow::gLocalServer = &server;
    flow::gLocalClient = &client;
    for (auto [type, kind] : {std::pair{kMonsterType, 39}, {kPotionType, 21}}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = static_cast<database::UnitKind>(kind);
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
    units::setUnitClientSlots(&client);
  }
  ~TableWorld() {
    units::gUnitTable().clearUnitTable();
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    database::gDatabase().freeDatabase();
  }
  void pump() {
    server.processServerMessages();
    client.processClientMessages();
  }
  void request(int32_t n) {
    units::UnitSpawnRecord values;
    for (int32_t i = 0; i < n; ++i) {
      values.unitTypeId = i % 2 ? kMonsterType : kPotionType;
      values.position = {static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)};
      units::gUnitTable().requestCreateUnit(values, 0, 1);  // no first AI update
    }
  }
};

void BM_CreateThroughTheRequestPath(benchmark::State& state) {
  TableWorld w;
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    w.request(n);
    w.pump();
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// Ids are never reused, and the table's store rule copies the whole table
// every 15 new ids, so a batch costs more the later it comes in a run: the
// iterations are the first levels of a fresh program (ids up to 40,000).
BENCHMARK(BM_CreateThroughTheRequestPath)->Arg(10000)->Iterations(4)->Unit(benchmark::kMillisecond);

// A fixed count of iterations for the same reason: each one makes 2,000 new ids.
void BM_FlushReleasedUnits(benchmark::State& state) {
  TableWorld w;
  const int32_t live = static_cast<int32_t>(state.range(0));
  const int32_t released = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    const int32_t first = units::lastUnitId() + 1;
    w.request(live);
    w.pump();
    for (int32_t i = 0; i < released; ++i) {
      int32_t id = first + i * (live / released);
      units::gUnitTable().releaseUnit(id);
    }
    w.pump();
    state.ResumeTiming();
    units::gUnitTable().flushUnitDeletions(false);
  }
}
BENCHMARK(BM_FlushReleasedUnits)->Args({2000, 200})->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

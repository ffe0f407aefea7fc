// The message pump under load: 10,000 pair commands a frame through the
// client, the server and back (target: 2 million round trips a second on one
// core, and no allocation once the pools have grown), and the creation
// groups of 1,000 units asked for and made in one pump; and the client's
// processor applying 10,000 mixed answers a frame on the stand-in handlers
// (target: 5 million records a second, no allocation once warm).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

// Every allocation of the program is counted.
namespace {
std::atomic<uint64_t> gAllocations{0};
__attribute__((noinline)) void* countedAllocation(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

constexpr int32_t kMonsterType = 153;

struct Pair {
  flow::LocalServer server;
  flow::LocalClient client;
  Pair() {
    flow::gLocalServer = &server;
    flow::gLocalClient = &client;
    units::setUnitClientSlots(&client);
  }
  ~Pair() {
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
  }
  void pump() {
    server.processServerMessages();
    client.processClientMessages();
  }
};

void BM_PairCommandsRoundTrip(benchmark::State& state) {
  Pair p;
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto frame = [&] {
    for (int32_t i = 0; i < n; ++i) p.client.sendPairCommand(104, i, 2);
    p.pump();
  };
  frame();  // the pools and lists grow to the frame's size once
  const uint64_t before = gAllocations.load();
  for (auto _ : state) frame();
  state.counters["allocations per frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PairCommandsRoundTrip)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Ids are never reused and the table's store rule copies the table every
// few new ids, so a batch costs more the later it comes: a fixed count of
// iterations, the first levels of a fresh program.
void BM_CreationGroupsOfAThousandUnits(benchmark::State& state) {
  auto* record = new database::UnitTypeRecord;
  record->id = kMonsterType;
  record->baseunittype = static_cast<database::UnitKind>(39);
  core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(kMonsterType), record);
  Pair p;
  const int32_t n = static_cast<int32_t>(state.range(0));
  units::UnitSpawnRecord values;
  values.unitTypeId = kMonsterType;
  const uint64_t before = gAllocations.load();
  for (auto _ : state) {
    for (int32_t i = 0; i < n; ++i) {
      values.position = {static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)};
      units::gUnitTable().requestCreateUnit(values, units::kReasonPlain, 1);
    }
    p.pump();
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    state.ResumeTiming();
  }
  // Mostly the units' own objects and the table's storage.
  state.counters["allocations per unit"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations() * n);
  state.SetItemsProcessed(state.iterations() * n);
  database::gDatabase().freeDatabase();
}
BENCHMARK(BM_CreationGroupsOfAThousandUnits)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond);

// The player in slot 0 and a second unit that the answers' word 16 names.
struct ProcessorServices : units::UnitServices {
  int32_t localPlayerId() const override { return 0; }
};

void BM_ProcessorAppliesMixedAnswers(benchmark::State& state) {
  Pair p;
  ProcessorServices services;
  units::setUnitServices(&services);
  for (int32_t id : {0, 1}) {
    auto* unit = new units::Unit();
    unit->unitId = id;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
  }
  // Attacks, objects, inventory and points, the effect and skill groups and
  // the engagement counts, each acting on unit 1 or the player.
  static constexpr uint8_t kTypes[] = {47, 48, 49, 54, 55, 56, 58, 59, 63, 66, 67,  68,  69,  70,  73,
                                       74, 75, 76, 77, 83, 84, 86, 87, 88, 89, 103, 104, 106, 107, 39};
  std::vector<std::vector<uint8_t>> answers;
  for (uint8_t type : kTypes) {
    std::vector<uint8_t> bytes(52, 0);
    bytes[0] = type;
    bytes[2] = 52;
    const int32_t words[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memcpy(bytes.data() + 16, words, sizeof words);
    answers.push_back(bytes);
  }
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto frame = [&] {
    for (int32_t i = 0; i < n; ++i) p.client.receiveMessage(answers[static_cast<size_t>(i) % answers.size()].data());
    p.client.processClientMessages();
  };
  frame();
  const uint64_t before = gAllocations.load();
  for (auto _ : state) frame();
  state.counters["allocations per frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * n);
  units::gUnitTable().clearUnitTable();
  units::setUnitServices(nullptr);
}
BENCHMARK(BM_ProcessorAppliesMixedAnswers)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

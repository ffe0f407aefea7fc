// Whole generated levels over 50 seeds a kind, one thread, on recording
// seams without surfaces: the median and worst time of each, against the
// goals (crypt and dungeon level 60 ms median, 150 ms worst; mine level
// 300 ms median, 600 ms worst; outdoor first room 20 ms median, 40 ms worst;
// stronghold entry 8 ms, each later room of its main path 20 ms worst). The
// peak heap a 60 x 60 mine level takes is reported against 64 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "core/random_channels.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "world/levels/crypt_generator.h"
#include "world/levels/dungeon_generator.h"
#include "world/levels/mine_generator.h"
#include "world/levels/outdoor_generator.h"
#include "world/levels/stronghold_generator.h"
#include "world/portals/portal.h"

namespace {

// Heap in use and its high mark, counted by the operators below.
std::atomic<size_t> gHeapNow{0}, gHeapPeak{0};

// Adds a block to the running total and raises the high mark if needed. It counts the usable size,
// which can exceed the size asked for; operator delete subtracts the same measure, so the two
// balance.
void counted(void* p) {
  if (!p) return;
  const size_t now = gHeapNow += malloc_usable_size(p);
  size_t peak = gHeapPeak.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a higher mark.
  // With now at 1200 and peak at 1000, a rival's 1300 makes the exchange fail and the test then
  // stops.
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(size_t n) {
  // A request for zero bytes takes one, since malloc(0) may return null, which would be taken for
  // exhausted memory here.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  counted(p);
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  // The size has to be read before the block is freed; afterwards the pointer may no longer be
  // passed to malloc_usable_size.
  if (p) gHeapNow -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
// The sized forms ignore the size they are given and measure the block instead, so every form
// subtracts what was added.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kSeeds = 50;

using Clock = std::chrono::steady_clock;

// Uses the steady clock, which clock adjustments cannot set back. The work is wrapped in its
// std::function before the start is taken, so just the call through it is timed.
double millisecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy of the times, which must not be empty. With 50 times the median is element
// 25, the 26th smallest. The goal is met when both limits hold, and a miss shows only as a counter
// of 0.
void report(benchmark::State& state, std::vector<double> times, double medianGoal, double worstGoal) {
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double worst = times.back();
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = worst;
  state.counters["goal_met"] = (median <= medianGoal && worst <= worstGoal) ? 1 : 0;
}

// Adding one keeps seed 0 from giving state 0. Each run and each kind of level gets the same
// series, from 104729 for seed 0 to 5236450 for seed 49.
uint32_t terrainState(int seed) { return static_cast<uint32_t>(seed + 1) * 104729u; }

void BM_CryptLevel(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  std::vector<double> times;
  for (auto _ : state) {
    for (int seed = 0; seed < kSeeds; ++seed) {
      // Every seed starts from a cleared registry and a new instance. This setup stays out of the
      // times because millisecondsOf wraps the layout call alone, but it does count in the
      // benchmark's own reported time.
      world::clearDungeonRegistry();
      units.requests.clear();
      w.addInstance();
      auto crypt = std::make_unique<world::CryptGenerator>();
      crypt->gridWidth = 20;
      crypt->gridHeight = 20;
      crypt->currentLevel = 0;
      crypt->levelCount = 3;
      crypt->siteKind = 2;
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, terrainState(seed));
      int32_t entry = -1;
      times.push_back(millisecondsOf([&] { crypt->layOutCryptLevel(entry, -1); }));
    }
  }
  report(state, times, 60.0, 150.0);
}
// One iteration already runs all 50 seeds; left to itself, the library could repeat the whole loop
// to fill its minimum time.
BENCHMARK(BM_CryptLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DungeonLevel(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  std::vector<double> times;
  for (auto _ : state) {
    for (int seed = 0; seed < kSeeds; ++seed) {
      world::clearDungeonRegistry();
      units.requests.clear();
      w.addInstance();
      auto dungeon = std::make_unique<world::DungeonGenerator>();
      // The dungeon's grid size is set through resetGrid, where the crypt and mine set their width
      // and height fields directly.
      dungeon->resetGrid(15, 15);
      dungeon->currentLevel = 0;
      dungeon->levelCount = 2;
      dungeon->siteKind = 0;
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, terrainState(seed));
      int32_t entry = -1;
      times.push_back(
          millisecondsOf([&] { dungeon->layOutDungeonLevel(entry, world::kDungeonRoomType, 0, nullptr, -1); }));
    }
  }
  report(state, times, 60.0, 150.0);
}
BENCHMARK(BM_DungeonLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MineLevel(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  std::vector<double> times;
  size_t peak = 0;
  for (auto _ : state) {
    for (int seed = 0; seed < kSeeds; ++seed) {
      world::clearDungeonRegistry();
      units.requests.clear();
      w.addInstance();
      auto mine = std::make_unique<world::MineGenerator>();
      mine->gridWidth = 60;
      mine->gridHeight = 60;
      mine->siteKind = 1;
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, terrainState(seed));
      int32_t entry = -1;
      // The world and the generator object already exist here, so they belong to the baseline.
      // Lowering the mark to it keeps an earlier seed's peak from counting for this one.
      const size_t before = gHeapNow.load();
      gHeapPeak = before;
      times.push_back(millisecondsOf([&] { mine->layOutMineLevel(entry, -1); }));
      // The mark starts at before and can only rise, so the unsigned difference cannot wrap. The
      // largest growth of the 50 seeds is kept.
      peak = std::max(peak, gHeapPeak.load() - before);
    }
  }
  report(state, times, 300.0, 600.0);
  state.counters["peak_heap_mb"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  // The goal is strict: the growth must stay below 67108864 bytes.
  state.counters["heap_goal_met"] = peak < 64u * 1024u * 1024u ? 1 : 0;
}
BENCHMARK(BM_MineLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OutdoorFirstRoom(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  std::vector<double> times;
  world::OutdoorRoomRecord first;
  first.isEntry = 1;
  for (auto _ : state) {
    for (int seed = 0; seed < kSeeds; ++seed) {
      world::clearDungeonRegistry();
      units.requests.clear();
      w.addInstance();
      world::OutdoorGenerator outdoor;
      outdoor.siteKind = 11;
      outdoor.terrain = 2;
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, terrainState(seed));
      int32_t room = -1;
      // The null and -1 arguments go with a first room, which has no room or portal leading to it.
      times.push_back(millisecondsOf([&] { outdoor.buildOutdoorRoom(room, nullptr, nullptr, -1, -1, first); }));
    }
  }
  report(state, times, 20.0, 40.0);
}
BENCHMARK(BM_OutdoorFirstRoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// The entry, then the main path opened portal by portal, oldest first.
void BM_StrongholdMainPath(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  std::vector<double> entries, later;
  for (auto _ : state) {
    for (int seed = 0; seed < kSeeds; ++seed) {
      world::clearDungeonRegistry();
      units.requests.clear();
      world::DungeonInstance& instance = w.addInstance();
      // The instance owns this generator, unlike those of the other benchmarks, because the later
      // rooms are opened through the instance with nothing but a room id and a portal id.
      instance.levelGenerator = std::make_unique<world::StrongholdGenerator>();
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, terrainState(seed));
      int32_t entry = -1;
      entries.push_back(millisecondsOf([&] { instance.levelGenerator->buildRoom(entry, nullptr, nullptr, -1, -1); }));
      // At most 30 openings are tried for a seed; the walk ends sooner when no portal qualifies.
      for (int room = 0; room < 30; ++room) {
        world::Portal* next = nullptr;
        for (const auto& portal : instance.portals) {
          // A portal qualifies if it is on the main path, unsealed, has no room on its far side
          // yet and has an existing room on its near side. Empty table slots are skipped.
          if (portal && portal->mainPath && !portal->sealed && portal->sides[1].roomId == -1 &&
              instance.roomAt(portal->sides[0].roomId)) {
            next = portal.get();
            break;
          }
        }
        if (!next) break;
        later.push_back(millisecondsOf([&] { instance.openRoomBeyondPortal(next->sides[0].roomId, next->id); }));
        // An opening that left the far side empty would make the same portal the first match again
        // in the next round. Sealing it, outside the timed call, lets the search move on.
        if (next->sides[1].roomId == -1 && !next->sealed) world::sealPortal(*next);
      }
    }
  }
  std::sort(entries.begin(), entries.end());
  std::sort(later.begin(), later.end());
  state.counters["entry_worst_ms"] = entries.empty() ? 0.0 : entries.back();
  state.counters["later_worst_ms"] = later.empty() ? 0.0 : later.back();
  // Counts the timed openings, including those that left the far side without a room.
  state.counters["later_rooms"] = static_cast<double>(later.size());
  // Judges worst times alone, without a median. If no later room was tried, the entries decide the
  // result.
  state.counters["goal_met"] = !entries.empty() && entries.back() <= 8.0 && (later.empty() || later.back() <= 20.0);
}
BENCHMARK(BM_StrongholdMainPath)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

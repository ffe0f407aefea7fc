// Laying out crypt levels. The layout grid of 20 x 20 cells carved: maze,
// dead ends, loops, rooms and labels; goal: under 0.5 ms. A whole 20 x 20
// crypt level laid out and every room planned, opened and furnished, on
// recording seams without surfaces; goal: under 30 ms. A 15 x 15 dungeon
// level the same way; goal: under 30 ms. A 60 x 60 mine level the same way;
// goal: under 250 ms, the carving of its grid with the room placement under
// 60 ms. One stronghold room behind the entry's exit; goal: under 1 ms. A
// 144 m x 144 m outdoor goal room of the snowy forest with all its unit
// requests; goal: under 5 ms. A spiral stair of three turns from wall 0 (30
// pieces) and a class-16 loop with stairs behind the entry; goal: each under
// 15 ms. A cluster room of 30 rectangles; goal: under 15 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/random_channels.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "world/levels/crypt_generator.h"
#include "world/levels/dungeon_generator.h"
#include "world/levels/layout_grid.h"
#include "world/levels/mine_generator.h"
#include "world/levels/outdoor_generator.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_groups_cluster.h"
#include "world/portals/portal.h"

namespace {

void BM_CarveLayout20(benchmark::State& state) {
  world::LayoutGrid grid;
  uint32_t seed = 1;
  for (auto _ : state) {
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed++ * 7919u);
    grid.initLayoutGrid(0, 20, 20, 50, 9, 75, (20 * 20 / 2) / 25);
    grid.carveLayout();
    benchmark::DoNotOptimize(grid.cells.get());
  }
}
BENCHMARK(BM_CarveLayout20)->Unit(benchmark::kMicrosecond);

void BM_CryptLevel20(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  uint32_t seed = 1;
  size_t rooms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world::clearDungeonRegistry();
    units.requests.clear();
    world::DungeonInstance& instance = w.addInstance();
    auto crypt = std::make_unique<world::CryptGenerator>();
    crypt->gridWidth = 20;
    crypt->gridHeight = 20;
    crypt->currentLevel = 0;
    crypt->levelCount = 3;
    crypt->siteKind = 2;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed++ * 104729u);
    state.ResumeTiming();
    int32_t entry = -1;
    crypt->layOutCryptLevel(entry, -1);
    benchmark::DoNotOptimize(entry);
    for (const auto& room : instance.rooms) rooms += room != nullptr;
  }
  state.counters["rooms"] = benchmark::Counter(static_cast<double>(rooms), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CryptLevel20)->Unit(benchmark::kMillisecond);

void BM_DungeonLevel15(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  uint32_t seed = 1;
  size_t rooms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world::clearDungeonRegistry();
    units.requests.clear();
    world::DungeonInstance& instance = w.addInstance();
    auto dungeon = std::make_unique<world::DungeonGenerator>();
    dungeon->resetGrid(15, 15);
    dungeon->currentLevel = 0;
    dungeon->levelCount = 2;
    dungeon->siteKind = 0;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed++ * 104729u);
    state.ResumeTiming();
    int32_t entry = -1;
    dungeon->layOutDungeonLevel(entry, world::kDungeonRoomType, 0, nullptr, -1);
    benchmark::DoNotOptimize(entry);
    for (const auto& room : instance.rooms) rooms += room != nullptr;
  }
  state.counters["rooms"] = benchmark::Counter(static_cast<double>(rooms), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DungeonLevel15)->Unit(benchmark::kMillisecond);

void BM_CarveMineLayout60(benchmark::State& state) {
  world::LayoutGrid grid;
  uint32_t seed = 1;
  for (auto _ : state) {
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed++ * 7919u);
    grid.initLayoutGrid(0, 60, 60, 20, 17, 90, (60 * 60 / 2) / 36);
    grid.carveLayout();
    benchmark::DoNotOptimize(grid.cells.get());
  }
}
BENCHMARK(BM_CarveMineLayout60)->Unit(benchmark::kMillisecond);

void BM_MineLevel60(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  uint32_t seed = 1;
  size_t rooms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world::clearDungeonRegistry();
    units.requests.clear();
    world::DungeonInstance& instance = w.addInstance();
    auto mine = std::make_unique<world::MineGenerator>();
    mine->gridWidth = 60;
    mine->gridHeight = 60;
    mine->siteKind = 1;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed++ * 104729u);
    state.ResumeTiming();
    int32_t entry = -1;
    mine->layOutMineLevel(entry, -1);
    benchmark::DoNotOptimize(entry);
    for (const auto& room : instance.rooms) rooms += room != nullptr;
  }
  state.counters["rooms"] = benchmark::Counter(static_cast<double>(rooms), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MineLevel60)->Unit(benchmark::kMillisecond);

void BM_StrongholdRoom(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    world::clearDungeonRegistry();
    units.requests.clear();
    world::DungeonInstance& instance = w.addInstance();
    auto keep = std::make_unique<world::StrongholdGenerator>();
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed++ * 104729u);
    int32_t entry = -1;
    keep->buildRoom(entry, nullptr, nullptr, -1, -1);
    world::Room* room = instance.roomAt(entry);
    world::Portal* exit = room && !room->portalIds.empty() ? instance.portalAt(room->portalIds[0]) : nullptr;
    state.ResumeTiming();
    int32_t built = -1;
    if (room && exit) keep->buildStrongholdRoom(built, world::kKindGeneral, room, exit, -1);
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_StrongholdRoom)->Unit(benchmark::kMicrosecond);

// A terrain state whose first two size draws give 12 cells each way.
uint32_t largestRoomState(uint32_t from) {
  for (uint32_t s = from;; ++s) {
    core::RandomChannels channels;
    channels.setRandomChannelState(core::kRandomTerrain, s);
    if (channels.randomUnsigned(core::kRandomTerrain, 6, 12) == 12 &&
        channels.randomUnsigned(core::kRandomTerrain, 6, 12) == 12) {
      return s;
    }
  }
}

void BM_OutdoorRoom144(benchmark::State& state) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  uint32_t seed = 1;
  size_t requests = 0;
  world::OutdoorRoomRecord goal;
  goal.isGoal = 1;
  goal.isEntry = 1;
  for (auto _ : state) {
    state.PauseTiming();
    world::clearDungeonRegistry();
    units.requests.clear();
    w.addInstance();
    world::OutdoorGenerator outdoor;
    outdoor.siteKind = 11;
    outdoor.terrain = 2;
    seed = largestRoomState(seed) + 1;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, seed - 1);
    state.ResumeTiming();
    int32_t room = -1;
    outdoor.buildOutdoorRoom(room, nullptr, nullptr, -1, -1, goal);
    benchmark::DoNotOptimize(room);
    requests += units.requests.size();
  }
  state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OutdoorRoom144)->Unit(benchmark::kMillisecond);

// The terrain state from which the entry's exit and the group built behind
// it are as wanted; 0 when none of the first states gives them.
struct GroupCase {
  int32_t kind;
  uint32_t sizeClass;
  int32_t wall;              // the entry exit's wall; -1 any
  size_t pieces;             // 0 any
  bool fullCluster = false;  // as many rectangles placed as the states searched give
};

uint32_t findGroupState(world_testing::RoomWorld& w, const GroupCase& c) {
  // Random placement seldom packs all 30 rectangles: the fullest cluster of
  // the states searched stands for it.
  int32_t mostPlaced = 0;
  uint32_t fullest = 0;
  for (uint32_t seed = 1; seed < 2000; ++seed) {
    world::clearDungeonRegistry();
    world::DungeonInstance& instance = w.addInstance();
    world::StrongholdGenerator keep;
    const uint32_t state = seed * 104729u;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, state);
    int32_t entry = -1;
    keep.buildRoom(entry, nullptr, nullptr, -1, -1);
    world::Room* room = instance.roomAt(entry);
    world::Portal* exit = room && !room->portalIds.empty() ? instance.portalAt(room->portalIds[0]) : nullptr;
    if (!exit || (c.wall >= 0 && exit->sides[0].wallIndex != c.wall)) continue;
    keep.sizeClass = c.sizeClass;
    if (c.fullCluster) {
      const uint32_t before = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
      world::ClusterLayout layout;
      world::placeClusterRectangles(layout);
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, before);
      if (layout.placed > mostPlaced) {
        mostPlaced = layout.placed;
        fullest = state;
      }
      if (layout.placed < 30) continue;
    }
    int32_t built = -1;
    const size_t before = instance.rooms.size();
    keep.buildStrongholdRoom(built, c.kind, room, exit, -1);
    if (built != -1 && (c.pieces == 0 || instance.rooms.size() - before == c.pieces)) return state;
  }
  return fullest;
}

void runGroup(benchmark::State& state, const GroupCase& c) {
  world_testing::RoomWorld w;
  world_testing::RecordedRequests units;
  const uint32_t start = findGroupState(w, c);
  if (start == 0) {
    state.SkipWithError("no state gives the group");
    return;
  }
  size_t pieces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world::clearDungeonRegistry();
    units.requests.clear();
    world::DungeonInstance& instance = w.addInstance();
    auto keep = std::make_unique<world::StrongholdGenerator>();
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, start);
    int32_t entry = -1;
    keep->buildRoom(entry, nullptr, nullptr, -1, -1);
    world::Room* room = instance.roomAt(entry);
    world::Portal* exit = instance.portalAt(room->portalIds[0]);
    keep->sizeClass = c.sizeClass;
    const size_t before = instance.rooms.size();
    state.ResumeTiming();
    int32_t built = -1;
    keep->buildStrongholdRoom(built, c.kind, room, exit, -1);
    benchmark::DoNotOptimize(built);
    pieces += instance.rooms.size() - before;
  }
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
}

void BM_StrongholdSpiralStair(benchmark::State& state) {
  runGroup(state, GroupCase{world::kKindStairSpiral, 4, 0, 30});
}
BENCHMARK(BM_StrongholdSpiralStair)->Unit(benchmark::kMillisecond);

void BM_StrongholdLoopStairs16(benchmark::State& state) { runGroup(state, GroupCase{world::kKindLoopUp, 16, -1, 10}); }
BENCHMARK(BM_StrongholdLoopStairs16)->Unit(benchmark::kMillisecond);

void BM_StrongholdCluster30(benchmark::State& state) {
  runGroup(state, GroupCase{world::kKindCluster, 4, -1, 0, true});
}
BENCHMARK(BM_StrongholdCluster30)->Unit(benchmark::kMillisecond);

}  // namespace

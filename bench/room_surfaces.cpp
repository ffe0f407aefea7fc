// Room surface builds on a recording device: a 6 x 4 panel hall (tiled
// floor, flat ceiling, barrel-topped walls) built again and again from its
// saved Terrain state, and 16 rooms drawn in turn through the 15 geometry
// slots, so that every draw evicts the least recently used room and
// rebuilds. Builders not written yet build nothing; the numbers grow as
// they arrive. The aim for the hall is under 1.5 ms a build on one core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/geometry/support/geometry_world.h"
#include "world/room_surface_support.h"
#include "world/world_seams.h"

namespace {

using geometry_testing::GeometryWorld;

const char* kHall =
    "box 0 0 0 12 4 8\nsegment 2 3 2 0.5\nterrain 20061\n"
    "floorstyle = tiled ;\nceilingstyle = flat ;\nwallstyle = barrel ;\nfloorCoarseness = 0.2 ;\n";

world::Room* makeRoom(GeometryWorld& w, const std::string& text) {
  geometry_testing::RoomFixture fixture;
  std::string error;
  if (!geometry_testing::parseRoomFixture(text, fixture, error)) return nullptr;
  world::Room* room = w.addRoom(fixture, error);
  if (!room || !w.finish(*room, false)) return nullptr;
  return room;
}

void hallBuild(benchmark::State& state) {
  GeometryWorld w;
  world::Room* room = makeRoom(w, kHall);
  if (!room) {
    state.SkipWithError("the hall fixture does not build");
    return;
  }
  for (auto _ : state) {
    // The slot goes back emptied and the room is drawn again.
    const int32_t slot = room->renderCacheId;
    world::worldSeams().releaseRoomRenderData(*room, false);
    if (slot >= 0) w.renderer->releaseRoomGeometrySlot(static_cast<uint32_t>(room->id()), slot);
    w.drawPending(*room);
    benchmark::ClobberMemory();
  }
  state.counters["builds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(hallBuild)->Unit(benchmark::kMillisecond);

void slotCycle(benchmark::State& state) {
  GeometryWorld w;
  std::vector<world::Room*> rooms;
  for (int k = 0; k < 16; ++k) {
    world::Room* room = makeRoom(w, std::string(kHall) + "terrain " + std::to_string(500 + k) + "\n");
    if (!room) {
      state.SkipWithError("a cycle fixture does not build");
      return;
    }
    rooms.push_back(room);
  }
  size_t next = 0;
  int64_t rebuilt = 0;
  for (auto _ : state) {
    w.tick();
    world::Room& room = *rooms[next];
    next = (next + 1) % rooms.size();
    rebuilt += room.plan.geometryPending;
    w.drawPending(room);  // pending since its slot was taken
    // Builders that write take a slot; until every surface has one, take it here.
    world::acquireRoomRenderCache(room);
    benchmark::ClobberMemory();
  }
  if (rebuilt != state.iterations()) state.SkipWithError("a drawn room still held its slot");
  state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(slotCycle)->Unit(benchmark::kMillisecond);

}  // namespace

// Each sample room definition built through its transition: the keep
// walked 80 portals deep (far enough for the galleries beyond the annex)
// from 200 channel states on an OpenGL device of the offscreen driver,
// every portal opened in turn timed from the request to the finished,
// populated room, and the menu hall's entry timed as well. Reports the
// median and the worst build of each definition in milliseconds. The aims:
// a median of at most 2 ms and a worst of at most 8 ms. The worst build of
// each definition is printed with its phases, so that an outlier can be
// named: the plan, the finish (surfaces: walls, ceiling, floor; the rest of
// the finish: trims, decorations, uploads), the placement of the
// definition's units, and what the opening took besides.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/offscreen_gl_device.h"
#include "tests/world/support/keep_walk.h"

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif

namespace {

constexpr uint32_t kStates = 200;
constexpr int kOpenings = 80;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void roomBuildsOfTheSampleZones(benchmark::State& state) {
  char docs[] = "/tmp/roombuildXXXXXX";
  if (!mkdtemp(docs)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    bench_support::OffscreenGlDevice gl(64);
    if (gl.error) {
      state.SkipWithError(gl.error);
      return;
    }
    // Height fields load through a reference device of their own, as in the game.
    platform::d3d9::provideDirect3DExport();
    world_testing::KeepWalkWorld world(VELMORROW_GAME_DIR, docs, gl.d3d, gl.device);
    if (!world.ready) {
      state.SkipWithError("the game folder did not load");
      return;
    }
    std::map<std::string, std::vector<double>> times;
    struct Worst {
      double ms = -1.0;
      world::RoomBuildStats stats;
      uint32_t state = 0;  // the walk and the opening it happened in
      size_t opening = 0;
    };
    std::map<std::string, Worst> worst;
    size_t problems = 0;
    for (auto _ : state) {
      for (uint32_t s = 1; s <= kStates; ++s) {
        const world_testing::KeepWalk walk = world.walk(s, kOpenings, &secondsNow);
        problems += walk.problems.size();
        if (s == 1) {
          for (const std::string& line : walk.problems) std::fprintf(stderr, "problem: %s\n", line.c_str());
        }
        for (size_t i = 0; i < walk.buildTimes.size(); ++i) {
          const auto& [definition, seconds] = walk.buildTimes[i];
          times[definition].push_back(seconds * 1000.0);
          Worst& w = worst[definition];
          if (seconds * 1000.0 > w.ms && i < walk.buildStats.size()) w = {seconds * 1000.0, walk.buildStats[i], s, i};
        }
        // The menu hall: its locale's one room, built on entry.
        const double start = secondsNow();
        world::enterLocaleByName(u"mainmenu");
        times["menuhall/menuhall (entry)"].push_back((secondsNow() - start) * 1000.0);
      }
    }
    for (auto& [definition, ms] : times) {
      std::sort(ms.begin(), ms.end());
      state.counters[definition + " median ms"] = ms[ms.size() / 2];
      state.counters[definition + " worst ms"] = ms.back();
      state.counters[definition + " 99th ms"] = ms[ms.size() * 99 / 100];
      state.counters[definition + " builds"] = static_cast<double>(ms.size());
    }
    state.counters["problems"] = static_cast<double>(problems);
    std::printf("%-28s %8s %8s %8s %8s %8s %8s %8s %8s %6s %4s\n", "worst build (ms)", "total", "plan", "walls",
                "ceiling", "floor", "finish+", "place", "other", "walk", "at");
    for (const auto& [definition, w] : worst) {
      const world::RoomBuildStats& b = w.stats;
      const double surfaces = b.wallsMs + b.ceilingMs + b.floorMs;
      std::printf("%-28s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6u %4zu\n", definition.c_str(), w.ms,
                  b.planMs, b.wallsMs, b.ceilingMs, b.floorMs, b.finishMs - surfaces, b.placementMs,
                  w.ms - b.planMs - b.finishMs - b.placementMs, w.state, w.opening);
    }
  }
  std::filesystem::remove_all(docs);
}

}  // namespace

BENCHMARK(roomBuildsOfTheSampleZones)->Iterations(1)->Unit(benchmark::kMillisecond);

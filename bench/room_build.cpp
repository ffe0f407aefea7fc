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
// definition's units, and what the opening took besides, with the walk and
// opening it came in. The second case builds the rooms of every level of
// the generated-level catalogue (tests/world/level_catalogue.tsv) as the
// level tool opens them, with the same aims, by locale.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/offscreen_gl_device.h"
#include "tests/world/support/keep_walk.h"
#include "tools/levelgen/level_catalogue.h"
#include "world/levels/crypt_generator.h"
#include "world/levels/dungeon_generator.h"
#include "world/levels/mine_generator.h"
#include "world/levels/outdoor_generator.h"
#include "world/levels/stronghold_generator.h"

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif
#ifndef VELMORROW_SOURCE_DIR
#define VELMORROW_SOURCE_DIR "."
#endif

namespace {

constexpr uint32_t kStates = 200;
constexpr int kOpenings = 80;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Worst {
  double ms = -1.0;
  world::RoomBuildStats stats;
  uint32_t state = 0;  // the walk (or catalogue row) and the opening it happened in
  size_t opening = 0;
};

void printWorst(const std::map<std::string, Worst>& worst) {
  std::printf("%-28s %8s %8s %8s %8s %8s %8s %8s %8s %6s %4s\n", "worst build (ms)", "total", "plan", "walls",
              "ceiling", "floor", "finish+", "place", "other", "walk", "at");
  for (const auto& [definition, w] : worst) {
    const world::RoomBuildStats& b = w.stats;
    const double surfaces = b.wallsMs + b.ceilingMs + b.floorMs;
    std::printf("%-28s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6u %4zu\n", definition.c_str(), w.ms, b.planMs,
                b.wallsMs, b.ceilingMs, b.floorMs, b.finishMs - surfaces, b.placementMs,
                w.ms - b.planMs - b.finishMs - b.placementMs, w.state, w.opening);
  }
}

void countTimes(benchmark::State& state, std::map<std::string, std::vector<double>>& times) {
  for (auto& [definition, ms] : times) {
    std::sort(ms.begin(), ms.end());
    state.counters[definition + " median ms"] = ms[ms.size() / 2];
    state.counters[definition + " worst ms"] = ms.back();
    state.counters[definition + " 99th ms"] = ms[ms.size() * 99 / 100];
    state.counters[definition + " builds"] = static_cast<double>(ms.size());
  }
}

// The game folder's world on an OpenGL device of the offscreen driver, in a
// user folder of its own, handed to `walk`; the folder goes afterwards.
template <class Walk>
void withWorld(benchmark::State& state, Walk walk) {
  char docs[] = "/tmp/roombuildXXXXXX";
  if (!mkdtemp(docs)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    bench_support::OffscreenGlDevice gl(64);
    // Height fields load through a reference device of their own, as in the game.
    if (!gl.error) platform::d3d9::provideDirect3DExport();
    if (gl.error) {
      state.SkipWithError(gl.error);
    } else if (world_testing::KeepWalkWorld world(VELMORROW_GAME_DIR, docs, gl.d3d, gl.device); !world.ready) {
      state.SkipWithError("the game folder did not load");
    } else {
      walk(world);
    }
  }
  std::filesystem::remove_all(docs);
}

void roomBuildsOfTheSampleZones(benchmark::State& state) {
  withWorld(state, [&](world_testing::KeepWalkWorld& world) {
    std::map<std::string, std::vector<double>> times;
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
    countTimes(state, times);
    state.counters["problems"] = static_cast<double>(problems);
    printWorst(worst);
  });
}

// What the level tool makes of a catalogue row's options.
struct RowRule {
  int32_t siteKind = -1, rewardType = -1;
  bool allLevels = false, mainOnly = false;
  size_t maxRooms = 0;  // 0: no limit
  uint32_t sizeClass = 0;
};

RowRule ruleOf(const levelgen::CatalogueRow& row) {
  RowRule rule;
  const std::vector<std::string> args = levelgen::rowArguments(row);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string next = i + 1 < args.size() ? args[i + 1] : "";
    if (a == "--levels") rule.allLevels = true;
    if (a == "--open") rule.mainOnly = next == "main";
    if (a == "--rooms") rule.maxRooms = std::stoul(next);
    if (a == "--size-class") rule.sizeClass = static_cast<uint32_t>(std::stoul(next));
    if (a == "--site") {
      const size_t colon = next.find(':');
      rule.siteKind = std::stoi(next.substr(0, colon));
      if (colon != std::string::npos) rule.rewardType = std::stoi(next.substr(colon + 1));
    }
  }
  return rule;
}

size_t roomCount(const world::DungeonInstance& instance) {
  size_t n = 0;
  for (const auto& room : instance.rooms) n += room != nullptr;
  return n;
}

void roomBuildsOfTheGeneratedLevels(benchmark::State& state) {
  std::vector<levelgen::CatalogueRow> rows;
  std::string error;
  if (!levelgen::readCatalogue(std::string(VELMORROW_SOURCE_DIR) + "/tests/world/level_catalogue.tsv", rows, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  withWorld(state, [&](world_testing::KeepWalkWorld& world) {
    // The crypt shows its loading picture while a level is built.
    if (world.renderer->createDeviceResources() == 0) world.renderer->applyDefaultDeviceStates();
    world::registerCryptGenerator();
    world::registerDungeonGenerator();
    world::registerMineGenerator();
    world::registerStrongholdGenerator();
    world::registerOutdoorGenerator();
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, Worst> worst;
    size_t failures = 0;
    for (auto _ : state) {
      for (size_t r = 0; r < rows.size(); ++r) {
        const levelgen::CatalogueRow& row = rows[r];
        const RowRule rule = ruleOf(row);
        if (rule.siteKind >= 0) {
          world::WorldSeams::WorldMapSite site;
          site.title = u"SITE " + platform::utf8ToUtf16(std::to_string(rule.siteKind));
          site.siteKind = rule.siteKind;
          site.rewardType = rule.rewardType;
          world.chooseSite(site);
        } else {
          world.clearSite();
        }
        world::clearDungeonRegistry();
        core::gRandomChannels().clearRandomChannels();
        for (uint32_t c = 0; c < core::kRandomChannelCount; ++c) {
          core::gRandomChannels().initRandomChannel(c, row.seed, 0, 0);
        }
        world::readDungeonTxt();
        world::enterLocaleByName(platform::utf8ToUtf16(row.locale).c_str());
        world::DungeonInstance* instance = world::dungeonAt(world::gDungeonRegistry().currentIndex);
        world::LevelGenerator* generator = instance ? instance->levelGenerator.get() : nullptr;
        if (!instance || !generator || instance->entryRoomId < 0) {
          ++failures;
          continue;
        }
        if (auto* stronghold = dynamic_cast<world::StrongholdGenerator*>(generator); stronghold && rule.sizeClass) {
          stronghold->fixedSizeClass = rule.sizeClass;
          stronghold->sizeClass = rule.sizeClass;
        }
        int32_t entry = instance->entryRoomId;
        size_t opening = 0;
        std::vector<uint8_t> timed;  // by room id: counted from an opening or the level build
        for (int32_t level = 0; level < std::max(generator->levelCount, 1); ++level) {
          // The portals that lead nowhere, oldest first, as the level tool opens them.
          for (int guard = 0; guard < 100000; ++guard) {
            if (rule.maxRooms > 0 && roomCount(*instance) >= rule.maxRooms) break;
            world::Portal* next = nullptr;
            for (const auto& portal : instance->portals) {
              if (!portal || portal->sealed || portal->sides[1].roomId != -1) continue;
              if (rule.mainOnly && !portal->mainPath) continue;
              if (!instance->roomAt(portal->sides[0].roomId)) continue;
              next = portal.get();
              break;
            }
            if (!next) break;
            const size_t before = instance->rooms.size();
            const double start = secondsNow();
            instance->openRoomBeyondPortal(next->sides[0].roomId, next->id);
            const double ms = (secondsNow() - start) * 1000.0;
            if (next->sides[1].roomId == -1 && !next->sealed) world::sealPortal(*next);
            timed.resize(instance->rooms.size());
            for (size_t id = before; id < instance->rooms.size(); ++id) {
              const world::Room* room = instance->rooms[id].get();
              if (!room) continue;
              timed[id] = 1;
              times[row.locale].push_back(ms);
              Worst& w = worst[row.locale];
              if (ms > w.ms) w = {ms, room->stats, static_cast<uint32_t>(r + 1), opening};
            }
            ++opening;
          }
          // The rooms the level build made itself (crypts, dungeons and mines
          // build a whole level at once): timed by their own phases, of which
          // the finish (surfaces, trims, uploads) is the one their builds share.
          timed.resize(instance->rooms.size());
          for (size_t id = 0; id < instance->rooms.size(); ++id) {
            const world::Room* room = instance->rooms[id].get();
            if (!room || timed[id]) continue;
            timed[id] = 1;
            const world::RoomBuildStats& b = room->stats;
            const double ms = b.planMs + b.finishMs + b.placementMs;
            const std::string key = row.locale + " (level build)";
            times[key].push_back(ms);
            Worst& w = worst[key];
            if (ms > w.ms) w = {ms, b, static_cast<uint32_t>(r + 1), id};
          }
          if (!rule.allLevels || level + 1 >= generator->levelCount) break;
          int32_t next = -1;
          generator->goDown(next);
          if (next < 0 || next == entry) break;
          entry = next;
        }
      }
    }
    countTimes(state, times);
    state.counters["rows without a level"] = static_cast<double>(failures);
    printWorst(worst);
  });
}

}  // namespace

BENCHMARK(roomBuildsOfTheSampleZones)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(roomBuildsOfTheGeneratedLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

// A zone room's plan is built inside the frame that first asks for the
// room, before its surfaces. The plans (no surfaces) of a six-room zone,
// the start room and each room behind a portal, from a different Terrain
// channel state each time, 1,000 times.
// Goal: median plan at most 0.2 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/dungeon_txt.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"
#include "world/zones/dungeon_file.h"
#include "world/zones/zone_room_builder.h"

namespace {

// The start room counts towards this.
constexpr int kRooms = 6;

// The room names in the transitions must match the headings above them. The hall leads on in four
// directions, but only the gallery leads further, to the tower, so the number of rooms reached can
// change with the random choice at the north side.
constexpr const char* kZone =
    "room \"hall\" house GENERAL { panelwidth = 2 ; panelsX = 7 ; panelsZ = 5 ;\n"
    "  portal 1 { direction = north ; position = vector ( 0.5 , 0 , 0 ) ; multiportal = 3 ; }\n"
    "  portal 2 { direction = east ; position = vector ( 0.2 , 0 , 0 ) ; }\n"
    "  portal 3 { direction = west ; position = vector ( 0.8 , 0 , 0 ) ; }\n"
    "  portal 4 { direction = south ; position = vector ( 0.5 , 0 , 0 ) ; }\n"
    "  panel { direction = south ; position = vector ( 0.2 , 0 , 0 ) ; }\n}\n"
    "room \"gallery\" house GENERAL { panelsX = 3 ; panelsZ = 6 ; entryAlignment = left ;\n"
    "  portal 1 { direction = outgoing ; position = vector ( 0.5 , 0 , 0 ) ; }\n}\n"
    "room \"tower\" house GENERAL { panelsX = range ( 3 , 5 ) ; panelsZ = 3 ; roomHeightOffset = -0.75 ; }\n"
    "room \"cellar\" house GENERAL { panelwidth = 3 ; panelsX = 2 ; panelsZ = 4 ; entryAlignment = right ; }\n"
    "room \"vestry\" house GENERAL { panelsX = 2 ; panelsZ = 2 ; wallthickness = 0.25 ; }\n"
    "room \"porch\" house GENERAL { panelsX = 4 ; panelsZ = 2 ; }\n"
    "roomtransitions { startroom \"hall\" ;\n"
    "  \"hall\" north random ( \"gallery\" ( 0.8 ) , \"porch\" ) ; \"hall\" east \"cellar\" ;\n"
    "  \"hall\" west \"vestry\" ; \"hall\" south \"porch\" ; \"gallery\" north \"tower\" ; }\n";

// The texture names need no files behind them, since CountingSeams never looks at the name.
constexpr const char* kCulture =
    "rooms { wallmaterial = \"wall.tex\" ; floormaterial = random ( \"a.tex\" , \"b.tex\" ) ;\n"
    "  ceilingmaterial = \"ceiling.tex\" ; ceilingstyle = Barrel ; panelheight = 3.0 ;\n"
    "  trim walltop { profile = square ; width = 0.2 ; depth = 0.1 ; material = \"trim.tex\" ; } }\n"
    "portals { portalStyle = lintel ; archwidth = 1.6 ; archheight = 2.4 ; }\n";

// A file that can't be opened is passed over silently; BM_SixRoomPlans checks the zone and the
// culture before it times anything.
void writeFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Textures by a counter: the plan only holds their handles.
struct CountingSeams : world::WorldSeams {
  // Never reset or given back, so asking twice for one texture yields two handles, and the count
  // runs on through all iterations.
  render::TextureHandle next = 1;
  render::TextureHandle acquireTexture(const char16_t*, int32_t, int32_t) override { return next++; }
  void releaseTexture(render::TextureHandle& handle) override { handle = render::kNoTexture; }
};

// The world keeps a pointer to seams, so the fixture has to outlive every room built with it. The
// files are written before dungeon.txt is read, and the culture can be looked up only after that.
struct Fixture {
  std::string folder;
  platform::HeadlessSystem system;
  CountingSeams seams;
  int32_t culture = -1;

  Fixture() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/dungeon");
    writeFile(folder + "/dungeon/bench.dun", kZone);
    writeFile(folder + "/dungeon/bench.cul", kCulture);
    writeFile(folder + "/dungeon/dungeon.txt",
              "zone \"bench\" \"bench.dun\" \"Bench\" ;\nculture \"bench\" \"bench.cul\" \"Bench\" ;\n");
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    system.install();
    world::setWorldSeams(&seams);
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
    world::readDungeonTxt();
    culture = world::findCultureIndex(u"bench");
  }
  ~Fixture() {
    world::clearDungeonRegistry();
    // The pointer is to a member that dies with the fixture, so it is taken back here.
    world::setWorldSeams(nullptr);
    std::filesystem::remove_all(folder);
  }
};

// One room's plan; its walls stay with it so that rooms behind its portals
// can be entered. The seconds the build took are added to the times.
world::Room* buildPlan(world::DungeonInstance& instance, world::DungeonDefinition& zone, world::Portal* portal,
                       world::Room* from, int32_t culture, std::vector<double>& times) {
  world::Room* room = instance.createRoom();
  std::vector<int32_t> portalIds;
  world::WallOpeningList exits{16};
  world::WallSegmentList walls{16};
  // Only instantiateRoom lies between the two clock readings; creating the room and its lists, and
  // copying the walls, are left out.
  const auto start = std::chrono::steady_clock::now();
  const bool built =
      world::zoneRoomBuilder().instantiateRoom(zone, room->plan, portal, portalIds, *room, from, exits, walls, culture);
  // Recorded before the result is checked, so a failed build still adds its time.
  times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (!built) return nullptr;
  for (uint32_t k = 0; k < walls.count; ++k) world::appendWallSegment(room->wallSegments, walls.items[k]);
  room->portalIds = portalIds;
  return room;
}

void BM_SixRoomPlans(benchmark::State& state) {
  // Static, so that the folder and registry are set up once even if the library calls this
  // function several times.
  static Fixture f;
  world::DungeonDefinition* zone = core::ptrArrayAt(world::gDungeonRegistry().zones, 0);
  if (!zone || f.culture < 0 || !world::loadDungeonFile(*zone)) {
    state.SkipWithError("the zone did not load");
    return;
  }
  // Starts again at 1 in each call, so repeated runs go through the same states.
  uint32_t channelState = 1;
  std::vector<double> times;
  for (auto _ : state) {
    auto* instance = new world::DungeonInstance;
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
    instance->zoneIndex = 0;
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, channelState++);
    std::vector<double> zoneTimes;
    // The start room is entered through no portal and from no room, hence the two nulls.
    std::vector<world::Room*> rooms{buildPlan(*instance, *zone, nullptr, nullptr, f.culture, zoneTimes)};
    // A breadth-first walk over a list that grows as it is read. It goes by index because
    // push_back can move the elements. A room that failed to build is null and ends the walk when
    // its turn comes.
    for (size_t k = 0; k < rooms.size() && rooms[k] && rooms.size() < kRooms; ++k) {
      // A copy, so the walk holds even if building a neighbour changes this room's list.
      const std::vector<int32_t> portals = rooms[k]->portalIds;
      for (int32_t portalId : portals) {
        world::Portal* portal = instance->portalAt(portalId);
        // A roomId of -1 means that nothing lies behind the portal yet. The limit is tested again
        // here because one room can add several: with four rooms built, a hall portal may add two
        // more and then has to stop.
        if (!portal || portal->companion || portal->sides[1].roomId != -1 || rooms.size() >= kRooms) continue;
        rooms.push_back(buildPlan(*instance, *zone, portal, rooms[k], f.culture, zoneTimes));
      }
    }
    double zoneTotal = 0.0;
    for (double t : zoneTimes) zoneTotal += t;
    // The sum of the plan times alone, so making and clearing the instance does not count.
    state.SetIterationTime(zoneTotal);
    times.insert(times.end(), zoneTimes.begin(), zoneTimes.end());
    benchmark::DoNotOptimize(rooms.data());
    // The room pointers are dead after this. The zone definition stays, as the next iteration
    // builds from it again.
    world::clearDungeonInstances();
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters["plans"] = static_cast<double>(times.size());
  // For an even count this is the upper of the two middle values: of 6,000 times, the one at index
  // 3000. Seconds become milliseconds.
  state.counters["median_plan_ms"] = times[times.size() / 2] * 1000.0;
  // The system lives as long as the fixture, so boxes from the setup and from earlier calls are
  // counted too.
  state.counters["errors"] = static_cast<double>(f.system.boxes.size());
}
// A fixed count makes every run cover channel states 1 to 1000; manual time makes the library
// report what SetIterationTime was given.
BENCHMARK(BM_SixRoomPlans)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

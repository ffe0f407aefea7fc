// The level generators' shared work. A generated room's openings: two
// entries (one with two companions) and eight exits made into openings and
// portals; goal: under 40 µs. A level description of 200 statements read
// into a fresh generator from a temporary game folder; goal: under 2 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/world/levels/recording_generator.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/level_description.h"
#include "world/levels/level_generator.h"
#include "world/plan/room_plan_builder.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

// Times two pieces of work that level generators share, each on a fixture that builds its input
// once. The first fixture puts an instance with a source room, a new room and four linked entry
// portals into the global registry; its benchmark resets the portals' far sides and the lists
// before each assembly, so every iteration starts alike. The second writes a description file into
// a temporary folder and points the file system there; its benchmark loads the file into a new
// generator each time. Both check their counts and report an error instead of a time if the work
// was incomplete.
struct OpeningsFixture {
  world::DungeonInstance* instance = new world::DungeonInstance;
  world::Room* source = nullptr;
  world::Room* room = nullptr;
  world::WallSegmentList walls{16};
  std::vector<world::Portal*> entries;  // the two mains, then the companions
  levels_testing::RecordingGenerator generator;

  OpeningsFixture() {
    // The registry takes the instance and makes it current; the destructor clears the registry
    // rather than deleting the instance itself.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
    source = instance->createRoom();
    source->plan.box = {{0, 0, 0}, {20, 3, 20}};
    world::buildRoomOutline(nullptr, source->plan, 2.0f, source->wallSegments);
    room = instance->createRoom();
    room->plan.box = {{0, 0, 0}, {16, 3, 16}};
    world::buildRoomOutline(nullptr, room->plan, 2.0f, walls);
    world::Portal* wide = leading(1, 4);
    world::Portal* plain = leading(2, 5);
    // The mains must come first, as the benchmark pairs entries 0 and 1 with the source room.
    entries = {wide, plain};
    // The companions sit at slots 3 and 5, on either side of the wide portal's slot 4 on wall 1.
    // The link is kept both ways: each names its main, and the main lists their ids.
    for (int32_t slot : {3, 5}) {
      world::Portal* companion = leading(1, slot);
      companion->companion = 1;
      companion->mainPortalId = wide->id;
      wide->companionIds.push_back(companion->id);
      entries.push_back(companion);
    }
  }
  ~OpeningsFixture() { world::clearDungeonRegistry(); }

  // Makes a portal whose near side lies in the source room, together with an exit opening there of
  // the same wall and slot. The far side is left for the assembly to fill.
  world::Portal* leading(int32_t wall, int32_t slot) {
    world::Portal* p = instance->portalAt(instance->createPortal());
    world::PortalSide& s = p->sides[0];
    s.roomId = source->id();
    s.wallIndex = wall;
    s.slotIndex = slot;
    s.openingKey = 0;
    s.width = 1.6f;
    s.roomHeight = 2.4f;
    world::WallOpening o;
    world::initWallOpening(o);
    o.wallIndex = wall;
    o.slotIndex = slot;
    o.storey = 0;
    world::appendWallOpening(source->exitOpenings, o);
    return p;
  }
};

void BM_AssembleRoomOpenings(benchmark::State& state) {
  OpeningsFixture f;
  std::vector<int32_t> portalIds;
  world::WallOpeningList openings{16};
  world::PortalSpecList specs{16};
  world::EntryPairList pairs{16};
  for (auto _ : state) {
    // All four far sides are reset, companions included, to undo the last assembly. This has to
    // come before the slot is set below, or the reset would overwrite it.
    for (world::Portal* p : f.entries) world::initPortalSide(p->sides[1]);
    // The wide entry keeps its own slot, its companions mirrored beside it.
    f.entries[0]->sides[1].slotIndex = 5;
    portalIds.clear();
    openings.count = 0;
    specs.count = 0;
    pairs.count = 0;
    // Pairs are added for the two mains alone; the companions are tied to the wide entry through
    // its id list.
    world::addEntryPair(pairs, f.source, f.entries[0]);
    world::addEntryPair(pairs, f.source, f.entries[1]);
    // Spreads eight exits over four walls, at slot 1 for k from 0 to 3 and slot 7 from 4 to 7. For
    // example, k = 5 gives wall 1, slot 7.
    for (int k = 0; k < 8; ++k) world::addPortalSpec(specs, k % 4, 1 + k / 4 * 6, 0, 1.7f, 2.5f, 0.2f, 1, -1.0f);
    f.generator.assembleRoomOpenings(*f.room, specs, pairs, portalIds, openings, f.walls, nullptr, nullptr, 0.0f);
    benchmark::DoNotOptimize(portalIds.data());
    // The exits' new portals go again, so the table stays small.
    for (uint32_t k = 0; k < specs.count; ++k) {
      const int32_t id = specs.items[k].portalId;
      if (id > 0) f.instance->portals[static_cast<size_t>(id)].reset();
    }
  }
  // Twelve is two mains, two companions and eight exits. The list is cleared in each iteration, so
  // this checks the last one.
  if (portalIds.size() != 12) state.SkipWithError("not every entry and exit got its portal");
}
BENCHMARK(BM_AssembleRoomOpenings)->Unit(benchmark::kMicrosecond);

struct DescriptionFixture {
  std::string folder;
  platform::HeadlessSystem system;

  DescriptionFixture() {
    // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
    // writable array.
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    // fopen creates no folders, so this one must exist before the file is written.
    std::filesystem::create_directories(folder + "/dungeon");
    std::string text = "startup { levels = 3 ; metersX = 64 ; metersZ = 48 ; entryText = \"Cold.\" ; }\n";
    static const char* const kStatements[] = {"panelwidth = 2.0 ;",
                                              "panelheight = range ( 3.0 , 4.0 ) ;",
                                              "wallmaterial = \"stonewall.tex\" ;",
                                              "floormaterial = random ( \"a.tex\" , \"b.tex\" ) ;",
                                              "ceilingstyle = Barrel ;",
                                              "fogcolor = vector ( 0.2 , 0.2 , 0.25 , 1.0 ) ;",
                                              "archwidth = 1.2 ;",
                                              "floorWear = old ;"};
    // Ten blocks of 20 statements make the 200 that the benchmark expects, five blocks each for
    // rooms and portals. Each block starts one statement further on, so block 1 begins with
    // panelheight.
    for (int block = 0; block < 10; ++block) {
      text += block % 2 ? "portals {\n" : "rooms {\n";
      for (int k = 0; k < 20; ++k) text += std::string("  ") + kStatements[(block + k) % 8] + "\n";
      text += "}\n";
    }
    std::FILE* file = std::fopen((folder + "/dungeon/bench.lvl").c_str(), "wb");
    if (file) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    // The paths are set before the system is installed, and the user folder is looked up after
    // that.
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~DescriptionFixture() { std::filesystem::remove_all(folder); }
};

void BM_LoadLevelDescription(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the folder is then made once and removed at program exit.
  static DescriptionFixture f;
  for (auto _ : state) {
    // A new generator for each load keeps the parameter counts from adding up over iterations.
    levels_testing::RecordingGenerator g;
    world::loadLevelDescription(g, u"bench.lvl");
    benchmark::DoNotOptimize(g.params.items);
    // The two lists together must hold exactly 200 parameters, so the four startup statements must
    // not appear in them. The boxes are not emptied between loads, so one left by any load stops
    // the run.
    if (!g.loaded() || g.params.count + g.portalStyles.params.count != 200 || !f.system.boxes.empty()) {
      state.SkipWithError("the description did not load cleanly");
      break;
    }
  }
}
BENCHMARK(BM_LoadLevelDescription)->Unit(benchmark::kMillisecond);

}  // namespace

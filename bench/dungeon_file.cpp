// A zone's dungeon file is read inside the first room build of the zone, so
// its reading is part of a frame. A generated file of 300 room sections,
// each with twenty style statements, three portals and a panel, read from
// a temporary game folder, opened once a load.
// Goal: one load in under 20 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/dungeon_txt.h"
#include "world/zones/dungeon_file.h"

namespace {

// Times repeated loads of one generated zone file through the real registry and parser. Fixture
// builds the text with roomSection, writes it beside a dungeon.txt that names it, points the
// headless system at that folder and has the registry declare the zone. BM_LoadDungeonFile then
// takes the registry's first zone and loads it over and over, so file writing and zone declaration
// stay outside the timed loop. kRooms sets how many sections are written and is also the count
// that a good load must give back.
constexpr int kRooms = 300;

// Binary mode writes the text byte for byte, so the file's length equals the size from which the
// throughput is worked out.
void writeFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The index goes only into the room's name, so sections differ in name and otherwise cost the same
// to parse.
std::string roomSection(int index) {
  static const char* const kDirections[] = {"north", "east", "west"};
  std::string text =
      "room \"room" + std::to_string(index) +
      "\" house GENERAL\n{\n"
      "  panelsX = 4 ; panelsZ = 5 ; panelwidth = 2.0 ; panelheight = range ( 3.0 , 4.0 ) ;\n"
      "  wallThickness = 0.5 ; ceilingstyle = Barrel ; floorstyle = tiled ; floorWear = old ;\n"
      "  wallmaterial = \"stonewall.tex\" ; floormaterial = random ( \"a.tex\" , \"b.tex\" ) ;\n"
      "  ceilingmaterial = \"ceiling.tex\" ; ornamentmaterial = \"trim.tex\" ;\n"
      "  archwidth = 1.2 ; archheight = 2.2 ; archdepth = 0.3 ;\n"
      "  roomcolor = vector ( 1.0 , 0.95 , 0.9 , 1.0 ) ; fogcolor = vector ( 0.2 , 0.2 , 0.25 , 1.0 ) ;\n"
      "  fogmultiplier = 0.5 ; columnLayout = insidecorners ; columnStyle = round ;\n";
  for (int door = 1; door <= 3; ++door) {
    // Portals are numbered from 1 and the direction table from 0: portal 1 faces north and portal
    // 3 west. South is left for the panel.
    text += "  portal " + std::to_string(door) + " { direction = " + kDirections[door - 1] +
            " ; position = vector ( 0.5 , 0 , 0 ) ; percent = 0.5 ; multiportal = 1 ; archwidth = 1.0 ; }\n";
  }
  text +=
      "  panel { type = niche ; style = barrel ; direction = south ; position = vector ( 0.25 , 0 , 0 ) ; "
      "panel = \"frame\" ; }\n}\n\n";
  return text;
}

struct Fixture {
  std::string folder;
  platform::HeadlessSystem system;
  size_t bytes = 0;

  Fixture() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/dungeon");
    std::string text;
    for (int k = 0; k < kRooms; ++k) text += roomSection(k);
    // The start room has to be one that was generated; room0 comes from the first pass of the loop
    // above.
    text += "roomtransitions { startroom \"room0\" ; }\n";
    bytes = text.size();
    writeFile(folder + "/dungeon/bench.dun", text);
    writeFile(folder + "/dungeon/dungeon.txt", "zone \"bench\" \"bench.dun\" \"Bench\" ;\n");
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
    // Comes last, since it needs dungeon.txt on disk and the game folders already set up.
    world::readDungeonTxt();
  }
  ~Fixture() {
    world::clearDungeonRegistry();
    std::filesystem::remove_all(folder);
  }
};

void BM_LoadDungeonFile(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the files are written on the first call and removed at program exit.
  static Fixture f;
  world::DungeonDefinition* zone = core::ptrArrayAt(world::gDungeonRegistry().zones, 0);
  if (!zone) {
    state.SkipWithError("the zone was not declared");
    return;
  }
  for (auto _ : state) {
    // Read again from the start: the load empties what the last one read.
    zone->loaded = 0;
    if (!world::loadDungeonFile(*zone)) {
      state.SkipWithError("the generated file did not load");
      break;
    }
    benchmark::DoNotOptimize(zone->roomDefinitions.items);
    // A load can return true and still be incomplete, so each pass also checks the room count and
    // that no message box was raised.
    if (zone->roomDefinitions.count != kRooms || !f.system.boxes.empty()) {
      state.SkipWithError("the generated file loaded with errors");
      break;
    }
  }
  state.counters["rooms"] = kRooms;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes));
}
BENCHMARK(BM_LoadDungeonFile)->Unit(benchmark::kMillisecond);

}  // namespace

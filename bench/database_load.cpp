// Loading a whole database: every named unit type in eight unit files and
// every named spell in four spell files, generated into a temporary game
// folder, then freed again. Each file is opened and read once a load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

namespace {

// Writes a generated database into a temporary folder once, then times loading it again and again.
// The fixture turns the game's own name tables into unit and spell text, shares the blocks out
// over several files and writes the two lists that name those files. After each load the timer
// stops while the result is checked and freed, so only the loading itself is measured.
constexpr int kUnitFiles = 8;
constexpr int kSpellFiles = 4;

// Binary mode writes the text byte for byte, so the sizes added up by the fixture match what is on
// disk.
void writeFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The name must be a word from the unit type table. The id only varies the labels and the level,
// which stays within 1 to 100: id 250 gives level 51.
std::string unitBlock(const std::string& name, int32_t id) {
  const std::string n = std::to_string(id);
  return "unit " + name +
         "\n{\n"
         "    baseunittype = kMonster;\n"
         "    sorttype = kSortMonsters;\n"
         "    engineName = \"Unit " +
         n +
         "\";\n"
         "    visual = \"unit" +
         n +
         ".vis\";\n"
         "    icon = \"icon-unit" +
         n +
         "\";\n"
         "    audible = \"unit" +
         n +
         "\";\n"
         "    roomtype = GENERAL STORAGE GREATROOM;\n"
         "    areatype = cave mine dungeonTomb;\n"
         "    level = " +
         std::to_string(1 + id % 100) +
         ";\n"
         "    animated = true;\n"
         "    shadowcaster = true;\n"
         "    hitpoints = ( 30, 6, 0 );\n"
         "    attack = ( 5, 1.5, 0 );\n"
         "    armor = ( 2, 0.5, 0 );\n"
         "    attackrating = ( 45, 3, 0 );\n"
         "    attackspeed = fast;\n"
         "    damageType = edged;\n"
         "    faction = monsters;\n"
         "    defaultAIBehavior = hunt;\n"
         "    aggroradius = 12.5;\n"
         "    legtopspeed = 4.5;\n"
         "    density = 1200;\n"
         "    scale = ( 1.1, 1.1, 1.1 );\n"
         "    spell = FireBall;\n"
         "    statStrength = 12;\n"
         "}\n\n";
}

// The two effect blocks differ on purpose: the second has negative values, a duration and a
// chance, which the first leaves out.
std::string spellBlock(const std::string& name, int32_t id) {
  return "spell " + name +
         "\n{\n"
         "    spellType = kSpell;\n"
         "    name = \"Spell " +
         std::to_string(id) +
         "\";\n"
         "    description = \"A generated spell for loading.\";\n"
         "    minimumLevel = 2;\n"
         "    spellTrigger = kUse;\n"
         "    spellProp = kBolt;\n"
         "    costAndRate = ( 8, 1 );\n"
         "    rangeAndRate = ( 20, 1, 0 );\n"
         "    castingTime = 0.6;\n"
         "    effect\n    {\n"
         "        effectType = kDamage;\n"
         "        effectUsage = kContact;\n"
         "        damageType = kFire;\n"
         "        valueAndRate = ( 10, 3, 0 );\n"
         "    }\n"
         "    effect\n    {\n"
         "        effectType = kSpeed;\n"
         "        effectUsage = kContact;\n"
         "        valueAndRate = ( -20, -1 );\n"
         "        durationAndRate = ( 2, 0.2 );\n"
         "        chance = 0.5;\n"
         "    }\n"
         "}\n\n";
}

struct Fixture {
  std::string folder;
  platform::HeadlessSystem system;
  size_t units = 0, spells = 0, bytes = 0;

  Fixture() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/database");
    std::string unitText[kUnitFiles], spellText[kSpellFiles], directory, spellList;
    std::set<int32_t> seen;
    for (const database::VocabularyWord& word : database::unitTypeNameTable()) {
      // Several words may share one value, and only the first gets a block. Negative values are
      // dropped before they reach the set. This keeps the unit count equal to the number of
      // distinct ids, which the benchmark compares with the filled slots.
      if (word.value < 0 || !seen.insert(word.value).second) continue;
      // Blocks are dealt out in turn, so the ninth unit goes back to file 0 and the files stay
      // close in size.
      unitText[units++ % kUnitFiles] += unitBlock(platform::utf16ToUtf8(word.word), word.value);
    }
    for (const database::VocabularyWord& word : database::spellNameTable()) {
      if (word.value < 0) continue;
      spellText[spells++ % kSpellFiles] += spellBlock(platform::utf16ToUtf8(word.word), word.value);
    }
    for (int i = 0; i < kUnitFiles; ++i) {
      const std::string name = "units-" + std::to_string(i) + ".txt";
      writeFile(folder + "/database/" + name, unitText[i]);
      directory += name + "\n";
      // Only the unit and spell files count towards the throughput; the two lists are left out.
      bytes += unitText[i].size();
    }
    for (int i = 0; i < kSpellFiles; ++i) {
      const std::string name = "spells-" + std::to_string(i) + ".txt";
      writeFile(folder + "/database/" + name, spellText[i]);
      spellList += name + "\n";
      bytes += spellText[i].size();
    }
    writeFile(folder + "/database/directory.txt", directory);
    writeFile(folder + "/database/spells.txt", spellList);
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    // The paths are set and the system installed before the user folder is looked up, so the
    // lookup can use the temporary folder.
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  // The library may call the benchmark several times to settle on an iteration count; the static
  // keeps the files from being written again.
  static Fixture f;
  return f;
}

void BM_LoadDatabase(benchmark::State& state) {
  Fixture& f = fixture();
  database::Dbase db;
  for (auto _ : state) {
    if (!db.loadDatabase()) {
      state.SkipWithError("the generated database did not load");
      break;
    }
    benchmark::DoNotOptimize(db.unitTypes.items);
    state.PauseTiming();
    size_t stored = 0;
    // The array is indexed by type id and can have gaps, so filled slots are counted rather than
    // trusting its length.
    for (uint32_t i = 0; i < db.unitTypes.count; ++i) stored += db.unitTypes.items[i] != nullptr;
    // A load can succeed and still log errors, so the debug text is searched for them too.
    if (stored != f.units || f.system.debugOutput.find(u"Dbase(") != std::u16string::npos) {
      state.SkipWithError("the generated database loaded with errors");
      break;
    }
    // The next pass must start from an empty database, or it would load over the old records.
    db.freeDatabase();
    f.system.debugOutput.clear();  // the load's summary line
    state.ResumeTiming();
  }
  state.counters["unit_types"] = static_cast<double>(f.units);
  state.counters["spells"] = static_cast<double>(f.spells);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes));
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

}  // namespace

// Visual models as room builds ask for them: one acquisition shared among
// 1,000 records, and the read of a definition with all 37 animation blocks,
// from a loose file and from visuals.tmb.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/model.h"
#include "render/visual_manager.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

constexpr int kRecords = 1000;

// Every slot with a file, a distance, three events and every third one not looping.
std::string fullDefinition() {
  std::string s =
      "// every slot\nmodel\n{\n  visual mesh \"debugsphere.ase\"\n  replace debugsphere with chestiron\n}\n";
  for (int32_t slot = 0; slot < render::kAnimationSlotCount; ++slot) {
    const std::string keyword = platform::utf16ToUtf8(render::animationSlotKeyword(slot));
    s += keyword + "\n{\n  animation \"walker_" + keyword + ".gr2\"\n  MovementDistance 1.5\n";
    s += "  event leftFootDown 0.25\n  event rightFootDown 0.75\n  event attackHit 0.5\n";
    if (slot % 3 == 0) s += "  noLoop\n";
    s += "}\n";
  }
  return s;
}

struct Fixture {
  std::string game, docs;
  platform::HeadlessSystem system;
  render::VisualManager manager;
  std::vector<std::u16string> names;

  Fixture() {
    char gamePattern[] = "/tmp/velmorrow-bench-XXXXXX";
    game = mkdtemp(gamePattern);
    char docsPattern[] = "/tmp/velmorrow-bench-XXXXXX";
    docs = mkdtemp(docsPattern);
    std::filesystem::create_directories(game + "/visuals");
    const std::string sphere = "model\n{\n  visual mesh \"debugsphere.ase\"\n}\n";
    const std::string full = fullDefinition();
    std::ofstream(game + "/visuals/debugsphere.vis") << sphere;
    std::ofstream(game + "/visuals/walker.vis") << full;
    std::string error;
    tmbpack::writeArchive(game + "/visuals.tmb", {{u"debugsphere.vis", sphere}, {u"walker.vis", full}},
                          tmbpack::kDefaultEpoch, &error);
    system.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(docs);
    system.install();
    auto& files = core::gGameFileSystem();
    files.findUserFolder(u"Velmorrow");
    files.openArchives();
    // A thousand records, each its own name (read from the fall-back file).
    for (int i = 0; i < kRecords; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "unit%04d.vis", i);
      names.push_back(platform::utf8ToUtf16(name));
      manager.acquireVisualModel(names.back().c_str(), true, 0, 99, 99, 99, false, false, 0, false, 99);
    }
  }
  ~Fixture() {
    manager.clearVisualManager();
    core::gGameFileSystem().closeArchives();
    std::filesystem::remove_all(game);
    std::filesystem::remove_all(docs);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Target: under 10 us. The last record, written in other capitals, is the
// longest search; the reference is given back so the count stays put.
void BM_SharedAcquisitionAmong1000(benchmark::State& state) {
  Fixture& f = fixture();
  if (f.manager.visualModels.count != kRecords) state.SkipWithError("the records were not made");
  const std::u16string name = u"UNIT0999.VIS";
  for (auto _ : state) {
    render::VisualRef* ref =
        f.manager.acquireVisualModel(name.c_str(), true, 0, 99, 99, 99, false, false, 0, false, 99);
    benchmark::DoNotOptimize(ref);
    f.manager.releaseVisualModel(&ref);
  }
}
BENCHMARK(BM_SharedAcquisitionAmong1000)->Unit(benchmark::kMicrosecond);

// Target: under 200 us: the file opened, its 37 animation blocks read into
// a new mesh visual, the file closed; then the record released.
void readFullDefinition(benchmark::State& state, bool fromArchive) {
  Fixture& f = fixture();
  core::gConfig().setConfigInt(cfg::kArchiveOnly, fromArchive ? 1 : 0);
  for (auto _ : state) {
    render::VisualRef* ref =
        f.manager.acquireVisualModel(u"walker.vis", false, 0, 99, 99, 99, false, false, 0, false, 99);
    if (!ref || !ref->visual) state.SkipWithError("the definition did not read");
    benchmark::DoNotOptimize(ref);
    f.manager.releaseVisualModel(&ref);
  }
  core::gConfig().setConfigInt(cfg::kArchiveOnly, 0);
}

void BM_ReadDefinitionWith37BlocksLoose(benchmark::State& state) { readFullDefinition(state, false); }
BENCHMARK(BM_ReadDefinitionWith37BlocksLoose)->Unit(benchmark::kMicrosecond);

void BM_ReadDefinitionWith37BlocksFromArchive(benchmark::State& state) { readFullDefinition(state, true); }
BENCHMARK(BM_ReadDefinitionWith37BlocksFromArchive)->Unit(benchmark::kMicrosecond);

}  // namespace

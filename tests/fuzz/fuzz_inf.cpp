// A unit type's ".inf" extent file asked for through the database, as the
// game asks when it places units: the input is the file beside the type's
// mesh, first newer than the mesh (so it is read as it stands), then older
// (so it is measured, rewritten and read back). A current file is trusted,
// so the first box is the input's first 24 bytes, bit for bit, or the call
// fails on a shorter input; the rewritten box comes from the fixed visual,
// so the second call always succeeds.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "database/dbase.h"
#include "database/visual_extents.h"
#include "render/visual_extents.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// A legged creature: its model needs no mesh contents.
void provideFixedFiles() {
  static const bool written = [] {
    fuzz::writeLastingGameFile("visuals/spider.vis", "model\n{\n  visual mesh \"spider_IK.ase\"\n}\n");
    fuzz::writeLastingGameFile("mesh/spider_IK.ase", "*3DSMAX_ASCIIEXPORT 200\n");
    fuzz::writeLastingGameFile("database/units.txt",
                               "unit kSpiderIK\n{\n    engineName = \"Spider\";\n    visual = \"spider.vis\";\n}\n");
    // A day back, so that both stamps below are in the past.
    const fs::path mesh = fuzz::gameFolder() + "mesh/spider_IK.ase";
    fs::last_write_time(mesh, fs::last_write_time(mesh) - std::chrono::hours(24));
    render::installVisualExtents();
    return true;
  }();
  (void)written;
}

void stampAgainstMesh(const fs::path& inf, int seconds) {
  const fs::path mesh = fuzz::gameFolder() + "mesh/spider_IK.ase";
  std::error_code ignored;
  fs::last_write_time(inf, fs::last_write_time(mesh) + std::chrono::seconds(seconds), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  provideFixedFiles();
  const fs::path inf = fuzz::gameFolder() + "mesh/spider_IK.inf";
  fuzz::writeGameFile("mesh/spider_IK.inf", std::string_view(reinterpret_cast<const char*>(data), size));

  database::Dbase& db = database::gDatabase();
  if (!db.loadUnitFile(u"units.txt")) std::abort();
  const database::UnitTypeRecord* type = db.unitTypeByName(u"Spider");
  if (!type) std::abort();

  float box[6];
  stampAgainstMesh(inf, 60);
  const bool read = db.unitTypeExtent(type->id, box);
  if (read != (size >= database::kExtentFileSize)) std::abort();
  if (read && std::memcmp(box, data, database::kExtentFileSize) != 0) std::abort();
  stampAgainstMesh(inf, -3600);
  if (!db.unitTypeExtent(type->id, box)) std::abort();
  return 0;
}

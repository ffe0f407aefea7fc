// visualextents <game folder> [--unit <type name>]
//
// Without --unit: deletes the regular "*.inf" files of the folder's mesh/,
// then writes the extent file of every "*.vis" of its visuals/ (names
// without regard to case), and stamps each written file a second after its
// mesh when the copy is not already later, so the game trusts it.
// With --unit: loads the database and prints the type's extent as the game
// computes it ("<name> ok|failed min x y z max x y z"); log lines and boxes
// go to standard error. Exit 0 on success, 1 on a failure, 2 on bad usage.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "database/visual_extents.h"
#include "database/vocabulary.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "render/visual_extents.h"
#include "render/visual_manager.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr, "usage: visualextents <game folder> [--unit <type name>]\n");
  return 2;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

bool hasExtension(const fs::path& path, const char* extension) { return lower(path.extension().string()) == extension; }

// Regular files of the folder with the extension (any letter case), sorted.
std::vector<fs::path> filesWith(const fs::path& folder, const char* extension) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code kindError;
    if (entry.is_regular_file(kindError) && !entry.is_symlink(kindError) && hasExtension(entry.path(), extension)) {
      out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A copy made in the same second as its mesh would carry an equal stamp and
// be rewritten on first use: each ".inf" is put a second after the latest
// file of its stem.
void stampAfterMeshes(const fs::path& meshFolder) {
  std::error_code error;
  for (const fs::path& inf : filesWith(meshFolder, ".inf")) {
    const std::string stem = lower(inf.stem().string());
    fs::file_time_type latest = fs::file_time_type::min();
    for (const fs::directory_entry& entry : fs::directory_iterator(meshFolder, error)) {
      if (entry.path() == inf || lower(entry.path().stem().string()) != stem) continue;
      latest = std::max(latest, entry.last_write_time(error));
    }
    if (latest == fs::file_time_type::min()) continue;
    const auto wanted = std::chrono::floor<std::chrono::seconds>(latest) + std::chrono::seconds(1);
    if (fs::last_write_time(inf, error) < wanted) fs::last_write_time(inf, wanted, error);
  }
}

int rebuildVisualExtents(const fs::path& game) {
  const fs::path meshFolder = game / "mesh";
  std::error_code error;
  for (const fs::path& inf : filesWith(meshFolder, ".inf")) fs::remove(inf, error);
  int status = 0;
  for (const fs::path& vis : filesWith(game / "visuals", ".vis")) {
    const std::u16string name = platform::utf8ToUtf16(vis.filename().string());
    if (!database::writeVisualExtentFile(name.c_str())) {
      std::fprintf(stderr, "visualextents: no extent file for %s\n", vis.filename().string().c_str());
      status = 1;
    }
  }
  stampAfterMeshes(meshFolder);
  return status;
}

bool equalNoCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

int printUnitExtent(const std::string& typeName) {
  database::Dbase& db = database::gDatabase();
  if (!db.loadDatabase()) {
    std::fprintf(stderr, "visualextents: the database did not load\n");
    return 1;
  }
  const std::u16string wide = platform::utf8ToUtf16(typeName);
  int32_t id = -1;
  for (const database::VocabularyWord& word : database::unitTypeNameTable()) {
    if (word.value >= 0 && equalNoCase(wide, word.word)) id = word.value;
  }
  if (id < 0) {
    if (const database::UnitTypeRecord* type = db.unitTypeByName(wide.c_str())) id = type->id;
  }
  float box[6] = {};
  const bool ok = db.unitTypeExtent(id, box);
  std::printf("%s %s min %g %g %g max %g %g %g\n", typeName.c_str(), ok ? "ok" : "failed", box[0], box[1], box[2],
              box[3], box[4], box[5]);
  db.freeDatabase();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return usage();
  std::string unit;
  if (argc == 4) {
    if (std::string(argv[2]) != "--unit") return usage();
    unit = argv[3];
  }
  const fs::path game = fs::absolute(argv[1]);
  if (!fs::is_directory(game / "mesh") || !fs::is_directory(game / "visuals")) {
    std::fprintf(stderr, "visualextents: %s has no mesh and visuals folders\n", game.string().c_str());
    return 1;
  }
  std::error_code error;
  const fs::path user = fs::temp_directory_path(error) / ("visualextents-" + std::to_string(getpid()));
  fs::create_directories(user, error);

  int status = 0;
  {
    platform::HeadlessSystem system;
    system.moduleFileName = platform::utf8ToUtf16((game / "velmorrow").string());
    system.documentsFolder = platform::utf8ToUtf16(user.string());
    system.install();
    core::GameFileSystem& files = core::gGameFileSystem();
    files.findUserFolder(core::kProductName);
    files.openArchives();
    // Models read their textures while loading, so textures need a device: a recording one.
    auto* d3d = new platform::d3d9::RecordingDirect3D();
    platform::d3d9::PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = platform::d3d9::D3DFMT_X8R8G8B8;
    p.swapEffect = platform::d3d9::D3DSWAPEFFECT_DISCARD;
    platform::d3d9::Device9* device = nullptr;
    d3d->createDevice(0, platform::d3d9::D3DDEVTYPE_HAL, nullptr, platform::d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING,
                      &p, &device);
    auto* renderer = new render::D3D9Renderer(d3d, device);
    render::gRenderer = renderer;
    render::installVisualExtents();

    status = unit.empty() ? rebuildVisualExtents(game) : printUnitExtent(unit);

    render::gVisualManager().clearVisualManager();
    render::gTextureManager().destroyAllTextures();
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    delete renderer;
    for (const platform::BoxRecord& box : system.boxes) {
      std::fprintf(stderr, "%s\n", platform::utf16ToUtf8(box.text).c_str());
    }
    if (!system.debugOutput.empty()) std::fprintf(stderr, "%s", platform::utf16ToUtf8(system.debugOutput).c_str());
    database::installVisualExtents(nullptr, nullptr);
    files.closeArchives();
    platform::installSystemLayer(nullptr);
  }
  fs::remove_all(user, error);
  return status;
}

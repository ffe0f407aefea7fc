// Unit visual extents with a current ".inf" (only the visual's structure is
// read), loose and from mesh.tmb, and one rebuild of a legged creature's
// mesh on a recording device.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/ik_model.h"
#include "render/texture_manager.h"
#include "render/visual_extents.h"
#include "render/visual_manager.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

namespace fs = std::filesystem;

// The names form a chain that must match the files made in Folder: the unit names spider.vis,
// which names spider_IK.ase, beside which lies spider_IK.inf.
const std::string kVisual = "model\n{\n  visual mesh \"spider_IK.ase\"\n}\n";
// Just a header line with no geometry, so the expected box cannot come from measuring it.
const std::string kMesh = "*3DSMAX_ASCIIEXPORT 200\n";
const std::string kUnits = "unit kSpiderIK\n{\n    engineName = \"Spider\";\n    visual = \"spider.vis\";\n}\n";

std::string extentRecord() {
  const float box[6] = {-1, 0, -1, 1, 0.75f, 1};  // not what measuring would give
  // The record is the 24 raw bytes of six floats. The length is passed explicitly because the zero
  // bytes in it would otherwise end the string early.
  return std::string(reinterpret_cast<const char*>(box), sizeof box);
}

// A game folder whose spider visual, mesh and current ".inf" are loose or
// only in visuals.tmb and mesh.tmb.
struct Folder {
  std::string game, docs;
  platform::HeadlessSystem system;
  database::Dbase db;
  // Stays -1 if the unit file does not yield the type.
  int32_t spider = -1;

  // The order matters: the files are written first, then the system that tells where they are is
  // installed, then the archives are opened, and the unit file is read last.
  explicit Folder(bool packed) {
    // mkdtemp writes the unique name into this buffer, so it must be a writable array. Each Folder
    // thus gets directories of its own.
    char gamePattern[] = "/tmp/velmorrow-bench-XXXXXX";
    game = mkdtemp(gamePattern);
    char docsPattern[] = "/tmp/velmorrow-bench-XXXXXX";
    docs = mkdtemp(docsPattern);
    fs::create_directories(game + "/database");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(game + "/database/units.txt") << kUnits;
    std::string error;
    if (packed) {
      tmbpack::writeArchive(game + "/visuals.tmb", {{u"spider.vis", kVisual}}, tmbpack::kDefaultEpoch, &error);
      tmbpack::writeArchive(game + "/mesh.tmb", {{u"spider_IK.ase", kMesh}, {u"spider_IK.inf", extentRecord(), 60}},
                            tmbpack::kDefaultEpoch, &error);
    } else {
      fs::create_directories(game + "/visuals");
      fs::create_directories(game + "/mesh");
      std::ofstream(game + "/visuals/spider.vis") << kVisual;
      std::ofstream(game + "/mesh/spider_IK.ase") << kMesh;
      std::ofstream(game + "/mesh/spider_IK.inf", std::ios::binary) << extentRecord();
      // Two files written moments apart could carry equal times. Setting the record 60 seconds
      // after its mesh makes it the newer one regardless of the clock's resolution.
      fs::last_write_time(game + "/mesh/spider_IK.inf",
                          fs::last_write_time(game + "/mesh/spider_IK.ase") + std::chrono::seconds(60));
    }
    system.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(docs);
    system.install();
    auto& files = core::gGameFileSystem();
    files.findUserFolder(u"Velmorrow");
    files.openArchives();
    render::installVisualExtents();
    db.loadUnitFile(u"units.txt");
    if (const database::UnitTypeRecord* type = db.unitTypeByName(u"Spider")) spider = type->id;
  }
  // The visual manager and the file system are globals, so they are emptied here for the next
  // Folder. The archives are closed before their files are deleted.
  ~Folder() {
    db.freeDatabase();
    render::gVisualManager().clearVisualManager();
    core::gGameFileSystem().closeArchives();
    fs::remove_all(game);
    fs::remove_all(docs);
  }
};

void measureExtent(benchmark::State& state, bool packed) {
  Folder folder(packed);
  float box[6];
  // Checks the source of the answer before timing: element 4 is the box's upper y, and 0.75 is
  // exact in a float, so a plain comparison works. This first call also keeps any one-time cost
  // out of the loop.
  if (!folder.db.unitTypeExtent(folder.spider, box) || box[4] != 0.75f) {
    state.SkipWithError("the extent did not come from the file");
    // SkipWithError only marks the run and does not leave the function.
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(folder.db.unitTypeExtent(folder.spider, box));
    benchmark::DoNotOptimize(box);
  }
}

void BM_UnitTypeExtentLoose(benchmark::State& state) { measureExtent(state, false); }
void BM_UnitTypeExtentFromMeshTmb(benchmark::State& state) { measureExtent(state, true); }
BENCHMARK(BM_UnitTypeExtentLoose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitTypeExtentFromMeshTmb)->Unit(benchmark::kMicrosecond);

void BM_IkModelRebuild(benchmark::State& state) {
  Folder folder(false);  // for the default texture's lookups
  auto* d3d = new platform::d3d9::RecordingDirect3D();
  platform::d3d9::PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = 640;
  p.backBufferHeight = 480;
  p.backBufferFormat = platform::d3d9::D3DFMT_X8R8G8B8;
  p.swapEffect = platform::d3d9::D3DSWAPEFFECT_DISCARD;
  platform::d3d9::Device9* device = nullptr;
  d3d->createDevice(0, platform::d3d9::D3DDEVTYPE_HAL, nullptr, platform::d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                    &device);
  auto renderer = std::make_unique<render::D3D9Renderer>(d3d, device);
  renderer->createVertexDeclarations();
  renderer->createDeviceResources();
  // The calls that follow take no renderer argument, so the global is set before them.
  render::gRenderer = renderer.get();
  render::gTextureManager().createDefaultTexture();
  // Static, so that the lambda below can read it without a capture. Its value stays at 0.05 for
  // the whole run.
  static float frame = 0.05f;
  render::installIkModelWorld([] { return frame; }, nullptr);
  {
    // The inner block destroys the model while the renderer, the textures and the installed
    // callback still exist.
    render::IkModel model;
    platform::d3dx::Matrix world;
    platform::d3dx::matrixIdentity(&world);
    const float white[4] = {1, 1, 1, 1};
    model.drawModel(world.data(), white, white, -1, 0, 0, true);  // the first rebuild writes the indices too
    for (auto _ : state) {
      // Moves the model a little along x, about 1 after 1,000 iterations, so that successive draws
      // do not get the same matrix.
      world(3, 0) += 0.001f;
      benchmark::DoNotOptimize(model.drawModel(world.data(), white, white, -1, 0, 0, true));
    }
  }
  render::installIkModelWorld(nullptr, nullptr);
  // Textures go while the global renderer is still set, and the device is shut down after them.
  // The folder was declared first, so it is destroyed last.
  render::gTextureManager().destroyAllTextures();
  render::gRenderer = nullptr;
  renderer->shutdownRenderer();
}
BENCHMARK(BM_IkModelRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

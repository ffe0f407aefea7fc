// Loading textures through the texture manager as the game does: 200
// textures (100 of 1024 x 1024 DXT1, 100 of 256 x 256 A8R8G8B8, full
// chains) from the texture archive, each acquired by name and loaded on its
// first use, on a device that never draws; and acquiring a loaded name among
// 2,000 records.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/support/recording_device.h"
#include "tools/ddsmake/dds_writer.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

using namespace platform::d3d9;

constexpr int kEachKind = 100;

ddsmake::Image checker(uint32_t size, uint32_t cell) {
  ddsmake::Image image{size, size, {}};
  image.argb.reserve(size_t{size} * size);
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) image.argb.push_back(((x / cell) + (y / cell)) % 2 ? 0xFF806040 : 0xFF204060);
  }
  return image;
}

std::u16string numbered(const char* prefix, int i, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%03d%s", prefix, i, extension);
  return platform::utf8ToUtf16(name);
}

// The game folder (loose .tex files, the archive of images), the file
// system over it and a renderer on a recording device; made once.
struct Fixture {
  std::string game, docs;
  platform::HeadlessSystem system;
  std::unique_ptr<render::D3D9Renderer> renderer;
  render::TextureManager manager;

  Fixture() {
    char gamePattern[] = "/tmp/velmorrow-bench-XXXXXX";
    game = mkdtemp(gamePattern);
    char docsPattern[] = "/tmp/velmorrow-bench-XXXXXX";
    docs = mkdtemp(docsPattern);
    std::filesystem::create_directories(game + "/materials");
    std::vector<tmbpack::Entry> entries;
    const std::vector<uint8_t> dxt = ddsmake::makeDds(checker(1024, 64), D3DFMT_DXT1, 0);
    const std::vector<uint8_t> argb = ddsmake::makeDds(checker(256, 16), D3DFMT_A8R8G8B8, 0);
    for (int i = 0; i < kEachKind; ++i) {
      entries.push_back({numbered("wall", i, ".dds"), std::string(dxt.begin(), dxt.end())});
      entries.push_back({numbered("prop", i, ".dds"), std::string(argb.begin(), argb.end())});
      std::ofstream(game + "/materials/" + platform::utf16ToUtf8(numbered("wall", i, ".tex")))
          << "texture=" << platform::utf16ToUtf8(numbered("wall", i, ".dds")) << "\ntype=stone\n";
      std::ofstream(game + "/materials/" + platform::utf16ToUtf8(numbered("prop", i, ".tex")))
          << "texture=" << platform::utf16ToUtf8(numbered("prop", i, ".dds")) << "\nalphaMode=blend\n";
    }
    std::string error;
    tmbpack::writeArchive(game + "/texturesEntity.tmb", entries, tmbpack::kDefaultEpoch, &error);
    system.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(docs);
    system.install();
    auto& files = core::gGameFileSystem();
    files.findUserFolder(u"Velmorrow");
    files.openArchives();

    auto* d3d = new RecordingDirect3D();
    PresentParameters p = testing_support::windowedPresentation(64, 64);
    Device9* device = testing_support::createRecordingDevice(d3d, p);
    renderer = std::make_unique<render::D3D9Renderer>(d3d, device);
    render::gRenderer = renderer.get();
    render::installTextureManager(&manager);
  }
  ~Fixture() {
    manager.destroyAllTextures();
    render::installTextureManager(nullptr);
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    renderer.reset();
    core::gGameFileSystem().closeArchives();
    std::filesystem::remove_all(game);
    std::filesystem::remove_all(docs);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One texture acquired, loaded by its first use and released again, so the
// next round loads it anew.
void loadEach(benchmark::State& state, const char* prefix) {
  Fixture& f = fixture();
  std::vector<std::u16string> names;
  for (int i = 0; i < kEachKind; ++i) names.push_back(numbered(prefix, i, ".tex"));
  size_t next = 0;
  for (auto _ : state) {
    render::TextureHandle handle = f.manager.acquireTexture(names[next].c_str(), 0, 0);
    const render::DeviceTextureId id = render::currentFrameTexture(f.manager.textureAt(handle));
    benchmark::DoNotOptimize(id);
    if (id == -1) state.SkipWithError("the texture did not load");
    f.manager.releaseTexture(&handle);
    next = (next + 1) % names.size();
  }
}

// Target: under 3 ms a texture.
void BM_LoadDxt1Texture1024(benchmark::State& state) { loadEach(state, "wall"); }
BENCHMARK(BM_LoadDxt1Texture1024)->Unit(benchmark::kMillisecond);

void BM_LoadArgbTexture256(benchmark::State& state) { loadEach(state, "prop"); }
BENCHMARK(BM_LoadArgbTexture256)->Unit(benchmark::kMillisecond);

// All 200 textures in one go, as a level's start would ask for them.
void BM_LoadAll200Textures(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<render::TextureHandle> handles;
  for (auto _ : state) {
    handles.clear();
    for (const char* prefix : {"wall", "prop"}) {
      for (int i = 0; i < kEachKind; ++i) {
        handles.push_back(f.manager.acquireTexture(numbered(prefix, i, ".tex").c_str(), 0, 0));
        benchmark::DoNotOptimize(render::currentFrameTexture(f.manager.textureAt(handles.back())));
      }
    }
    state.PauseTiming();
    for (render::TextureHandle& h : handles) f.manager.releaseTexture(&h);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAll200Textures)->Unit(benchmark::kMillisecond);

// Target: under 20 microseconds. The name asked for is the last of 2,000
// records, so the scan from the first is the longest there is.
void BM_AcquireLoadedNameAmong2000(benchmark::State& state) {
  render::TextureManager manager;
  std::vector<render::TextureHandle> handles;
  for (int i = 0; i < 2000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "record%04d.tex", i);
    handles.push_back(manager.acquireTexture(platform::utf8ToUtf16(name).c_str(), 0, 0));
  }
  const std::u16string last = u"RECORD1999.TEX";
  for (auto _ : state) {
    render::TextureHandle h = manager.acquireTexture(last.c_str(), 0, 0);
    benchmark::DoNotOptimize(h);
    --manager.textureAt(h)->references;
  }
  manager.destroyAllTextures();
}
BENCHMARK(BM_AcquireLoadedNameAmong2000)->Unit(benchmark::kMicrosecond);

}  // namespace

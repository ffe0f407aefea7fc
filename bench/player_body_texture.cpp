// An equipped item painted into the player's body texture: a 1024 x 1024
// A8R8G8B8 body with its full chain and a 512 x 512 item, on the offscreen
// OpenGL device, from loose files of a game folder of its own. The first
// call also makes the system-memory work copy. The aim: under 20 ms a call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/offscreen_gl_device.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/d3d9/d3d9_types.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "tools/ddsmake/dds_writer.h"

namespace {

// Builds a small game folder on disk, opens it through the headless system and times the renderer
// painting an item over the body texture. The renderer asks for the body through an installed
// callback, which hands out the handle kept here. One routine serves both benchmarks: one repeats
// the paint on an existing work copy, the other drops that copy before each timed call.
render::TextureHandle gBody = -1;
bool bodySource(render::TextureHandle* visual) {
  *visual = gBody;
  return true;
}

// Writes a material file that names the image, and the image itself in one flat colour. Folders
// that already exist are accepted, so it can run once per texture.
void writeTexture(const std::string& game, const std::string& name, uint32_t size, uint32_t argb) {
  for (const char* folder : {"materials", "texturesEntity", "texturesEnv"}) {
    std::filesystem::create_directories(game + "/" + folder);
  }
  std::ofstream(game + "/materials/" + name + ".tex") << "texture=" << name << ".dds\n";
  ddsmake::Image image{size, size, std::vector<uint32_t>(size_t{size} * size, argb)};
  const std::vector<uint8_t> bytes = ddsmake::makeDds(image, platform::d3d9::D3DFMT_A8R8G8B8, 0);
  std::ofstream(game + "/texturesEntity/" + name + ".dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void paintBody(benchmark::State& state, bool firstCall) {
  // The process id keeps simultaneous runs apart. Both benchmarks of one process use the same path
  // in turn, each removing it at the end.
  const std::string game =
      (std::filesystem::temp_directory_path() / ("bench-body-" + std::to_string(getpid()))).string();
  writeTexture(game, "body", 1024, 0xFF204060);
  writeTexture(game, "armour", 512, 0xFFC08040);
  // The system must point at the new folder before any texture is asked for, since the names given
  // later are relative to the game.
  platform::HeadlessSystem system;
  system.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
  system.documentsFolder = platform::utf8ToUtf16(game);
  system.install();
  core::gGameFileSystem().findUserFolder(core::kProductName);
  {
    bench_support::OffscreenGlDevice gl(64);
    if (gl.error) {
      state.SkipWithError(gl.error);
      std::filesystem::remove_all(game);
      return;
    }
    render::D3D9Renderer renderer(gl.d3d, gl.device);
    render::gRenderer = &renderer;
    // Acquired before the callback is installed, so the callback does not hand out the initial -1.
    gBody = render::acquireTexture(u"body.tex");
    render::installPlayerBodySource(bodySource);
    renderer.setPlayerBodyTexture(2, u"armour.tex");  // the work copy, and the item read once
    if (!renderer.playerBodyTexture) state.SkipWithError("no body texture");
    for (auto _ : state) {
      if (!renderer.playerBodyTexture) break;
      if (firstCall) {
        // Clearing the pointers makes the next call build the work copy again; the pause keeps the
        // release itself out of the figure.
        state.PauseTiming();
        renderer.playerBodyTexture->release();
        renderer.playerBodyTexture = nullptr;
        renderer.playerBaseTexture = nullptr;
        state.ResumeTiming();
      }
      renderer.setPlayerBodyTexture(2, u"armour.tex");
    }
    // The callback goes before the handle it returns is released. The renderer shuts down while
    // the device still lives, and the folder is removed only after both are gone.
    render::installPlayerBodySource(nullptr);
    render::releaseTexture(&gBody);
    render::gTextureManager().destroyAllTextures();
    render::gRenderer = nullptr;
    renderer.shutdownRenderer();
  }
  std::filesystem::remove_all(game);
}

void BM_SetPlayerBodyTexture(benchmark::State& state) { paintBody(state, false); }
BENCHMARK(BM_SetPlayerBodyTexture)->Unit(benchmark::kMillisecond);

void BM_SetPlayerBodyTextureFirstCall(benchmark::State& state) { paintBody(state, true); }
BENCHMARK(BM_SetPlayerBodyTextureFirstCall)->Unit(benchmark::kMillisecond);

}  // namespace

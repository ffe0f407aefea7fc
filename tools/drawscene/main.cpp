// drawscene [--game folder] scene.txt out.png [Key=value ...]
// Draws a scene with the game's renderer on the OpenGL backing, offscreen
// under SDL_VIDEODRIVER=offscreen: the game folder's configuration (the
// build's game folder by default) with the Key=value settings over it, its
// log, archives, textures and shaders, then the calls of the scene file (see
// scene_reader.h) in order, once a frame for as many frames as the scene
// asks (one by default), each frame moving the game clock on by the
// scene's seconds a frame; the last frame is written as a PNG.
// Exits 0 once the scene has been read, whatever its draws return; an
// unreadable line is reported on standard error by number and skipped. The
// log goes to standard error as well; the user folder is a temporary one.
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3dx/dds_reader.h"
#include "platform/gdi/glyph_source.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "render/client_pass_flags.h"
#include "render/d3d9_renderer.h"
#include "render/particle_pool.h"
#include "render/particle_system.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"
#include "tools/drawscene/scene_reader.h"

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif

namespace {

namespace d3d9 = platform::d3d9;

// The game folder and a user folder of the tool's own; boxes go to
// standard error with their default answer, never to the screen.
class ToolSystem : public platform::SystemLayer {
 public:
  ToolSystem(const std::string& game, const std::string& user)
      : module_(platform::utf8ToUtf16(game + "/velmorrow")), user_(platform::utf8ToUtf16(user)) {}
  uint32_t getModuleFileName(char16_t* out, uint32_t size) override {
    if (!out || size == 0) return 0;
    const size_t n = std::min<size_t>(module_.size(), size - 1);
    module_.copy(out, n);
    out[n] = 0;
    return static_cast<uint32_t>(n);
  }
  std::u16string personalFolder() override { return user_; }
  int messageBox(platform::WindowHandle, const char16_t* text, const char16_t*, uint32_t type) override {
    std::fprintf(stderr, "box: %s\n", platform::utf16ToUtf8(text ? text : u"").c_str());
    return defaultAnswer(type);
  }

 private:
  std::u16string module_, user_;
};

intptr_t windowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return platform::win().defWindowProc(window, message, wParam, lParam);
}

bool makeWindow() {
  auto& w = platform::win();
  platform::WindowClass wc;
  wc.proc = windowProc;
  wc.className = u"drawscene";
  w.registerClass(wc);
  core::gMainWindow = w.createWindowEx(0, u"drawscene", u"drawscene", platform::WS_POPUP, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr, nullptr);
  return core::gMainWindow != nullptr;
}

// The back buffer as it stands, through a system-memory copy; the screen
// has no alpha, so every pixel is opaque.
bool writeBackBuffer(render::D3D9Renderer& renderer, const std::string& path) {
  d3d9::Device9* device = renderer.device;
  d3d9::Surface9* back = nullptr;
  if (!device || d3d9::FAILED(device->getRenderTarget(0, &back))) return false;
  d3d9::SurfaceDesc d{};
  back->getDesc(&d);
  d3d9::Surface9* copy = nullptr;
  bool ok = d3d9::SUCCEEDED(device->createOffscreenPlainSurface(d.width, d.height, d.format, d3d9::D3DPOOL_SYSTEMMEM,
                                                                &copy, nullptr)) &&
            d3d9::SUCCEEDED(device->getRenderTargetData(back, copy));
  back->release();
  std::vector<uint32_t> argb(size_t{d.width} * d.height);
  d3d9::LockedRect locked{};
  if (ok && d3d9::SUCCEEDED(copy->lockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY))) {
    const uint32_t pitch = d3d9::formatPitch(d.format, d.width);
    std::vector<uint8_t> packed(size_t{pitch} * d.height);
    for (uint32_t y = 0; y < d.height; ++y) {
      std::memcpy(&packed[size_t{y} * pitch], static_cast<const uint8_t*>(locked.bits) + size_t{y} * locked.pitch,
                  pitch);
    }
    copy->unlockRect();
    ok = platform::d3dx::decodeToArgb(d.format, packed.data(), d.width, d.height, argb.data());
  } else {
    ok = false;
  }
  if (copy) copy->release();
  if (!ok) return false;
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
    rgba[i * 4 + 3] = 0xFF;
  }
  return stbi_write_png(path.c_str(), static_cast<int>(d.width), static_cast<int>(d.height), 4, rgba.data(),
                        static_cast<int>(d.width * 4)) != 0;
}

// The log files of the user folder, line by line on standard error.
void echoLogs(const std::filesystem::path& user) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(user, ignored)) {
    if (!entry.is_regular_file() || entry.path().filename().string().rfind("system", 0) != 0) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) std::fprintf(stderr, "log: %s\n", line.c_str());
  }
}

int usage() {
  std::fprintf(stderr, "usage: drawscene [--game folder] scene.txt out.png [Key=value ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = VELMORROW_GAME_DIR, settings;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--game" && i + 1 < argc) {
      game = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      return usage();
    } else if (paths.size() == 2 && a.find('=') != std::string::npos) {
      settings += (settings.empty() ? "" : " ") + a;
    } else if (paths.size() < 2) {
      paths.push_back(a);
    } else {
      return usage();
    }
  }
  if (paths.size() != 2) return usage();
  const std::string& scenePath = paths[0];
  const std::string& outPath = paths[1];
  std::ifstream sceneFile(scenePath, std::ios::binary);
  if (!sceneFile) {
    std::fprintf(stderr, "drawscene: cannot read %s\n", scenePath.c_str());
    return 1;
  }
  std::stringstream sceneText;
  sceneText << sceneFile.rdbuf();
  if (!std::filesystem::is_directory(game)) {
    std::fprintf(stderr, "drawscene: no game folder %s\n", game.c_str());
    return 1;
  }

  const std::filesystem::path user = std::filesystem::temp_directory_path() / ("drawscene-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  int status = 0;
  {
    ToolSystem system(std::filesystem::absolute(game).string(), user.string());
    platform::installSystemLayer(&system);
    auto& log = core::gLog();
    auto& config = core::gConfig();
    auto& files = core::gGameFileSystem();
    d3d9::provideDirect3DExport();
    d3d9::setNativeWindowResolver(
        [](platform::WindowHandle window) { return static_cast<SDL_Window*>(platform::win().nativeWindow(window)); });
    platform::gdi::setGdiLog([](const char16_t* line) { core::gLog().logWrite(u"%s", line); });

    render::D3D9Renderer* renderer = nullptr;
    if (!files.findUserFolder(core::kProductName) || !config.loadConfig(settings.c_str(), u"game.cfg") ||
        !log.openSystemLog() || !files.openArchives()) {
      std::fprintf(stderr, "drawscene: the game folder %s cannot be set up\n", game.c_str());
      status = 1;
    } else if (!makeWindow()) {
      std::fprintf(stderr, "drawscene: no window\n");
      status = 1;
    } else {
      log.selectLog(0);
      log.logWrite(u"drawscene startup");
      renderer = static_cast<render::D3D9Renderer*>(render::createRenderer());
      render::gRenderer = renderer;
      if (!renderer || !renderer->loadDirect3D() || !renderer->createDevice()) {
        std::fprintf(stderr, "drawscene: no renderer\n");
        status = 1;
      }
    }
    if (status == 0) {
      render::createDefaultTexture();
      // Effects are made as the game makes them, and run on the scene's clock.
      render::gVisualManager().setVisualMaker(render::kParticleSystem, &render::makeParticleSystem);
      drawscene::SceneContext context;
      context.renderer = renderer;
      render::setClientPassFlags({nullptr, nullptr, &context.gameTime});
      const drawscene::Scene scene = drawscene::readScene(sceneText.str(), scenePath, context, stderr);
      if (scene.skipped) std::fprintf(stderr, "drawscene: %u lines skipped\n", scene.skipped);
      for (uint32_t n = 1; n <= context.frames; ++n) {
        context.gameTime = static_cast<float>(n) * context.frameSeconds;
        renderer->clientFrameNumber = n;
        int32_t frame = 0;
        renderer->beginFrame(&frame);
        drawscene::runSceneFrame(scene, scenePath, context, stderr);
        if (n == context.frames && !writeBackBuffer(*renderer, outPath)) {
          std::fprintf(stderr, "drawscene: cannot write %s\n", outPath.c_str());
          status = 1;
        }
        renderer->endFrame();
      }
      renderer->setSceneLighting(nullptr, nullptr, nullptr, nullptr, nullptr);
      context.releaseSystems();
      render::gParticlePool().clearParticlePool();
      render::setClientPassFlags({});
      context.releaseTextures();
      render::releaseDefaultTexture();
    }
    if (renderer) {
      render::gRenderer = nullptr;
      renderer->shutdownRenderer();
      delete renderer;
    }
    render::clearTextureManager();
    if (core::gMainWindow) platform::win().destroyWindow(core::gMainWindow);
    core::gMainWindow = nullptr;
    config.freeConfigStrings();
    files.closeArchives();
    log.closeLogs();
    echoLogs(user);
    d3d9::setNativeWindowResolver(nullptr);
    platform::installSystemLayer(nullptr);
  }
  std::filesystem::remove_all(user);
  return status;
}

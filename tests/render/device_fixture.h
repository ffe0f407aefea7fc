#pragma once
// A renderer that loads Direct3D through the system layer's d3d9.dll onto the
// recording backing, with a game folder holding the compatibility file, a
// recording main window and a call trace of the stand-ins it reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/window/headless_window_layer.h"
#include "tests/render/render_fixture.h"
#include "tests/support/child_process.h"

namespace render_test {

inline intptr_t quietWindowProc(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::win().defWindowProc(w, m, wp, lp);
}

struct DeviceFixture : RenderFixture {
  platform::HeadlessWindowLayer windows;
  platform::d3d9::RecordingBacking backing;
  TracingShaderCompiler shaderCompiler;
  std::vector<std::string> trace;
  std::string game, docs;

  void SetUp() override {
    RenderFixture::SetUp();
    windows.install();
    game = testing_support::makeTempFolder("game");
    docs = testing_support::makeTempFolder("docs");
    std::filesystem::create_directories(game + "/database");
    testing_support::writeWholeFile(game + "/database/compat.txt", "// no card is marked\n");
    writeShaderFiles(game);
    system.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(docs);
    core::gGameFileSystem().findUserFolder(core::kProductName);
    platform::WindowClass wc;
    wc.proc = quietWindowProc;
    wc.className = u"DeviceTest";
    windows.registerClass(wc);
    core::gMainWindow = windows.createWindowEx(0, u"DeviceTest", u"test", platform::WS_POPUP, 0, 0, 100, 100, nullptr,
                                               nullptr, nullptr, nullptr);
    ASSERT_NE(core::gMainWindow, nullptr);
    core::gCallTrace = &trace;
  }
  void TearDown() override {
    core::gCallTrace = nullptr;
    windows.destroyWindow(core::gMainWindow);
    core::gMainWindow = nullptr;
    auto& config = core::gConfig();
    for (uint32_t id = 0; id < cfg::kConfigKeyCount; ++id) config.resetConfigToDefault(id);
    RenderFixture::TearDown();
    testing_support::removeFolder(game);
    testing_support::removeFolder(docs);
  }

  platform::d3d9::AdapterScript& adapter() { return backing.script->adapters[0]; }
  static platform::d3d9::RecordingDevice* recording(render::D3D9Renderer& r) {
    return static_cast<platform::d3d9::RecordingDevice*>(r.device);
  }
  // Whether the texts come in this order in the output.
  bool inOrder(const std::vector<std::string>& texts) const {
    const std::string all = output();
    size_t at = 0;
    for (const std::string& t : texts) {
      const size_t found = all.find(t, at);
      if (found == std::string::npos) return false;
      at = found + t.size();
    }
    return true;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : system.boxes) out.push_back(platform::utf16ToUtf8(b.text));
    return out;
  }
  // The stand-ins named in the trace, without the others' calls.
  std::vector<std::string> traced(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& t : trace) {
      for (const std::string& n : names) {
        if (t.rfind(n, 0) == 0) out.push_back(t);
      }
    }
    return out;
  }
};

}  // namespace render_test

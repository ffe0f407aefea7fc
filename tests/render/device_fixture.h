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
#include "tests/render/render_fixture.h"
#include "tests/support/output_checks.h"

namespace render_test {

inline intptr_t quietWindowProc(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::win().defWindowProc(w, m, wp, lp);
}

struct DeviceFixture : RenderFixture {
  platform::d3d9::RecordingBacking backing;
  TracingShaderCompiler shaderCompiler;
  std::vector<std::string> trace;

  void SetUp() override {
    RenderFixture::SetUp();
    writeGameFile("database/compat.txt", "// no card is marked\n");
    writeShaderFiles(gameFolder);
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
  void TearDown() override { windows.destroyWindow(core::gMainWindow); }

  platform::d3d9::AdapterScript& adapter() { return backing.script->adapters[0]; }
  static platform::d3d9::RecordingDevice* recording(render::D3D9Renderer& r) {
    return static_cast<platform::d3d9::RecordingDevice*>(r.device);
  }
  testing::AssertionResult inOrder(const std::vector<std::string>& texts) const {
    return testing_support::inThisOrder(output(), texts);
  }
  std::vector<std::string> boxTexts() const { return testing_support::boxTexts(system); }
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

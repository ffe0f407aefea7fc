#pragma once
// Shared set-up of the renderer tests: the shared headless world, a desktop
// and cursor the test controls, device events on the call trace, and a
// renderer over a recording device with an 800 x 600 back buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/scripted_shader_compiler.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/debug_draw.h"
#include "render/device_listeners.h"
#include "render/window_queries.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"
#include "tests/support/recording_device.h"

namespace render_test {

// Cursor and desktop as the test sets them; client coordinates are the
// screen's less the window's corner.
struct TestWindow : render::WindowQueries {
  int32_t clientLeft = 0, clientTop = 0;
  int clientConversions = 0;
  bool screenToClient(void* window, render::CursorPoint* point) override {
    if (!window || !point) return false;
    ++clientConversions;
    point->x -= clientLeft;
    point->y -= clientTop;
    return true;
  }
};

// A device with an 800 x 600 back buffer on a recording Direct3D object.
inline void makeRecordingDevice(platform::d3d9::RecordingDirect3D*& d3d, platform::d3d9::RecordingDevice*& device,
                                uint32_t width = 800, uint32_t height = 600) {
  using namespace platform::d3d9;
  d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(width, height);
  p.enableAutoDepthStencil = 1;
  p.autoDepthStencilFormat = D3DFMT_D24S8;
  device = testing_support::createRecordingDevice(d3d, p);
  EXPECT_NE(device, nullptr);
}

// The four shader files of a game folder, for the scripted compile (which
// reads no text), and a compiler that names the start of compileShaders (its
// first set) in the call trace, so the step's place among the others shows.
inline void writeShaderFiles(const std::string& game) {
  std::filesystem::create_directories(game + "/shaders");
  for (const char* name : {"nolight.vsh", "diffuse.vsh", "particle.vsh", "decal.vsh"}) {
    std::ofstream(game + "/shaders/" + name) << "// compiled by the scripted compiler\n";
  }
}
struct TracingShaderCompiler : platform::d3dx::ScriptedShaderCompiler {
  TracingShaderCompiler() {
    onCompile = [](const platform::d3dx::CompileRequest& r) {
      if (r.entry == "main" && r.fileName.ends_with("nolight.vsh")) core::recordCall("compileShaders");
    };
  }
};

// Puts the device events on the call trace, where the interface and the
// world would hear them.
struct TracedDeviceListener : render::DeviceListener {
  void deviceObjectsReleasing() override { core::recordCall("deviceObjectsReleasing"); }
  void deviceReady() override { core::recordCall("deviceReady"); }
  void lightingModelChanged() override { core::recordCall("lightingModelChanged"); }
};

struct RenderFixture : testing_support::HeadlessTest {
  TestWindow window;
  TracedDeviceListener listener;

  void SetUp() override {
    render::installWindowQueries(&window);
    render::addDeviceListener(&listener);
  }

  // Debugger lines end with CR LF; compared without the CR.
  std::string output() const { return testing_support::debugText(system); }
  size_t occurrences(const std::string& text) const {
    const std::string all = output();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
};

}  // namespace render_test

#pragma once
// A fresh application frame for one test: the recording system and window
// layers, a call trace, and every global the frame reads back at its start.
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game_client.h"
#include "app/main_window.h"
#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/process_globals.h"
#include "flow/local_client.h"
#include "flow/noise_list.h"
#include "flow/world_map_adventures.h"
#include "platform/system/headless_system.h"
#include "platform/window/headless_window_layer.h"
#include "render/d3d9_renderer.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/unit_table.h"
#include "world/dungeon_registry.h"

namespace app_test {

inline void resetGlobals() {
  ui::gScreenManager() = ui::ScreenManager();
  ui::gInputMap() = ui::InputMap();
  ui::gShopScreen().standInPrice = 0;
  world::gDungeonRegistry() = world::DungeonRegistry();
  units::gUnitTable().units.clear();
  flow::gLocalClient = nullptr;
  flow::gLocalServer = nullptr;
  flow::gNoiseList().count = 0;
  flow::gWorldMapAdventures() = flow::WorldMapAdventures();
  app::gGameClock() = app::FrameClock();
  app::gRealTimeClock() = app::FrameClock();
  app::mainWindowRecord() = app::MainWindowRecord();
  app::gHidClassGuid = platform::kHidClassGuid;
  for (uint32_t id = 0; id < cfg::kConfigKeyCount; ++id) core::gConfig().resetConfigToDefault(id);
  core::ExitAction = 2;
  core::gMainWindow = nullptr;
  render::gRenderer = nullptr;
}

// A renderer that records the calls the frame makes on it.
struct RecordingRenderer : render::D3D9Renderer {
  bool inScene = true;
  bool endFrameResult = true;
  bool loadDirect3D() override { return true; }
  bool createDevice() override { return true; }
  void shutdownRenderer() override {}
  bool recreateDevice(bool keep) override {
    core::recordCallf("recreateDevice %d", keep ? 1 : 0);
    return true;
  }
  bool resetShaderBinding() override {
    core::recordCallf("resetShaderBinding interface=%d", interfaceDrawing);
    return true;
  }
  bool isInScene() override {
    core::recordCallf("isInScene interface=%d", interfaceDrawing);
    return inScene;
  }
  bool endFrame() override {
    core::recordCall("endFrame");
    return endFrameResult;
  }
};

// A dungeon instance whose drawing reports a chosen status.
struct ScriptedInstance : world::DungeonInstance {
  int32_t renderStatus = 0;
  void renderFrame(int32_t* status, int32_t flag) override {
    core::recordCallf("renderFrame %d", flag);
    *status = renderStatus;
  }
};

struct AppWorld {
  platform::HeadlessSystem system;
  platform::HeadlessWindowLayer windows;
  std::vector<std::string> trace;

  AppWorld() {
    system.frequency = 1000;
    system.counter = 1000000;  // a real counter is never 0
    system.install();
    windows.setEventScript("");
    windows.install();
    resetGlobals();
    core::gCallTrace = &trace;
  }
  ~AppWorld() {
    core::gCallTrace = nullptr;
    delete app::gGameClient;
    app::gGameClient = nullptr;
    resetGlobals();
  }

  // The texts of the boxes shown so far.
  std::vector<std::u16string> boxTexts() const {
    std::vector<std::u16string> out;
    for (const auto& b : system.boxes) out.push_back(b.text);
    return out;
  }
};

}  // namespace app_test

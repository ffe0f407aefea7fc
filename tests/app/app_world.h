#pragma once
// A fresh application frame for one test: the shared headless world, the
// subsystems linked, a call trace, and renderers and instances that record.
#include <cstdio>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game_client.h"
#include "app/main_window.h"
#include "app/object_lists.h"
#include "app/subsystem_links.h"
#include "audio/sound_manager.h"
#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/console_deferred.h"
#include "core/process_globals.h"
#include "core/random_channels.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "platform/window/headless_window_layer.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"
#include "render/glyph_record.h"
#include "render/window_queries.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"
#include "tests/support/recording_device.h"
#include "ui/hud_screen.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/noise_list.h"
#include "units/unit_client_slots.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/worldmap/world_map_data.h"

namespace app_test {

// A renderer that records the calls the frame makes on it.
struct RecordingRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  bool inScene = true;
  bool endFrameResult = true;
  int32_t lightingModels = 0xF;  // bit n: model n can run
  int32_t screenHeightOffset = 0;
  void clearMeshes() override { core::recordCall("clearMeshes"); }
  // Text reaches the renderer as glyphs of a batch: one line a batch.
  std::vector<uint32_t> atlas = std::vector<uint32_t>(512 * 512);
  std::string batchText, batchPlacement;
  bool createFontTexture(render::DeviceTextureId* out) override {
    *out = 1;
    return true;
  }
  void* lockFontTexture(render::DeviceTextureId, bool) override { return atlas.data(); }
  void unlockFontTexture(render::DeviceTextureId) override {}
  void beginTextBatch(uint32_t, const int32_t* rect, int32_t alignment, const float* c, bool shadow, const float* s,
                      render::TextureHandle, const int32_t*, const float*, float, float) override {
    batchText.clear();
    char placement[200];
    std::snprintf(placement, sizeof placement, "(%d %d %d %d) %d (%g %g %g %g) %d (%g %g %g %g)", rect[0], rect[1],
                  rect[2], rect[3], alignment, c[0], c[1], c[2], c[3], shadow ? 1 : 0, s[0], s[1], s[2], s[3]);
    batchPlacement = placement;
  }
  void appendTextGlyphs(const render::GlyphRecord& glyph, uint32_t) override {
    batchText += static_cast<char>(glyph.character);
  }
  void drawTextBatch(uint32_t) override {
    core::recordCallf("drawTextBatch %s %s", batchText.c_str(), batchPlacement.c_str());
  }
  int32_t showLoadingScreen(bool show, const char16_t* name) override {
    core::recordCallf("showLoadingScreen %d %s", show ? 1 : 0, platform::utf16ToUtf8(name ? name : u"-").c_str());
    return 0;
  }
  bool supportsLightingModel(int32_t model) override {
    core::recordCallf("supportsLightingModel %d", model);
    return model >= 0 && model < 4 && (lightingModels >> model & 1) != 0;
  }
  int32_t applyDisplaySettings() override {
    core::recordCall("applyDisplaySettings");
    return 0;
  }
  void setDepthEnabled(uint32_t on) override { core::recordCallf("setDepthEnabled %u", on); }
  void setCullMode(int32_t mode) override {
    core::recordCallf("setCullMode %d", mode);
    D3D9Renderer::setCullMode(mode);
  }
  void setWireframe(bool on) override {
    core::recordCallf("setWireframe %d", on ? 1 : 0);
    D3D9Renderer::setWireframe(on);
  }
  bool drawAimingMark() override {
    core::recordCall("drawAimingMark");
    return true;
  }
  int32_t offsetRectForScreenHeight(int32_t* rect) override {
    rect[1] -= screenHeightOffset;
    return 0;
  }
  bool drawScreenQuad(const int32_t* r, int32_t, const char16_t*, render::TextureHandle texture, int32_t, const float*,
                      float, float, const float*, bool, const float*, const float*) override {
    core::recordCallf("drawScreenQuad (%d %d %d %d) %d", r[0], r[1], r[2], r[3], texture);
    return true;
  }
  void setViewMatrix(const float* m) override {
    core::recordCallf("setViewMatrix eye-row (%g %g %g)", m[12], m[13], m[14]);
    D3D9Renderer::setViewMatrix(m);
  }
  // A frame begins on the device the recording renderer stands for.
  void beginFrame(int32_t* status) override {
    core::recordCall("beginFrame");
    *status = 0;
  }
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

// A recording renderer over a recording device, for starts that build room
// surfaces: their textures and geometry slots need a device to live on.
struct DeviceRecordingRenderer : RecordingRenderer {
  DeviceRecordingRenderer() : DeviceRecordingRenderer(new platform::d3d9::RecordingDirect3D()) {}

 private:
  explicit DeviceRecordingRenderer(platform::d3d9::RecordingDirect3D* d3d) : RecordingRenderer(d3d, madeDevice(d3d)) {}
  static platform::d3d9::Device9* madeDevice(platform::d3d9::RecordingDirect3D* d3d) {
    platform::d3d9::PresentParameters p = testing_support::windowedPresentation(640, 480);
    return testing_support::createRecordingDevice(d3d, p);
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

// Units the table owns, named by their ids. make() stores a new unit (or
// the given one) under the id; the table destroys it at the next reset.
struct TableUnits {
  units::Unit& operator[](int32_t id) const { return *units::gUnitTable().unitAt(id); }
  static units::Unit& make(int32_t id, units::Unit* unit = nullptr) {
    if (!unit) unit = new units::Unit();
    unit->unitId = id;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
};

// The shared headless world with the subsystems linked as start-up links
// them, a steady clock and a call trace.
struct AppWorld : testing_support::HeadlessWorld {
  std::vector<std::string> trace;

  AppWorld() {
    system.frequency = 1000;
    system.counter = 1000000;  // a real counter is never 0
    app::linkSubsystems();
    core::gCallTrace = &trace;
  }
  ~AppWorld() override { app::unlinkSubsystems(); }

  std::vector<std::string> boxTexts() const { return testing_support::boxTexts(system); }
  // Whether calls starting with these texts were traced in this order.
  testing::AssertionResult inOrder(const std::vector<std::string>& calls) const {
    std::string all;
    for (const std::string& t : trace) all += "\n" + t;
    std::vector<std::string> starts;
    for (const std::string& c : calls) starts.push_back("\n" + c);
    return testing_support::inThisOrder(all, starts);
  }
};

}  // namespace app_test

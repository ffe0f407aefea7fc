#pragma once
// A renderer over a recording device with its declarations and device
// resources made, as device creation leaves it, and a vertex program bound
// on the device so that draws are recorded. Unless realBinding is set, the
// test renderer binds nothing (it notes the binding on the call trace) and
// can make it fail; it records the screen lines it is asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "render/d3d9_renderer.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"
#include "tests/support/child_process.h"

namespace render_test {

struct TestRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  bool bindSucceeds = true;
  bool realBinding = false;
  int32_t boundKind = -100;
  std::vector<std::vector<float>> screenLines;  // from x, y, to x, y, scale x, scale y

  bool bindDrawShader(render::TextureHandle texture, const float* world, const float* view, const float* projection,
                      const float* scene, const float* unit) override {
    boundKind = drawKind;
    if (world) std::memcpy(lastWorld, world, sizeof lastWorld);
    if (realBinding) return D3D9Renderer::bindDrawShader(texture, world, view, projection, scene, unit);
    core::recordCallf("bindDrawShader %d kind %d", texture, drawKind);
    return device != nullptr && bindSucceeds;
  }
  bool drawScreenLine(const float* from, const float* to, const float*, float sx, float sy) override {
    screenLines.push_back({from[0], from[1], to[0], to[1], sx, sy});
    return true;
  }
  // Operations of other parts, recorded in the order they were asked for.
  bool recreateDevice(bool keepDevice) override {
    calls.push_back(keepDevice ? "recreateDevice keep" : "recreateDevice new");
    return true;
  }
  bool drawScreenQuad(const int32_t* rect, int32_t alignment, const char16_t*, render::TextureHandle texture, int32_t,
                      const float*, float u, float v, const float*, bool flip, const float*, const float*) override {
    calls.push_back("drawScreenQuad " + std::to_string(texture) + " " + std::to_string(rect[2]) + "x" +
                    std::to_string(rect[3]) + " align " + std::to_string(alignment) + " uv " +
                    std::to_string(static_cast<int>(u)) + std::to_string(static_cast<int>(v)) + (flip ? " flip" : "") +
                    (inScene ? " in scene" : ""));
    return true;
  }
  void applyGamma(uint32_t level) override { calls.push_back("applyGamma " + std::to_string(level)); }
  void restoreGamma() override { calls.push_back("restoreGamma"); }

  float lastWorld[16] = {};
  std::vector<std::string> calls;
};

struct DrawingFixture : RenderFixture {
  platform::d3d9::RecordingDirect3D* d3d = nullptr;
  platform::d3d9::RecordingDevice* device = nullptr;
  std::unique_ptr<TestRenderer> renderer;
  std::vector<std::string> trace;
  platform::d3d9::VertexShader9* program = nullptr;
  TracingShaderCompiler shaderCompiler;
  std::string game;

  void SetUp() override {
    RenderFixture::SetUp();
    game = testing_support::makeTempFolder("drawing");
    writeShaderFiles(game);
    system.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(game);
    core::gGameFileSystem().findUserFolder(core::kProductName);
    core::gCallTrace = &trace;
    makeRecordingDevice(d3d, device);
    renderer = std::make_unique<TestRenderer>(d3d, device);
    ASSERT_EQ(renderer->createVertexDeclarations(), 0);
    ASSERT_EQ(renderer->createDeviceResources(), 0);
    renderer->applyDefaultDeviceStates();
    const uint32_t code = 0x12345678;
    ASSERT_EQ(device->createVertexShader(&code, sizeof code, &program), platform::d3d9::D3D_OK);
    device->setVertexShader(program);
    device->clearRecords();
    trace.clear();
  }
  void TearDown() override {
    if (program) program->release();
    renderer->shutdownRenderer();
    renderer.reset();
    core::gCallTrace = nullptr;
    auto& config = core::gConfig();
    for (uint32_t key : {cfg::kWidth, cfg::kHeight, cfg::kQuerysync, cfg::kLightingModel, cfg::kGammaLevel}) {
      config.resetConfigToDefault(key);
    }
    RenderFixture::TearDown();
    testing_support::removeFolder(game);
  }

  // The device's render-state calls of one state, in order.
  std::vector<uint32_t> renderStateCalls(uint32_t state) const {
    std::vector<uint32_t> values;
    for (const auto& c : device->stateCalls()) {
      if (c.kind == platform::d3d9::StateCall::Kind::Render && c.type == state) values.push_back(c.value);
    }
    return values;
  }
  // The vertices a recorded draw read.
  static std::vector<render::LitVertex> litVertices(const platform::d3d9::DrawRecord& draw) {
    std::vector<render::LitVertex> v(draw.vertexBytes.size() / sizeof(render::LitVertex));
    std::memcpy(v.data(), draw.vertexBytes.data(), v.size() * sizeof(render::LitVertex));
    return v;
  }
};

}  // namespace render_test

// Shader constant sets on the recording device with the scripted compile:
// profiles and the LIGHT_COUNT define by device and keys, what a second
// compile gives back first, setters of constants the shader lacks, and the
// failures (missing file, compile errors, creation) leaving a set without
// shader.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/d3dx/d3dx_shader.h"
#include "render/shader_constant_set.h"
#include "tests/render/drawing_fixture.h"
#include "tests/support/recording_device.h"

using namespace platform::d3d9;
using namespace render;
using platform::d3dx::CompileRequest;
using platform::d3dx::ScriptedShaderCompiler;
using platform::d3dx::Vector4;
using render_test::DrawingFixture;

namespace {

// Checks how shader constant sets are compiled, activated, written and given back, with a scripted
// compiler in place of the real one. The script decides the result, the messages and the constants
// of a compile, and each request is recorded with its file, entry, profile, flags and defines.
// Tests about device capabilities build their own Direct3D object and device; the others use the
// fixture's device and look at its registers, live objects and call counts. Requests are cleared
// before a compile whose request is examined, because set-up has already compiled shaders through
// the same compiler.
struct ShaderSets : DrawingFixture {
  // A device of its own, with that vertex shader version.
  RecordingDirect3D* ownD3d = nullptr;
  RecordingDevice* ownDevice = nullptr;

  void TearDown() override {
    // The device goes before the Direct3D object that made it. Both are null when a test made none
    // or has already released them in its loop.
    if (ownDevice) ownDevice->release();
    if (ownD3d) ownD3d->release();
    auto& config = core::gConfig();
    // These keys live in the shared configuration, so a value left behind would change the
    // compiles of later tests.
    for (uint32_t key : {cfg::kLightCount, cfg::kShader3, cfg::kPartialPrecision, cfg::kNoPartialPrecision}) {
      config.resetConfigToDefault(key);
    }
    DrawingFixture::TearDown();
  }
  // Builds a device whose capabilities report the given vertex shader version and keeps it, with
  // its Direct3D object, in the fixture. The members are overwritten without a release, so a loop
  // has to give back the earlier pair before it calls this again.
  RecordingDevice* deviceWithVertexShaders(uint32_t version) {
    auto script = std::make_shared<Direct3DScript>();
    script->adapters[0].caps.vertexShaderVersion = version;
    ownD3d = new RecordingDirect3D(script);
    PresentParameters p = testing_support::windowedPresentation(64, 64);
    ownDevice = testing_support::createRecordingDevice(ownD3d, p);
    EXPECT_NE(ownDevice, nullptr);
    return ownDevice;
  }
  // Looks a define up by name. An empty optional means that the compile was not given the define
  // at all, which the light count table keeps apart from any value.
  static std::optional<std::string> define(const CompileRequest& r, const std::string& name) {
    for (const auto& [n, v] : r.defines) {
      if (n == name) return v;
    }
    return std::nullopt;
  }
};

TEST_F(ShaderSets, LightCountDefineFollowsTheKeyAndTheDevice) {
  struct Case {
    uint32_t vertexShaderVersion;
    bool software;
    int32_t lightCount;
    std::optional<std::string> define;
    int32_t keyAfter;
  };
  // Version 1.1 or software processing limits the count to 4: 16 and 8 are cut, while 3 is under
  // the limit and passes without a define. On better hardware 1, 4, 8, 12 and 16 are passed on as
  // they are and -3 is passed as 1. Values such as 6 and 20 match none of these and give no
  // define.
  const Case cases[] = {
      {D3DVS_VERSION(1, 1), false, 16, "4", 4},  // weak hardware: capped and written back
      {D3DVS_VERSION(3, 0), true, 8, "4", 4},    // software processing likewise
      {D3DVS_VERSION(1, 1), false, 3, std::nullopt, 3},
      {D3DVS_VERSION(3, 0), false, 16, "16", 16},
      {D3DVS_VERSION(2, 0), false, 12, "12", 12},
      {D3DVS_VERSION(2, 0), false, 4, "4", 4},
      {D3DVS_VERSION(2, 0), false, 8, "8", 8},
      {D3DVS_VERSION(2, 0), false, 1, "1", 1},
      {D3DVS_VERSION(2, 0), false, -3, "1", -3},
      {D3DVS_VERSION(2, 0), false, 6, std::nullopt, 6},  // the file's own default applies
      {D3DVS_VERSION(2, 0), false, 20, std::nullopt, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.vertexShaderVersion << std::dec << " software " << c.software
                                    << " LightCount " << c.lightCount);
    // The key is set before the compile, which reads it and may write a lower value back.
    core::gConfig().setConfigInt(cfg::kLightCount, c.lightCount);
    D3D9Renderer owner;
    // Software processing is taken from the renderer that owns the set, so a device reporting
    // version 3.0 can still be treated as weak.
    owner.softwareVertexProcessing = c.software;
    UnlitShaderConstants set;
    shaderCompiler.requests.clear();
    EXPECT_TRUE(set.compileShaderSet(&owner, "nolight", deviceWithVertexShaders(c.vertexShaderVersion), 1,
                                     u"nolight.vsh", "main", nullptr, nullptr));
    ASSERT_EQ(shaderCompiler.requests.size(), 1u);
    EXPECT_EQ(define(shaderCompiler.requests[0], "LIGHT_COUNT"), c.define);
    // Only the cap changes the key: 16 on version 1.1 becomes 4 here as well, while -3 compiles as
    // 1 and stays -3.
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kLightCount), c.keyAfter);
    // The shader belongs to the device, so it is released first. The pointers are cleared
    // afterwards, or TearDown would release both objects a second time.
    set.releaseShaders();
    ownDevice->release();
    ownD3d->release();
    ownDevice = nullptr;
    ownD3d = nullptr;
  }
}

TEST_F(ShaderSets, ProfileAndFlagsFollowTheDeviceAndTheKeys) {
  using platform::d3dx::D3DXSHADER_PARTIALPRECISION;
  using platform::d3dx::D3DXSHADER_PREFER_FLOW_CONTROL;
  struct Case {
    uint32_t vertexShaderVersion;
    bool software;
    int32_t shader3, partial, noPartial;
    const char* profile;
    uint32_t flags;
  };
  // Without the kShader3 key the profile stops at vs_2_0 even on a 3.0 device, and software
  // processing lowers it to vs_1_1. With the key set, vs_3_0 is chosen despite software processing
  // and a 2.0 device, and flow control is preferred. Partial precision is a flag of its own, and
  // kNoPartialPrecision wins when both precision keys are set.
  const Case cases[] = {
      {D3DVS_VERSION(2, 0), false, 0, 0, 0, "vs_2_0", 0},
      {D3DVS_VERSION(3, 0), false, 0, 0, 0, "vs_2_0", 0},
      {D3DVS_VERSION(1, 1), false, 0, 0, 0, "vs_1_1", 0},  // what the device reports
      {D3DVS_VERSION(3, 0), true, 0, 0, 0, "vs_1_1", 0},
      {D3DVS_VERSION(2, 0), true, 1, 0, 0, "vs_3_0", D3DXSHADER_PREFER_FLOW_CONTROL},
      {D3DVS_VERSION(2, 0), false, 0, 1, 0, "vs_2_0", D3DXSHADER_PARTIALPRECISION},
      {D3DVS_VERSION(2, 0), false, 0, 1, 1, "vs_2_0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.profile << " software " << c.software << " shader3 " << c.shader3);
    auto& config = core::gConfig();
    config.setConfigInt(cfg::kShader3, c.shader3);
    config.setConfigInt(cfg::kPartialPrecision, c.partial);
    config.setConfigInt(cfg::kNoPartialPrecision, c.noPartial);
    D3D9Renderer owner;
    owner.softwareVertexProcessing = c.software;
    PixelLitShaderConstants set;
    shaderCompiler.requests.clear();
    // The result is not checked here, because the profile, the flags and the entry are all read
    // from the recorded request.
    set.compileShaderSet(&owner, "diffuse", deviceWithVertexShaders(c.vertexShaderVersion), 1, u"diffuse.vsh",
                         "playerMain", nullptr, nullptr);
    ASSERT_EQ(shaderCompiler.requests.size(), 1u);
    EXPECT_EQ(shaderCompiler.requests[0].profile, c.profile);
    EXPECT_EQ(shaderCompiler.requests[0].flags, c.flags);
    EXPECT_EQ(shaderCompiler.requests[0].entry, "playerMain");
    set.releaseShaders();
    ownDevice->release();
    ownD3d->release();
    ownDevice = nullptr;
    ownD3d = nullptr;
  }
}

TEST_F(ShaderSets, CompileShadersBuildsTheEightSetsInOrder) {
  // The scripted program declares WorldView, which is why fogOnly.worldView is expected to be set
  // further down.
  shaderCompiler.defaultAnswer.constants = {ScriptedShaderCompiler::matrix("WorldView")};
  shaderCompiler.requests.clear();  // the set-up's device creation compiled them once
  renderer->compileShaders();
  std::vector<std::string> compiled;
  for (const CompileRequest& r : shaderCompiler.requests) {
    // Keeps the name after the last slash. Without a slash rfind returns npos, and npos + 1 wraps
    // to 0, so the whole name is kept.
    compiled.push_back(r.fileName.substr(r.fileName.rfind('/') + 1) + " " + r.entry);
  }
  // Comparing the whole list fixes the number of compiles as well as their order: three entries
  // each from the nolight and diffuse files, then one each from particle and decal.
  EXPECT_EQ(compiled, (std::vector<std::string>{"nolight.vsh main", "nolight.vsh playerMain", "nolight.vsh entityMain",
                                                "diffuse.vsh main", "diffuse.vsh playerMain", "diffuse.vsh entityMain",
                                                "particle.vsh particleMain", "decal.vsh decalMain"}));
  // The sets have different types, and the casts to their common base give the list the single
  // element type it needs.
  for (ShaderConstantSet* set :
       {static_cast<ShaderConstantSet*>(&renderer->nolight), static_cast<ShaderConstantSet*>(&renderer->particle),
        static_cast<ShaderConstantSet*>(&renderer->fogOnly)}) {
    EXPECT_NE(set->vertexShader, nullptr);
    EXPECT_EQ(set->pixelShader, nullptr);
  }
  EXPECT_NE(renderer->fogOnly.worldView, nullptr);
  // The fog-only set activates like the others, with the fixed pixel stage.
  EXPECT_TRUE(renderer->fogOnly.activateShaderSet());
  EXPECT_EQ(device->vertexShader(), renderer->fogOnly.vertexShader);
  EXPECT_EQ(device->pixelShader(), nullptr);
}

TEST_F(ShaderSets, ASecondCompileGivesTheFirstShaderBackBeforeCompiling) {
  UnlitShaderConstants set;
  // Set-up has already created objects on this device, so the test compares with this count and
  // not with zero.
  const uint32_t before = device->liveChildren();
  ASSERT_TRUE(set.compileShaderSet(renderer.get(), "nolight", device, 1, u"nolight.vsh", "main", nullptr, nullptr));
  ASSERT_EQ(device->liveChildren(), before + 1);
  uint32_t atSecondCompile = 0;
  // Hooked in after the first compile, so it samples the count during the second one only. If the
  // old shader were kept until the new one was ready, the sample would be before + 1.
  shaderCompiler.onCompile = [&](const CompileRequest&) { atSecondCompile = device->liveChildren(); };
  ASSERT_TRUE(set.compileShaderSet(renderer.get(), "nolight", device, 1, u"nolight.vsh", "main", nullptr, nullptr));
  EXPECT_EQ(atSecondCompile, before);
  EXPECT_EQ(device->liveChildren(), before + 1);
}

TEST_F(ShaderSets, SettersWriteTheirConstantsAndNothingForConstantsTheShaderLacks) {
  // A program without "UnitColor", with a light array of four.
  shaderCompiler.defaultAnswer.constants = {
      ScriptedShaderCompiler::matrix("WorldView"), ScriptedShaderCompiler::vector("SceneColor"),
      ScriptedShaderCompiler::integer("LightCount"), ScriptedShaderCompiler::array("LightColorArray", 4),
      ScriptedShaderCompiler::vector("Sentinel")};
  PixelLitShaderConstants set;
  ASSERT_TRUE(set.compileShaderSet(renderer.get(), "diffuse", device, 1, u"diffuse.vsh", "main", nullptr, nullptr));
  // A constant that the program does not declare leaves a null handle, and its setter then has
  // nothing to write to.
  EXPECT_EQ(set.unitColor, nullptr);
  EXPECT_EQ(set.projection, nullptr);
  // Starts the count afresh, so the zero expected below covers just the next two setters.
  device->clearRecords();

  set.setUnitColor({1.0f, 0.0f, 0.0f, 1.0f});
  set.setProjectionMatrix(platform::d3dx::Matrix{});
  EXPECT_EQ(device->calls(DeviceCall::SetVertexShaderConstantF), 0u);

  set.setSceneColor({0.25f, 0.5f, 0.75f, 1.0f});
  // The scripted constants take registers in the order listed: WorldView 0 to 3, SceneColor 4,
  // LightCount 5, LightColorArray 6 to 9 and Sentinel 10.
  EXPECT_EQ(device->vertexShaderConstant(4)[2], 0.75f);  // after the matrix's four registers
  set.setLightCount(3);
  // The whole number arrives in the register as a float, in its first component.
  EXPECT_EQ(device->vertexShaderConstant(5)[0], 3.0f);

  // Twenty colours into an array of four: the constant after it keeps its value.
  std::vector<Vector4> colours(20, Vector4{9.0f, 9.0f, 9.0f, 9.0f});
  // The count is cut to the array's size: 20 colours fill registers 6 to 9 and stop there.
  // Register 10 is never written in this test and still reads 0.
  set.setLightColors(colours.data(), 20);
  EXPECT_EQ(device->vertexShaderConstant(9)[0], 9.0f);
  EXPECT_EQ(device->vertexShaderConstant(10)[0], 0.0f);
}

TEST_F(ShaderSets, AMissingFileWritesTheErrorLineOnly) {
  // Removed after set-up, so this compile is the one that misses the file.
  std::filesystem::remove(game + "/shaders/particle.vsh");
  shaderCompiler.requests.clear();
  VertexLitShaderConstants set;
  EXPECT_FALSE(
      set.compileShaderSet(renderer.get(), "particle", device, 1, u"particle.vsh", "particleMain", nullptr, nullptr));
  // The file is read before the compiler is asked, so a missing one produces no request.
  EXPECT_TRUE(shaderCompiler.requests.empty());
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(601)"), std::string::npos) << output();
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_EQ(set.vertexShader, nullptr);
  device->clearRecords();
  // The set holds no constants after the failure, yet its setters may still be called; they return
  // without touching a register.
  set.setFogColor({1.0f, 1.0f, 1.0f, 1.0f});
  set.setWorldViewMatrix(platform::d3dx::Matrix{});
  EXPECT_EQ(device->calls(DeviceCall::SetVertexShaderConstantF), 0u);
}

TEST_F(ShaderSets, FailedCompilesAndCreationsShowTheirBoxesAndLeaveNoShader) {
  struct Case {
    HResult compile;
    std::string messages;
    bool creationFails;
    std::string box;  // empty: no box
  };
  // A box needs something to tell: compiler messages, or a failed creation after a good compile,
  // whose box has no message part. A failed compile with no messages shows no box, and the false
  // result alone reports it.
  const Case cases[] = {
      {E_FAIL, "line 3: syntax error", false, "Error compiling vs file <nolight.vsh> <line 3: syntax error>"},
      {E_FAIL, "", false, ""},
      {D3D_OK, "", true, "Error compiling vs file <nolight.vsh>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    system.boxes.clear();
    shaderCompiler.defaultAnswer = {c.compile, c.messages, {ScriptedShaderCompiler::matrix("WorldView")}};
    // The failure is injected at creation, so the compile before it succeeds and delivers its
    // constants.
    if (c.creationFails) device->injectResult(DeviceCall::CreateVertexShader, E_OUTOFMEMORY);
    const uint32_t before = device->liveChildren();
    UnlitShaderConstants set;
    EXPECT_FALSE(set.compileShaderSet(renderer.get(), "nolight", device, 1, u"nolight.vsh", "main", nullptr, nullptr));
    EXPECT_EQ(set.vertexShader, nullptr);
    // The constants go together with the shader. In the creation case the compile had already
    // supplied WorldView, and a handle kept from it would let setters write for a shader that does
    // not exist.
    EXPECT_EQ(set.vertexConstants, nullptr);
    EXPECT_EQ(set.worldView, nullptr);
    // A failed attempt leaves no object behind on the device.
    EXPECT_EQ(device->liveChildren(), before);
    if (c.box.empty()) {
      EXPECT_TRUE(system.boxes.empty());
    } else {
      ASSERT_EQ(system.boxes.size(), 1u);
      // The text is searched and not compared whole, so the box may hold more than this message.
      EXPECT_NE(platform::utf16ToUtf8(system.boxes[0].text).find(c.box), std::string::npos)
          << platform::utf16ToUtf8(system.boxes[0].text);
    }
  }
}

TEST_F(ShaderSets, CompileWarningsGoToTheDebuggerOutput) {
  // The scripted result stays a success, so the same kind of text that fills an error box
  // elsewhere counts as a warning here: the set compiles and no box interrupts.
  shaderCompiler.defaultAnswer.messages = "warning: unused variable";
  UnlitShaderConstants set;
  EXPECT_TRUE(set.compileShaderSet(renderer.get(), "nolight", device, 1, u"nolight.vsh", "main", nullptr, nullptr));
  EXPECT_NE(output().find("Warnings compiling vs file <nolight.vsh> <warning: unused variable>"), std::string::npos)
      << output();
  EXPECT_TRUE(system.boxes.empty());
}

}  // namespace

/*
 * Compiles vertex and pixel shader files for a Direct3D 9 device and sends constants to them
 * through handles looked up by name. compileShaderSet picks profiles, defines and flags from the
 * configuration and the device's capabilities, builds both stages, then calls the kind's
 * lookUpShaderConstants. Handles belong to the constant table they came from, so they have to be
 * looked up again after each compile. A set is compiled first, then activated and given its
 * constants before a draw; after releaseShaders the setters do nothing, because they test the
 * table as well as the handle.
 */
#include "render/shader_constant_set.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "platform/d3dx/d3dx_shader_profile.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
namespace d3dx = platform::d3dx;

ShaderConstantSet::~ShaderConstantSet() { releaseShaders(); }

// Each pointer is tested because a set may hold only some of them, such as a vertex shader without
// a pixel shader. Clearing them makes a second call harmless, as when the destructor follows an
// explicit release.
void ShaderConstantSet::releaseShaders() {
  if (vertexShader) vertexShader->release();
  if (vertexConstants) vertexConstants->release();
  if (pixelShader) pixelShader->release();
  if (pixelConstants) pixelConstants->release();
  vertexShader = nullptr;
  vertexConstants = nullptr;
  pixelShader = nullptr;
  pixelConstants = nullptr;
}

// The qualified name reaches the free function; unqualified, the member would hide it.
bool ShaderConstantSet::activateShaderSet() { return render::activateShaderSet(device, vertexShader, pixelShader); }

d3dx::ConstantHandle ShaderConstantSet::vertexConstant(const char* name) const {
  return vertexConstants ? vertexConstants->getConstantByName(nullptr, name) : nullptr;
}

// D3DX writes the value straight into the device's constant registers, not into the set, so
// another shader's constants may overwrite it. The same holds for the setters below.
void ShaderConstantSet::setMatrix(d3dx::ConstantHandle h, const d3dx::Matrix& m) {
  if (h && vertexConstants) vertexConstants->setMatrix(device, h, &m);
}
void ShaderConstantSet::setVector(d3dx::ConstantHandle h, const d3dx::Vector4& v) {
  if (h && vertexConstants) vertexConstants->setVector(device, h, &v);
}
// The count is passed on unclamped; for the light arrays the caller keeps it within
// compiledLightCount.
void ShaderConstantSet::setVectorArray(d3dx::ConstantHandle h, const d3dx::Vector4* v, uint32_t count) {
  if (h && vertexConstants && v) vertexConstants->setVectorArray(device, h, v, count);
}
void ShaderConstantSet::setFloat(d3dx::ConstantHandle h, float value) {
  if (h && vertexConstants) vertexConstants->setFloat(device, h, value);
}
void ShaderConstantSet::setInt(d3dx::ConstantHandle h, int32_t value) {
  if (h && vertexConstants) vertexConstants->setInt(device, h, value);
}

// The names must match the shader source exactly: a misspelt one gives a null handle, and its
// setter then silently does nothing. Without a vertex table this clears every handle.
void UnlitShaderConstants::lookUpShaderConstants() {
  worldView = vertexConstant("WorldView");
  projection = vertexConstant("Projection");
  sceneColor = vertexConstant("SceneColor");
  unitColor = vertexConstant("UnitColor");
}

// The light constants of this kind are also looked up in the vertex table, not the pixel table.
void PixelLitShaderConstants::lookUpShaderConstants() {
  worldView = vertexConstant("WorldView");
  projection = vertexConstant("Projection");
  sceneColor = vertexConstant("SceneColor");
  unitColor = vertexConstant("UnitColor");
  emissive = vertexConstant("g_vEmissive");
  lightCount = vertexConstant("LightCount");
  lightColors = vertexConstant("LightColorArray");
  lightPositions = vertexConstant("LightPositionArray");
}

// The light constants carry other names here than in the pixel-lit kind, VertexLightCount instead
// of LightCount for example, though both kinds serve the same setters.
void VertexLitShaderConstants::lookUpShaderConstants() {
  worldView = vertexConstant("WorldView");
  projection = vertexConstant("Projection");
  emissive = vertexConstant("g_vEmissive");
  sceneColor = vertexConstant("SceneColor");
  unitColor = vertexConstant("UnitColor");
  lightCount = vertexConstant("VertexLightCount");
  lightPositions = vertexConstant("VertexLightPositionArray");
  lightColors = vertexConstant("VertexLightColorArray");
  fogColor = vertexConstant("gFogColor");
  fogInvMultiplier = vertexConstant("gFogInvMultiplier");
}

// The base class helpers write through the vertex table only, so pixel constants need their own.
void VertexLitShaderConstants::setPixelInt(d3dx::ConstantHandle h, int32_t value) {
  if (h && pixelConstants) pixelConstants->setInt(device, h, value);
}
void VertexLitShaderConstants::setPixelVectorArray(d3dx::ConstantHandle h, const d3dx::Vector4* v, uint32_t count) {
  if (h && pixelConstants && v) pixelConstants->setVectorArray(device, h, v, count);
}
void VertexLitShaderConstants::setPixelMatrix(const d3dx::Matrix& m) {
  if (pixelMatrix && pixelConstants) pixelConstants->setMatrix(device, pixelMatrix, &m);
}
void VertexLitShaderConstants::setPixelFloat(float f) {
  if (pixelFloat && pixelConstants) pixelConstants->setFloat(device, pixelFloat, f);
}

void FogShaderConstants::lookUpShaderConstants() {
  worldView = vertexConstant("WorldView");
  projection = vertexConstant("Projection");
  fogInvMultiplier = vertexConstant("gFogInvMultiplier");
}

// ---------------------------------------------------------------- compiling

namespace {

constexpr uint32_t kMessageUnits = 1024;

// Copies the compiler's text so that the buffer can be released at once. The limit counts UTF-8
// bytes before the conversion. A null buffer gives an empty string, which callers take as nothing
// to report.
std::u16string messageText(d3dx::Buffer* messages) {
  if (!messages) return {};
  std::string text(static_cast<const char*>(messages->getBufferPointer()));
  if (text.size() > kMessageUnits) text.resize(kMessageUnits);
  return platform::utf8ToUtf16(text);
}

enum class Stage { Vertex, Pixel };

// Looks the file up in the shaders folder and compiles it: an archive entry
// from memory, a loose file from its path.
d3d9::HResult compileFile(const char16_t* file, const std::vector<d3dx::Macro>& defines, const char* entry,
                          const char* profile, uint32_t flags, d3dx::Buffer** code, d3dx::Buffer** messages,
                          d3dx::ConstantTable** table, bool* found) {
  // The found flag lets the caller tell a missing file from a failed compile, since both return a
  // failure code.
  core::DataFileRef* ref = core::gGameFileSystem().findShaderFile(file);
  *found = ref && ref->source != core::kDataFileMissing;
  // Stays a failure if the archive entry's bytes cannot be read; found is then still true.
  d3d9::HResult r = d3d9::E_FAIL;
  if (*found && ref->source == core::kDataFileArchive) {
    uint32_t size = 0;
    uint8_t* bytes = ref->readDataFileBytes(&size);
    if (bytes) {
      r = d3dx::compileShader(reinterpret_cast<const char*>(bytes), size, defines.data(), nullptr, entry, profile,
                              flags, code, messages, table);
      ref->freeDataFileBytes(bytes);
    }
  } else if (*found) {
    const char* path = ref->dataFileNarrowPath();
    r = path ? d3dx::compileShaderFromFile(path, defines.data(), nullptr, entry, profile, flags, code, messages, table)
             : d3d9::E_FAIL;
  }
  // Released last, once the bytes or the path obtained through it are no longer needed.
  if (ref) ref->releaseDataFileRef();
  return r;
}

}  // namespace

bool ShaderConstantSet::compileShaderSet(D3D9Renderer* renderer, const char*, d3d9::Device9* deviceIn,
                                         uint32_t shaderMode, const char16_t* vertexFile, const char* vertexEntry,
                                         const char16_t* pixelFile, const char* pixelEntry) {
  device = deviceIn;
  auto& config = core::gConfig();
  // Zeroed so that a set without device reads shader version 0 and counts as weak.
  d3d9::Caps caps{};
  if (device) device->getDeviceCaps(&caps);
  const bool software = renderer && renderer->softwareVertexProcessing;
  const bool shader3 = config.getConfigInt(cfg::kShader3) != 0;
  const bool weak = caps.vertexShaderVersion < d3d9::D3DVS_VERSION(2, 0);

  // Step 2: the vertex profile.
  const char* vertexProfile = !weak ? "vs_2_0" : d3dx::getVertexShaderProfile(device);
  // Later lines win: the 3.0 setting overrides software processing, which overrides the device's
  // own profile. The last line covers a profile query that gave null.
  if (software) vertexProfile = "vs_1_1";
  if (shader3) vertexProfile = "vs_3_0";
  if (!vertexProfile) vertexProfile = "vs_1_1";

  // Step 3: the light count.
  static constexpr const char* kCounts[] = {"1", "4", "8", "12", "16"};
  const char* lightCount = nullptr;
  const int32_t configured = config.getConfigInt(cfg::kLightCount);
  // The cap is written back to the configuration, so later readers see it too: 16 on a weak device
  // becomes 4 for good.
  if ((weak || software) && configured > 4) {
    config.setConfigInt(cfg::kLightCount, 4);
    lightCount = kCounts[1];
  } else if (configured < 2) {
    lightCount = kCounts[0];
  } else if (configured == 4 || configured == 8 || configured == 12 || configured == 16) {
    // The division gives the table index: 4 picks entry 1, "4", and 16 picks entry 4, "16". A
    // count such as 6 matches no branch, so LIGHT_COUNT stays undefined and compiledLightCount
    // becomes 8.
    lightCount = kCounts[configured / 4];
  }
  std::vector<d3dx::Macro> vertexDefines;
  if (lightCount) vertexDefines.push_back({"LIGHT_COUNT", lightCount});
  compiledLightCount = lightCount ? static_cast<uint32_t>(std::atoi(lightCount)) : 8;
  // D3DX reads the macros up to a null pair, so this entry has to come last.
  vertexDefines.push_back({nullptr, nullptr});

  // Step 4: the lighting model, for pixel shaders.
  std::vector<d3dx::Macro> pixelDefines;
  const int32_t model = config.getConfigInt(cfg::kLightingModel);
  if (model == 1) pixelDefines.push_back({"_SDR", "1"});
  if (model == 2) pixelDefines.push_back({"_HDR", "1"});
  pixelDefines.push_back({nullptr, nullptr});

  // Step 5: flags.
  uint32_t flags = 0;
  if (config.getConfigInt(cfg::kPartialPrecision) != 0 && config.getConfigInt(cfg::kNoPartialPrecision) == 0) {
    flags |= d3dx::D3DXSHADER_PARTIALPRECISION;
  }
  if (shader3) flags |= d3dx::D3DXSHADER_PREFER_FLOW_CONTROL;

  // Step 6: what an earlier compile made goes first; handles go with it.
  releaseShaders();
  // With the tables gone this lookup sets the kind's handles to null, and they stay null if a step
  // below fails.
  lookUpShaderConstants();

  auto& log = core::gLog();
  if (vertexFile) {
    d3dx::Buffer* code = nullptr;
    d3dx::Buffer* messages = nullptr;
    bool found = false;
    d3d9::HResult r = compileFile(vertexFile, vertexDefines, vertexEntry, vertexProfile, flags, &code, &messages,
                                  &vertexConstants, &found);
    const std::u16string text = messageText(messages);
    if (messages) messages->release();
    // Tested before the result code, which is a failure for a missing file as well.
    if (!found) {
      logD3dFailure(D3dCallSite::ShaderFileMissing);
      return false;
    }
    if (d3d9::FAILED(r)) {
      logD3dError(D3dCallSite::CompileVertexShader, r);
      if (!text.empty()) core::showDxErrorBox(r, u"Error compiling vs file <%s> <%s>", vertexFile, text.c_str());
      return false;
    }
    if (!text.empty()) log.debugPrint(u"Warnings compiling vs file <%s> <%s>", vertexFile, text.c_str());
    r = device ? device->createVertexShader(code->getBufferPointer(), code->getBufferSize(), &vertexShader)
               : d3d9::D3DERR_INVALIDCALL;
    // The device keeps its own copy of the code, so the buffer goes before the result is tested,
    // on success and failure alike.
    code->release();
    if (d3d9::FAILED(r)) {
      // Cleared first so that releaseShaders does not release a shader that was never created; it
      // still frees the constant table from the compile.
      vertexShader = nullptr;
      releaseShaders();
      logD3dError(D3dCallSite::CreateVertexShader, r);
      core::showDxErrorBox(r, u"Error compiling vs file <%s>", vertexFile);
      return false;
    }
  }

  if (pixelFile) {
    // shaderMode matters only without the 3.0 setting, which moves both stages together because
    // Direct3D 9 does not pair a 3.0 shader with a lower one.
    const char* pixelProfile = shader3 ? "ps_3_0" : shaderMode == 3 ? "ps_2_b" : shaderMode == 2 ? "ps_2_a" : "ps_2_0";
    d3dx::Buffer* code = nullptr;
    d3dx::Buffer* messages = nullptr;
    bool found = false;
    d3d9::HResult r = compileFile(pixelFile, pixelDefines, pixelEntry, pixelProfile, flags, &code, &messages,
                                  &pixelConstants, &found);
    const std::u16string text = messageText(messages);
    if (messages) messages->release();
    if (!found) {
      // A pixel stage failure also drops the vertex shader built above, so no half-built set
      // remains.
      releaseShaders();
      logD3dFailure(D3dCallSite::PixelShaderFileMissing);
      return false;
    }
    if (d3d9::FAILED(r)) {
      releaseShaders();
      logD3dError(D3dCallSite::CompilePixelShader, r);
      if (!text.empty()) core::showDxErrorBox(r, u"Error compiling ps file <%s> <%s>", pixelFile, text.c_str());
      return false;
    }
    if (!text.empty()) log.debugPrint(u"Warnings compiling ps file <%s>:%s", pixelFile, text.c_str());
    r = device ? device->createPixelShader(code->getBufferPointer(), code->getBufferSize(), &pixelShader)
               : d3d9::D3DERR_INVALIDCALL;
    code->release();
    if (d3d9::FAILED(r)) {
      pixelShader = nullptr;
      releaseShaders();
      logD3dError(D3dCallSite::CreatePixelShader, r);
      core::showDxErrorBox(r, u"Error compiling ps file <%s>", pixelFile);
      return false;
    }
  }

  // Fills the handles from the new vertex table; with both files null they stay null and the call
  // still succeeds.
  lookUpShaderConstants();
  return true;
}

}  // namespace render

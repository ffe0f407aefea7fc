// The renderer's vertex declarations and the resources made with each device.
#include "render/vertex_formats.h"

#include <algorithm>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/log.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/texture_manager.h"

namespace render {

using namespace platform::d3d9;

namespace {

constexpr uint32_t kMainVertexCapacity = 8192;
constexpr uint32_t kColourVertexCapacity = 64535;

template <class T>
void releaseObject(T*& object) {
  if (object) object->release();
  object = nullptr;
}

// Shader versions compare by major and minor number.
uint32_t shaderVersion(uint32_t version) { return version & 0xFFFFu; }

}  // namespace

// Declarations are made first because the vertex buffers are created with them. The first one that
// fails ends the method with its error code, before the buffers, back buffer or shaders are
// reached. A missing back buffer surface is only logged and still gives 0.
int32_t D3D9Renderer::createVertexDeclarations() {
  if (!device) {
    logD3dFailure(D3dCallSite::DeclarationsWithoutDevice);
    return E_FAIL;
  }
  // Ties an element table to the member that receives its declaration, so one loop can release,
  // create and report for each layout in turn.
  struct Made {
    const VertexElement* elements;
    VertexDeclaration9** field;
    const char16_t* message;
    D3dCallSite site;
  };
  const Made made[] = {
      {vertex_elements::kLit, &litVertexDeclaration, u"Error Create vertex decl failed",
       D3dCallSite::CreateLitDeclaration},
      {vertex_elements::kEntity, &entityVertexDeclaration, u"Error Create vertex entity decl failed",
       D3dCallSite::CreateEntityDeclaration},
      {vertex_elements::kColor, &colorVertexDeclaration, u"Error Create vertex entity decl failed",
       D3dCallSite::CreateColorDeclaration},
      {vertex_elements::kDualUv, &dualUvVertexDeclaration, u"Error Create vertex entity decl failed",
       D3dCallSite::CreateDualUvDeclaration},
  };
  for (const Made& m : made) {
    releaseObject(*m.field);  // a declaration of an earlier device goes first
    if (const HResult r = device->createVertexDeclaration(m.elements, m.field); FAILED(r)) {
      *m.field = nullptr;
      core::showDxErrorBox(r, m.message);
      logD3dError(m.site, r);
      return r;
    }
  }
  // Stride and declaration must describe the same layout: 36 bytes go with the lit declaration, 24
  // with the colour one.
  mainVertexBuffer.createVertexBuffer(*this, kMainVertexCapacity, kLitVertexStride, litVertexDeclaration, device, true);
  colourVertexBuffer.createVertexBuffer(*this, kColourVertexCapacity, kColorVertexStride, colorVertexDeclaration,
                                        device, true);
  // getBackBuffer adds a reference to the surface, so the one held so far is released before its
  // pointer is overwritten.
  releaseObject(backBufferSurface);
  if (const HResult r = device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBufferSurface); FAILED(r)) {
    backBufferSurface = nullptr;
    logD3dError(D3dCallSite::ReadBackBufferSurface, r);
  }
  compileShaders();
  return 0;
}

int32_t D3D9Renderer::createDeviceResources() {
  resetShaderBinding();
  resetRenderStateCache();
  if (!device) {
    logD3dFailure(D3dCallSite::DeviceResourcesWithoutDevice);
    return E_FAIL;
  }

  // Handles of an earlier device go back first, so a second creation holds
  // one reference each.
  releaseTexture(&redTexture);
  releaseTexture(&reticleTexture);
  redTexture = acquireTexture(u"red.tex");
  reticleTexture = acquireTexture(u"reticle.tex");

  setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  setSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  // Anisotropy is capped at 3 and left alone when the device reports 1 or less: a limit of 16 sets
  // 3, a limit of 2 sets 2.
  if (deviceCaps.maxAnisotropy > 1) setSamplerState(0, D3DSAMP_MAXANISOTROPY, std::min(deviceCaps.maxAnisotropy, 3u));
  for (uint32_t sampler = 0; sampler < 8; ++sampler) setSamplerState(sampler, D3DSAMP_SRGBTEXTURE, 0);

  setRenderState(D3DRS_LIGHTING, 0);
  setRenderState(D3DRS_ZWRITEENABLE, 1);
  setRenderState(D3DRS_ZENABLE, 1);
  setRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

  releaseObject(completionQuery);
  // The event query is optional: on failure the member stays null, a warning is logged and the
  // method still returns 0, so users of the query must allow for null.
  if (const HResult r = device->createQuery(D3DQUERYTYPE_EVENT, &completionQuery); FAILED(r)) {
    completionQuery = nullptr;
    auto& log = core::gLog();
    log.selectLog(0);
    log.logWrite(u"warning - completion query not supported. %s(%ld) Error 0x%X", kRendererSourceName,
                 static_cast<int32_t>(D3dCallSite::CreateCompletionQuery), static_cast<uint32_t>(r));
  }
  return 0;
}

bool D3D9Renderer::supportsLightingModel(int32_t model) {
  switch (model) {
    case 0:
    case 3: return true;
    case 1:
    case 2: {
      if (!direct3D) return false;
      Caps caps;
      const uint32_t adapter = static_cast<uint32_t>(core::gConfig().getConfigInt(cfg::kAdapter));
      if (FAILED(direct3D->getDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps))) return false;
      // The mask drops the tag in the high half of a Direct3D shader version: 0xFFFF0300 for pixel
      // shaders becomes 0x0300, version 3.0.
      const uint32_t ps = shaderVersion(caps.pixelShaderVersion);
      const uint32_t vs = shaderVersion(caps.vertexShaderVersion);
      if (ps < 0x200 || vs < 0x200) return false;
      // At exactly 2.0 the card also needs 128 instruction slots, so 96 fails; a higher version
      // such as 0x300 passes without the slot test.
      return ps != 0x200 || caps.ps20Caps.numInstructionSlots >= 128;
    }
    default: return false;
  }
}

// Only the configured value 2 selects the 16-bit float format, at 64 bits per pixel instead of 32.
uint32_t D3D9Renderer::renderTargetFormat() {
  return core::gConfig().getConfigInt(cfg::kLightingModel) == 2 ? D3DFMT_A16B16G16R16F : D3DFMT_A8R8G8B8;
}

}  // namespace render

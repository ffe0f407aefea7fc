// The four vertex declarations, their failure texts, the resources made with
// a device and what lighting models the hardware can run.
#include "render/vertex_formats.h"

#include <gtest/gtest.h>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

using DeviceResources = DrawingFixture;

namespace {

// The first call passes no buffer and only asks for the count; the second fills a vector of that
// size. The count includes the end marker, so the expected lists have to finish with D3DDECL_END.
std::vector<VertexElement> elementsOf(VertexDeclaration9* declaration) {
  uint32_t count = 0;
  declaration->getDeclaration(nullptr, &count);
  std::vector<VertexElement> elements(count);
  declaration->getDeclaration(elements.data(), &count);
  return elements;
}

}  // namespace

TEST_F(DeviceResources, DeclarationsDescribeTheFourLayouts) {
  const TestRenderer& r = *renderer;
  using E = VertexElement;
  // Each offset is the sum of the sizes before it: position 12, normal 12, colour 4, texture
  // coordinates 8, so a lit vertex takes 36 bytes. The entity layout drops the colour and the
  // colour layout drops the normal, which moves their later offsets down.
  const std::vector<E> lit = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                              {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                              {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                              {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                              D3DDECL_END};
  const std::vector<E> entity = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                 {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                 {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                 D3DDECL_END};
  const std::vector<E> colour = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                 {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                 {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                 D3DDECL_END};
  std::vector<E> dual = lit;
  // The second coordinate set starts at 36, right behind the lit layout, and uses index 1. It goes
  // in before the last element because the end marker must stay last.
  dual.insert(dual.end() - 1, E{0, 36, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1});
  EXPECT_EQ(elementsOf(r.litVertexDeclaration), lit);
  EXPECT_EQ(elementsOf(r.entityVertexDeclaration), entity);
  EXPECT_EQ(elementsOf(r.colorVertexDeclaration), colour);
  EXPECT_EQ(elementsOf(r.dualUvVertexDeclaration), dual);
  EXPECT_EQ(r.backBufferSurface, device->backBuffer());
  // Made again on the same device, the shaders are compiled last.
  EXPECT_EQ(renderer->createVertexDeclarations(), 0);
  EXPECT_EQ(trace, std::vector<std::string>{"compileShaders"});
  // The earlier ones were given back: nine, and the eight sets' shaders.
  EXPECT_EQ(device->liveChildren(), 17u);
}

TEST_F(DeviceResources, AFailedDeclarationShowsItsTextAndStopsThere) {
  struct Case {
    uint32_t failing;  // 0 lit, 1 entity, 2 colour, 3 dual
    const char* box;
    const char* line;
  };
  // Entity, colour and dual share one box text, so only the number in the error line, 303 to 305,
  // tells which of them failed.
  const Case cases[] = {
      {0, "Error Create vertex decl failed D3DERR_OUTOFVIDEOMEMORY: 0x8876017C",
       "d3d error. d3d9_renderer.cpp(302) Error 0x8876017C"},
      {1, "Error Create vertex entity decl failed D3DERR_OUTOFVIDEOMEMORY: 0x8876017C",
       "d3d error. d3d9_renderer.cpp(303) Error 0x8876017C"},
      {2, "Error Create vertex entity decl failed D3DERR_OUTOFVIDEOMEMORY: 0x8876017C",
       "d3d error. d3d9_renderer.cpp(304) Error 0x8876017C"},
      {3, "Error Create vertex entity decl failed D3DERR_OUTOFVIDEOMEMORY: 0x8876017C",
       "d3d error. d3d9_renderer.cpp(305) Error 0x8876017C"},
  };
  TestRenderer& r = *renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Clears the declarations left by the setup or the previous case, so a pointer that is set
    // afterwards was made in this round.
    r.releaseDeviceObjects(true);
    system.boxes.clear();
    system.debugOutput.clear();
    device->clearRecords();
    // The result is injected after as many successful calls as the case number. With 2, the lit
    // and entity declarations succeed and the third call fails, which is why failing + 1 calls are
    // expected below.
    device->injectResultAfter(DeviceCall::CreateVertexDeclaration, c.failing, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(r.createVertexDeclarations(), D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(platform::utf16ToUtf8(system.boxes[0].text), c.box);
    // The box comes first, then the error line.
    const std::string out = output();
    EXPECT_LT(out.find(c.box), out.find(c.line)) << out;
    // Listed in the order of creation, so that the index can be compared with the failing call's
    // number.
    VertexDeclaration9* const made[] = {r.litVertexDeclaration, r.entityVertexDeclaration, r.colorVertexDeclaration,
                                        r.dualUvVertexDeclaration};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(made[i] != nullptr, i < c.failing) << i;  // earlier ones stay
    EXPECT_EQ(device->calls(DeviceCall::CreateVertexDeclaration), c.failing + 1);
    // Nothing after the failure: no buffers, no back buffer, no shaders.
    EXPECT_EQ(device->calls(DeviceCall::CreateVertexBuffer), 0u);
    EXPECT_EQ(r.mainVertexBuffer.buffer, nullptr);
    EXPECT_EQ(r.colourVertexBuffer.buffer, nullptr);
    EXPECT_EQ(r.backBufferSurface, nullptr);
  }
  // Without a device: E_FAIL.
  TestRenderer bare;
  // A renderer that never got a device reports an error code instead of using a null device.
  EXPECT_EQ(bare.createVertexDeclarations(), E_FAIL);
}

TEST_F(DeviceResources, ResourcesResetTheCachesAndSetEachDefaultOnce) {
  TestRenderer& r = *renderer;
  r.releaseDeviceObjects(true);
  trace.clear();
  // If the pin survived, the default of 1 for this state would not reach the device and the list
  // below would lack an entry.
  r.lockRenderState(D3DRS_ZENABLE, 0);  // a pin made before is dropped by the reset
  device->clearRecords();
  EXPECT_EQ(r.createDeviceResources(), 0);
  using K = StateCall::Kind;
  // The order counts, as the whole list is compared. Filters and anisotropy are set on sampler 0
  // alone, sRGB reading is switched off on all eight samplers, and the render states come last.
  std::vector<StateCall> expected = {
      {K::Sampler, 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
      {K::Sampler, 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
      {K::Sampler, 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
      {K::Sampler, 0, D3DSAMP_MAXANISOTROPY, 3},
  };
  for (uint32_t s = 0; s < 8; ++s) expected.push_back({K::Sampler, s, D3DSAMP_SRGBTEXTURE, 0});
  for (auto [state, value] : {std::pair{D3DRS_LIGHTING, 0u},
                              {D3DRS_ZWRITEENABLE, 1u},
                              {D3DRS_ZENABLE, 1u},
                              {D3DRS_FILLMODE, D3DFILL_SOLID}}) {
    expected.push_back({K::Render, 0, state, value});
  }
  EXPECT_EQ(device->stateCalls(), expected);  // anisotropy 16 is capped at 3
  EXPECT_EQ(trace, (std::vector<std::string>{"acquireTexture red.tex " + std::to_string(r.redTexture),
                                             "acquireTexture reticle.tex " + std::to_string(r.reticleTexture)}));
  EXPECT_NE(r.completionQuery, nullptr);
  EXPECT_EQ(r.currentShaderSet, nullptr);

  // A device without anisotropic filtering never gets the state.
  r.releaseDeviceObjects(true);
  // A limit of 1 means no anisotropic filtering, so the state is left out altogether and not set
  // to 1.
  r.deviceCaps.maxAnisotropy = 1;
  device->clearRecords();
  r.createDeviceResources();
  for (const StateCall& c : device->stateCalls()) EXPECT_FALSE(c.kind == K::Sampler && c.type == D3DSAMP_MAXANISOTROPY);

  // A second creation gives the handles of the first back before it
  // acquires; the device release gives back all and leaves nothing.
  const TextureHandle red = r.redTexture, reticle = r.reticleTexture;
  trace.clear();
  r.createDeviceResources();
  // Both releases must come before any acquire, or the old references would be lost when the
  // fields are overwritten.
  EXPECT_EQ(trace[0], "releaseTexture " + std::to_string(red));
  EXPECT_EQ(trace[1], "releaseTexture " + std::to_string(reticle));
  r.releaseDeviceObjects(true);
  EXPECT_EQ(r.redTexture, -1);
  EXPECT_EQ(r.litVertexDeclaration, nullptr);
  EXPECT_EQ(r.completionQuery, nullptr);
  EXPECT_EQ(device->liveChildren(), 1u);  // the test's own vertex program
}

TEST_F(DeviceResources, AMissingCompletionQueryOnlyWarns) {
  TestRenderer& r = *renderer;
  r.releaseDeviceObjects(true);
  // An empty list makes the device refuse the query. The creation still returns 0 and leaves
  // completionQuery null, so code using the query has to check for that.
  device->script().queryTypes.clear();
  EXPECT_EQ(r.createDeviceResources(), 0);
  EXPECT_EQ(r.completionQuery, nullptr);
  EXPECT_EQ(occurrences("warning - completion query not supported. d3d9_renderer.cpp(307) Error 0x8876086A\n"), 1u)
      << output();
  EXPECT_NE(r.reticleTexture, -1);  // the rest was made
}

TEST_F(DeviceResources, LightingModelsNeedShaderModelTwoWithEnoughSlots) {
  struct Case {
    int32_t model;
    uint32_t vs, ps;
    int32_t slots;
    bool supported;
  };
  // Models 1 and 2 need vertex and pixel shaders of at least 2.0. With pixel shader 2.0 the
  // instruction slots matter: 96 are too few, 128 are enough. With 3.0 they are ignored, so 0
  // passes. Models 0 and 3 need no shaders, and numbers outside 0 to 3 are refused on any
  // hardware.
  const Case cases[] = {
      {2, D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 96, false},
      {2, D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 128, true},
      {1, D3DVS_VERSION(2, 0), D3DPS_VERSION(3, 0), 0, true},
      {1, D3DVS_VERSION(1, 1), D3DPS_VERSION(3, 0), 512, false},
      {2, D3DVS_VERSION(3, 0), D3DPS_VERSION(1, 4), 512, false},
      {0, 0, 0, 0, true},
      {3, 0, 0, 0, true},
      {4, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 512, false},
      {-1, D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 512, false},
  };
  // A reference into the scripted adapter: the renderer asks for the capabilities at each call, so
  // changing them here takes effect without a new device.
  Caps& caps = d3d->script().adapters[0].caps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    caps.vertexShaderVersion = c.vs;
    caps.pixelShaderVersion = c.ps;
    caps.ps20Caps.numInstructionSlots = c.slots;
    EXPECT_EQ(renderer->supportsLightingModel(c.model), c.supported);
  }
  // The format follows the configured lighting model at the time of the call: 8 bits a channel
  // before the change, 16-bit floating point once model 2 is set.
  EXPECT_EQ(renderer->renderTargetFormat(), D3DFMT_A8R8G8B8);
  core::gConfig().setConfigInt(cfg::kLightingModel, 2);
  EXPECT_EQ(renderer->renderTargetFormat(), D3DFMT_A16B16G16R16F);
}

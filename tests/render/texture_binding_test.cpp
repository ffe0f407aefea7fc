// Texture binding and the gamma ramp on the recording device: each alpha
// mode's states in their order, samplers by record kind through the cache,
// the sRGB rule, the device texture reaching stage 0, and the ramp of a
// gamma level.
#include <gtest/gtest.h>

#include <vector>

#include "render/client_pass_flags.h"
#include "render/texture_record.h"
#include "tests/render/drawing_fixture.h"

using namespace platform::d3d9;
using namespace render;
using render_test::DrawingFixture;

namespace {

struct TextureBinding : DrawingFixture {
  void TearDown() override {
    // The sRGB test hands in the addresses of its own locals, so the flags are cleared before
    // another test can bind a texture.
    setClientPassFlags({});
    core::gConfig().resetConfigToDefault(cfg::kWindow);
    DrawingFixture::TearDown();
  }
  // The render-state calls the device saw, as (state, value).
  std::vector<std::pair<uint32_t, uint32_t>> renderCalls() const {
    // Calls are kept in the order the device received them, so comparing two lists also checks the
    // sequence.
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const StateCall& c : device->stateCalls()) {
      if (c.kind == StateCall::Kind::Render) out.emplace_back(c.type, c.value);
    }
    return out;
  }
  std::vector<std::pair<uint32_t, uint32_t>> samplerCalls() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const StateCall& c : device->stateCalls()) {
      // Only sampler unit 0 is collected; calls for other units would not show up in these tests.
      if (c.kind == StateCall::Kind::Sampler && c.unit == 0) out.emplace_back(c.type, c.value);
    }
    return out;
  }
};

TEST_F(TextureBinding, EachAlphaModeSetsItsRowInItsOrder) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  constexpr uint32_t kTest = D3DRS_ALPHATESTENABLE, kBlend = D3DRS_ALPHABLENDENABLE, kSrc = D3DRS_SRCBLEND,
                     kDest = D3DRS_DESTBLEND, kOp = D3DRS_BLENDOP, kRef = D3DRS_ALPHAREF, kFunc = D3DRS_ALPHAFUNC;
  const Calls none = {{kTest, 0}, {kBlend, 0}, {kSrc, D3DBLEND_ONE}, {kDest, D3DBLEND_ZERO}, {kOp, D3DBLENDOP_ADD}};
  struct Case {
    int32_t mode;
    Calls calls;
  };
  // Modes 4 and 6 to 9 leave the alpha test states alone, so those carry over from the previous
  // bind, and mode 10 sets nothing at all. In mode 2 a reference of 1 with D3DCMP_GREATEREQUAL
  // rejects only alpha 0. D3DBLENDOP_REVSUBTRACT in mode 9 takes the source away from the
  // destination.
  const Case cases[] = {
      {1, none},
      {0, none},  // no alpha mode in the info file: drawn as none, not as the draw before
      {2,
       {{kBlend, 0},
        {kTest, 1},
        {kRef, 1},
        {kFunc, D3DCMP_GREATEREQUAL},
        {kSrc, D3DBLEND_ONE},
        {kDest, D3DBLEND_ZERO}}},
      {3,
       {{kTest, 0},
        {kBlend, 1},
        {kSrc, D3DBLEND_SRCALPHA},
        {kDest, D3DBLEND_INVSRCALPHA},
        {kOp, D3DBLENDOP_ADD},
        {kFunc, D3DCMP_ALWAYS},
        {kRef, 0}}},
      {4, {{kBlend, 1}, {kSrc, D3DBLEND_ONE}, {kDest, D3DBLEND_ONE}, {kOp, D3DBLENDOP_ADD}}},
      {5,
       {{kTest, 1},
        {kFunc, D3DCMP_NOTEQUAL},
        {kRef, 0},
        {kBlend, 1},
        {kSrc, D3DBLEND_SRCALPHA},
        {kDest, D3DBLEND_INVSRCALPHA}}},
      {6, {{kBlend, 1}, {kSrc, D3DBLEND_ZERO}, {kDest, D3DBLEND_SRCCOLOR}, {kOp, D3DBLENDOP_ADD}}},
      {7, {{kBlend, 1}, {kSrc, D3DBLEND_ZERO}, {kDest, D3DBLEND_SRCALPHA}, {kOp, D3DBLENDOP_ADD}}},
      {8, {{kBlend, 1}, {kSrc, D3DBLEND_SRCCOLOR}, {kDest, D3DBLEND_ONE}, {kOp, D3DBLENDOP_ADD}}},
      {9, {{kBlend, 1}, {kSrc, D3DBLEND_ONE}, {kDest, D3DBLEND_ONE}, {kOp, D3DBLENDOP_REVSUBTRACT}}},
      {10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    renderer->resetRenderStateCache();  // every value unknown, so every set reaches the device
    device->clearRecords();
    TextureRecord record;
    record.alphaMode = c.mode;
    EXPECT_TRUE(renderer->bindTexture(&record));
    EXPECT_EQ(renderCalls(), c.calls);
  }
}

// Mode 2 turns blending off and testing on; mode 4 then turns on blending without touching the
// test. The result therefore depends on which texture was bound before.
TEST_F(TextureBinding, AddAfterTestKeepsAlphaTesting) {
  TextureRecord test, add;
  test.alphaMode = 2;
  add.alphaMode = 4;
  ASSERT_TRUE(renderer->bindTexture(&test));
  ASSERT_TRUE(renderer->bindTexture(&add));
  EXPECT_EQ(device->renderState(D3DRS_ALPHATESTENABLE), 1u);
  EXPECT_EQ(device->renderState(D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL);
  EXPECT_EQ(device->renderState(D3DRS_ALPHABLENDENABLE), 1u);
}

TEST_F(TextureBinding, SamplersFollowTheRecordKindAndGoThroughTheCache) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  // The device allows 16, but the expected maximum for an ordinary texture is 3, so the cap only
  // has to permit anisotropy here.
  renderer->deviceCaps.maxAnisotropy = 16;
  TextureRecord atlas, ordinary;
  atlas.generated = 1;
  renderer->resetRenderStateCache();
  device->clearRecords();
  ASSERT_TRUE(renderer->bindTexture(&atlas));
  EXPECT_EQ(samplerCalls(), (Calls{{D3DSAMP_MINFILTER, D3DTEXF_POINT},
                                   {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                                   {D3DSAMP_MIPFILTER, D3DTEXF_POINT},
                                   {D3DSAMP_MAXANISOTROPY, 1},
                                   {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                   {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                                   {D3DSAMP_SRGBTEXTURE, 0}}));
  // The cache is not reset this time, so only changed values reach the device. D3DSAMP_SRGBTEXTURE
  // is missing from the list because it stays 0.
  device->clearRecords();
  ASSERT_TRUE(renderer->bindTexture(&ordinary));
  EXPECT_EQ(samplerCalls(), (Calls{{D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
                                   {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                   {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
                                   {D3DSAMP_MAXANISOTROPY, 3},
                                   {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
                                   {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP}}));
  // Binding the same record again changes no sampler value, so the cache lets nothing through.
  device->clearRecords();
  ASSERT_TRUE(renderer->bindTexture(&ordinary));
  EXPECT_TRUE(samplerCalls().empty());

  // Without anisotropy: linear, and the maximum is left alone.
  renderer->deviceCaps.maxAnisotropy = 1;
  // The reset matters for the loop below. With 3 still cached, a repeated maximum would be held
  // back anyway, and its absence would prove nothing.
  renderer->resetRenderStateCache();
  device->clearRecords();
  ASSERT_TRUE(renderer->bindTexture(&ordinary));
  EXPECT_EQ(samplerCalls()[0], (std::pair<uint32_t, uint32_t>{D3DSAMP_MINFILTER, D3DTEXF_LINEAR}));
  for (const auto& [type, value] : samplerCalls()) EXPECT_NE(type, D3DSAMP_MAXANISOTROPY);
}

// sRGB reading needs model 1 or 2 and both flags at 0; either flag alone is enough to switch it
// off.
TEST_F(TextureBinding, SrgbReadsOnlyInLightingModelsOneAndTwoOutsideThePrepassAndInterface) {
  struct Case {
    int32_t model;
    uint8_t prepass, interface;
    uint32_t srgb;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 0},
                        {1, 1, 0, 0}, {2, 0, 1, 0}, {1, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " prepass " << int(c.prepass) << " interface "
                                    << int(c.interface));
    core::gConfig().setConfigInt(cfg::kLightingModel, c.model);
    // The flags are passed by address, so they are copied into locals that live until the bind is
    // done.
    uint8_t prepass = c.prepass, interface = c.interface;
    setClientPassFlags({&prepass, &interface});
    TextureRecord record;
    ASSERT_TRUE(renderer->bindTexture(&record));
    // The state held by the device is read instead of the call list, because two neighbouring
    // cases may want the same value and the cache then sends no second call.
    EXPECT_EQ(device->samplerState(0, D3DSAMP_SRGBTEXTURE), c.srgb);
  }
}

TEST_F(TextureBinding, TheCurrentFrameReachesStageZero) {
  Texture9* image = nullptr;
  Texture9* frame = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &image, nullptr), D3D_OK);
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &frame, nullptr), D3D_OK);
  // A texture id is the index into deviceTextures: 2 leads to the image and 5 to the animation
  // frame. Both entries must exist before the first bind, since an id without one makes it fail.
  core::setPtrArrayAt(renderer->deviceTextures, 2, new D3D9Renderer::DeviceTextureRecord{nullptr, image, 1, 2});
  core::setPtrArrayAt(renderer->deviceTextures, 5, new D3D9Renderer::DeviceTextureRecord{nullptr, frame, 1, 5});

  TextureRecord record;
  record.imageTexture = 2;
  ASSERT_TRUE(renderer->bindTexture(&record));
  EXPECT_EQ(device->texture(0), image);

  // An animated record draws its current frame; a frame past the list draws the image.
  record.frameCounts[0] = 3;
  core::appendToIdArray(record.frameLists[0], 2);
  core::appendToIdArray(record.frameLists[0], 5);
  record.currentFrames[0] = 1;
  ASSERT_TRUE(renderer->bindTexture(&record));
  EXPECT_EQ(device->texture(0), frame);
  record.currentFrames[0] = 2;
  ASSERT_TRUE(renderer->bindTexture(&record));
  EXPECT_EQ(device->texture(0), image);

  // -1: no texture, and success.
  TextureRecord none;
  // Stage 0 still holds the image from the bind before, so a null texture shows that it was really
  // cleared.
  ASSERT_TRUE(renderer->bindTexture(&none));
  EXPECT_EQ(device->texture(0), nullptr);

  // An id without an entry fails with the error line.
  TextureRecord stale;
  stale.imageTexture = 9;
  EXPECT_FALSE(renderer->bindTexture(&stale));
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(611)\n"), std::string::npos) << output();
}

TEST_F(TextureBinding, GammaLevelsBuildTheirRamps) {
  struct Case {
    uint32_t level;
    uint16_t mid;  // ramp[128]
  };
  // trunc(65535 (128/255)^e) with e = ln(T/255) / ln 0.5 for mid greys T of 1, 115 and 254.
  const Case cases[] = {{0, 265}, {4, 29688}, {16, 65279}};
  // For level 4 the mid grey is 115: e = ln(115/255) / ln 0.5 is about 1.149, (128/255)^e about
  // 0.453, and times 65535 that truncates to 29688.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The qualified name calls the D3D9Renderer version directly, even if TestRenderer overrides
    // it.
    renderer->D3D9Renderer::applyGamma(c.level);
    const GammaRamp& ramp = device->gammaRamp();
    EXPECT_EQ(ramp.red[128], c.mid);
    EXPECT_EQ(ramp.green[128], c.mid);
    EXPECT_EQ(ramp.blue[128], c.mid);
    // 0 and 1 raised to a positive power stay 0 and 1, so both ends of the ramp are the same at
    // every level. In between it must never fall.
    EXPECT_EQ(ramp.red[0], 0u);
    EXPECT_EQ(ramp.red[255], 65535u);
    for (int i = 1; i < 256; ++i) EXPECT_LE(ramp.red[i - 1], ramp.red[i]);
  }
  // Past 16: the key goes back to its default and that level applies.
  core::gConfig().setConfigInt(cfg::kGammaLevel, 9);
  renderer->D3D9Renderer::applyGamma(40);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kGammaLevel), 4);
  EXPECT_EQ(device->gammaRamp().red[128], 29688u);
}

TEST_F(TextureBinding, GammaIsLeftAloneInLightingModelTwoAndInAWindowWithDeviceGamma) {
  // Level 4 gives a known ramp to start from. The later calls ask for level 0, whose middle entry
  // would be 265, so an unchanged 29688 and an unchanged call count show that neither got through.
  renderer->D3D9Renderer::applyGamma(4);
  const uint32_t calls = device->calls(DeviceCall::SetGammaRamp);
  core::gConfig().setConfigInt(cfg::kLightingModel, 2);
  renderer->D3D9Renderer::applyGamma(0);
  // The lighting model goes back to 0 so that the second attempt can be stopped only by the window
  // together with the full-screen gamma capability.
  core::gConfig().setConfigInt(cfg::kLightingModel, 0);
  core::gConfig().setConfigInt(cfg::kWindow, 1);
  renderer->deviceCaps.caps2 |= D3DCAPS2_FULLSCREENGAMMA;
  renderer->D3D9Renderer::applyGamma(0);
  EXPECT_EQ(device->calls(DeviceCall::SetGammaRamp), calls);
  EXPECT_EQ(device->gammaRamp().red[128], 29688u);
}

}  // namespace

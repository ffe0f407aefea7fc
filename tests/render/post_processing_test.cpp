// Post-processing helpers: the offset and weight tables, texture
// coordinates of sub-rectangles, the screen quads on the recording device
// and the texture utilities, grey into alpha on pitched levels among them.
#include "render/post_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;

namespace {

// A lockable two-level texture, 3 x 2 and 1 x 1, whose rows lie 20 bytes
// apart: padding bytes that a tight walk would take for texels.
class PitchedTexture final : public Texture9 {
 public:
  // Level 0 uses 12 of the 20 bytes for its three texels and level 1 uses 4, so each row ends in
  // padding.
  static constexpr int32_t kPitch = 20;
  std::vector<uint8_t> levels[2] = {std::vector<uint8_t>(kPitch * 2, 0xEE), std::vector<uint8_t>(kPitch, 0xEE)};

  // Does not check its arguments: x and y must lie inside the level, or the write lands in padding
  // or past the buffer.
  void setTexel(uint32_t level, uint32_t x, uint32_t y, uint32_t argb) {
    std::memcpy(levels[level].data() + y * kPitch + x * 4, &argb, 4);
  }
  uint32_t texel(uint32_t level, uint32_t x, uint32_t y) const {
    uint32_t v = 0;
    std::memcpy(&v, levels[level].data() + y * kPitch + x * 4, 4);
    return v;
  }
  // Tests keep this object on the stack, so references are not counted and release deletes
  // nothing.
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  HResult getDevice(Device9**) override { return D3DERR_INVALIDCALL; }
  uint32_t getType() override { return D3DRTYPE_TEXTURE; }
  uint32_t getLevelCount() override { return 2; }
  HResult getLevelDesc(uint32_t level, SurfaceDesc* out) override {
    if (level > 1) return D3DERR_INVALIDCALL;
    *out = {};
    out->format = D3DFMT_A8R8G8B8;
    out->width = level == 0 ? 3 : 1;
    out->height = level == 0 ? 2 : 1;
    return D3D_OK;
  }
  HResult getSurfaceLevel(uint32_t, Surface9**) override { return D3DERR_INVALIDCALL; }
  // Hands out the level's own storage and ignores the rectangle and the flags. Writes land at
  // once, which leaves unlockRect nothing to do.
  HResult lockRect(uint32_t level, LockedRect* out, const Rect*, uint32_t) override {
    if (level > 1) return D3DERR_INVALIDCALL;
    out->pitch = kPitch;
    out->bits = levels[level].data();
    return D3D_OK;
  }
  HResult unlockRect(uint32_t) override { return D3D_OK; }
  HResult addDirtyRect(const Rect*) override { return D3D_OK; }
};

// Laid out as D3DFVF_XYZRHW with D3DFVF_TEX1 lies in memory, six floats or 24 bytes, because
// recorded vertex bytes are copied straight into it.
struct ScreenVertex {
  float x, y, z, rhw, u, v;
};

}  // namespace

TEST(PostProcessingTables, GaussianWeightFollowsTheNormalDensity) {
  EXPECT_NEAR(gaussianWeight(0, 0, 1.0f), 1.0f / std::sqrt(2.0f * std::numbers::pi_v<float>), 1e-6f);
  // The factor is 1 / (2 * sqrt(2 pi)) = 0.1995 and the exponent is -(1 + 1) / (2 * 2 * 2) =
  // -0.25.
  EXPECT_NEAR(gaussianWeight(1, 1, 2.0f), 0.19947114f * std::exp(-0.25f), 1e-6f);
  // Only the squared distance counts: 1 + 4 and 4 + 1 are both 5.
  EXPECT_FLOAT_EQ(gaussianWeight(1, 2, 1.5f), gaussianWeight(-2, 1, 1.5f));
}

TEST(PostProcessingTables, DownScaleOffsetsAreTexelCentresAroundThePoint) {
  SampleOffset four[16];
  downScale4x4Offsets(256, 256, four);
  // Offsets run row by row as (column - 1.5) / width and (row - 1.5) / height, so the first lies
  // up and to the left of the point.
  EXPECT_FLOAT_EQ(four[0].u, -1.5f / 256);
  EXPECT_FLOAT_EQ(four[0].v, -1.5f / 256);
  EXPECT_FLOAT_EQ(four[6].u, 0.5f / 256);  // row 1, column 2
  EXPECT_FLOAT_EQ(four[6].v, -0.5f / 256);
  // Unequal sides show that u is divided by the width and v by the height.
  downScale4x4Offsets(128, 64, four);
  EXPECT_FLOAT_EQ(four[15].u, 1.5f / 128);
  EXPECT_FLOAT_EQ(four[15].v, 1.5f / 64);
  SampleOffset two[4];
  downScale2x2Offsets(64, 32, two);
  EXPECT_FLOAT_EQ(two[0].u, -0.5f / 64);
  EXPECT_FLOAT_EQ(two[1].u, 0.5f / 64);
  // Entry 2 opens the second row, so its v is (1 - 0.5) / 32.
  EXPECT_FLOAT_EQ(two[2].v, 0.5f / 32);
}

TEST(PostProcessingTables, TheBlurWeightsSumToTheMultiplier) {
  // The diamond has 1 + 3 + 5 + 3 + 1 = 13 points, column by column. Four come before the middle
  // column and two more before its centre, which gives index 6.
  SampleOffset offsets[13];
  SampleWeight weights[13];
  gaussBlur5x5Offsets(100, 50, offsets, weights, 2.5f);
  float sum = 0.0f;
  for (const SampleWeight& w : weights) {
    sum += w.r;
    EXPECT_FLOAT_EQ(w.r, w.a);
  }
  // The weights are scaled to a fixed sum, so the multiplier alone sets the brightness. The
  // tolerance allows for rounding over 13 additions.
  EXPECT_NEAR(sum, 2.5f, 1e-5f);
  // x outer, y inner, |x| + |y| <= 2: first (-2, 0), then (-1, -1), centre at 6.
  EXPECT_FLOAT_EQ(offsets[0].u, -2.0f / 100);
  EXPECT_FLOAT_EQ(offsets[0].v, 0.0f);
  EXPECT_FLOAT_EQ(offsets[1].u, -1.0f / 100);
  EXPECT_FLOAT_EQ(offsets[1].v, -1.0f / 50);
  EXPECT_FLOAT_EQ(offsets[6].u, 0.0f);
  EXPECT_FLOAT_EQ(offsets[6].v, 0.0f);
  EXPECT_GT(weights[6].r, weights[1].r);
  EXPECT_FLOAT_EQ(weights[0].r, weights[12].r);  // (-2, 0) and (2, 0)
}

TEST(PostProcessingTables, BloomMirrorsItsSevenTexels) {
  // One centre, seven texels on one side and their seven mirror images: entry i + 7 mirrors entry
  // i for i from 1 to 7.
  float offsets[15];
  SampleWeight weights[15];
  bloomOffsets(512, offsets, weights, 3.0f, 2.0f);
  EXPECT_EQ(offsets[0], 0.0f);
  EXPECT_FLOAT_EQ(weights[0].r, gaussianWeight(0, 0, 3.0f) * 2.0f);
  EXPECT_FLOAT_EQ(offsets[1], 1.0f / 512);
  EXPECT_FLOAT_EQ(offsets[7], 7.0f / 512);
  EXPECT_FLOAT_EQ(offsets[8], -offsets[1]);
  EXPECT_FLOAT_EQ(offsets[14], -offsets[7]);
  EXPECT_FLOAT_EQ(weights[3].g, gaussianWeight(3, 0, 3.0f) * 2.0f);
  EXPECT_FLOAT_EQ(weights[10].g, weights[3].g);
  // The multiplier goes into the colour channels only; alpha stays at 1.
  EXPECT_EQ(weights[10].a, 1.0f);
  float plain[15];
  SampleWeight unscaled[15];
  bloomOffsetsUnscaled(512, plain, unscaled, 3.0f);
  EXPECT_FLOAT_EQ(unscaled[3].r * 2.0f, weights[3].r);
}

using PostProcessing = DrawingFixture;

TEST_F(PostProcessing, TextureCoordinatesOfSubRectangles) {
  Texture9* small = nullptr;
  Texture9* large = nullptr;
  ASSERT_EQ(device->createTexture(128, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &small, nullptr), D3D_OK);
  ASSERT_EQ(device->createTexture(256, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &large, nullptr), D3D_OK);
  Rect whole{};
  ASSERT_EQ(getTextureRect(large, &whole), 0);
  EXPECT_EQ(whole.right, 256);
  EXPECT_EQ(whole.bottom, 64);

  // A null source or destination stands for the whole texture.
  struct Case {
    const Rect* source;
    const Rect* destination;
    TextureCoords expected;
  };
  const Rect corner{64, 0, 128, 64};
  const Rect middle{64, 16, 192, 48};
  // The source gives the base range: 64 to 128 of 128 is 0.5 to 1. Each destination margin, as a
  // share of the whole destination, then widens it: 64 / 256 = 0.25 on the left and right, 16 / 64
  // = 0.25 above and below. Both together give u from 0.25 to 1.25 and v from -0.25 to 0.75.
  const Case cases[] = {
      {nullptr, nullptr, {0, 0, 1, 1}},
      {&corner, nullptr, {0.5f, 0, 1, 0.5f}},
      {nullptr, &middle, {-0.25f, -0.25f, 1.25f, 1.25f}},
      {&corner, &middle, {0.25f, -0.25f, 1.25f, 0.75f}},
  };
  for (const Case& c : cases) {
    TextureCoords t;
    ASSERT_EQ(getTextureCoords(small, c.source, large, c.destination, &t), 0);
    EXPECT_FLOAT_EQ(t.uMin, c.expected.uMin);
    EXPECT_FLOAT_EQ(t.vMin, c.expected.vMin);
    EXPECT_FLOAT_EQ(t.uMax, c.expected.uMax);
    EXPECT_FLOAT_EQ(t.vMax, c.expected.vMax);
  }
  // Missing pieces are refused and logged.
  TextureCoords t;
  // A missing texture and a missing result are each refused with E_INVALIDARG, which the log shows
  // as 0x80070057.
  EXPECT_EQ(getTextureCoords(nullptr, nullptr, large, nullptr, &t), E_INVALIDARG);
  EXPECT_EQ(getTextureCoords(small, nullptr, large, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(getTextureRect(nullptr, &whole), E_INVALIDARG);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(923) Error 0x80070057\n"), 2u) << output();
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(921) Error 0x80070057\n"), 1u) << output();
  small->release();
  large->release();
}

TEST_F(PostProcessing, ScreenQuadsAreStripsDrawnWithoutDepth) {
  core::gConfig().setConfigInt(cfg::kHeight, 500);  // a band of 500 rows in the 600 of the back buffer
  // Depth starts switched on, so that switching it back after a draw can be seen.
  renderer->setDepthEnabled(1);
  device->beginScene();
  // Drops the calls made during setup, so the draws and depth changes checked below belong to the
  // two quads.
  device->clearRecords();
  ASSERT_TRUE(drawGameViewQuad(*renderer, 0.1f, 0.2f, 0.9f, 0.8f)) << output();
  ASSERT_TRUE(drawRenderTargetQuad(*renderer, 0, 0, 1, 1));
  ASSERT_EQ(device->draws().size(), 2u);
  const auto vertices = [](const DrawRecord& d) {
    std::vector<ScreenVertex> v(d.vertexBytes.size() / sizeof(ScreenVertex));
    std::memcpy(v.data(), d.vertexBytes.data(), v.size() * sizeof(ScreenVertex));
    return v;
  };
  for (const DrawRecord& d : device->draws()) {
    EXPECT_EQ(d.call, DeviceCall::DrawPrimitiveUP);
    EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, D3DFVF_XYZRHW | D3DFVF_TEX1);
  }
  const std::vector<ScreenVertex> view = vertices(device->draws()[0]);
  ASSERT_EQ(view.size(), 4u);
  // The 500 rows are centred in 600, from 50 to 550. Each edge moves by half a pixel, because
  // Direct3D 9 puts pixel centres on whole coordinates, which gives 49.5 and 549.5.
  EXPECT_FLOAT_EQ(view[0].x, -0.5f);
  EXPECT_FLOAT_EQ(view[0].y, 49.5f);
  EXPECT_FLOAT_EQ(view[3].x, 799.5f);
  EXPECT_FLOAT_EQ(view[3].y, 549.5f);
  // Strip order is top left, top right, bottom left, bottom right, so vertex 1 has the largest u
  // with the smallest v and vertex 2 the reverse.
  EXPECT_FLOAT_EQ(view[1].u, 0.9f);
  EXPECT_FLOAT_EQ(view[1].v, 0.2f);
  EXPECT_FLOAT_EQ(view[2].u, 0.1f);
  EXPECT_FLOAT_EQ(view[2].v, 0.8f);
  EXPECT_FLOAT_EQ(view[2].z, 0.5f);
  EXPECT_FLOAT_EQ(view[2].rhw, 1.0f);
  const std::vector<ScreenVertex> target = vertices(device->draws()[1]);
  ASSERT_EQ(target.size(), 4u);
  // This quad covers the full 600 rows and takes no notice of the configured height.
  EXPECT_FLOAT_EQ(target[0].y, -0.5f);
  EXPECT_FLOAT_EQ(target[3].y, 599.5f);
  // Depth was switched off for each draw and on again after it.
  EXPECT_EQ(renderStateCalls(D3DRS_ZENABLE), (std::vector<uint32_t>{0, 1, 0, 1}));
  EXPECT_EQ(device->renderState(D3DRS_ZENABLE), 1u);

  // A failed draw returns false and logs the code, but depth still comes back on. An early return
  // ahead of that step would leave later drawing without depth.
  device->injectResult(DeviceCall::DrawPrimitiveUP, D3DERR_INVALIDCALL);
  EXPECT_FALSE(drawRenderTargetQuad(*renderer, 0, 0, 1, 1));
  EXPECT_EQ(device->renderState(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(927) Error 0x8876086C\n"), 1u) << output();
}

TEST_F(PostProcessing, ClearAndCaptureFillTheTopLevel) {
  Texture9* texture = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  clearTexture(texture, true);
  // The expected bytes take their count from the recorded level, so every byte of it is checked.
  EXPECT_EQ(recordedLevel(texture, 0)->bytes, std::vector<uint8_t>(recordedLevel(texture, 0)->bytes.size(), 0xFF));
  EXPECT_NE(recordedLevel(texture, 1)->bytes[0], 0xFF);  // the top level only
  clearTexture(texture, false);
  EXPECT_EQ(recordedLevel(texture, 0)->bytes, std::vector<uint8_t>(recordedLevel(texture, 0)->bytes.size(), 0));
  clearTexture(nullptr, true);  // nothing
  texture->release();

  // The main target is the one found at the first frame.
  int32_t status = 0;
  renderer->beginFrame(&status);
  Texture9* copy = nullptr;
  // The copy has the size of the 800 x 600 back buffer.
  ASSERT_EQ(device->createTexture(800, 600, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &copy, nullptr),
            D3D_OK);
  EXPECT_EQ(captureMainTarget(*renderer, copy), 0);
  EXPECT_EQ(device->calls(DeviceCall::StretchRect), 1u);
  // The device's error code comes back unchanged from the capture.
  device->injectResult(DeviceCall::StretchRect, D3DERR_INVALIDCALL);
  EXPECT_EQ(captureMainTarget(*renderer, copy), D3DERR_INVALIDCALL);
  copy->release();
}

TEST(GreyToAlpha, EachTexelTakesItsSourceGreyOnPitchedLevels) {
  PitchedTexture source, destination;
  // Source texels (A R G B): grey = trunc((r + g + b) * 0.334).
  source.setTexel(0, 0, 0, 0x00FFFFFFu);  // 765 -> 255
  source.setTexel(0, 1, 0, 0x00102030u);  // 96 -> 32
  // 3 * 0.334 = 1.002 just reaches 1, where a factor of 0.333 would be cut to 0.
  source.setTexel(0, 2, 0, 0x00000003u);  // 3 -> 1
  // 0.668 is cut to 0; rounding would give 1.
  source.setTexel(0, 0, 1, 0x00000002u);  // 2 -> 0
  source.setTexel(0, 1, 1, 0x00646464u);  // 300 -> 100
  source.setTexel(0, 2, 1, 0x00FF0000u);  // 255 -> 85
  source.setTexel(1, 0, 0, 0x00303030u);  // 144 -> 48
  for (uint32_t y = 0; y < 2; ++y) {
    // The starting alpha of 0x11, or 17, is none of the expected values, so a texel that was
    // skipped fails the check.
    for (uint32_t x = 0; x < 3; ++x) destination.setTexel(0, x, y, 0x11ABCDEFu);
  }
  destination.setTexel(1, 0, 0, 0x22123456u);
  // Bytes 12 to 19 follow the three texels of the first row.
  const std::vector<uint8_t> padding(destination.levels[0].begin() + 12, destination.levels[0].begin() + 20);

  ASSERT_EQ(copyGreyToAlpha(&destination, &source), 0);
  const uint32_t alphas[2][3] = {{255, 32, 1}, {0, 100, 85}};
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      // Only the top byte changes; the destination keeps its own colour and takes none from the
      // source.
      EXPECT_EQ(destination.texel(0, x, y), (alphas[y][x] << 24) | 0xABCDEFu) << x << ", " << y;
    }
  }
  EXPECT_EQ(destination.texel(1, 0, 0), (48u << 24) | 0x123456u);
  // The bytes between the rows are no texels and stay as they were.
  EXPECT_EQ(std::vector<uint8_t>(destination.levels[0].begin() + 12, destination.levels[0].begin() + 20), padding);
  EXPECT_EQ(copyGreyToAlpha(nullptr, &source), E_INVALIDARG);
}

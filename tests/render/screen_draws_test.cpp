// Screen-space draws: vertices land where the pixel rectangle says once
// converted back from clip space.
#include <gtest/gtest.h>

#include "render/font_cache.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

namespace {

// Drives the renderer's screen-space draws against a recording device and reads back the vertices
// they submit. Set-up fixes the configured screen at 800 x 600, opens a scene and then empties the
// records, so a test counts its own draws from zero. The tests take the lit vertices of a recorded
// draw and either turn their clip positions back into pixels with pixelX and pixelY or compare the
// clip values directly. Both helpers read the screen size at the time of the call, so a test that
// changes the width gets matching pixels. Clearing bindSucceeds on the renderer shows what a draw
// does when its binding fails.
struct ScreenDraws : DrawingFixture {
  void SetUp() override {
    DrawingFixture::SetUp();
    core::gConfig().setConfigInt(cfg::kWidth, 800);
    core::gConfig().setConfigInt(cfg::kHeight, 600);
    device->beginScene();
    device->clearRecords();
  }
  // Clip space back to pixels of the configured screen.
  static float pixelX(float clip) { return (clip + 1.0f) * core::gConfig().getConfigInt(cfg::kWidth) / 2.0f + 0.5f; }
  // The subtraction from 1 turns the axis round, as clip y grows upwards and pixel rows count
  // downwards. At height 600, clip 0 gives 1 * 600 / 2 + 0.5 = 300.5.
  static float pixelY(float clip) { return (1.0f - clip) * core::gConfig().getConfigInt(cfg::kHeight) / 2.0f + 0.5f; }
};

}  // namespace

TEST_F(ScreenDraws, TheAimingMarkIsA32PixelSquareAtTheScreenCentre) {
  TestRenderer& r = *renderer;
  // An odd width tells whole-number halving from a fraction: the centre must be 511, so the left
  // edge is 511 - 16 = 495 and not 495.5.
  core::gConfig().setConfigInt(cfg::kWidth, 1023);
  ASSERT_TRUE(r.drawAimingMark());
  ASSERT_EQ(device->draws().size(), 1u);
  const DrawRecord& d = device->draws()[0];
  EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(d.primitiveCount, 2u);
  // The whole trace is compared, so a second binding would fail here too.
  EXPECT_EQ(trace, std::vector<std::string>{"bindDrawShader " + std::to_string(r.reticleTexture) + " kind 6"});
  const std::vector<LitVertex> v = litVertices(d);
  ASSERT_EQ(v.size(), 4u);
  // Width 1023 halves to 511; Height 600 to 300.
  const float corners[4][4] = {{495, 284, 0, 0}, {527, 284, 1, 0}, {495, 316, 0, 1}, {527, 316, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(pixelX(v[i].x), corners[i][0], 1e-3);
    EXPECT_NEAR(pixelY(v[i].y), corners[i][1], 1e-3);
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_EQ(v[i].u, corners[i][2]);
    EXPECT_EQ(v[i].v, corners[i][3]);
    EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[i].nz, i == 0 ? -1.0f : 0.0f);
  }
  // Nothing while a screenshot is pending; false when the binding fails.
  r.screenshotRequested = 1;
  EXPECT_TRUE(r.drawAimingMark());
  // The request is cleared before the binding is made to fail, so that failure alone decides the
  // next result.
  r.screenshotRequested = 0;
  r.bindSucceeds = false;
  EXPECT_FALSE(r.drawAimingMark());
  // Still the one draw from above: neither of the last two calls submitted anything.
  EXPECT_EQ(device->draws().size(), 1u);
}

TEST_F(ScreenDraws, AScreenQuadMapsItsCornersAndFlipsItsImage) {
  TestRenderer& r = *renderer;
  const int32_t rect[4] = {100, 50, 300, 150};
  const float white[4] = {1, 1, 1, 1}, half[4] = {1, 0, 0, 0.5f};
  struct Case {
    bool flip;
    float v[4];  // of the corners top left, top right, bottom left, bottom right
  };
  // Unflipped, the values run from 0 at the top to 0.25 at the bottom; flipped, from 0.25 at the
  // top to 1 at the bottom.
  for (const Case& c : {Case{false, {0, 0, 0.25f, 0.25f}}, Case{true, {0.25f, 0.25f, 1, 1}}}) {
    SCOPED_TRACE(c.flip);
    device->clearRecords();
    // The qualified name calls D3D9Renderer's own version and bypasses any override in
    // TestRenderer.
    ASSERT_TRUE(r.D3D9Renderer::drawScreenQuad(rect, 0, u"ignored", r.redTexture, 0, white, 0.5f, 0.25f, half, c.flip,
                                               nullptr, nullptr));
    ASSERT_EQ(device->draws().size(), 1u) << "alignment 0 draws no label";
    const std::vector<LitVertex> v = litVertices(device->draws()[0]);
    ASSERT_EQ(v.size(), 4u);
    const float xy[4][2] = {{100, 50}, {300, 50}, {100, 150}, {300, 150}};
    const float u[4] = {0, 0.5f, 0, 0.5f};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(pixelX(v[i].x), xy[i][0], 1e-3) << i;
      EXPECT_NEAR(pixelY(v[i].y), xy[i][1], 1e-3) << i;
      EXPECT_EQ(v[i].u, u[i]) << i;
      EXPECT_EQ(v[i].v, c.v[i]) << i;
      // Alpha 0.5 * 255 is 127.5, cut down to 127 or 0x7F; full red fills the next byte.
      EXPECT_EQ(v[i].colour, 0x7FFF0000u) << i;
    }
  }
  // With an alignment the label follows the quad as a text batch.
  gFontCache().createFonts(renderer.get());
  device->clearRecords();
  ASSERT_TRUE(
      r.D3D9Renderer::drawScreenQuad(rect, 1, u"OK", r.redTexture, 0, white, 1, 1, white, false, nullptr, nullptr));
  EXPECT_EQ(device->draws().size(), 2u);
  // A failed binding draws neither.
  device->clearRecords();
  r.bindSucceeds = false;
  EXPECT_FALSE(
      r.D3D9Renderer::drawScreenQuad(rect, 1, u"OK", r.redTexture, 0, white, 1, 1, white, false, nullptr, nullptr));
  EXPECT_TRUE(device->draws().empty());
}

TEST_F(ScreenDraws, AScreenLineIsScaledInClipSpaceAtDepthOne) {
  TestRenderer& r = *renderer;
  const float from[2] = {0.5f, 300.5f}, to[2] = {800.5f, 0.5f}, colour[4] = {0, 0, 1, 1};
  // The last two arguments scale x and y separately: -1 * 0.5 gives -0.5 and 1 * 2 gives 2, which
  // is not clamped to the visible range.
  ASSERT_TRUE(r.D3D9Renderer::drawScreenLine(from, to, colour, 0.5f, 2.0f));
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].primitiveType, D3DPT_LINELIST);
  const std::vector<LitVertex> v = litVertices(device->draws()[0]);
  ASSERT_EQ(v.size(), 2u);
  // (0.5, 300.5) is clip (-1, 0); (800.5, 0.5) is clip (1, 1); then scaled.
  EXPECT_FLOAT_EQ(v[0].x, -0.5f);
  EXPECT_FLOAT_EQ(v[0].y, 0.0f);
  EXPECT_FLOAT_EQ(v[1].x, 0.5f);
  EXPECT_FLOAT_EQ(v[1].y, 2.0f);
  EXPECT_EQ(v[0].z, 1.0f);
  EXPECT_EQ(v[1].colour, 0xFF0000FFu);
}

TEST_F(ScreenDraws, ADeviceTextureViewStretchesTheTextureAndLabelsItOnTheLeft) {
  TestRenderer& r = *renderer;
  Texture9* texture = nullptr;
  ASSERT_EQ(device->createTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  const DeviceTextureId id = ++r.deviceTextureCounter;
  // The record sits at the index equal to its id, and the view is asked for by that same id.
  core::setPtrArrayAt(r.deviceTextures, static_cast<uint32_t>(id),
                      new D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, id});
  // The rectangle is 64 x 64 against a texture of 8 x 8, so the picture has to be stretched. Its
  // left edge at 200 puts the label between 200 - 128 = 72 and 200.
  const int32_t rect[4] = {200, 10, 264, 74};
  gFontCache().createFonts(renderer.get());
  device->clearRecords();
  ASSERT_TRUE(r.drawDeviceTextureView(id, rect, u"shadow map"));
  ASSERT_EQ(device->draws().size(), 2u) << "the picture, then its label";
  EXPECT_EQ(device->draws()[0].texture0, texture);
  const std::vector<LitVertex> v = litVertices(device->draws()[0]);
  EXPECT_NEAR(pixelX(v[3].x), 264, 1e-3);
  EXPECT_NEAR(pixelY(v[3].y), 74, 1e-3);
  // The label's glyphs sit in the 128 pixels left of the picture.
  const std::vector<LitVertex> label = litVertices(device->draws()[1]);
  ASSERT_FALSE(label.empty());
  for (const LitVertex& g : label) {
    // One pixel of slack is allowed at either edge.
    EXPECT_GE(pixelX(g.x), 72.0f - 1.0f);
    EXPECT_LE(pixelX(g.x), 200.0f + 1.0f);
  }
  EXPECT_FALSE(r.drawDeviceTextureView(9999, rect, nullptr)) << "no such texture";
}

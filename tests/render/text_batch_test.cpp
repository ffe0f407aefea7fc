// The text batch on the recording device: placement, colours, the glyph
// quads it writes into the main buffer, one draw per text, and the cases
// that draw nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "render/glyph_record.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

namespace {

struct TextBatchTest : DrawingFixture {
  void SetUp() override {
    DrawingFixture::SetUp();
    core::gConfig().setConfigInt(cfg::kWidth, 800);
    core::gConfig().setConfigInt(cfg::kHeight, 600);
    device->beginScene();  // draws are recorded inside a scene
    device->clearRecords();
  }
  void TearDown() override {
    installPlayerPositionSource(nullptr);
    DrawingFixture::TearDown();
  }
  void begin(uint32_t glyphs, bool shadow, const int32_t* rect = kRect, int32_t alignment = 1,
             const int32_t* textRect = kTextRect, float glyphHeight = 0.0f) {
    renderer->beginTextBatch(glyphs, rect, alignment, kBlue, shadow, kBlack, 5, textRect, kWorldPosition, glyphHeight,
                             0.5f);
  }
  static float cx(float x) { return (x - 0.5f) / 400.0f - 1.0f; }
  static float cy(float y) { return 1.0f - (y - 0.5f) / 300.0f; }

  static constexpr int32_t kRect[4] = {10, 20, 200, 40};
  static constexpr int32_t kTextRect[4] = {0, 0, 30, 12};
  static constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static constexpr float kWorldPosition[3] = {10.0f, 0.0f, 5.0f};
  const GlyphRecord a{u'A', 10, 12, 0.0f, 0.25f, 0.5f, 0.75f};
  const GlyphRecord b{u'B', 6, 12, 0.25f, 0.5f, 0.5f, 0.75f};
};

bool playerAtOrigin(float* position) {
  position[0] = 0.0f;
  position[1] = 0.0f;
  position[2] = 5.0f;
  return true;
}

}  // namespace

TEST_F(TextBatchTest, GlyphsBecomeShadowedQuadsDrawnWithOneCall) {
  TestRenderer& r = *renderer;
  begin(2, true);
  EXPECT_EQ(r.textBatch.vertexCount, 24);
  r.appendTextGlyphs(a, 0);
  r.appendTextGlyphs(b, 1);
  r.drawTextBatch(2);

  ASSERT_EQ(device->draws().size(), 1u);
  const DrawRecord& d = device->draws()[0];
  EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLELIST);
  EXPECT_EQ(d.primitiveCount, 8u);
  EXPECT_EQ(d.startVertex, r.textBatch.startVertex);
  EXPECT_EQ(d.declaration, r.litVertexDeclaration);
  EXPECT_EQ(d.stream0, r.mainVertexBuffer.buffer);
  EXPECT_EQ(d.stride, 36u);
  EXPECT_EQ(trace, std::vector<std::string>{"bindDrawShader 5 kind 6"});
  EXPECT_EQ(r.drawKind, -1);

  const std::vector<LitVertex> v = litVertices(d);
  ASSERT_EQ(v.size(), 24u);
  // Glyph 0: its shadow one pixel right and down, then the glyph; corners of
  // two triangles in the order (x0,y0) (x1,y0) (x0,y1) (x0,y1) (x1,y0) (x1,y1).
  const float shadowCorners[6][2] = {{11, 21}, {21, 21}, {11, 33}, {11, 33}, {21, 21}, {21, 33}};
  const float uv[6][2] = {{0.0f, 0.5f}, {0.25f, 0.5f}, {0.0f, 0.75f}, {0.0f, 0.75f}, {0.25f, 0.5f}, {0.25f, 0.75f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[i].x, cx(shadowCorners[i][0]));
    EXPECT_FLOAT_EQ(v[i].y, cy(shadowCorners[i][1]));
    EXPECT_EQ(v[i].colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(v[6 + i].x, cx(shadowCorners[i][0] - 1));
    EXPECT_FLOAT_EQ(v[6 + i].y, cy(shadowCorners[i][1] - 1));
    EXPECT_EQ(v[6 + i].colour, 0xFF0000FFu);
    EXPECT_EQ(v[6 + i].u, uv[i][0]);
    EXPECT_EQ(v[6 + i].v, uv[i][1]);
    EXPECT_EQ(v[6 + i].z, 0.0f);
    EXPECT_EQ(v[6 + i].nx, 0.0f);
  }
  // Glyph 1 starts one pixel after glyph 0's width.
  EXPECT_FLOAT_EQ(v[18].x, cx(21));
  EXPECT_FLOAT_EQ(v[19].x, cx(27));
  EXPECT_EQ(r.textBatch.penRect[0], 10 + 11 + 7);
  EXPECT_EQ(r.textBatch.penRect[2], 200 + 11 + 7);
  EXPECT_EQ(r.mainVertexBuffer.cursor, r.textBatch.startVertex + 24);
  EXPECT_EQ(r.textBatch.open, 0);

  // Resetting puts the pen back where the batch began.
  r.resetTextBatch();
  EXPECT_EQ(r.textBatch.penRect[0], 10);
  r.advanceTextBatch(15);
  EXPECT_EQ(r.textBatch.penRect[1], 35);
  EXPECT_EQ(r.textBatch.penRect[3], 55);
}

TEST_F(TextBatchTest, FewerGlyphsThanReservedGiveTheRestBackAndWireframeIsLeftFilled) {
  TestRenderer& r = *renderer;
  r.setWireframe(true);
  begin(5, false);
  const uint32_t start = r.textBatch.startVertex;
  r.appendTextGlyphs(a, 0);
  r.appendTextGlyphs(b, 1);
  r.appendTextGlyphs(a, 7);  // beyond the batch: ignored
  device->clearRecords();
  r.drawTextBatch(2);
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].primitiveCount, 4u);
  EXPECT_EQ(r.mainVertexBuffer.cursor, start + 12);
  // Filled for the draw only.
  EXPECT_EQ(renderStateCalls(D3DRS_FILLMODE), (std::vector<uint32_t>{D3DFILL_SOLID, D3DFILL_WIREFRAME}));
  EXPECT_EQ(r.wireframe, 1);
  // A larger count than reserved changes nothing; a closed batch draws nothing.
  begin(1, false);
  r.appendTextGlyphs(a, 0);
  r.drawTextBatch(9);
  EXPECT_EQ(device->draws().back().primitiveCount, 2u);
  r.drawTextBatch(1);
  EXPECT_EQ(device->draws().size(), 2u);
}

TEST_F(TextBatchTest, PlacementByAlignment) {
  struct Case {
    int32_t rect[4];
    int32_t alignment;
    int32_t textRect[4];
    int32_t pen[4];
  };
  const Case cases[] = {
      {{0, 0, 101, 51}, 3, {0, 0, 21, 11}, {40, 20, 60, 30}},  // centred: halves 50, 25, 10, 5
      {{0, 0, -3, -3}, 3, {0, 0, -5, -5}, {1, 1, -5, -5}},     // halvings toward minus infinity
      {{0, 0, 100, 20}, 2, {0, 0, 30, 12}, {70, 0, 100, 20}},  // right-aligned
      {{5, 6, 7, 8}, 1, {0, 0, 30, 12}, {5, 6, 7, 8}},         // as handed in
      {{5, 6, 7, 8}, 0, {0, 0, 30, 12}, {5, 6, 7, 8}},
  };
  TestRenderer& r = *renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    begin(1, false, c.rect, c.alignment, c.textRect);
    EXPECT_EQ(std::vector<int32_t>(r.textBatch.penRect, r.textBatch.penRect + 4),
              std::vector<int32_t>(c.pen, c.pen + 4));
    EXPECT_EQ(std::vector<int32_t>(r.textBatch.startRect, r.textBatch.startRect + 4),
              std::vector<int32_t>(c.pen, c.pen + 4));
    r.drawTextBatch(0);
  }
  // A second begin before the draw changes nothing.
  begin(1, false, cases[0].rect, 3, cases[0].textRect);
  begin(3, true);
  EXPECT_EQ(r.textBatch.penRect[0], 40);
  EXPECT_EQ(r.textBatch.glyphCount, 1);
  EXPECT_EQ(r.textBatch.shadow, 0);
}

TEST_F(TextBatchTest, AMarkupColourStaysInForceUntilPopped) {
  TestRenderer& r = *renderer;
  r.pushTextColor(1.0f, 0.0f, 0.0f);
  begin(1, false);  // handed blue
  EXPECT_EQ(r.textBatch.textColour[0], 1.0f);
  EXPECT_EQ(r.textBatch.textColour[2], 0.0f);
  r.appendTextGlyphs(a, 0);
  r.drawTextBatch(1);
  EXPECT_EQ(litVertices(device->draws().back())[0].colour, 0xFFFF0000u);
  begin(1, false);  // the colour survived the end of the batch
  EXPECT_EQ(r.textBatch.textColour[0], 1.0f);
  r.popTextColor();
  EXPECT_EQ(r.markupColourActive, 0);
  EXPECT_EQ(r.textBatch.textColour[2], 1.0f);  // the base colour, blue
  r.drawTextBatch(0);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 0.25f};
  r.setTextColor(grey);
  EXPECT_EQ(r.markupColourActive, 1);
  EXPECT_EQ(r.textBatch.textColour[3], 0.25f);
}

TEST_F(TextBatchTest, TextsThatCannotBeLockedDrawNothing) {
  TestRenderer& r = *renderer;
  // 682 shadowed glyphs are 8184 vertices: they fit the 8192 of the main buffer.
  begin(682, true);
  EXPECT_NE(r.textBatch.vertexWrite, nullptr);
  r.drawTextBatch(0);
  device->clearRecords();
  begin(683, true);
  EXPECT_EQ(r.textBatch.vertexWrite, nullptr);
  r.appendTextGlyphs(a, 0);
  r.drawTextBatch(683);
  EXPECT_EQ(device->calls(DeviceCall::VertexBufferLock), 0u);
  EXPECT_EQ(device->calls(DeviceCall::VertexBufferUnlock), 0u);
  EXPECT_TRUE(device->draws().empty());
  // More glyphs than a 16-bit vertex count can name are refused the same way.
  begin(6000, true);
  EXPECT_EQ(r.textBatch.vertexWrite, nullptr);
  r.appendTextGlyphs(a, 5000);
  r.drawTextBatch(6000);
  // A failing device lock: nothing appended, nothing drawn, nothing unlocked.
  device->injectResult(DeviceCall::VertexBufferLock, D3DERR_INVALIDCALL);
  begin(1, false);
  r.appendTextGlyphs(a, 0);
  r.drawTextBatch(1);
  EXPECT_TRUE(device->draws().empty());
  EXPECT_EQ(device->calls(DeviceCall::VertexBufferUnlock), 0u);
  // A failed binding gives the vertices back without drawing them.
  r.bindSucceeds = false;
  begin(1, false);
  const uint32_t start = r.textBatch.startVertex;
  r.appendTextGlyphs(a, 0);
  r.drawTextBatch(1);
  EXPECT_TRUE(device->draws().empty());
  EXPECT_EQ(r.mainVertexBuffer.locked, 0);
  EXPECT_EQ(r.mainVertexBuffer.cursor, start + 6);
}

TEST_F(TextBatchTest, WorldTextTurnsTowardThePlayer) {
  TestRenderer& r = *renderer;
  installPlayerPositionSource(playerAtOrigin);
  begin(2, false, kRect, 1, kTextRect, 2.0f);
  EXPECT_EQ(r.textBatch.worldMode, 1);
  r.appendTextGlyphs(a, 0);
  r.appendTextGlyphs(b, 1);
  r.drawTextBatch(2);
  ASSERT_EQ(device->draws().size(), 1u);
  const std::vector<LitVertex> v = litVertices(device->draws()[0]);
  // Laid out in world units along the pen, unconverted: x0, x1 by the
  // advance, y from the glyph height down to 0.
  EXPECT_EQ(v[0].x, 0.0f);
  EXPECT_EQ(v[0].y, 2.0f);
  EXPECT_EQ(v[5].x, 0.5f);
  EXPECT_EQ(v[5].y, 0.0f);
  EXPECT_EQ(v[6].x, 0.5f);
  EXPECT_EQ(v[11].x, 1.0f);
  // The text stands 10 units along +x from the player: turned a quarter, at its place.
  EXPECT_NEAR(r.lastWorld[0], std::cos(1.5707964f), 1e-6);
  EXPECT_NEAR(r.lastWorld[2], -1.0f, 1e-6);
  EXPECT_EQ(r.lastWorld[12], 10.0f);
  EXPECT_EQ(r.lastWorld[14], 5.0f);
  EXPECT_EQ(r.drawKind, -1);

  // No player unit: the error line, nothing drawn, the lock given back.
  installPlayerPositionSource(nullptr);
  begin(1, false, kRect, 1, kTextRect, 2.0f);
  r.appendTextGlyphs(a, 0);
  r.drawTextBatch(1);
  EXPECT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(r.mainVertexBuffer.locked, 0);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(221)\n"), 1u) << output();
}

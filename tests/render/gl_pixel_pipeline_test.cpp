// The renderer's shader sets and texture binding on the OpenGL backing
// (Mesa, offscreen), compiled from the sample shader files of the game
// folder: pixels read back from a small back buffer over a known
// background. Each test checks a property of the picture, not its bytes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/ptr_array.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3dx/d3dx_texture_file.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/vertex_formats.h"
#include "tests/render/gl_renderer_setup.h"
#include "tests/render/render_fixture.h"
#include "tools/ddsmake/dds_writer.h"

using namespace platform::d3d9;
using platform::d3dx::Matrix;
using platform::d3dx::Vector4;
using render::ColorVertex;
using render::LitVertex;
using render::TextureRecord;

namespace {

// Draws small quads through the renderer and its device, reads the back buffer back, and compares
// single pixels with values worked out by hand. The fixture opens the window, device and renderer,
// leaves one scene open for the whole test and clears it to a known colour. A test then activates
// a shader set, fills its constants, binds a texture or blend mode and draws, in that order,
// because a draw uses whatever state is current. Quads are placed side by side, so one picture can
// hold several cases.
constexpr uint32_t kSize = 32;
constexpr Color kBackground = 0xFF406080;  // (64, 96, 128)

// Signed channels, so that the differences taken in near can go below zero instead of wrapping.
struct Rgb {
  int r, g, b;
};
Rgb rgbOf(uint32_t argb) {
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}
// The plain sum of the channels, from 0 to 765. A threshold of 300 in the light test is thus 100
// steps a channel on a grey pixel.
int brightness(uint32_t argb) {
  const Rgb c = rgbOf(argb);
  return c.r + c.g + c.b;
}
// Each channel is held to the tolerance by itself, and a difference equal to it still passes, so 0
// asks for an exact match. Alpha is left out: the back buffer is an X8 format, whose top byte
// carries no meaning.
bool near(uint32_t argb, Rgb want, int tolerance = 2) {
  const Rgb c = rgbOf(argb);
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

// Writes the diagonal alone, so the zeros elsewhere have to come from Matrix's default
// construction. With identity matrices the vertex positions the tests give are already clip-space
// positions.
Matrix identity() {
  Matrix m;
  for (int i = 0; i < 4; ++i) m(i, i) = 1.0f;
  return m;
}

// State shared by the drawing tests. The renderer's device states, the bound texture and the
// constants carry over from one draw to the next within a test, while SetUp and TearDown build and
// drop everything around each test. Device stays null until the setup gets as far as creating it.
struct GlPipeline : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Device9* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;

  void SetUp() override {
    RenderFixture::SetUp();
    // The sample files are found through this variable. Without it the test fails here, and the
    // body is not run, but TearDown still is.
    const char* game = std::getenv("VELMORROW_GAME_DIR");
    ASSERT_NE(game, nullptr);
    system.moduleFileName = platform::utf8ToUtf16(std::string(game) + "/velmorrow");
    core::gGameFileSystem().findUserFolder(core::kProductName);
    // The declarations and buffers, then the eight sets from the shader files.
    render_test::openGlRenderer("pipeline", kSize, -1, &window, &device, &renderer);
    // A fatal assertion inside the helper returns only from the helper, so the failure is looked
    // up here; otherwise the next line could use a renderer that was never made. The -1 passed
    // above leaves the configured lighting model alone.
    if (HasFatalFailure()) return;
    // The tests build their quads without regard to winding, so neither side may be culled.
    renderer->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Quads in one test often share a depth and cover each other. With depth off, the later draw
    // wins, which the shadow test and the redrawn faces of the light test need.
    renderer->setDepthEnabled(0);
    ASSERT_EQ(device->beginScene(), D3D_OK);
    // Stencil starts at 0 as well, so the shadow test begins with no pixel marked as a receiver.
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0),
              D3D_OK);
  }
  // Runs after a failed SetUp too, hence the check on the device. The order matters: the scene is
  // closed while the device is still there, and the renderer goes before the window its device
  // draws on.
  void TearDown() override {
    if (device) device->endScene();
    renderer.reset();  // gives the device back
    // The global was pointed at this renderer by the setup helper and would dangle once the
    // renderer is gone.
    render::gRenderer = nullptr;
    render_test::closeGlWindow(window);
    // The configuration outlives the test. Width and height were changed by the setup helper and
    // the lighting model by the sRGB test, so all three go back to their defaults for whatever
    // runs next.
    for (uint32_t key : {cfg::kWidth, cfg::kHeight, cfg::kLightingModel}) core::gConfig().resetConfigToDefault(key);
    RenderFixture::TearDown();
  }

  // Pixels top row first, as 0xAARRGGBB.
  std::vector<uint32_t> pixels() {
    // Copies the back buffer into a system memory surface and reads that, since a render target
    // cannot in general be locked directly. The surface has the size and format of the back
    // buffer, as getRenderTargetData requires.
    Surface9* back = nullptr;
    EXPECT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    Surface9* copy = nullptr;
    EXPECT_EQ(device->createOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device->getRenderTargetData(back, copy), D3D_OK);
    LockedRect locked;
    EXPECT_EQ(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> out(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
      // Row by row, because the pitch of a locked surface may be larger than the 128 bytes of
      // pixels in a row.
      std::memcpy(&out[y * kSize], static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, kSize * 4);
    }
    copy->unlockRect();
    copy->release();
    // getBackBuffer handed out a reference of its own, which has to be given back just like the
    // created surface.
    back->release();
    return out;
  }
  // Reads the whole buffer back on every call and shows it as it is at that moment, so a test can
  // sample between two draws. Tests that look at many pixels call pixels once and index the
  // result.
  uint32_t pixel(uint32_t x, uint32_t y) { return pixels()[y * kSize + x]; }

  // A device texture of the renderer's table from 0xAARRGGBB texels, row by row.
  render::DeviceTextureId addTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels) {
    // The texture is filled first and then entered in the renderer's table; the record carries the
    // pointer from then on, and the test keeps only the id. The texels must hold width times
    // height values.
    Texture9* texture = nullptr;
    EXPECT_EQ(device->createTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    LockedRect locked;
    EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < height; ++y) {
      // Source rows are packed and destination rows are a pitch apart, so the two offsets are
      // computed separately.
      std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &texels[y * width], width * 4);
    }
    texture->unlockRect(0);
    // The count before the insertion is the index one past the last entry: with three entries the
    // new id is 3. The record stores the same id as its place in the table.
    const auto id = static_cast<int32_t>(renderer->deviceTextures.count);
    core::setPtrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id),
                        new render::D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, id});
    return id;
  }

  // The unlit set with identity matrices and white scene and unit colours.
  void useUnlit() {
    // The set is activated before its constants are written. White scene and unit colours leave
    // the vertex colour and texel unchanged, so expected values can be read straight from a test's
    // inputs. A test that wants another unit colour sets it after this call.
    render::ShaderConstantSet& set = renderer->nolight;
    ASSERT_TRUE(set.activateShaderSet());
    set.setWorldViewMatrix(identity());
    set.setProjectionMatrix(identity());
    set.setSceneColor({1.0f, 1.0f, 1.0f, 1.0f});
    set.setUnitColor({1.0f, 1.0f, 1.0f, 1.0f});
  }
  // A quad of colour vertices from pixel corners, in clip space with the
  // renderer's half-pixel offset, at depth z.
  void drawColourQuad(float left, float top, float right, float bottom, uint32_t colour, float z = 0.5f) {
    using render::pixelToClipX;
    using render::pixelToClipY;
    // Strip order: top left, top right, bottom left, bottom right. The texture coordinates run
    // from 0 to 1 over the quad, so a texture of 8 texels on a quad 8 pixels wide gives one texel
    // to each pixel.
    const ColorVertex v[4] = {
        {pixelToClipX(left), pixelToClipY(top), z, colour, 0.0f, 0.0f},
        {pixelToClipX(right), pixelToClipY(top), z, colour, 1.0f, 0.0f},
        {pixelToClipX(left), pixelToClipY(bottom), z, colour, 0.0f, 1.0f},
        {pixelToClipX(right), pixelToClipY(bottom), z, colour, 1.0f, 1.0f},
    };
    // The declaration must describe ColorVertex, since the stride of the draw below is taken from
    // that struct.
    ASSERT_EQ(device->setVertexDeclaration(renderer->colorVertexDeclaration), D3D_OK);
    ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  }
  // Sets the blend, test and sampling state through a throwaway record, the way the renderer takes
  // it for real textures. Left at its default of -1, the texture is absent and the vertex colour
  // alone is drawn. The state stays until the next bind, so it must come before the draw it is
  // meant for.
  void bindMode(int32_t mode, render::DeviceTextureId texture = -1, bool generated = false) {
    TextureRecord record;
    record.alphaMode = mode;
    record.imageTexture = texture;
    record.generated = generated;
    ASSERT_TRUE(renderer->bindTexture(&record));
  }
};

TEST_F(GlPipeline, TheEightSetsCompileFromTheSampleFiles) {
  render::ShaderConstantSet* sets[] = {&renderer->nolight,  &renderer->playernolight, &renderer->entitynoligh,
                                       &renderer->diffuse,  &renderer->playerdiffuse, &renderer->entitydiffuse,
                                       &renderer->particle, &renderer->fogOnly};
  // SetUp has already compiled the sets, so a missing vertex shader here means that set failed to
  // build.
  for (render::ShaderConstantSet* set : sets) EXPECT_NE(set->vertexShader, nullptr);
  // Looks for reported errors as well, with the collected output printed on failure so that the
  // compiler's message can be read.
  EXPECT_EQ(output().find("d3d error"), std::string::npos) << output();
  EXPECT_TRUE(system.boxes.empty());
  // The constants the kinds look up are all there.
  EXPECT_NE(renderer->nolight.unitColor, nullptr);
  // The light and fog tests further down write through these handles, so a missing name shows up
  // here first rather than as a wrong colour there.
  EXPECT_NE(renderer->diffuse.lightPositions, nullptr);
  EXPECT_NE(renderer->diffuse.lightCount, nullptr);
  EXPECT_NE(renderer->particle.fogColor, nullptr);
  EXPECT_NE(renderer->particle.lightColors, nullptr);
  EXPECT_NE(renderer->fogOnly.fogInvMultiplier, nullptr);
}

// Draws one quad for each mode next to the last, then compares each with a formula computed on the
// processor. Nine quads of 3 pixels take 27 of the 32 columns.
TEST_F(GlPipeline, BlendRowsGiveDirect3DsResults) {
  // Source (192, 96, 32) with alpha 128 over the background (64, 96, 128).
  const uint32_t source = 0x80C06020;
  const double s[3] = {192, 96, 32}, d[3] = {64, 96, 128}, a = 128.0 / 255.0;
  // Clamps before rounding, as the back buffer holds only 0 to 255. Red in mode 4 is 192 + 64 =
  // 256 and becomes 255; red in mode 9 is 64 - 192 and becomes 0.
  auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
  struct Case {
    int32_t mode;
    std::function<double(double src, double dst)> blend;
  };
  // Expected results by mode, for one channel at a time. For red, mode 3 gives 192 x 0.502 + 64 x
  // 0.498 = 128, mode 6 gives 64 x 192 / 255 = 48, and mode 8 gives 192 x 192 / 255 + 64 = 209.
  // Mode 2 matches mode 1 because an alpha of 128 passes its test.
  const Case cases[] = {
      {1, [](double src, double) { return src; }},
      {2, [](double src, double) { return src; }},
      {3, [&](double src, double dst) { return src * a + dst * (1 - a); }},
      {4, [](double src, double dst) { return src + dst; }},
      {5, [&](double src, double dst) { return src * a + dst * (1 - a); }},
      {6, [](double src, double dst) { return dst * src / 255.0; }},
      {7, [&](double, double dst) { return dst * a; }},
      {8, [](double src, double dst) { return src * src / 255.0 + dst; }},
      {9, [](double src, double dst) { return dst - src; }},
  };
  useUnlit();
  uint32_t column = 0;
  for (const Case& c : cases) {
    bindMode(c.mode);
    drawColourQuad(static_cast<float>(column), 0.0f, static_cast<float>(column + 3), 4.0f, source);
    column += 3;
  }
  const std::vector<uint32_t> picture = pixels();
  column = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const Rgb want = {channel(c.blend(s[0], d[0])), channel(c.blend(s[1], d[1])), channel(c.blend(s[2], d[2]))};
    // The middle column of the quad's three, in its second row, so that no edge pixel is judged.
    const uint32_t got = picture[1 * kSize + column + 1];
    EXPECT_TRUE(near(got, want)) << std::hex << got << std::dec << " want " << want.r << " " << want.g << " " << want.b;
    column += 3;
  }
  // Below the quads the background is untouched.
  EXPECT_TRUE(near(picture[10 * kSize + 5], {64, 96, 128}, 0));
}

TEST_F(GlPipeline, TheAlphaTestDropsTexelsBelowTheReference) {
  // Two texels: transparent red on the left, opaque green on the right.
  const render::DeviceTextureId id = addTexture(2, 1, {0x00FF0000, 0xFF00FF00});
  // Texel 0 covers pixels 0 to 3 and texel 1 pixels 4 to 7. The samples at 1 and 6 sit well inside
  // each, and the exact match also shows that nothing was blended across the border.
  useUnlit();
  bindMode(2, id, true);  // test, alpha >= 1; point sampling
  drawColourQuad(0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFFF);
  EXPECT_TRUE(near(pixel(1, 4), {64, 96, 128}, 0));  // dropped
  EXPECT_TRUE(near(pixel(6, 4), {0, 255, 0}, 0));
}

TEST_F(GlPipeline, APointSampledTextureLandsTexelOnPixel) {
  std::vector<uint32_t> texels(64);
  // Gives every texel its own colour, red from the column and green from the row, so a shift, flip
  // or swapped axis cannot go unnoticed. Texel 10 is column 2, row 1: 0xFF402011. The largest
  // step, 7 x 32 = 224, still fits a byte.
  for (uint32_t i = 0; i < 64; ++i) texels[i] = 0xFF000000 | ((i % 8) * 32) << 16 | ((i / 8) * 32) << 8 | 0x11;
  const render::DeviceTextureId id = addTexture(8, 8, texels);
  useUnlit();
  bindMode(1, id, true);
  // Different offsets across and down, 4 and 2, so that mixing up x and y would show.
  drawColourQuad(4.0f, 2.0f, 12.0f, 10.0f, 0xFFFFFFFF);
  const std::vector<uint32_t> picture = pixels();
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(picture[(y + 2) * kSize + x + 4] & 0xFFFFFF, texels[y * 8 + x] & 0xFFFFFF) << x << "," << y;
    }
  }
  // The quad covers exactly its pixels.
  EXPECT_EQ(picture[2 * kSize + 3] & 0xFFFFFF, kBackground & 0xFFFFFF);
  EXPECT_EQ(picture[1 * kSize + 4] & 0xFFFFFF, kBackground & 0xFFFFFF);
  EXPECT_EQ(picture[10 * kSize + 11] & 0xFFFFFF, kBackground & 0xFFFFFF);
  EXPECT_EQ(picture[9 * kSize + 12] & 0xFFFFFF, kBackground & 0xFFFFFF);
}

TEST_F(GlPipeline, PreTransformedVerticesDrawWithoutAShaderOnExactPixels) {
  bindMode(1);
  // With no vertex shader the device has to take the vertices by their format flags, as positions
  // already in pixels.
  ASSERT_EQ(device->setVertexShader(nullptr), D3D_OK);
  ASSERT_EQ(device->setFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  // The layout has to follow the flags set above: four floats of position, then the packed colour,
  // 20 bytes in all.
  struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  // Direct3D's pixel centres: -0.5 is the left edge of pixel 0, so this
  // covers pixels 3 to 6 across and 5 to 6 down.
  const Vertex v[4] = {{2.5f, 4.5f, 0.5f, 1.0f, 0xFFFF0000},
                       {6.5f, 4.5f, 0.5f, 1.0f, 0xFFFF0000},
                       {2.5f, 6.5f, 0.5f, 1.0f, 0xFFFF0000},
                       {6.5f, 6.5f, 0.5f, 1.0f, 0xFFFF0000}};
  ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
  const std::vector<uint32_t> picture = pixels();
  // The range takes in a border of background around the 4 x 2 block, so a quad one pixel too
  // large or misplaced fails too.
  for (uint32_t y = 3; y <= 8; ++y) {
    for (uint32_t x = 1; x <= 8; ++x) {
      const bool inside = x >= 3 && x <= 6 && y >= 5 && y <= 6;
      EXPECT_EQ(picture[y * kSize + x] & 0xFFFFFF, inside ? 0xFF0000u : (kBackground & 0xFFFFFF)) << x << "," << y;
    }
  }
  // Any other vertex format without a shader is refused.
  ASSERT_EQ(device->setFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
  EXPECT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
  // A declaration in place of the format flags is no substitute for a shader either, and the draw
  // must report the same error.
  ASSERT_EQ(device->setVertexDeclaration(renderer->colorVertexDeclaration), D3D_OK);
  EXPECT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
}

TEST_F(GlPipeline, ADiffuseFaceTowardTheLightIsBrighterThanOneAway) {
  render::PixelLitShaderConstants& set = renderer->diffuse;
  ASSERT_TRUE(set.activateShaderSet());
  set.setWorldViewMatrix(identity());
  set.setProjectionMatrix(identity());
  set.setUnitColor({1.0f, 1.0f, 1.0f, 1.0f});
  // Emissive 0.1 is 25.5 of 255, which gives the 26 expected below wherever no light arrives.
  set.setEmissiveColor({0.1f, 0.1f, 0.1f, 1.0f});
  const Vector4 position = {0.0f, 0.0f, -4.0f, 1.0f};  // in front of both faces, toward the viewer
  // Its fourth part scales it against the square of the distance: about
  // full strength at the faces, 4.5 away.
  const Vector4 colour = {0.9f, 0.9f, 0.9f, 20.0f};
  // The count tells the shader how many entries of the two arrays to use, so it matches the length
  // of 1 passed with each.
  set.setLightCount(1);
  set.setLightColors(&colour, 1);
  set.setLightPositions(&position, 1);
  bindMode(1);
  // Left half faces the viewer (and the light), right half faces away.
  auto quad = [&](float x0, float x1, float nz) {
    // Positions are clip-space positions, thanks to the identity matrices. The sign of nz alone
    // turns the face: -1 points toward the light at negative z, +1 away from it.
    const LitVertex v[4] = {{x0, 1.0f, 0.5f, 0.0f, 0.0f, nz, 0xFFFFFFFF, 0.0f, 0.0f},
                            {x1, 1.0f, 0.5f, 0.0f, 0.0f, nz, 0xFFFFFFFF, 1.0f, 0.0f},
                            {x0, -1.0f, 0.5f, 0.0f, 0.0f, nz, 0xFFFFFFFF, 0.0f, 1.0f},
                            {x1, -1.0f, 0.5f, 0.0f, 0.0f, nz, 0xFFFFFFFF, 1.0f, 1.0f}};
    ASSERT_EQ(device->setVertexDeclaration(renderer->litVertexDeclaration), D3D_OK);
    ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
  };
  // Clip x from -1 to 0 is the left 16 pixels and 0 to 1 the right 16, so columns 8 and 24 lie in
  // the middle of each half.
  quad(-1.0f, 0.0f, -1.0f);
  quad(0.0f, 1.0f, 1.0f);
  const uint32_t toward = pixel(8, 16), away = pixel(24, 16);
  EXPECT_GT(brightness(toward), brightness(away) + 300) << std::hex << toward << " " << away;
  EXPECT_TRUE(near(away, {26, 26, 26}, 2)) << std::hex << away;  // the emissive colour alone

  // Twice as far off, the same face gets about a quarter of the light.
  const Vector4 farther = {0.0f, 0.0f, -8.5f, 1.0f};
  // The light is now 9 from the face: 20 / 81 is about 0.25, against 20 / 20.25, about 0.99,
  // before. That leaves roughly 0.9 x 0.25 + 0.1 = 0.32 a channel, far from both the bright and
  // the unlit value. Only the left half is redrawn, over the old picture.
  set.setLightPositions(&farther, 1);
  quad(-1.0f, 0.0f, -1.0f);
  const uint32_t dimmer = pixel(8, 16);
  EXPECT_LT(brightness(dimmer), brightness(toward) - 300) << std::hex << dimmer << " " << toward;
  EXPECT_GT(brightness(dimmer), brightness(away) + 60) << std::hex << dimmer << " " << away;

  // With no light counted, the toward face falls to the emissive colour too.
  set.setLightCount(0);
  quad(-1.0f, 0.0f, -1.0f);
  EXPECT_TRUE(near(pixel(8, 16), {26, 26, 26}, 2));
}

TEST_F(GlPipeline, ParticleFogReachesTheFogColourFarOff) {
  render::VertexLitShaderConstants& set = renderer->particle;
  ASSERT_TRUE(set.activateShaderSet());
  set.setWorldViewMatrix(identity());
  set.setProjectionMatrix(identity());
  // With no lights counted, the white emissive colour is what lets the red of the vertices through
  // at full strength, leaving fog as the only thing that changes it.
  set.setEmissiveColor({1.0f, 1.0f, 1.0f, 1.0f});
  set.setLightCount(0);
  set.setFogColor({0.0f, 1.0f, 0.0f, 1.0f});
  set.setFogInvMultiplier(1.0f);
  bindMode(1);
  auto quad = [&](float x0, float x1, float z) {
    const ColorVertex v[4] = {{x0, 1.0f, z, 0xFFFF0000, 0.0f, 0.0f},
                              {x1, 1.0f, z, 0xFFFF0000, 1.0f, 0.0f},
                              {x0, -1.0f, z, 0xFFFF0000, 0.0f, 1.0f},
                              {x1, -1.0f, z, 0xFFFF0000, 1.0f, 1.0f}};
    ASSERT_EQ(device->setVertexDeclaration(renderer->colorVertexDeclaration), D3D_OK);
    ASSERT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  };
  quad(-1.0f, 0.0f, 0.0f);   // at the eye: no fog
  // Just short of 1, where clip space ends, so the quad is still drawn. What little red may remain
  // fits the tolerance of 1.
  quad(0.0f, 1.0f, 0.999f);  // far off
  EXPECT_TRUE(near(pixel(8, 16), {255, 0, 0}, 1));
  EXPECT_TRUE(near(pixel(24, 16), {0, 255, 0}, 1));
}

// Three regions tell the cases apart: marked floor on the left, a drawn but unmarked quad at the
// upper right, and bare background at the lower right. Depth is off, so only the stencil can hold
// the shadow back.
TEST_F(GlPipeline, ShadowsFallOnlyWhereTheFloorMarkedTheStencil) {
  useUnlit();
  bindMode(1);
  // Receivers have to be drawn before the shadow, since the shadow pass only tests what this pass
  // wrote. The bracket is closed before the yellow quad so that it leaves no mark.
  renderer->beginShadowReceivers();
  drawColourQuad(0.0f, 0.0f, 16.0f, 32.0f, 0xFFFFFFFF);  // the floor, left half
  renderer->endShadowReceivers();
  drawColourQuad(16.0f, 0.0f, 32.0f, 16.0f, 0xFFFFFF00);  // not a receiver
  renderer->beginShadowDraw();
  drawColourQuad(0.0f, 0.0f, 32.0f, 32.0f, 0xFF000000);  // the shadow over everything
  renderer->endShadowDraw();
  EXPECT_TRUE(near(pixel(8, 8), {0, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(24, 8), {255, 255, 0}, 0));
  EXPECT_TRUE(near(pixel(24, 24), {64, 96, 128}, 0));
}

TEST_F(GlPipeline, TheMinimapStageOneDoublesTheMaskTimesTheCurrentColour) {
  const render::DeviceTextureId mask = addTexture(1, 1, {0xFFC88064});  // (200, 128, 100)
  useUnlit();
  bindMode(1);
  // Stage 1 is set up by hand here, without beginMinimapBlend, so the combination itself is
  // checked apart from the renderer's own minimap code.
  renderer->setStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  renderer->setStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Goes straight to the device, as bindMode has no argument for a second stage.
  ASSERT_EQ(device->setTexture(1, core::ptrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(mask))->texture),
            D3D_OK);
  // Stage 0 without texture passes the vertex colour (128, 64, 255) on.
  drawColourQuad(0.0f, 0.0f, 8.0f, 8.0f, 0xFF8040FF);
  // 2 x mask x colour, each clamped: 200, 64, 200.
  EXPECT_TRUE(near(pixel(4, 4), {200, 64, 200}, 2)) << std::hex << pixel(4, 4);
  // Turning the stage off and drawing again shows that nothing of it lingers: the second quad must
  // give the vertex colour exactly.
  renderer->setStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  renderer->setStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  ASSERT_EQ(device->setTexture(1, nullptr), D3D_OK);
  drawColourQuad(8.0f, 0.0f, 16.0f, 8.0f, 0xFF8040FF);
  EXPECT_TRUE(near(pixel(12, 4), {128, 64, 255}, 0));
}

TEST_F(GlPipeline, AConstantStaysSetAcrossPixelStageVariants) {
  render::UnlitShaderConstants& set = renderer->nolight;
  useUnlit();
  // Comes after useUnlit, which sets the unit colour to white. It is written once only; vertices
  // and texel are white, so any red in the three quads can come from nowhere but this constant.
  set.setUnitColor({1.0f, 0.0f, 0.0f, 1.0f});
  bindMode(1);
  drawColourQuad(0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFFF);
  // Alpha testing and a texture make other pixel programs; the unit colour goes with them.
  const render::DeviceTextureId white = addTexture(1, 1, {0xFFFFFFFF});
  bindMode(2, white, true);
  drawColourQuad(8.0f, 0.0f, 16.0f, 8.0f, 0xFFFFFFFF);
  // Back to the first variant, to show that its constants survived the switch away and back.
  bindMode(1);
  drawColourQuad(16.0f, 0.0f, 24.0f, 8.0f, 0xFFFFFFFF);
  EXPECT_TRUE(near(pixel(4, 4), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(12, 4), {255, 0, 0}, 0));
  EXPECT_TRUE(near(pixel(20, 4), {255, 0, 0}, 0));
}

TEST_F(GlPipeline, SrgbReadsTurnTexelsLinear) {
  const render::DeviceTextureId grey = addTexture(1, 1, {0xFF808080});
  useUnlit();
  bindMode(1, grey, true);
  drawColourQuad(0.0f, 0.0f, 4.0f, 4.0f, 0xFFFFFFFF);
  // The same texture is bound again after the change, so that its sampling state is chosen under
  // the new lighting model. The first quad, already drawn, keeps the unconverted value for
  // comparison.
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  bindMode(1, grey, true);
  drawColourQuad(4.0f, 0.0f, 8.0f, 4.0f, 0xFFFFFFFF);
  EXPECT_TRUE(near(pixel(2, 2), {128, 128, 128}, 0));
  // sRGB 128 is 0.2158 linear: 55.
  EXPECT_TRUE(near(pixel(6, 2), {55, 55, 55}, 1)) << std::hex << pixel(6, 2);
}

}  // namespace

namespace {

// Red, green, blue and white quadrants of an 8 x 8 image: one colour a
// compressed block, so that every format holds them exactly.
ddsmake::Image quadrantImage() {
  ddsmake::Image image{8, 8, {}};
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      static const uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
      // The index counts quadrants row by row: x = 5, y = 2 gives 1, green, and x = 1, y = 6 gives
      // 2, blue. Channels are all 0 or 255, which the 5 and 6 bit formats also keep without loss.
      image.argb.push_back(kColours[(y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0)]);
    }
  }
  return image;
}

// Write callback for the PNG encoder, with the output vector as its context. It appends rather
// than assigns, so the result is right however many pieces the data arrives in.
void appendPng(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

TEST_F(GlPipeline, LoadedImageFilesOfEveryFormatDrawTheirColours) {
  struct File {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t format;  // as the texture is made
  };
  const ddsmake::Image image = quadrantImage();
  std::vector<uint8_t> png;
  std::vector<uint8_t> rgba;
  for (uint32_t p : image.argb)
    rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
  // The encoder wants bytes in the order red, green, blue, alpha, hence the repacking above:
  // 0xFFFF0000 becomes FF 00 00 FF. The last argument is the row stride, 8 pixels of 4 bytes.
  ASSERT_TRUE(stbi_write_png_to_func(appendPng, &png, 8, 8, 4, rgba.data(), 32));
  const File files[] = {
      {"DXT1", ddsmake::makeDds(image, D3DFMT_DXT1, 0), D3DFMT_DXT1},
      {"DXT3", ddsmake::makeDds(image, D3DFMT_DXT3, 0), D3DFMT_DXT3},
      {"DXT5", ddsmake::makeDds(image, D3DFMT_DXT5, 0), D3DFMT_DXT5},
      {"R5G6B5", ddsmake::makeDds(image, D3DFMT_R5G6B5, 0), D3DFMT_R5G6B5},
      {"A8R8G8B8", ddsmake::makeDds(image, D3DFMT_A8R8G8B8, 0), D3DFMT_A8R8G8B8},
      {"R8G8B8", ddsmake::makeDds(image, D3DFMT_R8G8B8, 0), D3DFMT_R8G8B8},
      {"PNG", png, D3DFMT_A8R8G8B8},
  };
  useUnlit();
  uint32_t slot = 0;
  for (const File& f : files) {
    Texture9* texture = nullptr;
    ASSERT_EQ(platform::d3dx::createTextureFromFileInMemoryEx(
                  device, f.bytes.data(), static_cast<uint32_t>(f.bytes.size()), platform::d3dx::D3DX_DEFAULT,
                  platform::d3dx::D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, platform::d3dx::D3DX_FILTER_NONE,
                  platform::d3dx::D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
              D3D_OK)
        << f.what;
    SurfaceDesc d;
    texture->getLevelDesc(0, &d);
    // The loader was given no format, so it must keep the one of the file; a silent conversion
    // would draw the right colours and be caught only here.
    EXPECT_EQ(d.format, f.format) << f.what;
    const auto id = static_cast<int32_t>(renderer->deviceTextures.count);
    core::setPtrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id),
                        new render::D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, id});
    bindMode(1, id, true);
    // Slots of 8 x 8 pixels, four to a row: slot 5 lands at left 8, top 8. The checking loop below
    // repeats the same arithmetic and must stay in step.
    const float left = static_cast<float>((slot % 4) * 8), top = static_cast<float>((slot / 4) * 8);
    drawColourQuad(left, top, left + 8.0f, top + 8.0f, 0xFFFFFFFF);
    ++slot;
  }
  const std::vector<uint32_t> picture = pixels();
  slot = 0;
  for (const File& f : files) {
    SCOPED_TRACE(f.what);
    const uint32_t x = (slot % 4) * 8, y = (slot / 4) * 8;
    ++slot;
    // Texel on pixel.
    EXPECT_TRUE(near(picture[(y + 1) * kSize + x + 1], {255, 0, 0})) << std::hex << picture[(y + 1) * kSize + x + 1];
    // Offsets 1 and 6 fall inside the first and second half of the 8 pixels, so the four samples
    // meet the four quadrants.
    EXPECT_TRUE(near(picture[(y + 1) * kSize + x + 6], {0, 255, 0}));
    EXPECT_TRUE(near(picture[(y + 6) * kSize + x + 1], {0, 0, 255}));
    EXPECT_TRUE(near(picture[(y + 6) * kSize + x + 6], {255, 255, 255}));
  }
}

TEST_F(GlPipeline, FormatsWithoutAlphaSampleAsOpaque) {
  // Alpha bytes of 0 in the file: an X8 format must still pass an alpha test.
  const ddsmake::Image clear{2, 2, std::vector<uint32_t>(4, 0x0000FF00)};
  useUnlit();
  uint32_t column = 0;
  // Both files are made from the same texels, so the format alone decides whether the quad
  // survives the alpha test.
  for (uint32_t format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    const std::vector<uint8_t> file = ddsmake::makeDds(clear, format, 1);
    Texture9* texture = nullptr;
    ASSERT_EQ(platform::d3dx::createTextureFromFileInMemoryEx(
                  device, file.data(), static_cast<uint32_t>(file.size()), platform::d3dx::D3DX_DEFAULT,
                  platform::d3dx::D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, platform::d3dx::D3DX_FILTER_NONE,
                  platform::d3dx::D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
              D3D_OK);
    const auto id = static_cast<int32_t>(renderer->deviceTextures.count);
    core::setPtrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id),
                        new render::D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, id});
    bindMode(2, id, true);  // alpha test: alpha >= 1
    drawColourQuad(static_cast<float>(column), 0.0f, static_cast<float>(column + 4), 4.0f, 0xFFFFFFFF);
    // Quads are 4 wide but 8 apart, which puts them at columns 0 and 8; the samples at 1 and 9 lie
    // one pixel inside.
    column += 8;
  }
  EXPECT_TRUE(near(pixel(1, 1), {0, 255, 0}, 0)) << "X8R8G8B8 reads alpha 1";
  EXPECT_TRUE(near(pixel(9, 1), {64, 96, 128}, 0)) << "A8R8G8B8 keeps its zero alpha";
}

// The minimap blend over a map texture, with the sample mask acquired as
// the game acquires it: twice the mask times the map's colour, laid over
// the background by the mask's alpha; after the blend the map draws as it is.
TEST_F(GlPipeline, TheMinimapBlendDoublesTheMaskOverTheMapByTheMaskAlpha) {
  render::RendererBase* saved = render::gRenderer;
  render::gRenderer = renderer.get();
  const uint32_t mapColour = 0xFF4080C0;
  // All four texels are alike, so the expected colour does not depend on where the map is sampled.
  const render::DeviceTextureId map = addTexture(2, 2, std::vector<uint32_t>(4, mapColour));
  useUnlit();
  bindMode(1, map, true);
  renderer->beginMinimapBlend();
  drawColourQuad(0.0f, 0.0f, 16.0f, 16.0f, 0xFFFFFFFF);
  renderer->endMinimapBlend();
  // Drawn without binding again, so it shows that ending the blend restores the plain map texture
  // state.
  drawColourQuad(16.0f, 0.0f, 32.0f, 16.0f, 0xFFFFFFFF);

  // The mask's texel as the device holds it.
  render::TextureRecord* record = render::textureAt(renderer->minimapBlendTexture);
  ASSERT_NE(record, nullptr);
  // Goes from the texture record to the id of its device texture, which indexes the same table
  // addTexture fills.
  const render::DeviceTextureId maskId = render::currentFrameTexture(record);
  ASSERT_GE(maskId, 0);
  Texture9* maskTexture = core::ptrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(maskId))->texture;
  LockedRect locked;
  ASSERT_EQ(maskTexture->lockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t mask = 0;
  // Takes the first texel for the whole mask and reads it as 0xAARRGGBB; the expected value below
  // rests on both.
  std::memcpy(&mask, locked.bits, 4);
  maskTexture->unlockRect(0);
  // An alpha of 0 would hide the blend and 255 the background. Either way the weighting between
  // them would go untested.
  ASSERT_GT(mask >> 24, 0u);
  ASSERT_LT(mask >> 24, 255u) << "the sample mask lets the background through";

  const double alpha = (mask >> 24) / 255.0;
  const Rgb m = rgbOf(mask), c = rgbOf(mapColour), bg = rgbOf(kBackground);
  auto blended = [&](int maskChannel, int mapChannel, int background) {
    // The doubled product is clamped before alpha weighs it, as the texture stages finish before
    // the blend. A mask channel of 200 on a map channel of 192 would make 301 and count as 255.
    const double doubled = std::min(255.0, 2.0 * maskChannel * mapChannel / 255.0);
    return static_cast<int>(std::lround(doubled * alpha + background * (1.0 - alpha)));
  };
  const Rgb want{blended(m.r, c.r, bg.r), blended(m.g, c.g, bg.g), blended(m.b, c.b, bg.b)};
  EXPECT_TRUE(near(pixel(8, 8), want, 3)) << std::hex << pixel(8, 8);
  EXPECT_TRUE(near(pixel(24, 8), c, 0)) << std::hex << pixel(24, 8);
  EXPECT_TRUE(near(pixel(8, 24), bg, 0));
  // Done while the renderer and its device still exist, ahead of TearDown. The index kept for the
  // mask then refers to nothing, so it is set back to -1.
  render::gTextureManager().destroyAllTextures();
  renderer->minimapBlendTexture = -1;
  render::gRenderer = saved;
}

// The ring buffers on the OpenGL backing (Mesa, offscreen): triangle lists
// drawn from a ring that appends and then wraps with a discard, an indexed
// draw, packed colours arriving in their channels, counter-clockwise faces
// culled; the picture read back from the back buffer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/gl_d3d9.h"
#include "render/dynamic_buffers.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

using namespace platform::d3d9;
using render::ColorVertex;
using render::DynamicIndexBuffer;
using render::DynamicVertexBuffer;

namespace {

constexpr char kPassThrough[] =
    "#version 120\n"
    "attribute vec3 inPosition;\n"
    "attribute vec4 inColor;\n"
    "attribute vec2 inTexCoord0;\n"
    "void main() {\n"
    "  gl_Position = vec4(inPosition, 1.0);\n"
    "  gl_FrontColor = inColor;\n"
    "  gl_TexCoord[0] = vec4(inTexCoord0, 0.0, 1.0);\n"
    "}\n";

constexpr uint32_t kWidth = 64, kHeight = 48;

struct GlRingDraw : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Direct3D9* d3d = nullptr;
  Device9* device = nullptr;
  VertexShader9* program = nullptr;
  VertexDeclaration9* declaration = nullptr;
  render::D3D9Renderer owner;  // the buffers' renderer: hardware vertex processing

  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("ring", 0, 0, 160, 120, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    d3d = createGlDirect3D();
    PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = D3DFMT_D24S8;
    p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.deviceWindow = window;
    ASSERT_EQ(d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    ASSERT_EQ(device->createVertexShader(kPassThrough, sizeof kPassThrough, &program), D3D_OK);
    ASSERT_EQ(device->createVertexDeclaration(render::vertex_elements::kColor, &declaration), D3D_OK);
  }
  void TearDown() override {
    if (declaration) declaration->release();
    if (program) program->release();
    if (device) {
      EXPECT_EQ(device->release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->release(), 0u);
    }
    setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RenderFixture::TearDown();
  }

  // The back buffer top row first, as 0x00RRGGBB.
  std::vector<uint32_t> picture() {
    Surface9* back = nullptr;
    Surface9* copy = nullptr;
    EXPECT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(device->createOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    std::vector<uint32_t> pixels;
    if (back && copy && device->getRenderTargetData(back, copy) == D3D_OK) {
      LockedRect locked;
      copy->lockRect(&locked, nullptr, D3DLOCK_READONLY);
      for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
          uint32_t v;
          std::memcpy(&v, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
          pixels.push_back(v & 0xFFFFFF);
        }
      }
      copy->unlockRect();
    }
    if (copy) copy->release();
    if (back) back->release();
    return pixels;
  }
};

// Corners in clip space, in the order two clockwise triangles take them.
void quad(ColorVertex* v, float x0, float y0, float x1, float y1, uint32_t colour) {
  const float c[6][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x0, y0}, {x1, y1}, {x1, y0}};
  for (int i = 0; i < 6; ++i) v[i] = ColorVertex{c[i][0], c[i][1], 0.5f, colour, 0.0f, 0.0f};
}

}  // namespace

TEST_F(GlRingDraw, TriangleListsFromARingReachThePicture) {
  DynamicVertexBuffer ring;
  ASSERT_TRUE(ring.createVertexBuffer(owner, 12, sizeof(ColorVertex), declaration, device, true));
  DynamicIndexBuffer indices;
  ASSERT_TRUE(indices.createIndexBuffer(owner, 6, device, true));

  ASSERT_EQ(device->beginScene(), D3D_OK);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
            D3D_OK);
  device->setVertexShader(program);
  device->setVertexDeclaration(declaration);
  device->setStreamSource(0, ring.buffer, 0, sizeof(ColorVertex));
  device->setIndices(indices.buffer);

  // Left half red: the first lock discards and starts at 0.
  uint32_t start = 99;
  auto* v = static_cast<ColorVertex*>(ring.lockVertices(6, &start, false));
  ASSERT_NE(v, nullptr);
  quad(v, -1.0f, -1.0f, 0.0f, 1.0f, 0xFFFF0000u);
  ring.unlockVertices(6);
  EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, start, 2), D3D_OK);

  // Right half green, four corners behind the first quad (no-overwrite) and
  // drawn through indices from that base vertex.
  v = static_cast<ColorVertex*>(ring.lockVertices(4, &start, false));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(start, 6u);
  v[0] = {0.0f, 1.0f, 0.5f, 0xFF00FF00u, 0, 0};
  v[1] = {1.0f, 1.0f, 0.5f, 0xFF00FF00u, 0, 0};
  v[2] = {0.0f, -1.0f, 0.5f, 0xFF00FF00u, 0, 0};
  v[3] = {1.0f, -1.0f, 0.5f, 0xFF00FF00u, 0, 0};
  ring.unlockVertices(4);
  uint32_t firstIndex = 0;
  auto* ix = static_cast<uint16_t*>(indices.lockIndices(6, &firstIndex, false));
  ASSERT_NE(ix, nullptr);
  const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(ix, order, sizeof order);
  indices.unlockIndices(static_cast<int32_t>(firstIndex + 6));
  EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(start), 0, 4, firstIndex, 2), D3D_OK);
  // Index 3 lies outside a range of three vertices: refused, also right after a draw that passed.
  EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(start), 0, 3, firstIndex, 2),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(start), 0, 3, firstIndex, 1), D3D_OK);

  // Top middle blue: 6 more do not fit behind 10, so the ring wraps with a
  // discard while the draws above may still read the old contents.
  v = static_cast<ColorVertex*>(ring.lockVertices(6, &start, false));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(start, 0u);
  quad(v, -0.25f, 0.5f, 0.25f, 1.0f, 0xFF0000FFu);
  ring.unlockVertices(6);
  EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, start, 2), D3D_OK);

  // A counter-clockwise triangle at the bottom is culled by default.
  v = static_cast<ColorVertex*>(ring.lockVertices(3, &start, false));
  ASSERT_NE(v, nullptr);
  v[0] = {-0.5f, -1.0f, 0.1f, 0xFFFFFF00u, 0, 0};
  v[1] = {0.5f, -1.0f, 0.1f, 0xFFFFFF00u, 0, 0};
  v[2] = {0.0f, -0.5f, 0.1f, 0xFFFFFF00u, 0, 0};
  ring.unlockVertices(3);
  EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, start, 1), D3D_OK);
  // A draw that would read past the buffer is refused.
  EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, 10, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->endScene(), D3D_OK);

  const std::vector<uint32_t> p = picture();
  ASSERT_EQ(p.size(), kWidth * kHeight);
  auto at = [&](uint32_t x, uint32_t y) { return p[y * kWidth + x]; };
  EXPECT_EQ(at(8, 24), 0xFF0000u);   // left half
  EXPECT_EQ(at(56, 24), 0x00FF00u);  // right half
  EXPECT_EQ(at(32, 4), 0x0000FFu);   // top middle
  EXPECT_EQ(at(29, 44), 0xFF0000u);  // under the culled triangle
  EXPECT_EQ(at(35, 44), 0x00FF00u);
  ring.release();
  indices.release();
}

TEST_F(GlRingDraw, AVertexProgramThatDoesNotCompileIsRefused) {
  VertexShader9* bad = nullptr;
  const char text[] = "#version 120\nvoid main() { gl_Position = undefinedThing; }\n";
  EXPECT_EQ(device->createVertexShader(text, sizeof text, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(bad, nullptr);
  // A draw without a vertex program is refused as well.
  DynamicVertexBuffer ring;
  ASSERT_TRUE(ring.createVertexBuffer(owner, 6, sizeof(ColorVertex), declaration, device, true));
  uint32_t start = 0;
  quad(static_cast<ColorVertex*>(ring.lockVertices(6, &start, false)), -1, -1, 1, 1, 0xFFFFFFFFu);
  ring.unlockVertices(6);
  ASSERT_EQ(device->beginScene(), D3D_OK);
  device->setVertexDeclaration(declaration);
  device->setStreamSource(0, ring.buffer, 0, sizeof(ColorVertex));
  EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
  device->endScene();
  ring.release();
}

TEST_F(GlRingDraw, TheFixedPixelStageModulatesTheTextureAndTestsAlpha) {
  // A 2 x 2 texture: red, green on the first row; blue, and a transparent
  // texel the alpha test drops, on the second.
  Texture9* texture = nullptr;
  ASSERT_EQ(device->createTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  LockedRect locked;
  ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint32_t texels[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0x00FFFFFFu}};
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, texels[y], 8);
  texture->unlockRect(0);

  DynamicVertexBuffer ring;
  ASSERT_TRUE(ring.createVertexBuffer(owner, 6, sizeof(ColorVertex), declaration, device, true));
  uint32_t start = 0;
  auto* v = static_cast<ColorVertex*>(ring.lockVertices(6, &start, false));
  ASSERT_NE(v, nullptr);
  // The whole target, v = 0 at the top; the vertex colour halves green.
  quad(v, -1.0f, -1.0f, 1.0f, 1.0f, 0xFFFF80FFu);
  const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 6; ++i) {
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  ring.unlockVertices(6);

  ASSERT_EQ(device->beginScene(), D3D_OK);
  device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040u, 1.0f, 0);
  device->setVertexShader(program);
  device->setVertexDeclaration(declaration);
  device->setStreamSource(0, ring.buffer, 0, sizeof(ColorVertex));
  device->setTexture(0, texture);
  device->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->setRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->setRenderState(D3DRS_ALPHAREF, 128);
  EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLELIST, start, 2), D3D_OK);
  device->endScene();

  const std::vector<uint32_t> p = picture();
  ASSERT_EQ(p.size(), kWidth * kHeight);
  auto at = [&](uint32_t x, uint32_t y) { return p[y * kWidth + x]; };
  EXPECT_EQ(at(16, 12), 0xFF0000u);              // red texel, top left
  EXPECT_EQ(at(48, 12) & 0x00FF00u, 0x008000u);  // green texel times half green
  EXPECT_EQ(at(48, 12) & 0xFF00FFu, 0u);
  EXPECT_EQ(at(16, 36), 0x0000FFu);  // blue texel, bottom left
  EXPECT_EQ(at(48, 36), 0x404040u);  // the transparent texel failed the test: the clear shows
  device->setTexture(0, nullptr);
  texture->release();
  ring.release();
}

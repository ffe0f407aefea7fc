// Texture binding and the fixed pixel stage on the OpenGL backing (offscreen
// Mesa): 10,000 textured quads a frame, one quad a draw, each bound through
// the renderer's bindTexture. Argument 0 keeps one alpha mode and texture for
// every draw; argument 1 switches both every draw (opaque and blended, two
// textures), which changes blend states, samplers stay cached. The pixel
// programs of both combinations are linked in the first frame only.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>

#include "bench/support/offscreen_gl_device.h"
#include "core/ptr_array.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/dynamic_buffers.h"
#include "render/texture_record.h"
#include "render/vertex_formats.h"

using namespace platform::d3d9;

namespace {

// Covers the target with a grid of small textured quads, frame after frame. The set-up makes two
// checker textures, stores them in the renderer's table and points two texture records at them by
// index. Each quad then locks six vertices of one shared ring buffer, is written and unlocked, has
// its record bound and is drawn from the start that the lock gave back. The shader passes
// positions through untransformed, so the quads are laid out directly in clip space.
constexpr char kTextured[] =
    "#version 120\n"
    "attribute vec3 inPosition;\n"
    "attribute vec4 inColor;\n"
    "attribute vec2 inTexCoord0;\n"
    "void main() {\n"
    "  gl_Position = vec4(inPosition, 1.0);\n"
    "  gl_FrontColor = inColor;\n"
    "  gl_TexCoord[0] = vec4(inTexCoord0, 0.0, 1.0);\n"
    "}\n";

// Exactly fills the 100 by 100 cells that writeQuad lays out; a larger count would wrap round and
// draw over the first cells again.
constexpr uint32_t kQuadsPerFrame = 10000;
constexpr uint32_t kSize = 256;

// Cells are 0.02 wide and count from the lower left corner: quad 250 is column 50, row 2, so x0 is
// 0.0 and y0 is -0.96.
void writeQuad(render::ColorVertex* v, uint32_t i) {
  const float step = 2.0f / 100.0f;
  const float x0 = -1.0f + static_cast<float>(i % 100) * step;
  const float y0 = -1.0f + static_cast<float>((i / 100) % 100) * step;
  const float x1 = x0 + step, y1 = y0 + step;
  // Both triangles run clockwise and share the diagonal from lower left to upper right. The
  // texture's v grows downwards while clip-space y grows upwards, so the y1 corners take v = 0.
  const float c[6][4] = {{x0, y1, 0, 0}, {x1, y1, 1, 0}, {x0, y0, 0, 1},
                         {x0, y0, 0, 1}, {x1, y1, 1, 0}, {x1, y0, 1, 1}};
  for (int k = 0; k < 6; ++k) v[k] = render::ColorVertex{c[k][0], c[k][1], 0.5f, 0xC0FFFFFFu, c[k][2], c[k][3]};
}

// Returns null when creation fails; otherwise the caller holds the reference.
Texture9* makeTexture(Device9* device, uint32_t colour) {
  Texture9* t = nullptr;
  if (device->createTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK) return nullptr;
  LockedRect locked;
  if (t->lockRect(0, &locked, nullptr, 0) == D3D_OK) {
    for (uint32_t y = 0; y < 8; ++y) {
      // The pitch is in bytes and may be more than the 32 bytes of eight texels, so the row is
      // found by byte before the cast.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
      for (uint32_t x = 0; x < 8; ++x) row[x] = ((x + y) & 1) ? colour : 0xFF202020u;
    }
    t->unlockRect(0);
  }
  return t;
}

void texturedQuads(benchmark::State& state) {
  const bool switching = state.range(0) != 0;
  bench_support::OffscreenGlDevice gl(kSize);
  Direct3D9* d3d = gl.d3d;
  Device9* device = gl.device;
  if (gl.error) {
    state.SkipWithError(gl.error);
  } else {
    VertexShader9* program = nullptr;
    VertexDeclaration9* declaration = nullptr;
    device->createVertexShader(kTextured, sizeof kTextured, &program);
    device->createVertexDeclaration(render::vertex_elements::kColor, &declaration);
    {
      // The renderer owns the device from here and gives it back when it goes.
      render::D3D9Renderer renderer(d3d, device);
      render::TextureRecord records[2];
      for (int32_t i = 0; i < 2; ++i) {
        Texture9* t = makeTexture(device, i ? 0x80FF8000u : 0xFF00A0FFu);
        // The table index must equal the record's imageTexture, which is how the two are tied
        // together.
        core::setPtrArrayAt(renderer.deviceTextures, static_cast<uint32_t>(i),
                            new render::D3D9Renderer::DeviceTextureRecord{nullptr, t, 1, i});
        records[i].imageTexture = i;
        records[i].alphaMode = i ? 3 : 1;
      }
      render::DynamicVertexBuffer ring;
      ring.createVertexBuffer(renderer, 64535, render::kColorVertexStride, declaration, device, true);
      device->setVertexShader(program);
      device->setVertexDeclaration(declaration);
      device->setStreamSource(0, ring.buffer, 0, render::kColorVertexStride);
      // All quads lie at depth 0.5 and the frame clears only the colour target, so nothing here
      // may depend on a depth test.
      device->setRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
      uint64_t draws = 0;
      for (auto _ : state) {
        device->beginScene();
        device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        for (uint32_t q = 0; q < kQuadsPerFrame; ++q) {
          uint32_t start = 0;
          auto* v = static_cast<render::ColorVertex*>(ring.lockVertices(6, &start, false));
          if (!v) {
            state.SkipWithError("lock failed");
            break;
          }
          writeQuad(v, q);
          ring.unlockVertices(6);
          // When switching, even quads take record 0 and odd ones record 1. The count is even, so
          // the change also happens between one frame's last quad and the next frame's first.
          renderer.bindTexture(&records[switching ? q & 1 : 0]);
          device->drawPrimitive(D3DPT_TRIANGLELIST, start, 2);
        }
        device->endScene();
        device->present(nullptr, nullptr, nullptr, nullptr);
        draws += kQuadsPerFrame;
      }
      state.counters["draws_per_second"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kIsRate);
      // The buffer, program and declaration are let go while the renderer and its device still
      // exist; the last two are unset on the device first.
      ring.release();
      device->setVertexShader(nullptr);
      device->setVertexDeclaration(nullptr);
      if (declaration) declaration->release();
      if (program) program->release();
    }
  }
}

}  // namespace

// Wall time is measured, so driver work done outside the calling thread counts too, also in
// draws_per_second.
BENCHMARK(texturedQuads)->ArgName("switching")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

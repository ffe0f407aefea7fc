// The ring buffers on the OpenGL backing (offscreen Mesa): 100,000 quads a
// frame appended through a dynamic vertex ring of the colour buffer's size
// and drawn batch by batch; the ring wraps with a discard many times a
// frame. Reports vertices per second for several batch sizes, beside the
// same work in bare OpenGL calls (bareRingQuads) for the layer's overhead.
// The switching cases draw one quad a draw and change texture and alpha
// mode every draw (opaque and blended, two textures), bound through the
// renderer's bindTexture against bare OpenGL's texture bind and blend
// toggle. The aims: at one quad a draw at most 1.2 times bare OpenGL,
// switching at most 2 times.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>

#include "core/ptr_array.h"

#include "bench/support/offscreen_gl_device.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/dynamic_buffers.h"
#include "render/texture_record.h"
#include "render/vertex_formats.h"

using namespace platform::d3d9;

namespace {

constexpr char kPassThrough[] =
    "#version 120\n"
    "attribute vec3 inPosition;\n"
    "attribute vec4 inColor;\n"
    "void main() {\n"
    "  gl_Position = vec4(inPosition, 1.0);\n"
    "  gl_FrontColor = inColor;\n"
    "}\n";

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

constexpr uint32_t kQuadsPerFrame = 100000;
constexpr uint32_t kSize = 256;

// One pixel-sized quad as two clockwise triangles.
void writeQuad(render::ColorVertex* v, uint32_t i) {
  const float step = 2.0f / kSize;
  const float x0 = -1.0f + static_cast<float>(i % kSize) * step;
  const float y0 = -1.0f + static_cast<float>((i / kSize) % kSize) * step;
  const float x1 = x0 + step, y1 = y0 + step;
  const uint32_t colour = 0xFF000000u | (i * 2654435761u >> 8);
  const float c[6][4] = {{x0, y1, 0, 0}, {x1, y1, 1, 0}, {x0, y0, 0, 1},
                         {x0, y0, 0, 1}, {x1, y1, 1, 0}, {x1, y0, 1, 1}};
  for (int k = 0; k < 6; ++k) v[k] = render::ColorVertex{c[k][0], c[k][1], 0.5f, colour, c[k][2], c[k][3]};
}

// Draws kQuadsPerFrame quads a frame through `ring`, `batch` to a lock and a
// draw, until the state is done; `beforeDraw` runs before each draw with the
// batch's first quad. Counts the vertices a second.
template <typename BeforeDraw>
void drawRingFrames(benchmark::State& state, Device9* device, VertexShader9* program, VertexDeclaration9* declaration,
                    render::DynamicVertexBuffer& ring, uint32_t batch, BeforeDraw beforeDraw) {
  device->setVertexShader(program);
  device->setVertexDeclaration(declaration);
  device->setStreamSource(0, ring.buffer, 0, render::kColorVertexStride);
  device->setRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  uint64_t vertices = 0;
  for (auto _ : state) {
    device->beginScene();
    device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (uint32_t q = 0; q < kQuadsPerFrame; q += batch) {
      const uint32_t n = std::min(batch, kQuadsPerFrame - q);
      uint32_t start = 0;
      auto* v = static_cast<render::ColorVertex*>(ring.lockVertices(n * 6, &start, false));
      if (!v) {
        state.SkipWithError("lock failed");
        break;
      }
      for (uint32_t i = 0; i < n; ++i) writeQuad(v + i * 6, q + i);
      ring.unlockVertices(static_cast<int32_t>(n * 6));
      beforeDraw(q);
      device->drawPrimitive(D3DPT_TRIANGLELIST, start, n * 2);
    }
    device->endScene();
    device->present(nullptr, nullptr, nullptr, nullptr);  // waits for the frame under the offscreen driver
    vertices += kQuadsPerFrame * 6;
  }
  state.counters["vertices_per_second"] =
      benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
}

void ringQuads(benchmark::State& state) {
  const uint32_t batch = static_cast<uint32_t>(state.range(0));
  bench_support::OffscreenGlDevice gl(kSize);
  Direct3D9* d3d = gl.d3d;
  Device9* device = gl.device;
  VertexShader9* program = nullptr;
  VertexDeclaration9* declaration = nullptr;
  if (gl.error || device->createVertexShader(kPassThrough, sizeof kPassThrough, &program) != D3D_OK ||
      device->createVertexDeclaration(render::vertex_elements::kColor, &declaration) != D3D_OK) {
    state.SkipWithError("no OpenGL device");
  } else {
    render::D3D9Renderer owner;
    render::DynamicVertexBuffer ring;
    ring.createVertexBuffer(owner, 64535, render::kColorVertexStride, declaration, device, true);
    drawRingFrames(state, device, program, declaration, ring, batch, [](uint32_t) {});
    ring.release();
  }
  if (declaration) declaration->release();
  if (program) program->release();
  if (device) device->release();
  if (d3d) d3d->release();
}

// Texel colours of the two textures of the switching cases: an opaque one
// and a half transparent one, each on a checker with dark grey.
constexpr uint32_t kTextureColours[2] = {0xFF00A0FFu, 0x80FF8000u};

uint32_t checkerTexel(uint32_t texture, uint32_t x, uint32_t y) {
  return ((x + y) & 1) ? kTextureColours[texture] : 0xFF202020u;
}

void ringQuadsSwitching(benchmark::State& state) {
  bench_support::OffscreenGlDevice gl(kSize);
  if (gl.error) {
    state.SkipWithError(gl.error);
    return;
  }
  Device9* device = gl.device;
  VertexShader9* program = nullptr;
  VertexDeclaration9* declaration = nullptr;
  device->createVertexShader(kTextured, sizeof kTextured, &program);
  device->createVertexDeclaration(render::vertex_elements::kColor, &declaration);
  {
    // The renderer owns the device from here and gives it back when it goes.
    render::D3D9Renderer renderer(gl.d3d, device);
    render::TextureRecord records[2];
    for (uint32_t i = 0; i < 2; ++i) {
      Texture9* t = nullptr;
      if (device->createTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK) continue;
      LockedRect locked;
      if (t->lockRect(0, &locked, nullptr, 0) == D3D_OK) {
        for (uint32_t y = 0; y < 8; ++y) {
          auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
          for (uint32_t x = 0; x < 8; ++x) row[x] = checkerTexel(i, x, y);
        }
        t->unlockRect(0);
      }
      core::setPtrArrayAt(renderer.deviceTextures, i,
                          new render::D3D9Renderer::DeviceTextureRecord{nullptr, t, 1, static_cast<int32_t>(i)});
      records[i].imageTexture = static_cast<int32_t>(i);
      records[i].alphaMode = i ? 3 : 1;  // none, then blended
    }
    render::DynamicVertexBuffer ring;
    ring.createVertexBuffer(renderer, 64535, render::kColorVertexStride, declaration, device, true);
    drawRingFrames(state, device, program, declaration, ring, 1,
                   [&](uint32_t q) { renderer.bindTexture(&records[q & 1]); });
    ring.release();
    device->setVertexShader(nullptr);
    device->setVertexDeclaration(nullptr);
    if (declaration) declaration->release();
    if (program) program->release();
  }
}

// The same frames without the layer: one buffer, appends written through
// unsynchronised maps, an orphaning reallocation at each wrap, a draw a batch,
// and the frame blitted to the window and swapped, as the layer presents it.
// Switching binds the draw's texture and sets its blending every draw, as a
// renderer of its own on OpenGL would.
void bareRing(benchmark::State& state, uint32_t batch, bool switching) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    state.SkipWithError("no OpenGL context");
  } else {
    static constexpr char kFragment[] = "#version 120\nvoid main() { gl_FragColor = gl_Color; }\n";
    static constexpr char kTexturedFragment[] =
        "#version 120\nuniform sampler2D stage0;\n"
        "void main() { gl_FragColor = texture2D(stage0, gl_TexCoord[0].xy) * gl_Color; }\n";
    auto shader = [](GLenum kind, const char* text) {
      const GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &text, nullptr);
      glCompileShader(s);
      return s;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, switching ? kTextured : kPassThrough));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, switching ? kTexturedFragment : kFragment));
    glBindAttribLocation(program, 0, "inPosition");
    glBindAttribLocation(program, 2, "inColor");
    glBindAttribLocation(program, 4, "inTexCoord0");
    glLinkProgram(program);
    glUseProgram(program);
    GLuint textures[2] = {};
    if (switching) {
      glUniform1i(glGetUniformLocation(program, "stage0"), 0);
      glGenTextures(2, textures);
      for (uint32_t i = 0; i < 2; ++i) {
        uint32_t texels[64];
        for (uint32_t t = 0; t < 64; ++t) texels[t] = checkerTexel(i, t % 8, t / 8);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      }
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, kSize, kSize);
    constexpr uint32_t kCapacity = 64535;
    const GLsizeiptr bytes = kCapacity * sizeof(render::ColorVertex);
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(render::ColorVertex), nullptr);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(render::ColorVertex),
                          reinterpret_cast<const void*>(12));
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(render::ColorVertex), reinterpret_cast<const void*>(16));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    if (switching) glEnableVertexAttribArray(4);
    uint32_t cursor = 0;
    uint64_t vertices = 0;
    for (auto _ : state) {
      glClear(GL_COLOR_BUFFER_BIT);
      for (uint32_t q = 0; q < kQuadsPerFrame; q += batch) {
        const uint32_t n = std::min(batch, kQuadsPerFrame - q);
        GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
        if (cursor + n * 6 > kCapacity) {
          glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
          cursor = 0;
        }
        auto* v = static_cast<render::ColorVertex*>(
            glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(cursor * sizeof(render::ColorVertex)),
                             static_cast<GLsizeiptr>(n * 6 * sizeof(render::ColorVertex)), access));
        for (uint32_t i = 0; i < n; ++i) writeQuad(v + i * 6, q + i);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        if (switching) {
          glBindTexture(GL_TEXTURE_2D, textures[q & 1]);
          if (q & 1) {
            glEnable(GL_BLEND);
          } else {
            glDisable(GL_BLEND);
          }
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(cursor), static_cast<GLsizei>(n * 6));
        cursor += n * 6;
      }
      // The frame goes to the window as the layer's present sends it.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, kSize, kSize, 0, kSize, kSize, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      SDL_GL_SwapWindow(window);
      glFinish();
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      vertices += kQuadsPerFrame * 6;
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
    if (switching) glDeleteTextures(2, textures);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void bareRingQuads(benchmark::State& state) { bareRing(state, static_cast<uint32_t>(state.range(0)), false); }
void bareRingQuadsSwitching(benchmark::State& state) { bareRing(state, 1, true); }

}  // namespace

BENCHMARK(ringQuads)->Arg(1)->Arg(10)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareRingQuads)->Arg(1)->Arg(10)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ringQuadsSwitching)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareRingQuadsSwitching)->Unit(benchmark::kMillisecond)->UseRealTime();

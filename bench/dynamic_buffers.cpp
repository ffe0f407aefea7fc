// The ring buffers on the OpenGL backing (offscreen Mesa): 100,000 quads a
// frame appended through a dynamic vertex ring of the colour buffer's size
// and drawn batch by batch; the ring wraps with a discard many times a
// frame. Reports vertices per second for several batch sizes, beside the
// same work in bare OpenGL calls (bareRingQuads) for the layer's overhead.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>

#include "bench/support/offscreen_gl_device.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/dynamic_buffers.h"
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

constexpr uint32_t kQuadsPerFrame = 100000;
constexpr uint32_t kSize = 256;

// One pixel-sized quad as two clockwise triangles.
void writeQuad(render::ColorVertex* v, uint32_t i) {
  const float step = 2.0f / kSize;
  const float x0 = -1.0f + static_cast<float>(i % kSize) * step;
  const float y0 = -1.0f + static_cast<float>((i / kSize) % kSize) * step;
  const float x1 = x0 + step, y1 = y0 + step;
  const uint32_t colour = 0xFF000000u | (i * 2654435761u >> 8);
  const float c[6][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x0, y0}, {x1, y1}, {x1, y0}};
  for (int k = 0; k < 6; ++k) v[k] = render::ColorVertex{c[k][0], c[k][1], 0.5f, colour, 0.0f, 0.0f};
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
        device->drawPrimitive(D3DPT_TRIANGLELIST, start, n * 2);
      }
      device->endScene();
      device->present(nullptr, nullptr, nullptr, nullptr);  // waits for the frame under the offscreen driver
      vertices += kQuadsPerFrame * 6;
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
    ring.release();
  }
  if (declaration) declaration->release();
  if (program) program->release();
  if (device) device->release();
  if (d3d) d3d->release();
}

// The same frames without the layer: one buffer, appends written through
// unsynchronised maps, an orphaning reallocation at each wrap, a draw a batch.
void bareRingQuads(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const uint32_t batch = static_cast<uint32_t>(state.range(0));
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
    auto shader = [](GLenum kind, const char* text) {
      const GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &text, nullptr);
      glCompileShader(s);
      return s;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, kPassThrough));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "inPosition");
    glBindAttribLocation(program, 2, "inColor");
    glLinkProgram(program);
    glUseProgram(program);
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
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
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
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(cursor), static_cast<GLsizei>(n * 6));
        cursor += n * 6;
      }
      glFinish();
      vertices += kQuadsPerFrame * 6;
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(ringQuads)->Arg(1)->Arg(10)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareRingQuads)->Arg(1)->Arg(10)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

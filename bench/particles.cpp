// Particle and light updates as a frame runs them: 20 systems of 500 live
// particles each, emitting and dying at a steady rate (the aim: the update
// of the 10,000 under 1 ms a frame, with no allocation once the pool holds
// them), and a light set of 30 lights carried into view space (under 5 µs).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/config_table.h"
#include "core/random_channels.h"
#include "render/client_pass_flags.h"
#include "render/light_set.h"
#include "render/particle_pool.h"
#include "render/particle_system.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Every allocation of the program is counted, so a frame that allocates
// shows. The compiler cannot see that these deletes pair with the malloc
// of this new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void particleUpdate(benchmark::State& state) {
  float gameTime = 0.0f;
  render::setClientPassFlags({nullptr, nullptr, &gameTime});
  core::gRandomChannels().initRandomChannel(core::kRandomGraphics, 777, 0, 0);
  std::vector<std::unique_ptr<render::ParticleSystem>> systems;
  for (int i = 0; i < 20; ++i) {
    auto s = std::make_unique<render::ParticleSystem>();
    render::ParticleSettings& p = s->settings;
    // A life of one second at 500 a second keeps 500 alive.
    p.life = 1.0f;
    p.particlesPerSecond = 500.0f;
    p.speed = 2.0f;
    p.speedVariance = 1.0f;
    p.theta = 25.0f;
    p.colorStart[0] = 1.0f;
    p.colorEnd[1] = 1.0f;
    p.sizeStart = 0.2f;
    p.gravityStart = 0.1f;
    p.alphaStart = 1.0f;
    p.isColliding = 1;
    s->area = 0.5f;
    s->emitter[0] = static_cast<float>(i);
    systems.push_back(std::move(s));
  }
  // Two seconds of frames fill the pool and the systems' lists.
  for (int f = 0; f < 120; ++f) {
    gameTime += kFrame;
    for (auto& s : systems) render::updateParticleSystem(*s);
  }
  uint64_t live = 0, frames = 0;
  const uint64_t allocationsBefore = gAllocations.load();
  for (auto _ : state) {
    gameTime += kFrame;
    for (auto& s : systems) render::updateParticleSystem(*s);
    for (auto& s : systems) live += s->liveCount;
    ++frames;
  }
  const uint64_t allocations = gAllocations.load() - allocationsBefore;
  state.counters["live particles"] = static_cast<double>(live) / static_cast<double>(frames);
  state.counters["allocations a frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["pool blocks"] = render::gParticlePool().blockCount();
  systems.clear();
  render::gParticlePool().clearParticlePool();
  render::setClientPassFlags({});
}
BENCHMARK(particleUpdate)->Unit(benchmark::kMicrosecond);

void lightsToView(benchmark::State& state) {
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  render::LightSet set;
  for (int i = 0; i < 30; ++i) {
    const float position[3] = {static_cast<float>(i), 2.0f, -static_cast<float>(i)};
    const float colour[4] = {1.0f, 0.8f, 0.6f, 10.0f};
    set.addLight(i % 3 == 0, position, colour, false);
  }
  for (auto _ : state) {
    set.transformLightsToView();
    benchmark::DoNotOptimize(set.viewPixelLights.positions[0]);
  }
  state.counters["lights"] = set.pixelLights.count + set.vertexLights.count;
}
BENCHMARK(lightsToView)->Unit(benchmark::kNanosecond);

}  // namespace

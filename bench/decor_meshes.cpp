// The decorations of a room on a recording device: 32 columns (eight of
// each style), 8 beams and 8 rugs built from an empty mesh cache, and built
// again when every key hits; the aims are under 0.5 ms and under 0.05 ms a
// room on one core. Then 200 pillar draws, under 0.2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/random_channels.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "geometry/decor/pillar_visual.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/geometry/support/geometry_world.h"
#include "world/population/columns.h"

namespace {

namespace d3d9 = platform::d3d9;

// Draws bind no shader: there are no shader files here.
struct BenchRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  bool bindDrawShader(render::TextureHandle, const float*, const float*, const float*, const float*,
                      const float*) override {
    // Reports success whenever there is a device, so a draw carries on without a shader file.
    return device != nullptr;
  }
};

// Holds a room with its column records, two textures and a shader. Visuals come from make() and
// must go back through release() before the room is destroyed.
struct DecorRoom {
  geometry_testing::GeometryWorld w{
      [](d3d9::RecordingDirect3D* d3d, d3d9::RecordingDevice* device) -> std::unique_ptr<render::D3D9Renderer> {
        return std::make_unique<BenchRenderer>(d3d, device);
      }};
  world::Room* room = w.instance->createRoom();
  render::TextureHandle stone = -1, rug = -1;
  d3d9::VertexShader9* program = nullptr;

  DecorRoom() {
    stone = texture(2.0f, 2.0f);
    rug = texture(2.0f, 4.0f);
    // Integer division gives eight sizes and the remainder four styles, so all 32 columns differ:
    // i = 13 gives 0.65 and style 1.
    for (int i = 0; i < 32; ++i) world::appendColumnRecord(*room, 0.5f + 0.05f * (i / 4), 4.0f, 0.0f, i % 4, stone);
    // The beams take records 32 to 39, and make() relies on that order when it names its visuals.
    for (int i = 0; i < 8; ++i) world::appendColumnRecord(*room, 0.3f, 6.0f + static_cast<float>(i), 0.0f, 0, stone);
    w.device->beginScene();
    const uint32_t code = 0x12345678;
    w.device->createVertexShader(&code, sizeof code, &program);
    // The renderer above binds no shader, so one is set by hand for the draws.
    w.device->setVertexShader(program);
  }
  // The cache is emptied and the shader unbound while the device still exists; members are
  // destroyed only after this body.
  ~DecorRoom() {
    geometry::clearDecorMeshCache();
    w.device->setVertexShader(nullptr);
    if (program) program->release();
  }
  static render::TextureHandle texture(float u, float v) {
    // A rising number gives each texture its own key, so setting one's size in metres cannot alter
    // another's.
    static int32_t counter = 0;
    const render::TextureHandle handle = render::gTextureManager().registerGeneratedTexture(u"bench", ++counter, 1);
    render::TextureRecord* r = render::gTextureManager().textureAt(handle);
    r->metersU = u, r->metersV = v;
    return handle;
  }
  // The room's 48 visuals, made but not built.
  std::vector<geometry::PillarVisual*> make() {
    std::vector<geometry::PillarVisual*> out;
    for (int i = 0; i < 40; ++i) {
      auto* v = new geometry::PillarVisual;
      v->initVisual(i < 32 ? u"pillar" : u"crossbeam", room->id(), i);
      out.push_back(v);
    }
    for (int i = 0; i < 8; ++i) {
      auto* v = new geometry::PillarVisual;
      v->shape = geometry::kDecorRug, v->style = geometry::kDecorRugStyle, v->sizeA = 1.0f + static_cast<float>(i);
      v->texture = rug;
      // The handle is stored directly in the visual, so its reference has to be counted by hand.
      ++render::textureAt(rug)->references;
      out.push_back(v);
    }
    return out;
  }
  static void release(std::vector<geometry::PillarVisual*>& visuals) {
    for (auto* v : visuals) v->deleteVisual(1);
    // Clearing the list leaves no pointers to deleted visuals behind.
    visuals.clear();
  }
};

void BM_DecorRoomBuild(benchmark::State& state) {
  DecorRoom r;
  const bool hits = state.range(0) != 0;
  std::vector<geometry::PillarVisual*> held;
  if (hits) {
    held = r.make();
    // These visuals stay built through the whole loop, so their meshes remain in the cache when
    // each pass releases its own. With argument 0 nothing holds them between passes.
    for (auto* v : held) v->loadVisual(true);
  }
  for (auto _ : state) {
    // Creating and deleting the visuals is kept out of the time; only loadVisual is measured.
    state.PauseTiming();
    auto visuals = r.make();
    state.ResumeTiming();
    for (auto* v : visuals) benchmark::DoNotOptimize(v->loadVisual(true));
    state.PauseTiming();
    DecorRoom::release(visuals);
    state.ResumeTiming();
  }
  DecorRoom::release(held);
}
BENCHMARK(BM_DecorRoomBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PillarDraws(benchmark::State& state) {
  DecorRoom r;
  auto visuals = r.make();
  const float colour[4] = {1, 1, 1, 1};
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  render::ExtentBoxList boxes;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      // Element 12 is the x offset of an otherwise identity matrix, so the pillars step from 0 to
      // 19.
      matrix[12] = static_cast<float>(i % 20);
      // Only the 32 columns are drawn, not the beams or rugs; over 200 draws the first eight get
      // seven turns and the rest six.
      benchmark::DoNotOptimize(visuals[static_cast<size_t>(i % 32)]->drawVisual(matrix, &boxes, nullptr, colour, colour,
                                                                                0, nullptr, -1, 0, 0, false));
    }
    state.PauseTiming();
    // The device records its calls, so the list is emptied each frame to stop it growing, outside
    // the measured time.
    r.w.device->clearRecords();
    state.ResumeTiming();
  }
  DecorRoom::release(visuals);
}
BENCHMARK(BM_PillarDraws)->Unit(benchmark::kMicrosecond);

}  // namespace

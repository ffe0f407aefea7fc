// A frame's unit draws on the recording renderer: 200 units, each with an
// attachment record, a ground shadow and a light (budget 0.3 ms); and 200
// units in the next room playing a sound through the door of the
// listener's room (budget 50 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/audible_set.h"
#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/light_set.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

// Both benchmarks size themselves from this. The drawing world makes twice as many units, ids 1 to
// 200 drawn and 201 to 400 carried; the sound run makes 200 monsters with ids 2 to 201, since id 1
// is the player there.
constexpr int32_t kUnits = 200;

// The drawing run leaves player at 0, an id that none of its units has, as they start at 1. The
// sound run sets it to 1 once that unit is stored in the listener's room.
struct Listener : units::UnitServices {
  int32_t player = 0;
  int32_t localPlayerId() const override { return player; }
  float frameDelta() const override { return 0.016f; }
};

// The renderer of a recording device; the shadow quads are counted, not drawn.
class ShadowCounter : public render::D3D9Renderer {
 public:
  using D3D9Renderer::D3D9Renderer;
  void drawShadowQuad(const float*, const float*, float, float, render::TextureHandle) override { ++quads; }
  // Never reset, so it sums over all iterations of a run.
  int64_t quads = 0;
};

struct DrawWorld {
  Listener services;
  std::unique_ptr<ShadowCounter> renderer;
  render::InertVisual visual{render::kMeshVisual};
  render::VisualRef ref{&visual};
  std::vector<units::Unit*> drawn;

  DrawWorld() {
    units::setUnitServices(&services);
    // Both the interface and the device are handed to the renderer below, and this struct keeps no
    // pointer of its own to either.
    auto* d3d = new platform::d3d9::RecordingDirect3D();
    platform::d3d9::PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = platform::d3d9::D3DFMT_X8R8G8B8;
    p.swapEffect = platform::d3d9::D3DSWAPEFFECT_DISCARD;
    platform::d3d9::Device9* device = nullptr;
    d3d->createDevice(0, platform::d3d9::D3DDEVTYPE_HAL, nullptr, platform::d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING,
                      &p, &device);
    renderer = std::make_unique<ShadowCounter>(d3d, device);
    render::gRenderer = renderer.get();
    visual.loaded = true;
    auto& table = units::gUnitTable();
    for (int32_t i = 1; i <= 2 * kUnits; ++i) {
      auto* u = new units::Unit(i, 39, -1);
      table.storeUnit(static_cast<uint32_t>(i), u);
      if (i > kUnits) continue;  // the items the drawn units carry
      u->animation.visual = &ref;
      u->animation.visualLoaded = 1;
      u->shadow.texture = 1;
      u->motion.radius = 0.5f;
      u->lighting.diffuse = 1;
      auto* record = new units::AttachmentRecord;
      // Pairs each drawn unit with one carried item: unit 1 names 201 and unit 200 names 400, so
      // no item is shared.
      record->unitId = i + kUnits;
      record->holderBone = 3;
      record->attachedPoint = -196;
      core::appendToPtrArray(u->attachments, record);
      drawn.push_back(u);
    }
  }
  // Borrowed pointers and attachment ids are undone first, then the table is cleared while the
  // renderer and the services are still set. The services go last because the global points at a
  // member of this struct.
  ~DrawWorld() {
    for (units::Unit* u : drawn) {
      // The visual reference is a member of this struct shared by all drawn units, so each unit
      // must let go of it before the table is cleared.
      u->animation.visual = nullptr;
      u->shadow.texture = render::kNoTexture;
      // Relies on the constructor having appended exactly one record to each drawn unit; index 0
      // would not exist without it.
      u->attachments.items[0]->unitId = -1;
    }
    units::gUnitTable().clearUnitTable();
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    renderer.reset();
    units::setUnitServices(nullptr);
  }
};

void BM_DrawUnitsWithAttachmentsShadowsAndLights(benchmark::State& state) {
  DrawWorld world;
  render::LightSet lights;
  // The last row is the translation, which moves a point by -10 along z. All units are drawn with
  // this one matrix.
  const float side[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  for (auto _ : state) {
    // Each iteration stands for one frame, so it starts without the lights of the last one.
    lights.clearLights();
    for (units::Unit* u : world.drawn) {
      u->addUnitLightInRoom(&lights, side, false);
      u->drawUnitShadow(side, -2);
      u->drawUnit(side, -2);
    }
    benchmark::DoNotOptimize(lights.vertexLights.count);
  }
  // This is a total and not a per-frame figure: at one quad per unit, 10 iterations would give
  // 2,000.
  state.counters["shadows"] = static_cast<double>(world.renderer->quads);
}
BENCHMARK(BM_DrawUnitsWithAttachmentsShadowsAndLights)->Unit(benchmark::kMicrosecond);

void BM_PlaySoundsThroughADoor(benchmark::State& state) {
  Listener services;
  units::setUnitServices(&services);
  auto owned = std::make_unique<world::DungeonInstance>();
  // Taken before the release below, which leaves the smart pointer empty; the rooms and the portal
  // are still added through it.
  world::DungeonInstance* instance = owned.get();
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
  auto* a = new world::Room(-1, 1);
  auto* b = new world::Room(-1, 2);
  instance->storeRoom(a);
  instance->storeRoom(b);
  auto portal = std::make_unique<world::Portal>(10);
  // Side 0 belongs to the listener's room and side 1 to the monsters' room. Both rooms also list
  // portal 10, so the door is known from either one.
  portal->sides[0].roomId = 1;
  portal->sides[1].roomId = 2;
  // Put through this matrix, a monster's z of 3 becomes 13.
  platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(&portal->sides[1].toFarRoom.m[0][0]), 0, 0, 10);
  a->portalIds.push_back(10);
  b->portalIds.push_back(10);
  instance->storePortal(10, portal.release());
  auto& table = units::gUnitTable();
  auto* player = new units::Unit(1, 35, -1);
  table.storeUnit(1, player);
  player->spawn.roomIndex = 1;
  services.player = 1;
  std::vector<units::Unit*> monsters;
  for (int32_t i = 2; i < 2 + kUnits; ++i) {
    auto* u = new units::Unit(i, 39, -1);
    table.storeUnit(static_cast<uint32_t>(i), u);
    u->spawn.roomIndex = 2;
    // Spreads x over 0 to 9, with 20 monsters on each value: unit 2 stands at 2 and unit 201 at 1.
    u->spawn.position = {1.0f * static_cast<float>(i % 10), 0.9f, 3.0f};
    u->audibleSetId = audio::createAudibleSet();
    // Set by hand, as this benchmark loads no sounds itself.
    u->current.soundsLoaded = 1;
    monsters.push_back(u);
  }
  for (auto _ : state) {
    for (units::Unit* u : monsters) units::playUnitAudible(u, 20, 0);
  }
  table.clearUnitTable();
  world::clearDungeonRegistry();
  // The services are a local of this function, so the global must not keep pointing at them after
  // it returns.
  units::setUnitServices(nullptr);
}
BENCHMARK(BM_PlaySoundsThroughADoor)->Unit(benchmark::kMicrosecond);

}  // namespace

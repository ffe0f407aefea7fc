// The world's share of a frame: the visibility and gathering of the
// player's room and its four neighbours (200 units standing in their
// grids), then the drawing of them all, on a recording device. The aim:
// at most 0.25 ms a frame.
#include <benchmark/benchmark.h>

#include "bench/support/room_draws.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/drawing/room_draw.h"
#include "world/instances/dungeon_instance.h"
#include "world/seams/world_seams.h"

using namespace platform::d3d9;

namespace {

constexpr int32_t kUnits = 200;
// Cells along each side of a room's square grid; makeRoom also uses it as the room's side in world
// units, so one cell is one unit wide.
constexpr int32_t kRoomCells = 16;

// Fixed answers for the world code: unit 0 is the player, and each frame advances 0.016 s whatever
// the real time.
struct BenchSeams : world::WorldSeams {
  int32_t playerUnitId() const override { return 0; }
  float frameTime() const override { return 0.016f; }
};

struct DrawingWorld {
  RecordingDirect3D* d3d = new RecordingDirect3D();
  RecordingDevice* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;
  BenchSeams seams;
  world::DungeonInstance* instance = new world::DungeonInstance;
  world::Room* player = nullptr;
  render::TextureHandle texture = render::kNoTexture;

  // The renderer and the texture have to exist before the first makeRoom, which fills a geometry
  // slot and copies the texture handle into the plan.
  DrawingWorld() {
    PresentParameters p = testing_support::windowedPresentation(64, 64);
    device = testing_support::createRecordingDevice(d3d, p);
    renderer = std::make_unique<render::D3D9Renderer>(d3d, device);
    render::gRenderer = renderer.get();
    bench_support::prepareRoomDraws(*renderer, device);
    texture = render::gTextureManager().registerDeviceTexture(u"bench", -1);
    world::setWorldSeams(&seams);
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);

    // Made before the neighbours: join reads its id, and the unit loop counts room ids upwards
    // from it.
    player = makeRoom();
    for (int k = 0; k < 4; ++k) join(*makeRoom(), k);
    // 200 units, 40 a room, spread over the grids.
    for (int32_t id = 0; id < kUnits; ++id) {
      world::Room& room = *instance->roomAt(player->id() + id % 5);
      auto* unit = new units::Unit(id, -1, -1);
      // Unit 18, for example, goes to the fourth room (18 % 5 = 3) at x = 126 % 16 = 14, z = 54 %
      // 16 = 6, which is voxel 6 * 16 + 14 = 110.
      const int32_t x = (id * 7) % kRoomCells, z = (id * 3) % kRoomCells;
      unit->spawn.position = {float(x) + 0.5f, 0.0f, float(z) + 0.5f};
      unit->spawn.roomIndex = room.id();
      // Multiples of ten are also multiples of five, so all 20 light casters stand in the player's
      // room.
      unit->lighting.lightcaster = id % 10 == 0;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      room.unitIds.push_back(id);
      room.voxels[size_t(z) * kRoomCells + size_t(x)].units.push_back(id);
    }
    device->beginScene();
  }
  // The texture is released while the renderer still runs, and the global renderer pointer is
  // cleared before the unique_ptr member frees its object.
  ~DrawingWorld() {
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
    world::setWorldSeams(nullptr);
    render::gTextureManager().releaseTexture(&texture);
    renderer->diffuse.releaseShaders();
    renderer->shutdownRenderer();
    render::gRenderer = nullptr;
  }

  // A 16 m square room whose floor, walls and ceiling lie in its geometry slot.
  world::Room* makeRoom() {
    world::Room* room = instance->createRoom();
    room->plan.box = {{0, 0, 0}, {float(kRoomCells), 3, float(kRoomCells)}};
    room->voxelCounts[0] = room->voxelCounts[1] = kRoomCells;
    room->voxels.resize(size_t(kRoomCells) * kRoomCells);
    room->plan.floorTexture = room->plan.wallTexture = room->plan.ceilingTexture = texture;
    // Writes renderCacheId, which the lock below needs to find the slot.
    renderer->acquireRoomGeometrySlot(&room->renderCacheId, uint32_t(room->id()));
    render::VertexBatchWriter* w = renderer->lockGeometryBatch(0, room->renderCacheId, uint32_t(room->id()));
    const float normal[3] = {0, 1, 0};
    for (int i = 0; i < 900; ++i) w->appendVertex(float(i % 16), 0, float(i / 16), normal, 0xFFFFFFFFu, 0, 0);
    for (int i = 0; i < 1200; ++i)
      w->appendIndex(static_cast<uint16_t>(i % 300));  // each range indexes from its first vertex
    renderer->commitGeometryBatch(0, w, uint32_t(room->id()));
    // Each range takes 300 of the 900 vertices and 400 of the 1200 indices; 133 triangles use 399
    // of those, leaving one spare.
    room->drawRanges[world::kFloorRange] = {0, 300, 0, 133};
    room->drawRanges[world::kWallRange] = {300, 300, 400, 133};
    room->drawRanges[world::kCeilingRange] = {600, 300, 800, 133};
    return room;
  }
  void join(world::Room& far, int k) {
    const int32_t id = instance->createPortal();
    world::Portal& p = *instance->portalAt(id);
    p.sides[0].roomId = player->id();
    p.sides[1].roomId = far.id();
    // Translation sits in the fourth matrix row. Even k gives -16 and odd k +16, so neighbours 0
    // and 2 share one offset and 1 and 3 the other.
    p.sides[1].toFarRoom.m[3][0] = k % 2 ? 16.0f : -16.0f;
    player->portalIds.push_back(id);
    far.portalIds.push_back(id);
  }
};

void roomDrawingFrame(benchmark::State& state) {
  DrawingWorld w;
  uint64_t draws = 0, frames = 0;
  for (auto _ : state) {
    w.renderer->resetShaderBinding();  // as every frame begins
    // Gathers the visible rooms and active units first, as the drawing works from the player's
    // room outwards.
    w.instance->updateVisibleRooms();
    world::drawPlayerRoom(*w.instance, *w.player);
    draws += w.device->calls(DeviceCall::DrawIndexedPrimitive);
    ++frames;
    // Empties the record so that the next pass counts its own draws alone; otherwise the sum would
    // count earlier frames again.
    w.device->clearRecords();
  }
  // Each room once: floor, walls and ceiling of five rooms.
  state.counters["draws/frame"] = frames ? double(draws) / double(frames) : 0.0;
  // The list as the last frame left it, not an average over frames.
  state.counters["units drawn"] = double(w.instance->activeUnitIds.size());
}
BENCHMARK(roomDrawingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

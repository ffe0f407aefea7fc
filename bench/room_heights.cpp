// Floor and ground heights run for every unit every tick (collision,
// placement, the legged model's feet). Tiled, stairs and height-field rooms
// of 20 m x 20 m, points spread over the floor, the same every run.
// Goals: at least 10 million floorHeightAt a second on each floor, and
// 2 million groundHeightAt a second with ten large units in the cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"
#include "world/seams/world_units.h"

namespace {

using core::Vector3;

// A power of two, because floorHeights wraps its index with a mask of kPoints - 1. With 5000
// points the mask 4999 would send index 8 back to 0 and the rest would never be read.
constexpr size_t kPoints = 4096;
constexpr float kSide = 20.0f;

// Ten blocks that can be stood on, one metre apart, each a local box moved
// into the room.
class Blocks final : public world::WorldUnits {
 public:
  struct Block {
    core::BoundingBox box;
    core::Matrix toRoom;
  };
  std::vector<Block> blocks;
  // The id is an index into blocks; a negative id or one past the end gives null. The pointer is a
  // Block under another type, so it is only good for handing back to standOnBox, which casts it
  // back.
  units::Unit* unitAt(int32_t id) const override {
    return id >= 0 && static_cast<size_t>(id) < blocks.size()
               ? reinterpret_cast<units::Unit*>(const_cast<Block*>(&blocks[static_cast<size_t>(id)]))
               : nullptr;
  }
  bool standOnBox(const units::Unit& u, core::BoundingBox& box, core::Matrix& toRoom) const override {
    const auto& b = reinterpret_cast<const Block&>(u);
    box = b.box;
    toRoom = b.toRoom;
    return true;
  }
};

struct Scene {
  std::unique_ptr<world::DungeonInstance> ownedInstance;
  world::DungeonInstance* instance = nullptr;
  world::Room* room = nullptr;
  std::vector<Vector3> points;
  Blocks blocks;

  explicit Scene(uint32_t floorStyle) {
    auto* made = new world::DungeonInstance;
    // The new instance becomes the registry's current one and the destructor clears the whole
    // registry, so two Scenes must not be alive at once.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(made);
    instance = made;
    room = instance->createRoom();
    world::RoomPlan& plan = room->plan;
    plan.box = {{0.0f, 0.0f, 0.0f}, {kSide, 4.0f, kSide}};
    plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {kSide + 0.5f, 4.0f, kSide + 0.5f}};
    plan.floorStyle = floorStyle;
    if (floorStyle == world::kFloorStyleStairs) {
      // The two portals face each other across x at z = 10, with floors at 0 and 2: a rise of 2 m
      // over the 20 m side.
      addPortal({0.0f, 0.0f, kSide * 0.5f});
      addPortal({kSide, 2.0f, kSide * 0.5f});
    }
    if (floorStyle == world::kFloorStyleHeightField) {
      world::ImageMap& map = plan.floorHeightMap;
      map.width = 128;
      map.height = 128;
      map.pixels = std::make_unique<uint32_t[]>(128u * 128u);
      // An opaque grey sawtooth, the same byte in all three colours: pixel 40 gives 280, cut to
      // 24, so 0xFF181818.
      for (uint32_t i = 0; i < 128u * 128u; ++i) map.pixels[i] = 0xFF000000u | ((i * 7u) & 0xFFu) * 0x010101u;
    }
    world::WallSegment wall;
    world::appendWallSegment(room->wallSegments, wall);
    // Comes after the box, portals and wall are in place. fillCell looks up its cell in this grid,
    // so it can only run on a finished Scene.
    world::buildVoxelGrid(*room);
    std::mt19937 generator(20261219u);
    // The range is that of the outer box, so about 9 % of the points (1 - (20/21)²) fall outside
    // the inner box and the heights are also asked for there.
    std::uniform_real_distribution<float> across(-0.5f, kSide + 0.5f);
    for (size_t i = 0; i < kPoints; ++i) points.push_back({across(generator), 1.0f, across(generator)});
  }
  ~Scene() {
    // The pointer set by fillCell is to a member. This body runs before the members are destroyed,
    // so the global never points at dead blocks.
    world::setWorldUnits(nullptr);
    world::clearDungeonRegistry();
  }
  // Only side 0 is filled in, as the side of this room. Its inner face runs straight up 2 m from
  // the floor point, and its own box is shrunk to that point.
  void addPortal(Vector3 floorPoint) {
    const int32_t id = instance->createPortal();
    room->portalIds.push_back(id);
    world::PortalSide& side = instance->portalAt(id)->sides[0];
    side.roomId = room->id();
    side.innerFace = {floorPoint, {floorPoint.x, floorPoint.y + 2.0f, floorPoint.z}};
    side.ownBox.box = {floorPoint, floorPoint};
  }
  // Ten blocks 0.5 m high registered in the cell of the point (10.2, 1, 10.2).
  Vector3 fillCell() {
    const Vector3 point{10.2f, 1.2f, 10.2f};
    int32_t x, z, layer;
    world::voxelIndexAt(*room, point, x, z, layer, false);
    world::Voxel& cell = world::voxelAt(*room, x, z, layer);
    for (int32_t k = 0; k < 10; ++k) {
      // The local box reaches from -top to 0 and is lifted by top, so each block rests on y = 0:
      // the first is 0.05 m high, the last 0.5 m. All are centred on x = z = 10 and reach from 9.5
      // to 10.5, so the point at 10.2 is over every one of them.
      const float top = 0.05f * static_cast<float>(k + 1);
      blocks.blocks.push_back({{{-0.5f, -top, -0.5f}, {0.5f, 0.0f, 0.5f}},
                               core::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10.0f, top, 10.0f, 1}}}});
      // The cell holds the index, not a pointer, so blocks may still grow and move; unitAt turns k
      // back into the block.
      cell.units.push_back(k);
    }
    world::setWorldUnits(&blocks);
    return point;
  }
};

void floorHeights(benchmark::State& state, uint32_t floorStyle) {
  Scene scene(floorStyle);
  Vector3 normal;
  size_t i = 0;
  for (auto _ : state) {
    const Vector3& p = scene.points[i];
    i = (i + 1) & (kPoints - 1);
    benchmark::DoNotOptimize(world::floorHeightAt(*scene.room, p.x, p.z, 0.4f, &normal, false));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FloorHeightTiled(benchmark::State& state) { floorHeights(state, 2); }
void BM_FloorHeightStairs(benchmark::State& state) { floorHeights(state, world::kFloorStyleStairs); }
void BM_FloorHeightField(benchmark::State& state) { floorHeights(state, world::kFloorStyleHeightField); }
BENCHMARK(BM_FloorHeightTiled);
BENCHMARK(BM_FloorHeightStairs);
BENCHMARK(BM_FloorHeightField);

void BM_GroundHeightTenLargeUnits(benchmark::State& state) {
  Scene scene(world::kFloorStyleHeightField);
  // One fixed point for the whole run, since the blocks are registered in its cell alone.
  const Vector3 point = scene.fillCell();
  Vector3 normal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world::groundHeightAt(*scene.room, point, point.y, 0.9f, 0.4f, &normal, false));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundHeightTenLargeUnits);

}  // namespace

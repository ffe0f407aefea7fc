// Voxel lookups run for every moving unit every frame. A 40 m x 40 m room
// with 1,000 units walking through it, the same walk every run.
// Goals: 1,000 updateUnitVoxels in under 0.1 ms (items per second above
// 10 million), and at least 50 million voxelIndexAt a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"
#include "world/seams/world_units.h"

namespace {

using core::Vector3;

// The walkers vector is resized to this and the update loop uses the same numbers as ids, so each
// id the benchmark passes resolves to a walker.
constexpr size_t kUnits = 1000;

struct WalkingUnit {
  Vector3 position;
  Vector3 velocity;
  int32_t cell[3] = {-1, -1, -1};
};

// Units as the grid sees them: a position and a recorded cell each.
class WalkingUnits final : public world::WorldUnits {
 public:
  std::vector<WalkingUnit> units;
  // The pointer returned is really a WalkingUnit, so it may only travel back into voxelCell and
  // setVoxelCell, which undo the cast; reading a units::Unit field through it would read unrelated
  // memory. An id outside the vector gives null.
  units::Unit* unitAt(int32_t id) const override {
    return id >= 0 && static_cast<size_t>(id) < units.size()
               ? reinterpret_cast<units::Unit*>(const_cast<WalkingUnit*>(&units[static_cast<size_t>(id)]))
               : nullptr;
  }
  void voxelCell(const units::Unit& u, int32_t out[3]) const override {
    const auto& w = reinterpret_cast<const WalkingUnit&>(u);
    out[0] = w.cell[0];
    out[1] = w.cell[1];
    out[2] = w.cell[2];
  }
  void setVoxelCell(units::Unit& u, const int32_t cell[3]) override {
    auto& w = reinterpret_cast<WalkingUnit&>(u);
    w.cell[0] = cell[0];
    w.cell[1] = cell[1];
    w.cell[2] = cell[2];
  }
};

struct Scene {
  world::Room room;
  WalkingUnits walkers;

  Scene() {
    room.plan.box = {{0.0f, 0.0f, 0.0f}, {40.0f, 3.0f, 40.0f}};
    room.plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {40.5f, 3.0f, 40.5f}};
    world::WallSegment wall;
    world::appendWallSegment(room.wallSegments, wall);
    world::buildVoxelGrid(room);
    std::mt19937 generator(20261219u);
    // The range matches the limits in step(), so every unit starts between the turning lines.
    std::uniform_real_distribution<float> place(0.5f, 39.5f);
    std::uniform_real_distribution<float> speed(-0.1f, 0.1f);  // metres a frame
    walkers.units.resize(kUnits);
    for (WalkingUnit& u : walkers.units) {
      u.position = {place(generator), 1.0f, place(generator)};
      u.velocity = {speed(generator), 0.0f, speed(generator)};
    }
    // The grid reaches the walkers through this global pointer to a member, so the scene must stay
    // where it was built, and the destructor takes the pointer back before the walkers go.
    world::setWorldUnits(&walkers);
  }
  ~Scene() { world::setWorldUnits(nullptr); }

  // One frame: every unit steps, bouncing off the walls.
  void step() {
    for (WalkingUnit& u : walkers.units) {
      u.position.x += u.velocity.x;
      u.position.z += u.velocity.z;
      // The position is not clamped, only the velocity turns. A unit at 39.45 moving 0.08 lands on
      // 39.53, is reversed, and the next step brings it back to 39.45.
      if (u.position.x < 0.5f || u.position.x > 39.5f) u.velocity.x = -u.velocity.x;
      if (u.position.z < 0.5f || u.position.z > 39.5f) u.velocity.z = -u.velocity.z;
    }
  }
};

void BM_UpdateUnitVoxels(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // The walk itself is kept out of the measured time, so only the grid updates count.
    state.PauseTiming();
    scene.step();
    state.ResumeTiming();
    for (size_t i = 0; i < kUnits; ++i) {
      world::updateUnitVoxels(scene.room, static_cast<int32_t>(i), scene.walkers.units[i].position);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kUnits));
}
BENCHMARK(BM_UpdateUnitVoxels);

void lookups(benchmark::State& state, bool strict) {
  Scene scene;
  std::vector<Vector3> points;
  // The 64 frames of 1,000 positions are gathered before timing starts, so the timed loop does
  // nothing but look up 64,000 ready points.
  for (int frame = 0; frame < 64; ++frame) {
    scene.step();
    for (const WalkingUnit& u : scene.walkers.units) points.push_back(u.position);
  }
  for (auto _ : state) {
    int32_t sum = 0;
    for (const Vector3& p : points) {
      int32_t x, z, layer;
      world::voxelIndexAt(scene.room, p, x, z, layer, strict);
      // Folding all three results into a sum that is handed to DoNotOptimize keeps the compiler
      // from dropping the lookups.
      sum += x + z + layer;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(points.size()));
}

void BM_VoxelIndexStrict(benchmark::State& state) { lookups(state, true); }
void BM_VoxelIndexLenient(benchmark::State& state) { lookups(state, false); }
BENCHMARK(BM_VoxelIndexStrict);
BENCHMARK(BM_VoxelIndexLenient);

}  // namespace

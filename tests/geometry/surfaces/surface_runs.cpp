/*
 * Runs one surface builder in isolation on a fixture room that was finished with its surfaces
 * unbuilt, resetting slot, ranges and random state first so that two runs can be compared.
 */
#include "tests/geometry/surfaces/surface_runs.h"

#include <algorithm>

#include "core/random_channels.h"
#include "geometry/surfaces/surface_batch.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace geometry_testing {

world::Room* deferredRoom(GeometryWorld& w, const std::string& text) {
  world::Room* room = fixtureRoom(w, text);
  if (!room || !w.finish(*room, false)) return nullptr;
  return room;
}

SurfaceRun runSurface(GeometryWorld& w, world::Room& room, geometry::SurfaceBuilderFunction builder,
                      uint32_t rangeIndex, uint32_t state) {
  w.releaseSlot(room);
  // Cleared so that a range from an earlier run can't pass for output when the builder writes
  // none.
  for (world::DrawRange& r : room.drawRanges) r = world::DrawRange{};
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, state);
  // Read once the channel is set, so the difference below covers the builder alone.
  const uint32_t before = terrainDraws();
  SurfaceRun run;
  run.result = builder(room, room.plan.ceilingStyle);
  run.draws = terrainDraws() - before;
  run.range = room.drawRanges[rangeIndex];
  run.data = w.surfaceData(room, geometry::kSurfaceMain);
  return run;
}

}  // namespace geometry_testing

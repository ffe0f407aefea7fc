/*
 * Reads the Terrain random channel's draw counter for tests.
 */
#include "tests/geometry/surfaces/tiled_test_world.h"

#include "core/random_channels.h"

namespace geometry_testing {

// Nothing is subtracted here, so a span's draws need two readings.
uint32_t terrainDraws() { return core::gRandomChannels().channelRecord(core::kRandomTerrain)->drawCount; }

}  // namespace geometry_testing

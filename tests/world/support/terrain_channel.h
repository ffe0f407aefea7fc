#pragma once
// Channel 2 ("Terrain") of the global random channels, which every world
// build draws on: set its state, read it back, and count or predict draws
// with a generator of its own, so a test knows how many draws an operation
// took and which values they gave.
#include <cstdint>
#include <vector>

#include "core/random_channels.h"

namespace world_testing {

inline void setTerrainState(uint32_t state) {
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, state);
}
inline uint32_t terrainState() { return core::gRandomChannels().randomChannelState(core::kRandomTerrain); }

// The uniform draws the channel gives from that state on.
inline std::vector<float> terrainDrawsFrom(uint32_t state, uint32_t count) {
  core::RandomChannels channels;
  channels.setRandomChannelState(core::kRandomTerrain, state);
  std::vector<float> draws;
  for (uint32_t k = 0; k < count; ++k) draws.push_back(channels.randomUniform(core::kRandomTerrain));
  return draws;
}

// How many draws lead from that state to the channel's current one; -1 when
// more than limit.
inline int64_t terrainDrawsSince(uint32_t state, uint32_t limit = 1000000) {
  core::RandomChannels channels;
  channels.setRandomChannelState(core::kRandomTerrain, state);
  const uint32_t now = terrainState();
  for (uint32_t k = 0; k <= limit; ++k) {
    if (channels.randomChannelState(core::kRandomTerrain) == now) return k;
    channels.randomUniform(core::kRandomTerrain);
  }
  return -1;
}

// The state from which the next draw lands on the given generator value
// (1 to 2^31 - 2): the step run backwards with the multiplier's inverse.
inline uint32_t terrainStateBefore(uint32_t value) {
  const uint64_t m = 2147483647u;
  uint64_t inverse = 1, base = 16807, e = m - 2;
  for (; e; e >>= 1, base = base * base % m) {
    if (e & 1) inverse = inverse * base % m;
  }
  const uint64_t before = value * inverse % m;
  return static_cast<uint32_t>(before) ^ core::kRandomMask;
}

}  // namespace world_testing

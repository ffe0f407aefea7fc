#pragma once
// The listener's reverb by the kind of area the player is in: a room's or
// zone's reverb kind picks an environment and a reverb level.
#include <cstdint>

namespace audio {

struct AreaReverb {
  uint32_t environment;  // 0 generic .. 25, in the order of the reverb presets
  int32_t reverb;        // hundredths of a decibel
};

// Kind 5 (forest) turns to a padded cell while it snows.
AreaReverb areaReverbFor(int32_t kind, bool snowing);

// Whether it snows now; audio cannot see the weather, app installs it.
using SnowingCheck = bool (*)();
void setSnowingCheck(SnowingCheck check);

void setAreaReverb(int32_t kind, float size);

}  // namespace audio

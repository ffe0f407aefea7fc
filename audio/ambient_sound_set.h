#pragma once
// A soundscape around the listener: looping beds whose volume and pitch
// drift between limits, and one-shots fired at random times and places near
// the listener. The sound manager keeps the sets by id and updates the
// current one every 0.1 s.
#include <cstdint>

#include "core/ptr_array.h"

namespace audio {

struct AmbientLoop {
  int32_t handle = -1;
  float minVolume = 1.0f, maxVolume = 1.0f;
  float minVolumeTime = 0.0f, maxVolumeTime = 0.0f;
  float minPitch = 0.999f, maxPitch = 1.0f;
  float minPitchTime = 0.0f, maxPitchTime = 0.0f;
  float volume = 1.0f, nextVolumeChange = 0.0f, volumeRate = 0.0f;
  float pitch = 1.0f, nextPitchChange = 0.0f, pitchRate = 0.0f;
};

struct AmbientOneShot {
  int32_t handle = -1;
  float minPitch = 0.999f, maxPitch = 1.0f;
  float minInterval = 0.0f, maxInterval = 0.0f;
  float spread[3] = {25.0f, 25.0f, 25.0f};
  float minDistance = 0.0f;
  float nextTime = 0.0f;
  float offset[3] = {0.0f, 0.0f, 0.0f};
};

struct AmbientSoundSet {
  ~AmbientSoundSet();
  uint32_t id = 0;
  core::PtrArray<AmbientLoop> loops{16};
  core::PtrArray<AmbientOneShot> oneShots{16};
  uint8_t playing = 0;
  uint8_t paused = 0;
  uint8_t starting = 1;
  uint8_t refreshVolume = 0;
  float clock = 0.0f;
};

int32_t createAmbientSet();
AmbientSoundSet* ambientSetById(int32_t id);
void addAmbientLoop(int32_t set, const char16_t* name, float minVolume, float maxVolume, float minVolumeTime,
                    float maxVolumeTime);
void addAmbientOneShot(int32_t set, const char16_t* name, float minInterval, float maxInterval, float spreadX,
                       float spreadY, float spreadZ, float minDistance, float minPitch, float maxPitch);
void switchAmbientSet(int32_t id);
void startAmbientSet(AmbientSoundSet& set);
void stopAmbientSet(AmbientSoundSet& set);
void pauseAmbientSet(AmbientSoundSet& set);
void releaseAmbientSet(int32_t& id);
// One update of the current set; frameDelta is one frame's real seconds.
void updateAmbientSet(AmbientSoundSet& set, float frameDelta);

}  // namespace audio

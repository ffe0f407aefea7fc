#pragma once
// The sound object the manager keeps by handle: a Sound2D plays from one
// device buffer, a Sound3D places an inner Sound2D in the world.
#include <cstdint>

#include "audio/eax_properties.h"
#include "audio/sound_info.h"

namespace audio {

// Linear volume to hundredths of a decibel: -10000 at 0 and below, 0 at 1
// and above, else trunc(2000 log10 v).
int32_t volumeToHundredthsOfDb(float volume);

class SoundBase {
 public:
  virtual ~SoundBase() = default;
  virtual void destroy() { delete this; }
  virtual void release() = 0;
  virtual bool isSetUp() = 0;
  virtual bool acquireBuffer() = 0;
  virtual void unload() = 0;
  virtual bool isLoaded() = 0;
  virtual bool setUp(const SoundInfo& info) = 0;
  virtual bool play() = 0;
  virtual bool pause() = 0;
  virtual bool stop() = 0;
  virtual bool isPlaying() = 0;
  virtual bool isPaused() = 0;
  virtual bool isLooping() = 0;
  virtual void serviceStream() = 0;
  virtual bool isMusic() = 0;
  virtual bool setVolume(float volume) = 0;
  virtual bool getVolume(float* volume) = 0;
  virtual bool setPitch(float ratio) = 0;
  virtual bool setPosition(const float* position, bool immediate) = 0;
  virtual bool getPosition(float* position) = 0;
  virtual bool setMaxDistance(float distance) = 0;
  virtual bool getMaxDistance(float* distance) = 0;
  virtual bool setMinDistance(float distance) = 0;
  virtual bool getMinDistance(float* distance) = 0;
  virtual bool restartsWhenPlayedAgain() = 0;

  int32_t handle = -1;
  uint32_t lastUse = 0;  // milliseconds of the system clock
  uint8_t pinned = 0;    // owned by an ambient set: never discarded
  uint8_t is3D = 0;
};

}  // namespace audio

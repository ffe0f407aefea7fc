/*
 * Gives the SoundBase interface to a sound with 3D settings. Sound3DInfo joins the fields of a
 * SoundInfo with a block of 3D buffer settings that has defaults of its own. Sound3D keeps that
 * record together with its own set-up, loaded and play-request flags, while the paused and looping
 * states are read from the inner sound, so no second copy can disagree.
 */
#pragma once
// A sound placed in the world: an inner Sound2D holds the data in a buffer
// with 3D control; this adds the 3D parameters and the buffer property sets.
#include <cstdint>

#include "audio/sound_2d.h"

namespace audio {

struct Sound3DInfo {
  char16_t filename[260] = {};
  float position[3] = {0.0f, 0.0f, 0.0f};
  uint8_t stream = 0;
  uint8_t loop = 0;
  uint8_t music = 0;
  // These match SoundInfo's 4 and 10. The 3D block has a separate range, 1 to 1000, in minDistance
  // and maxDistance.
  float infoMinDistance = 4.0f;
  float infoMaxDistance = 10.0f;
  uint8_t restartIfPlayedAgain = 0;
  // The 3D block.
  float blockPosition[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float coneOrientation[3] = {0.0f, 0.0f, 1.0f};
  // With both angles at 360 degrees the cone is a full sphere: no direction lies outside it, so
  // coneOutsideVolume has no effect until an angle is narrowed.
  uint32_t insideConeAngle = 360;
  uint32_t outsideConeAngle = 360;
  float coneOutsideVolume = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 1000.0f;
  uint32_t mode = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
  uint32_t cursor = 0;

  Sound3DInfo() = default;
  explicit Sound3DInfo(const SoundInfo& info);
};

class Sound3D : public SoundBase {
 public:
  Sound3D() { is3D = 1; }
  ~Sound3D() override;

  void release() override;
  bool isSetUp() override { return setUpFlag != 0; }
  bool acquireBuffer() override;
  void unload() override;
  bool isLoaded() override { return loaded != 0; }
  bool setUp(const SoundInfo& info) override;
  bool play() override;
  bool pause() override;
  bool stop() override;
  bool isPlaying() override;
  bool isPaused() override { return inner.isPaused(); }
  bool isLooping() override { return inner.isLooping(); }
  void serviceStream() override {}
  // False whatever info.music says, so setSoundMasterVolume reaches this sound and
  // setMusicMasterVolume passes over it.
  bool isMusic() override { return false; }
  bool setVolume(float volume) override;
  bool getVolume(float* volume) override;
  bool setPitch(float ratio) override;
  bool setPosition(const float* position, bool immediate) override;
  bool getPosition(float* position) override;
  bool setMaxDistance(float distance) override;
  bool getMaxDistance(float* distance) override;
  bool setMinDistance(float distance) override;
  bool getMinDistance(float* distance) override;
  bool restartsWhenPlayedAgain() override { return info.restartIfPlayedAgain != 0; }
  virtual bool setUp3D(const Sound3DInfo& info);
  // Stored, and set as deferred settings once the sound has its buffer.
  bool setVelocity(const float* velocity);
  bool setConeAngles(uint32_t inside, uint32_t outside);
  bool setConeOrientation(const float* orientation);
  bool setConeOutsideVolume(float volume);
  bool setMode(uint32_t mode);

  platform::dsound::DirectSound3DBuffer* buffer3D = nullptr;
  KsPropertyList properties;
  // A member by value, living exactly as long as this object; SoundBase's destroy() deletes its
  // object and must not be called on it.
  Sound2D inner;
  uint8_t setUpFlag = 0;
  EaxBufferProps eax;
  ZoomFxProps zoomFx;
  Sound3DInfo info;
  uint8_t playRequested = 0;
  uint8_t loaded = 0;

 private:
  void applyBlock();
};

}  // namespace audio

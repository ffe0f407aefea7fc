/*
 * Declares the listener with its device interfaces, its effect property sets and the parameter
 * record that the setters fill and the getters read. The manager creates it on the heap, calls
 * init() once the device is up, commits from its timed update and ends it through destroy().
 */
#pragma once
// The listener: the device's 3D listener, a small carrier buffer for the
// listener-side property sets, and the parameters, each set as a deferred
// setting that commit() applies.
#include <cstdint>

#include "audio/sound_base.h"
#include "platform/dsound/dsound_interfaces.h"

namespace audio {

// The defaults face along +z with +y up, at the origin and at rest.
struct ListenerParameters {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float front[3] = {0.0f, 0.0f, 1.0f};
  float top[3] = {0.0f, 1.0f, 0.0f};
  float distanceFactor = 1.0f;
  float rolloffFactor = 1.0f;
  float dopplerFactor = 1.0f;
};

class SoundListener {
 public:
  SoundListener() = default;
  // Runs this class's release() even for a derived object, whose part is already gone by then.
  virtual ~SoundListener() { release(); }
  // A copy would hold the same interface pointers and release them a second time.
  SoundListener(const SoundListener&) = delete;
  SoundListener& operator=(const SoundListener&) = delete;

  virtual bool init(const ListenerParameters& parameters);
  virtual void release();
  virtual bool setAll(const ListenerParameters& parameters);
  virtual bool getAll(ListenerParameters* out);
  virtual bool setPosition(const float* position);
  virtual bool getPosition(float* position);
  virtual bool setVelocity(const float* velocity);
  virtual bool getVelocity(float* velocity);
  virtual bool setOrientation(const float* front, const float* top);
  virtual bool getOrientation(float* front, float* top);
  virtual bool setDistanceFactor(float factor);
  virtual bool getDistanceFactor(float* factor);
  virtual bool setDopplerFactor(float factor);
  virtual bool getDopplerFactor(float* factor);
  virtual bool setRolloffFactor(float factor);
  virtual bool getRolloffFactor(float* factor);
  // Only for an object made with new; the pointer is dead afterwards.
  virtual void destroy() { delete this; }
  // CommitDeferredSettings.
  bool commit();
  EaxListenerProps& eaxProperties() { return eax; }

  // This and carrier are owned references, dropped in release().
  platform::dsound::DirectSound3DListener* listener = nullptr;
  platform::dsound::DirectSoundBuffer8* carrier = nullptr;
  KsPropertyList properties;
  ZoomFxProps zoomFx;
  EaxListenerProps eax;
  ListenerParameters parameters;
};

}  // namespace audio

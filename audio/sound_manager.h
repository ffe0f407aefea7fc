#pragma once
// The sound manager: the one object through which the game makes sound. It
// owns the sound device, the primary buffer and the listener, keeps every
// loaded sound in a table by handle, holds the two master volumes, services
// the streams and the listener on timers and discards the least recently
// used sound when the device runs out of buffers. Also the manager's
// start-up, per-frame, reset and shutdown operations and the background
// sound sets.
#include <cstdint>

#include "audio/sound_base.h"
#include "core/ptr_array.h"
#include "platform/dsound/dsound_interfaces.h"

namespace audio {

constexpr int32_t kNoSoundSet = -1;
constexpr int32_t kNoSound = -1;

class SoundListener;
struct AmbientSoundSet;

struct SoundDeviceSettings {
  platform::WindowHandle window = nullptr;
  uint8_t forceSoftware = 0;
  uint8_t eaxListener = 0;
  uint8_t zoomFx = 0;
  uint16_t primaryBits = 16;
  uint32_t primaryRate = 44100;
};

class SoundManager {
 public:
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  bool initDirectSound(const SoundDeviceSettings& settings);
  bool startAudio();
  // realDelta: the frame's real seconds.
  void updateSoundManager(float realDelta, bool gamePaused);
  void serviceSoundStreams();
  bool setSoundMasterVolume(float volume);
  bool setMusicMasterVolume(float volume);
  float getSoundMasterVolume() const { return soundMasterVolume; }
  float getMusicMasterVolume() const { return musicMasterVolume; }
  SoundListener* getSoundListener();
  void setListenerPosition(const float* position);
  void setListenerOrientation(const float* front, const float* top);
  bool createSoundBuffer(const platform::dsound::DsBufferDesc& description, platform::dsound::DirectSoundBuffer8** out);
  void addStreamingSound(SoundBase* sound);
  void queueStreamRemoval(SoundBase* sound);
  void removeStreamingSound(SoundBase* sound);
  void discardLruSound();
  void stopAllSounds();
  void pauseAllSounds();
  void playAllSounds();
  void shutdownSoundManager();
  void resetSoundManager(bool full);
  bool isSoundDeviceReady() const { return deviceReady != 0; }

  float streamTimer = 0.2f;
  float listenerTimer = 0.1f;
  core::PtrArray<SoundBase> sounds{16};
  core::PtrArray<AmbientSoundSet> ambientSets{16};
  AmbientSoundSet* currentAmbientSet = nullptr;
  platform::dsound::DirectSound8* device = nullptr;
  platform::dsound::DirectSoundBuffer8* primaryBuffer = nullptr;
  platform::dsound::DsCaps caps;
  uint8_t deviceReady = 0;
  SoundDeviceSettings settings;
  uint8_t software2D = 0;
  uint8_t software3D = 0;
  float soundMasterVolume = 1.0f;
  float musicMasterVolume = 1.0f;
  core::PtrArray<SoundBase> streaming{16};
  core::PtrArray<SoundBase> streamRemovals{16};
  SoundListener* listener = nullptr;
};

SoundManager& gSoundManager();
// The millisecond clock of last-use times.
uint32_t soundClockMs();

// Handle operations; all do nothing for -1 or an empty entry.
int32_t loadSoundInfo(const char16_t* name, const float* position);
void playSound(int32_t handle, float volume);
void stopSound(int32_t handle);
void setSoundVolume(int32_t handle, float volume);
void setSoundPitch(int32_t handle, float ratio);
void pauseSound(int32_t handle);
void releaseSound(int32_t& handle);
SoundBase* soundByHandle(int32_t handle);
// Clears a discarded handle wherever the game keeps sound handles.
void forgetSoundHandle(int32_t handle);

void clearAudibleRegistry();
void shutdownSoundManager();
// Streams, the listener and the ambience, once per frame.
void updateSoundManager(float realDelta, bool gamePaused);

// Builds the sound settings from the configuration and starts the device.
// No device is a silent game, not a failure.
bool startAudio();
// For tests of game start's failure path: startAudio answers false.
extern bool forceAudioStartFailure;
// Puts the sound manager's fields back to their defaults.
void resetSoundManager(bool flag);

// The background sound sets: game start clears the closing flag, game reset
// sets it and frees every set.
void reopenSoundSetRegistry();
void clearSoundSets();
// The id of the named background sound set, added when new.
void soundSetIdFromName(int32_t* outId, const char16_t* name);
// Switches the music and the ambience slot.
void selectBackgroundSounds(int32_t musicId, float musicVolume, int32_t ambienceId, float ambienceVolume);

// The five interface sounds.
void initUiSounds();
void releaseUiSounds();

// The listener's reverb environment by kind (1 generic .. 9 sewer pipe) and
// size (audio/area_reverb.h).
void setAreaReverb(int32_t kind, float size);
// The unit sound sets: busy while an equip, use or death sound plays.
bool isAudibleSetBusy(int32_t id);
void releaseAudibleSet(int32_t& id);

}  // namespace audio

#pragma once
// The sound manager's start-up, per-frame, game start, game reset and
// shutdown operations, and the background sound sets.
#include <cstdint>

namespace audio {

constexpr int32_t kNoSoundSet = -1;

void clearAudibleRegistry();
void shutdownSoundManager();
// Streams, the listener and the ambience, once per frame.
void updateSoundManager();

// Builds the sound settings from the configuration and starts the device;
// false when that fails.
bool startAudio();
// Puts the sound manager's fields back to their defaults.
void resetSoundManager(bool flag);

// The background sound sets: game start clears the closing flag, game reset
// sets it and frees every set.
void reopenSoundSetRegistry();
void clearSoundSets();
// The id of the named background sound set, added when new.
void soundSetIdFromName(int32_t* outId, const char16_t* name);
// Switches the two background sound slots.
void selectBackgroundSounds(int32_t first, float volume, int32_t second, int32_t flag);

// The five interface sounds.
void initUiSounds();
void releaseUiSounds();

// Until the sound manager lands: what starting the device reports.
extern bool standInAudioStarts;

// The listener's reverb environment by kind (1 generic .. 9 sewer pipe) and
// size; recorded until the sound device lands.
void setAreaReverb(int32_t kind, float size);
// The unit sound sets: no set plays until they land, so none is busy, and
// a release only clears the caller's id.
bool isAudibleSetBusy(int32_t id);
void releaseAudibleSet(int32_t& id);

}  // namespace audio

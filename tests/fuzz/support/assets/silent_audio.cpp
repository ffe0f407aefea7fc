// The fuzzing build has no sound: the few sound calls the world code links
// against do nothing here, as the sound manager would with no device.
#include "audio/sound_manager.h"

namespace audio {

void selectBackgroundSounds(int32_t, float, int32_t, float) {}
void setAreaReverb(int32_t, float) {}
bool isAudibleSetBusy(int32_t) { return false; }
void releaseAudibleSet(int32_t& id) { id = kNoSoundSet; }

}  // namespace audio

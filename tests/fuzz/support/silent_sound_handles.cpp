// The fuzzing build has no sound manager: the sound-set registry's calls on
// sound handles do nothing here, as the manager would with no device.
#include "audio/sound_manager.h"

namespace audio {

int32_t loadSoundInfo(const char16_t*, const float*) { return -1; }
void playSound(int32_t, float) {}
void stopSound(int32_t) {}
void setSoundVolume(int32_t, float) {}
void releaseSound(int32_t& handle) { handle = -1; }

}  // namespace audio

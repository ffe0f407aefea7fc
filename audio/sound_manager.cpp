#include "audio/sound_manager.h"

namespace audio {

// No sound device is opened until the sound manager lands.
void clearAudibleRegistry() {}
void shutdownSoundManager() {}

}  // namespace audio

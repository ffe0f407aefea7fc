#include "audio/sound_manager.h"

#include "core/call_trace.h"

namespace audio {

// No sound device is opened until the sound manager lands.
void clearAudibleRegistry() {}
void shutdownSoundManager() {}
void updateSoundManager() { core::recordCall("updateSoundManager"); }

}  // namespace audio

#pragma once
// The sound manager's start-up and shutdown hooks.

namespace audio {

void clearAudibleRegistry();
void shutdownSoundManager();

}  // namespace audio

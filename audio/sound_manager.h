#pragma once
// The sound manager's start-up, per-frame and shutdown hooks.

namespace audio {

void clearAudibleRegistry();
void shutdownSoundManager();
// Streams, the listener and the ambience, once per frame.
void updateSoundManager();

}  // namespace audio

#pragma once
// Opening sound data by name: ".wav" and ".ogg" files of the sounds and
// music folders, loose or in their archives.
#include "audio/sound_stream.h"

namespace audio {

// Null, with "Error - unable to open sound file <%s>", when the file is
// missing; null without a report for an extension that is neither.
SoundStream* openSoundFile(const char16_t* name);
SoundStream* openMusicFile(const char16_t* name);

}  // namespace audio

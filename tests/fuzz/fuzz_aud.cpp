// A ".aud" sound-info file read as the sound manager reads it.
#include <cstdint>
#include <string_view>

#include "audio/sound_info.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "tests/fuzz/support/fuzz_support.h"

// Puts the input where openAudioFile will look for it, then has readSoundInfo fill a record and a
// 3D flag, both discarded. A null stream ends the run normally, and an opened one is closed here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  fuzz::writeGameFile("audio/fuzzed.aud", std::string_view(reinterpret_cast<const char*>(data), size));
  if (core::FileStream* stream = core::gGameFileSystem().openAudioFile(u"fuzzed.aud")) {
    audio::SoundInfo info;
    bool is3D = false;
    audio::readSoundInfo(*stream, u"fuzzed.aud", info, is3D);
    stream->closeFileStream();
  }
  return 0;
}

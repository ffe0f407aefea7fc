// An ".ogg" file in the music folder, decoded by vorbisfile over its stream.
#include <cstdint>

#include "tests/fuzz/fuzz_sound_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::readSoundEveryWay("music/fuzzed.ogg", u"fuzzed.ogg", true, data, size);
  return 0;
}

// A ".wav" file in the sounds folder, read through the multimedia layer's
// procedure and libsndfile.
#include <cstdint>

#include "tests/fuzz/fuzz_sound_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::readSoundEveryWay("sounds/fuzzed.wav", u"fuzzed.wav", false, data, size);
  return 0;
}

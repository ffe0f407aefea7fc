#pragma once
// The description of a sound, read from its ".aud" sound-info file: a text
// file of "key=value" lines in the audio folder.
#include <cstdint>

namespace core {
class FileStream;
}

namespace audio {

struct SoundInfo {
  char16_t filename[260] = {};
  float position[3] = {0.0f, 0.0f, 0.0f};
  uint8_t stream = 0;
  uint8_t loop = 0;
  uint8_t music = 0;
  float minDistance = 4.0f;
  float maxDistance = 10.0f;
  uint8_t restartIfPlayedAgain = 0;
  float volume = 1.0f;
  float pan = 0.0f;
  float pitch = 1.0f;
  uint32_t startCursor = 0;
};

// Reads every line of the stream into info (which keeps the values no line
// gives) and is3D; bad lines are reported with the file's name and skipped.
void readSoundInfo(core::FileStream& stream, const char16_t* fileName, SoundInfo& info, bool& is3D);

}  // namespace audio

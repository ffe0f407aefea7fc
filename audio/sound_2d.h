/*
 * Declares the buffer-backed sound and its playback state. The fields are public because Sound3D
 * wraps one of these and reaches into its buffer, handle and 3D flag directly.
 */
#pragma once
// A sound played from one device buffer: the whole data from memory, or a
// one-second ring refilled from its stream.
#include <cstdint>

#include "audio/sound_base.h"
#include "platform/dsound/dsound_interfaces.h"

namespace audio {

class SoundStream;

class Sound2D : public SoundBase {
 public:
  Sound2D() = default;
  ~Sound2D() override;

  void release() override;
  bool isSetUp() override { return setUpFlag != 0; }
  bool acquireBuffer() override;
  void unload() override;
  bool isLoaded() override { return loaded != 0; }
  bool setUp(const SoundInfo& info) override;
  bool play() override;
  bool pause() override;
  bool stop() override;
  bool isPlaying() override;
  bool isPaused() override { return paused != 0; }
  bool isLooping() override { return info.loop != 0; }
  void serviceStream() override;
  bool isMusic() override { return info.music != 0; }
  bool setVolume(float volume) override;
  bool getVolume(float* volume) override;
  bool setPitch(float ratio) override;
  // A flat sound has no place in space, so the position and distance calls refuse.
  bool setPosition(const float*, bool) override { return false; }
  bool getPosition(float*) override { return false; }
  bool setMaxDistance(float) override { return false; }
  bool getMaxDistance(float*) override { return false; }
  bool setMinDistance(float) override { return false; }
  bool getMinDistance(float*) override { return false; }
  bool restartsWhenPlayedAgain() override { return info.restartIfPlayedAgain != 0; }

  bool setPan(float pan);
  // Bytes: the play position, or the bytes played of a streaming sound.
  bool setCursor(uint32_t cursor);
  uint32_t cursor();
  // Turns false once the stream is closed, even if the description asked for streaming.
  bool isStreaming() const { return info.stream != 0 && stream != nullptr; }

  // Held from acquireBuffer() until unload(), which releases it.
  platform::dsound::DirectSoundBuffer8* buffer = nullptr;
  platform::dsound::DsBufferDesc description;
  platform::WaveFormatEx format;
  platform::dsound::DsBCaps caps;
  KsPropertyList properties;
  SoundInfo info;
  uint8_t setUpFlag = 0;
  // Must be set before acquireBuffer(), which picks the buffer flags from it.
  uint8_t partOf3D = 0;
  uint8_t playRequested = 0;
  uint8_t loaded = 0;
  uint8_t paused = 0;
  // Length of the whole sound, which for a streaming sound can exceed the buffer.
  uint32_t dataBytes = 0;
  // Ring offset where the next refill starts.
  uint32_t writeCursor = 0;
  uint32_t playedBytes = 0;
  // Play position at the previous service pass, used to measure progress.
  uint32_t lastPlayCursor = 0;
  // Asks the next serviceStream() to take the sound off the list.
  uint8_t restartStream = 0;
  SoundStream* stream = nullptr;

 private:
  bool fillBuffer();
  void applyVolume();
  void applyPan();
  void applyPitch();
  void closeStream();
};

}  // namespace audio

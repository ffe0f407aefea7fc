/*
 * Turns the loopback device's float mix into 16-bit samples held in memory, and writes them as one
 * WAV file at the end. begin() has to run before the sound device is created, since it is what
 * selects the loopback device. After that captureFrame() runs once an update until the requested
 * count is reached, and finish() covers a run that stops sooner.
 */
#include "audio/sound_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/environment_hooks.h"

namespace audio {

namespace {

// Shifts put the low byte first on any host, as RIFF needs.
void put32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void put16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

}  // namespace

SoundCapture& gSoundCapture() {
  static SoundCapture capture;
  return capture;
}

bool SoundCapture::begin() {
  // One capture a run: a later game start goes on with the same file.
  if (active()) return true;
  *this = SoundCapture{};
  uint32_t frames = 0;
  std::string path;
  if (!platform::audioCaptureRequest(&frames, &path)) return false;
  frames_ = frames;
  path_ = path;
  platform::dsound::useLoopbackDevice(true);
  return true;
}

void SoundCapture::captureFrame(float realDelta) {
  if (!active() || written_) return;
  // The fraction of a sample frame is carried over, so rounding does not build up: 0.0125 s is
  // 551.25 frames, of which 551 are mixed and 0.25 stays owed. A negative delta counts as zero.
  owed_ += std::max(0.0f, realDelta) * static_cast<double>(platform::dsound::kLoopbackRate);
  const auto count = static_cast<uint32_t>(std::floor(owed_));
  owed_ -= count;
  if (count > 0) {
    std::vector<float> mix(static_cast<size_t>(count) * 2, 0.0f);
    platform::dsound::renderLoopback(mix.data(), count);
    appendAsPcm16(mix.data(), mix.size(), pcm_);
  }
  if (++framesDone_ >= frames_) write();
}

void SoundCapture::finish() {
  if (active() && !written_) write();
}

bool SoundCapture::write() {
  // Set before the file is tried, so a failed write is not repeated by finish().
  written_ = true;
  return writeStereoWav(path_, pcm_);
}

void appendAsPcm16(const float* mix, size_t count, std::vector<int16_t>& out) {
  for (size_t k = 0; k < count; ++k) {
    // Clamping first keeps the cast in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives
    // 16384.
    out.push_back(static_cast<int16_t>(std::lround(std::clamp(mix[k], -1.0f, 1.0f) * 32767.0f)));
  }
}

bool writeStereoWav(const std::string& path, const std::vector<int16_t>& samples) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);
  put16(f, 2);
  put32(f, platform::dsound::kLoopbackRate);
  put32(f, platform::dsound::kLoopbackRate * 4);
  put16(f, 4);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (int16_t v : samples) put16(f, static_cast<uint16_t>(v));
  return std::fclose(f) == 0;
}

}  // namespace audio

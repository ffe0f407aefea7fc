/*
 * Plays a sound through one DirectSound buffer. setUp() opens the stream, acquireBuffer() creates
 * and fills the buffer and applies the stored volume, pan and pitch, and play() starts it. A
 * streaming sound joins the manager's list on play, and serviceStream() must then be called more
 * than once per ring length to keep the ring filled. A play asked for before loading waits in
 * playRequested.
 */
#include "audio/sound_2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/sound_files.h"
#include "audio/sound_manager.h"
#include "audio/sound_set_registry.h"

namespace audio {

namespace ds = platform::dsound;

// 0.5 gives 2000 * log10(0.5) = -602, about -6 dB. The negated test also sends NaN to silence.
int32_t volumeToHundredthsOfDb(float volume) {
  if (!(volume > 0.0f)) return ds::DSBVOLUME_MIN;
  if (volume >= 1.0f) return ds::DSBVOLUME_MAX;
  return static_cast<int32_t>(std::trunc(2000.0f * std::log10(volume)));
}

Sound2D::~Sound2D() { release(); }

void Sound2D::closeStream() {
  if (stream) stream->closeFileStream();
  stream = nullptr;
}

bool Sound2D::setUp(const SoundInfo& description) {
  // A sound that is set up must be released before it can take a new description.
  if (setUpFlag) return false;
  info = description;
  stream = info.music ? openMusicFile(info.filename) : openSoundFile(info.filename);
  // Set up even without its file: such a sound never gets a buffer.
  setUpFlag = 1;
  return true;
}

// Fills from offset 0 and pads with silence, which is 128 for unsigned 8-bit samples and 0 for
// 16-bit ones. A completely filled buffer puts writeCursor back at 0.
bool Sound2D::fillBuffer() {
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  if (buffer->lock(0, caps.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, ds::DSBLOCK_ENTIREBUFFER) != ds::DS_OK) {
    return false;
  }
  uint32_t got = 0;
  if (stream) stream->read(part1, bytes1, &got);
  if (got < bytes1) {
    std::memset(static_cast<uint8_t*>(part1) + got, format.wBitsPerSample == 8 ? 128 : 0, bytes1 - got);
  }
  buffer->unlock(part1, bytes1, part2, bytes2);
  writeCursor = caps.dwBufferBytes ? got % caps.dwBufferBytes : 0;
  return true;
}

bool Sound2D::acquireBuffer() {
  lastUse = soundClockMs();
  if (loaded) return true;
  auto& manager = gSoundManager();
  if (!stream || !manager.isSoundDeviceReady()) return false;
  format = stream->format();
  if (format.nChannels == 0) {
    unload();
    return false;
  }
  dataBytes = stream->size();
  uint32_t size = dataBytes;
  if (info.stream) {
    // One second of sound: 176400 bytes for 16-bit stereo at 44100 Hz.
    size = format.nAvgBytesPerSec;
    // Shorter than the ring: plays from memory.
    if (dataBytes < size) {
      info.stream = 0;
      size = dataBytes;
    }
  }
  if (size == 0) {
    unload();
    return false;
  }
  description = ds::DsBufferDesc{};
  description.dwFlags =
      ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_CTRLFREQUENCY | ds::DSBCAPS_GETCURRENTPOSITION2 | ds::DSBCAPS_GLOBALFOCUS;
  if (partOf3D) {
    description.dwFlags |= ds::DSBCAPS_CTRL3D | ds::DSBCAPS_MUTE3DATMAXDISTANCE;
    // DirectSound gives 3D control to mono buffers only. Pan control cannot be combined with it,
    // so only flat mono sounds get that flag.
    if (format.nChannels != 1) {
      unload();
      return false;
    }
  } else if (format.nChannels == 1) {
    description.dwFlags |= ds::DSBCAPS_CTRLPAN;
  }
  const bool software = (partOf3D && format.nChannels == 1) ? manager.software3D : manager.software2D;
  description.dwFlags |= software ? ds::DSBCAPS_LOCSOFTWARE : ds::DSBCAPS_LOCHARDWARE;
  description.dwBufferBytes = size;
  description.lpwfxFormat = &format;
  if (!manager.createSoundBuffer(description, &buffer)) {
    unload();
    return false;
  }
  caps = ds::DsBCaps{};
  // Later arithmetic uses the size the device reports, not the size requested.
  buffer->getCaps(&caps);
  // Inside a Sound3D the outer object attaches its own property list to this buffer.
  if (!partOf3D && !properties.attach(buffer)) {
    unload();
    return false;
  }
  if (!fillBuffer()) {
    unload();
    return false;
  }
  playedBytes = 0;
  lastPlayCursor = 0;
  // A sound held in memory needs its file no longer, and isStreaming() is false from here on.
  if (!info.stream) closeStream();
  // These calls do nothing without a buffer, so values set before loading reach the device here.
  applyVolume();
  applyPan();
  applyPitch();
  // Must come before the pending play, since play() on an unloaded sound calls back into this
  // method.
  loaded = 1;
  if (playRequested) {
    playRequested = 0;
    play();
  }
  return true;
}

bool Sound2D::play() {
  lastUse = soundClockMs();
  if (!loaded) {
    // Stays set if loading fails, so a later successful acquireBuffer() starts the sound.
    playRequested = 1;
    return acquireBuffer();
  }
  if (!buffer) return false;
  uint32_t status = 0;
  buffer->getStatus(&status);
  if (status & ds::DSBSTATUS_PLAYING) return true;
  if (isStreaming()) {
    restartStream = 0;
    gSoundManager().addStreamingSound(this);
    // The ring loops at device level even for a sound that plays once; serviceStream() ends it by
    // counting bytes.
    buffer->play(0, 0, ds::DSBPLAY_LOOPING);
  } else {
    buffer->play(0, 0, info.loop ? ds::DSBPLAY_LOOPING : 0);
  }
  paused = 0;
  return true;
}

bool Sound2D::pause() {
  if (!buffer) return false;
  uint32_t status = 0;
  buffer->getStatus(&status);
  if ((status & ds::DSBSTATUS_PLAYING) && !paused) {
    // With paused also set, the next serviceStream() only takes the sound off the list and does
    // not rewind it.
    restartStream = 1;
    paused = 1;
    buffer->stop();
  }
  return true;
}

bool Sound2D::stop() {
  playRequested = 0;
  if (!buffer) return true;
  uint32_t status = 0;
  buffer->getStatus(&status);
  if (!(status & ds::DSBSTATUS_PLAYING) && !paused) return true;
  buffer->stop();
  // A streaming sound is put back to its start later, by serviceStream().
  if (!isStreaming()) buffer->setCurrentPosition(0);
  restartStream = 1;
  paused = 0;
  return true;
}

bool Sound2D::isPlaying() {
  if (playRequested) return true;
  if (!buffer) return false;
  uint32_t status = 0;
  buffer->getStatus(&status);
  return (status & ds::DSBSTATUS_PLAYING) != 0;
}

bool Sound2D::setVolume(float volume) {
  info.volume = std::clamp(volume, 0.0f, 1.0f);
  applyVolume();
  return true;
}

bool Sound2D::getVolume(float* volume) {
  if (volume) *volume = info.volume;
  return true;
}

void Sound2D::applyVolume() {
  if (!buffer) return;
  auto& manager = gSoundManager();
  const float master = info.music ? manager.getMusicMasterVolume() : manager.getSoundMasterVolume();
  // Sound and master volume multiply before conversion: 0.5 * 0.5 = 0.25 gives -1204.
  buffer->setVolume(volumeToHundredthsOfDb(info.volume * master));
}

bool Sound2D::setPitch(float ratio) {
  info.pitch = ratio;
  applyPitch();
  return true;
}

void Sound2D::applyPitch() {
  if (!buffer) return;
  const auto& caps = gSoundManager().caps;
  // 22050 Hz at pitch 1.5 gives 33075 Hz. Negative results become 0 before the unsigned cast, and
  // the inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires.
  uint32_t hz =
      static_cast<uint32_t>(std::max(0.0f, std::trunc(static_cast<float>(format.nSamplesPerSec) * info.pitch)));
  hz = std::clamp(hz, caps.dwMinSecondarySampleRate,
                  std::max(caps.dwMinSecondarySampleRate, caps.dwMaxSecondarySampleRate));
  buffer->setFrequency(hz);
}

bool Sound2D::setPan(float pan) {
  info.pan = std::clamp(pan, -1.0f, 1.0f);
  applyPan();
  return true;
}

void Sound2D::applyPan() {
  // Only flat mono buffers were created with pan control. A pan of 0.5 becomes 5000.
  if (!buffer || format.nChannels != 1 || partOf3D) return;
  buffer->setPan(static_cast<int32_t>(std::trunc(10000.0f * info.pan)));
}

bool Sound2D::setCursor(uint32_t at) {
  info.startCursor = at;
  if (!buffer || isStreaming()) return false;
  return buffer->setCurrentPosition(at) == ds::DS_OK;
}

uint32_t Sound2D::cursor() {
  if (isStreaming()) return playedBytes;
  uint32_t play = 0;
  if (buffer) buffer->getCurrentPosition(&play, nullptr);
  return play;
}

// Also cleans up after a failed acquireBuffer(). Then loaded is still 0, so the stream and a
// pending play survive for another try. After a successful load the stream is closed, and the
// sound needs release() and setUp() before it can load again.
void Sound2D::unload() {
  if (loaded) {
    stop();
    if (info.stream) {
      gSoundManager().removeStreamingSound(this);
      if (info.music) gSoundSetRegistry().forgetSoundSetHandle(handle);
      closeStream();
    }
  }
  properties.detach();
  if (buffer) buffer->release();
  buffer = nullptr;
  loaded = 0;
}

// Returns the object to the state in which setUp() is accepted, closing a stream that was opened
// but never loaded.
void Sound2D::release() {
  unload();
  closeStream();
  gSoundManager().removeStreamingSound(this);
  setUpFlag = 0;
  playRequested = 0;
  paused = 0;
  dataBytes = writeCursor = playedBytes = lastPlayCursor = 0;
  restartStream = 0;
  info = SoundInfo{};
}

void Sound2D::serviceStream() {
  if (!buffer || !stream) return;
  auto& manager = gSoundManager();
  const uint32_t ring = caps.dwBufferBytes;
  // Set by stop() and pause(). Either way the sound leaves the list; a stopped one is also rewound
  // and its ring refilled, ready for the next play.
  if (restartStream) {
    restartStream = 0;
    manager.queueStreamRemoval(this);
    if (paused) return;
    stream->rewind();
    writeCursor = playedBytes = lastPlayCursor = 0;
    buffer->setCurrentPosition(0);
    fillBuffer();
    return;
  }
  uint32_t play = 0;
  buffer->getCurrentPosition(&play, nullptr);
  // A cursor that has not moved played nothing: counting equal cursors as a
  // whole lap would end the sound early and overwrite the unplayed ring
  // when a pass comes right after the start.
  const bool moved = play != lastPlayCursor;
  // Past the wrap, with a ring of 176400, a move from 170000 to 5000 counts 176400 - 170000 + 5000
  // = 11400 bytes.
  if (moved) playedBytes += play > lastPlayCursor ? play - lastPlayCursor : ring - lastPlayCursor + play;
  if (playedBytes >= dataBytes) {
    if (!info.loop) {
      stop();
      return;
    }
    // Keeps the bytes already played of the next lap.
    playedBytes -= dataBytes;
  }
  // The span from the write cursor up to the play cursor has been played and may be overwritten.
  // At most half a ring is refilled per pass.
  uint32_t span = play > writeCursor ? play - writeCursor : ring - writeCursor + play;
  span = moved ? std::min(span, ring / 2) : 0;
  span -= span % std::max<uint32_t>(format.nBlockAlign, 1);
  if (span > 0) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (buffer->lock(writeCursor, span, &part1, &bytes1, &part2, &bytes2, 0) == ds::DS_OK) {
      const uint8_t silence = format.wBitsPerSample == 8 ? 128 : 0;
      // Silence replaces old data while the last real bytes play out.
      if (stream->fileStreamAtEnd()) {
        std::memset(part1, silence, bytes1);
        if (part2) std::memset(part2, silence, bytes2);
        writeCursor += bytes1 + bytes2;
      } else {
        uint32_t got = 0;
        stream->read(part1, bytes1, &got);
        writeCursor += got;
        // The second part is filled only if the first was full, otherwise a gap would be left
        // between them. After a short read the cursor stops there and the next pass continues from
        // it.
        if (part2 && bytes2 && got == bytes1) {
          got = 0;
          stream->read(part2, bytes2, &got);
          writeCursor += got;
        }
      }
      buffer->unlock(part1, bytes1, part2, bytes2);
    }
  }
  if (info.loop && stream->fileStreamAtEnd()) stream->rewind();
  // A write that crossed the ring's end leaves the cursor past it.
  writeCursor %= ring;
  lastPlayCursor = play;
}

}  // namespace audio

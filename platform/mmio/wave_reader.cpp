/*
 * Checks the RIFF structure of an open multimedia file itself, then lets libsndfile decode it
 * through callbacks that turn its I/O into mmioSeek and mmioRead. Opening runs the check, returns
 * to offset 0 and derives the PCM format from what libsndfile reports; reading and rewinding then
 * work on that decoder. The check and the decoder share the file's single position, and the file
 * must stay open until the reader is closed.
 */
#include "platform/mmio/wave_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
// reach the sign bit of int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

sf_count_t vioLength(void* user) {
  auto* file = static_cast<MmioFile*>(user);
  // The length is found by seeking to the end, so the position is saved and put back for
  // libsndfile, which expects a length query not to move it.
  const int32_t at = mmioSeek(file, 0, MMIO_SEEK_CUR);
  const int32_t end = mmioSeek(file, 0, MMIO_SEEK_END);
  mmioSeek(file, at, MMIO_SEEK_SET);
  return end;
}

sf_count_t vioSeek(sf_count_t offset, int whence, void* user) {
  const int origin = whence == SEEK_SET ? MMIO_SEEK_SET : whence == SEEK_CUR ? MMIO_SEEK_CUR : MMIO_SEEK_END;
  // The layer below takes 32-bit offsets; a larger one is refused rather than cut to a wrong
  // position.
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  return mmioSeek(static_cast<MmioFile*>(user), static_cast<int32_t>(offset), origin);
}

sf_count_t vioRead(void* ptr, sf_count_t count, void* user) {
  if (count <= 0) return 0;
  const int32_t n =
      mmioRead(static_cast<MmioFile*>(user), ptr, static_cast<int32_t>(std::min<sf_count_t>(count, INT32_MAX)));
  // libsndfile expects a byte count, so a failed read is passed on as 0 bytes.
  return n < 0 ? 0 : n;
}

sf_count_t vioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t vioTell(void* user) { return mmioSeek(static_cast<MmioFile*>(user), 0, MMIO_SEEK_CUR); }

SF_VIRTUAL_IO gVirtualIo = {vioLength, vioSeek, vioRead, vioWrite, vioTell};

}  // namespace

bool WaveReader::checkChunks() {
  fileLength_ = mmioSeek(file_, 0, MMIO_SEEK_END);
  // A failed seek answers -1 and is caught by the same comparison as a file too short for the
  // 12-byte header.
  if (fileLength_ < 12 || mmioSeek(file_, 0, MMIO_SEEK_SET) != 0) return false;
  uint8_t head[12];
  if (mmioRead(file_, head, 12) != 12) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  // The RIFF size leaves out the first 8 bytes: a 44-byte file may declare at most 36. The
  // subtraction can't wrap, as the length is at least 12 here.
  if (le32(head + 4) > static_cast<uint32_t>(fileLength_) - 8) return false;
  bool haveFormat = false, haveData = false;
  // Kept in 64 bits so that adding a chunk size near 4 GB can't overflow before it is compared
  // with the file length.
  int64_t at = 12;
  while (at + 8 <= fileLength_) {
    uint8_t chunk[8];
    if (mmioSeek(file_, static_cast<int32_t>(at), MMIO_SEEK_SET) != at || mmioRead(file_, chunk, 8) != 8) return false;
    const uint32_t size = le32(chunk + 4);
    if (at + 8 + int64_t(size) > fileLength_) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[16];
      // Only the 16 bytes common to the format records are read; an extension after them is passed
      // over by the step to the next chunk.
      if (size < 16 || mmioRead(file_, f, 16) != 16) return false;
      source_.wFormatTag = le16(f);
      source_.nChannels = le16(f + 2);
      source_.nSamplesPerSec = le32(f + 4);
      source_.nAvgBytesPerSec = le32(f + 8);
      source_.nBlockAlign = le16(f + 12);
      source_.wBitsPerSample = le16(f + 14);
      if (!source_.nChannels || !source_.nSamplesPerSec || !source_.wBitsPerSample) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      haveData = true;
    }
    // RIFF pads chunks to an even length without counting the pad byte: a chunk at 12 with size 5
    // puts the next one at 12 + 8 + 5 + 1 = 26.
    at += 8 + int64_t(size) + (size & 1);
  }
  return haveFormat && haveData;
}

bool WaveReader::open(MmioFile* file) {
  close();
  if (!file) return false;
  file_ = file;
  source_ = WaveFormatEx{};
  if (!checkChunks() || mmioSeek(file_, 0, MMIO_SEEK_SET) != 0) {
    file_ = nullptr;
    return false;
  }
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&gVirtualIo, SFM_READ, &info, file_);
  if (!sound) {
    file_ = nullptr;
    return false;
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (info.channels < 1 || info.channels > 8 || info.samplerate <= 0 || info.frames < 0 ||
      (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) {
    sf_close(sound);
    file_ = nullptr;
    return false;
  }
  sound_ = sound;
  // These two encodings are copied byte for byte; the others are read as 16-bit samples, which is
  // why the width below is 8 only for PCM_U8.
  raw_ = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_16;
  pcm_ = WaveFormatEx{};
  pcm_.wFormatTag = WAVE_FORMAT_PCM;
  pcm_.nChannels = static_cast<uint16_t>(info.channels);
  pcm_.nSamplesPerSec = static_cast<uint32_t>(info.samplerate);
  pcm_.wBitsPerSample = subtype == SF_FORMAT_PCM_U8 ? 8 : 16;
  // Bytes per frame: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  pcm_.nBlockAlign = static_cast<uint16_t>(pcm_.nChannels * pcm_.wBitsPerSample / 8);
  pcm_.nAvgBytesPerSec = pcm_.nSamplesPerSec * pcm_.nBlockAlign;
  const int64_t bytes = info.frames * pcm_.nBlockAlign;
  pcmBytes_ = static_cast<uint32_t>(std::min<int64_t>(bytes, 0x7FFFFFFF));
  return true;
}

// Frees the decoder but only forgets the file. It may be called repeatedly, and the two format
// records keep their last values.
void WaveReader::close() {
  if (sound_) sf_close(static_cast<SNDFILE*>(sound_));
  sound_ = nullptr;
  file_ = nullptr;
  pcmBytes_ = 0;
}

uint32_t WaveReader::read(void* dest, uint32_t bytes) {
  if (!sound_ || !dest || !pcm_.nBlockAlign) return 0;
  auto* sound = static_cast<SNDFILE*>(sound_);
  // Rounds down to whole frames: 10 bytes at 4 per frame read 2 frames, 8 bytes. A request smaller
  // than one frame yields 0, just as the end does.
  const sf_count_t frames = bytes / pcm_.nBlockAlign;
  if (frames == 0) return 0;
  sf_count_t got = 0;
  if (raw_) {
    // sf_read_raw counts bytes while sf_readf_short counts frames, so this result is divided to
    // bring both to frames.
    got = sf_read_raw(sound, dest, frames * pcm_.nBlockAlign) / pcm_.nBlockAlign;
  } else {
    got = sf_readf_short(sound, static_cast<short*>(dest), frames);
  }
  return got > 0 ? static_cast<uint32_t>(got) * pcm_.nBlockAlign : 0;
}

bool WaveReader::rewind() { return sound_ && sf_seek(static_cast<SNDFILE*>(sound_), 0, SEEK_SET) == 0; }

}  // namespace platform

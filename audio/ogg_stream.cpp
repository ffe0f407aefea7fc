/*
 * Decodes Ogg Vorbis to 16-bit PCM by giving vorbisfile callbacks that read this object's own file
 * stream. The file stream must already be open when open() runs, which builds the decoder and the
 * PCM format; read() then pulls frames and rewind() goes back to the first sample. clearVorbis()
 * is the shared way back to the closed state.
 */
#include "audio/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace audio {

struct OggStream::Decoder {
  OggVorbis_File file;
};

namespace {

// Returns whole items, as fread does. Requests beyond 32 bits are refused because the file stream
// counts in uint32_t.
size_t oggRead(void* ptr, size_t size, size_t count, void* source) {
  auto* stream = static_cast<core::FileStream*>(source);
  const size_t wanted = size * count;
  if (wanted == 0 || wanted > 0xFFFFFFFFu) return 0;
  uint32_t got = 0;
  stream->readFileStream(ptr, static_cast<uint32_t>(wanted), &got);
  return size ? got / size : 0;
}

int oggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<core::FileStream*>(source);
  const int32_t origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  uint32_t at = 0;
  // vorbisfile trusts a 0 answer; a refused seek must say so.
  return stream->seekFileStream(origin, static_cast<int32_t>(offset), &at) ? 0 : -1;
}

// ov_clear calls this, but the file is left to closeFileStream(), which closes it after the
// decoder is gone.
int oggClose(void*) { return 0; }

long oggTell(void* source) { return static_cast<long>(static_cast<core::FileStream*>(source)->fileStreamTell()); }

}  // namespace

OggStream::OggStream() = default;

OggStream::~OggStream() { clearVorbis(); }

void OggStream::clearVorbis() {
  // Only a decoder that opened successfully may be passed to ov_clear.
  if (opened_ && decoder_) ov_clear(&decoder_->file);
  decoder_.reset();
  opened_ = 0;
  format_ = platform::WaveFormatEx{};
  totalSamples_ = 0;
  atEnd_ = 0;
}

bool OggStream::closeFileStream() {
  clearVorbis();
  return core::FileStream::closeFileStream();
}

bool OggStream::open(const char16_t*) {
  clearVorbis();
  decoder_ = std::make_unique<Decoder>();
  const ov_callbacks callbacks = {oggRead, oggSeek, oggClose, oggTell};
  // The cast matters: the callbacks turn the void pointer back into a FileStream, so it must be
  // stored as exactly that type.
  if (ov_open_callbacks(static_cast<core::FileStream*>(this), &decoder_->file, nullptr, 0, callbacks) != 0) {
    decoder_.reset();
    return false;
  }
  opened_ = 1;
  const vorbis_info* info = ov_info(&decoder_->file, 0);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0) {
    clearVorbis();
    return false;
  }
  format_.wFormatTag = platform::WAVE_FORMAT_PCM;
  format_.nChannels = static_cast<uint16_t>(info->channels);
  format_.nSamplesPerSec = static_cast<uint32_t>(info->rate);
  format_.wBitsPerSample = 16;
  format_.nBlockAlign = static_cast<uint16_t>(format_.nChannels * 2);
  format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
  // Counts link 0 only, matching read(), which stops at the next logical stream.
  const ogg_int64_t total = ov_pcm_total(&decoder_->file, 0);
  totalSamples_ = total > 0 ? static_cast<uint64_t>(total) : 0;
  ov_comment(&decoder_->file, 0);
  return true;
}

uint32_t OggStream::size() {
  // 44100 stereo samples give 44100 * 16 * 2 / 8 = 176400 bytes.
  const uint64_t bytes = totalSamples_ * format_.wBitsPerSample * format_.nChannels / 8;
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(bytes);
}

bool OggStream::read(void* dest, uint32_t bytes, uint32_t* read) {
  if (read) *read = 0;
  if (!opened_ || !dest) return false;
  // Whole frames: vorbisfile answers 0 for less than one, which is not the end.
  bytes -= bytes % std::max<uint32_t>(format_.nBlockAlign, 1);
  auto* out = static_cast<char*>(dest);
  uint32_t done = 0;
  // ov_read usually returns less than asked, so it is called until the request is full.
  while (done < bytes && !atEnd_) {
    int section = 0;
    const long got = ov_read(&decoder_->file, out + done, static_cast<int>(bytes - done), 0, 2, 1, &section);
    if (got < 0) {
      if (read) *read = done;
      return false;
    }
    // Data from a later section is already in the buffer but is not counted in done.
    if (got == 0 || section != 0) {
      atEnd_ = 1;
      break;
    }
    done += static_cast<uint32_t>(got);
  }
  if (read) *read = done;
  return true;
}

bool OggStream::rewind() {
  atEnd_ = 0;
  return opened_ && ov_pcm_seek(&decoder_->file, 0) == 0;
}

}  // namespace audio

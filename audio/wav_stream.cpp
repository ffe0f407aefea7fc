/*
 * Opens a multimedia file over the stream's own bytes and decodes it to PCM, counting down the
 * bytes left until the end. A successful open finishes with a rewind, which sets that count. The
 * number of open streams is shared by the process and decides when the I/O procedure is installed
 * and removed.
 */
#include "audio/wav_stream.h"

#include "core/game_file_system.h"

namespace audio {

namespace {
uint32_t gOpenWavStreams = 0;
constexpr platform::FourCC kWavCode = platform::makeFourCC('W', 'A', 'V', ' ');
}  // namespace

uint32_t openWavStreamCount() { return gOpenWavStreams; }

WavStream::~WavStream() { closeSound(); }

void WavStream::closeSound() {
  reader_.close();
  if (mmio_) platform::mmioClose(mmio_, 0);
  mmio_ = nullptr;
  remaining_ = 0;
  atEnd_ = 0;
  // Opening, closing and destruction all come through here, so the flag makes each stream give up
  // its count once.
  if (counted_) {
    counted_ = 0;
    if (--gOpenWavStreams == 0) platform::mmioInstallIOProc(kWavCode, &core::wavFileIoProc, platform::MMIO_REMOVEPROC);
  }
}

bool WavStream::closeFileStream() {
  closeSound();
  return core::FileStream::closeFileStream();
}

bool WavStream::open(const char16_t* path) {
  closeSound();
  if (gOpenWavStreams == 0 &&
      !platform::mmioInstallIOProc(kWavCode, &core::wavFileIoProc, platform::MMIO_INSTALLPROC)) {
    return false;
  }
  ++gOpenWavStreams;
  counted_ = 1;
  platform::MmioInfo info;
  core::attachWavFileStream(info, this);
  std::u16string routed = std::u16string(path && *path ? path : u"sound.wav") + u"+";
  // The procedure is the one for ".wav" whatever the name says: the opener chose the kind.
  info.ioProcCode = kWavCode;
  mmio_ = platform::mmioOpen(routed.c_str(), &info, platform::MMIO_READ | platform::MMIO_ALLOCBUF);
  // A failed open stays counted until the next closeSound, which also removes the procedure if
  // this was the last stream.
  if (!mmio_ || !reader_.open(mmio_)) {
    reader_.close();
    if (mmio_) platform::mmioClose(mmio_, 0);
    mmio_ = nullptr;
    return false;
  }
  return rewind();
}

bool WavStream::rewind() {
  atEnd_ = 0;
  if (!reader_.isOpen() || !reader_.rewind()) return false;
  remaining_ = reader_.pcmBytes();
  return true;
}

bool WavStream::read(void* dest, uint32_t bytes, uint32_t* read) {
  if (read) *read = 0;
  if (!reader_.isOpen()) return false;
  const uint32_t wanted = bytes < remaining_ ? bytes : remaining_;
  const uint32_t got = wanted ? reader_.read(dest, wanted) : 0;
  remaining_ -= got;
  // A short read ends the stream too: with 1000 bytes left, 400 wanted and 300 delivered, the
  // remaining 700 are dropped.
  if (remaining_ == 0 || got < wanted) {
    atEnd_ = 1;
    remaining_ = 0;
  }
  if (read) *read = got;
  return true;
}

}  // namespace audio

#pragma once
// The multimedia file layer's installable I/O procedures: the messages a
// procedure is sent and the record it works on, with the numbers and field
// order of the Windows multimedia calls the sound code was written for.
#include <cstdint>

namespace platform {

using FourCC = uint32_t;
constexpr FourCC makeFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

// Messages of an I/O procedure.
inline constexpr uint32_t MMIOM_READ = 0;   // param1: buffer, param2: byte count; returns the count read, -1 on error
inline constexpr uint32_t MMIOM_WRITE = 1;  // param1: buffer, param2: byte count
inline constexpr uint32_t MMIOM_SEEK = 2;   // param1: offset, param2: origin; returns the new offset, -1 on error
inline constexpr uint32_t MMIOM_OPEN = 3;   // param1: file name
inline constexpr uint32_t MMIOM_CLOSE = 4;  // param1: close flags
inline constexpr uint32_t MMIOM_WRITEFLUSH = 5;  // param1: buffer, param2: byte count
inline constexpr uint32_t MMIOM_RENAME = 6;      // param1: old name, param2: new name
inline constexpr uint32_t MMIOM_USER = 0x8000;   // first message of a procedure's own

// Seek origins of MMIOM_SEEK.
inline constexpr int32_t MMIO_SEEK_SET = 0;
inline constexpr int32_t MMIO_SEEK_CUR = 1;
inline constexpr int32_t MMIO_SEEK_END = 2;

// Flags of installing a procedure.
inline constexpr uint32_t MMIO_INSTALLPROC = 0x00010000;
inline constexpr uint32_t MMIO_GLOBALPROC = 0x10000000;
inline constexpr uint32_t MMIO_REMOVEPROC = 0x00020000;
inline constexpr uint32_t MMIO_FINDPROC = 0x00040000;

struct MmioInfo;
// An installable I/O procedure: the file's record, the message and its two parameters.
using MmioProc = intptr_t (*)(MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2);

// The state of one open multimedia file. A procedure keeps its own state in
// `info` (the values given at open reach the procedure's open message) and
// keeps `diskOffset` at the file position it has reached.
struct MmioInfo {
  uint32_t flags = 0;
  FourCC ioProcCode = 0;
  MmioProc ioProc = nullptr;
  uint32_t errorReturn = 0;
  void* task = nullptr;
  int32_t bufferSize = 0;
  char* buffer = nullptr;
  char* next = nullptr;
  char* endRead = nullptr;
  char* endWrite = nullptr;
  int32_t bufferOffset = 0;
  int32_t diskOffset = 0;
  uintptr_t info[3] = {};
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  void* handle = nullptr;
};

// The format record of wave data, shared by the file layer and the sound
// device layer.
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint16_t WAVE_FORMAT_ADPCM = 2;
inline constexpr uint16_t WAVE_FORMAT_IMA_ADPCM = 0x11;

struct WaveFormatEx {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};

}  // namespace platform

#pragma once
// Multimedia files: opening a file through an installed I/O procedure (a
// path ending in "+" goes to the procedure installed under the code of its
// extension, "x.wav+" to "WAV "), reading and seeking through it.
#include <cstdint>

#include "platform/mmio/mmio_types.h"

namespace platform {

inline constexpr uint32_t MMIO_READ = 0x00000000;
inline constexpr uint32_t MMIO_ALLOCBUF = 0x00010000;

struct MmioFile;

// MMIO_INSTALLPROC installs (answers the procedure, null when the table is
// full), MMIO_REMOVEPROC removes (answers it, null when not installed),
// MMIO_FINDPROC finds.
MmioProc mmioInstallIOProc(FourCC code, MmioProc proc, uint32_t flags);
// The procedure's state comes from info->info; null when no procedure serves
// the path or its open message fails.
MmioFile* mmioOpen(const char16_t* path, const MmioInfo* info, uint32_t flags);
uint32_t mmioClose(MmioFile* file, uint32_t flags);
// Bytes read, -1 on error.
int32_t mmioRead(MmioFile* file, void* buffer, int32_t bytes);
// The new offset, -1 on error.
int32_t mmioSeek(MmioFile* file, int32_t offset, int32_t origin);

}  // namespace platform

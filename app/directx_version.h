#pragma once
// The installed DirectX version: asked of the diagnostic provider, else
// derived from the file versions of DirectX libraries in the system folder.
#include <cstdint>

#include "platform/system/win_types.h"

namespace app {

// major << 16 | minor << 8 | letter (a = 1, none = 0); 9.0c is 0x90003.
// Both outputs are optional and cleared first; the text is "%d.%d" or
// "%d.%d%c", bounded by the capacity. S_OK or E_FAIL.
platform::HResult getDirectXVersion(uint32_t* version, char16_t* text, int capacity);

platform::HResult getDirectXVersionViaDxDiag(uint32_t* major, uint32_t* minor, char16_t* letter);
// Always succeeds; 0.0 without a letter when nothing matches.
platform::HResult getDirectXVersionViaFileVersions(uint32_t* major, uint32_t* minor, char16_t* letter);

// a.b.c.d as a << 48 | b << 32 | c << 16 | d.
uint64_t makeFileVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
// 1, 0 or -1 as unsigned 64-bit numbers compare.
int compareFileVersion(uint64_t left, uint64_t right);
// S_OK, E_INVALIDARG, E_OUTOFMEMORY or E_FAIL (no version information).
platform::HResult getFileVersion(const char16_t* path, uint64_t* version);

}  // namespace app

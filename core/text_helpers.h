#pragma once
// Shared wide-text routines: conversions in the system code page (one byte a
// unit), bounded copies, quote stripping, path splitting, bit counts. Every
// routine writes into a caller's buffer of a given size, cuts what does not
// fit and terminates.
#include <cstddef>
#include <cstdint>

namespace core {

constexpr size_t kPathSize = 260;

void narrowToWide(char16_t* out, const char* text, size_t size);
void wideToNarrow(char* out, const char16_t* text, size_t size);
void copyText(char16_t* out, size_t size, const char16_t* text);
void stripQuotes(char16_t* text);

// Every output is optional and first set empty. The folder keeps its trailing
// separator, the extension its dot. Both "\\" and "/" separate.
void splitPath(const char16_t* path, char16_t* folder, size_t folderSize, char16_t* name, size_t nameSize,
               char16_t* extension, size_t extensionSize);
// Folder and name buffers sized by the caller to hold a full path.
void splitPath(const char16_t* path, char16_t* folder, char16_t* name, char16_t* extension, size_t extensionSize);

uint32_t countBits(uint32_t value);
bool isPowerOfTwo(uint32_t value);

size_t textLength(const char16_t* text);
// Case-insensitive comparison of ASCII letters, as data-file words compare.
int compareNoCase(const char16_t* a, const char16_t* b);
bool equalNoCase(const char16_t* a, const char16_t* b);

}  // namespace core

/*
 * Copies, converts, splits and compares zero-terminated text one unit at a time. The bounded
 * writers share one pattern: they stop at the terminator or after size - 1 units, then write a
 * terminator where they stopped. Path splitting finds its cut points first and leaves the copying
 * to that pattern, while the comparisons fold letters on the fly and change nothing.
 */
#include "core/text_helpers.h"

namespace core {

void narrowToWide(char16_t* out, const char* text, size_t size) {
  if (!out) return;
  if (!text || size == 0) {
    if (size) out[0] = 0;
    return;
  }
  size_t i = 0;
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (; i + 1 < size && text[i]; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[i] = 0;
}

void wideToNarrow(char* out, const char16_t* text, size_t size) {
  if (!out) return;
  if (!text || size == 0) {
    if (size) out[0] = 0;
    return;
  }
  size_t i = 0;
  for (; i + 1 < size && text[i]; ++i) out[i] = text[i] > 0xFF ? '?' : static_cast<char>(text[i]);
  out[i] = 0;
}

void copyText(char16_t* out, size_t size, const char16_t* text) {
  if (!out || size == 0) return;
  size_t i = 0;
  if (text) {
    for (; i + 1 < size && text[i]; ++i) out[i] = text[i];
  }
  out[i] = 0;
}

void stripQuotes(char16_t* text) {
  if (!text || text[0] != u'"') return;
  size_t n = textLength(text);
  // The closing quote goes first, while n still marks the end. A lone quote is gone after this
  // step with n at 0, and the loop has nothing to move.
  if (n > 0 && text[n - 1] == u'"') text[--n] = 0;
  for (size_t i = 0; i < n; ++i) text[i] = text[i + 1];  // moves the terminator too
}

namespace {
void copyRange(char16_t* out, size_t size, const char16_t* from, size_t count) {
  if (!out || size == 0) return;
  size_t i = 0;
  for (; i < count && i + 1 < size; ++i) out[i] = from[i];
  out[i] = 0;
}
}  // namespace

void splitPath(const char16_t* path, char16_t* folder, size_t folderSize, char16_t* name, size_t nameSize,
               char16_t* extension, size_t extensionSize) {
  if (folder && folderSize) folder[0] = 0;
  if (name && nameSize) name[0] = 0;
  if (extension && extensionSize) extension[0] = 0;
  if (!path) return;
  const size_t n = textLength(path);
  size_t nameStart = 0;
  for (size_t i = 0; i < n; ++i) {
    // A colon counts only as the second unit: "c:a.txt" gives folder "c:" and name "a".
    if (path[i] == u'\\' || path[i] == u'/' || (i == 1 && path[i] == u':')) nameStart = i + 1;
  }
  size_t extStart = n;
  // Stopping at nameStart keeps a folder's dot out: "a.b/c" has no extension.
  for (size_t i = n; i > nameStart; --i) {
    if (path[i - 1] == u'.') {
      extStart = i - 1;
      break;
    }
  }
  copyRange(folder, folderSize, path, nameStart);
  copyRange(name, nameSize, path + nameStart, extStart - nameStart);
  copyRange(extension, extensionSize, path + extStart, n - extStart);
}

void splitPath(const char16_t* path, char16_t* folder, char16_t* name, char16_t* extension, size_t extensionSize) {
  splitPath(path, folder, kPathSize, name, kPathSize, extension, extensionSize);
}

uint32_t countBits(uint32_t value) {
  uint32_t n = 0;
  // Each round clears the lowest set bit: 12 goes to 8, then to 0, giving 2.
  for (; value; value &= value - 1) ++n;
  return n;
}

bool isPowerOfTwo(uint32_t value) { return (value & (value - 1)) == 0; }

size_t textLength(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

namespace {
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

int compareNoCase(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    const char16_t x = fold(*a), y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

bool equalNoCase(const char16_t* a, const char16_t* b) { return compareNoCase(a, b) == 0; }

}  // namespace core

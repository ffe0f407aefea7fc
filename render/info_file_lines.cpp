/*
 * Reads key=value text from a stream one line at a time and converts the values to numbers. A call
 * to next() must succeed before split() has a line to work on. The key is a copy, but the value
 * points into the line buffer, so it holds only until the following next().
 */
#include "render/info_file_lines.h"

#include <cstdlib>
#include <cstring>

#include "core/file_stream.h"

namespace render {

namespace {

bool isCut(char16_t c) { return c == u'\r' || c == u'\n' || c == u' ' || c == u'\t'; }

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The ASCII part of the value as narrow text, for the C number readers.
const char16_t* narrowed(const char16_t* value, char* out, size_t size) {
  size_t n = 0;
  const char16_t* p = value;
  // A character outside ASCII becomes '?', which ends a number; one place is kept for the closing
  // zero.
  for (; *p && n + 1 < size; ++p) out[n++] = *p < 0x80 ? static_cast<char>(*p) : '?';
  out[n] = 0;
  return p;
}

}  // namespace

bool InfoFileLines::next() {
  while (stream_ && stream_->readFileStreamLine(line_, kLineUnits)) {
    size_t length = 0;
    while (line_[length]) ++length;
    while (length > 0 && isCut(line_[length - 1])) line_[--length] = 0;
    if (length == 0) continue;
    // Only trailing blanks were cut, so an indented "//" line is still returned.
    if (line_[0] == u'/' && line_[1] == u'/') continue;
    return true;
  }
  // Emptying the line makes a later split() fail instead of repeating old data.
  line_[0] = 0;
  return false;
}

bool InfoFileLines::split(const char16_t** key, const char16_t** value) {
  size_t i = 0;
  while (line_[i] && line_[i] != u'=') {
    key_[i] = line_[i];
    ++i;
  }
  if (!line_[i]) return false;
  key_[i] = 0;
  *key = key_;
  *value = line_ + i + 1;
  return true;
}

int32_t infoInt(const char16_t* value) {
  char text[64];
  narrowed(value, text, sizeof text);
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<int32_t>(v);
}

float infoFloat(const char16_t* value) {
  char text[64];
  narrowed(value, text, sizeof text);
  return std::strtof(text, nullptr);
}

void infoColour(const char16_t* value, float* rgb) {
  char text[256];
  narrowed(value, text, sizeof text);
  const char* p = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // Blanks may follow a comma but not precede it: "1, 2,3" sets all three, "1 ,2,3" only the
      // first.
      if (*p != ',') return;
      ++p;
    }
    while (isBlank(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) return;
    rgb[i] = v;
    p = end;
  }
}

}  // namespace render

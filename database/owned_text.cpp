/*
 * Owns zero-terminated buffers made with new[]. Assignments and the destructor free them through
 * reset(), which leaves null behind, so calling it twice is harmless.
 */
#include "database/owned_text.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace database {

namespace {

char16_t* duplicateNonEmpty(const char16_t* text) {
  if (!text || !*text) return nullptr;
  const size_t length = core::textLength(text);
  char16_t* copy = new char16_t[length + 1];
  // The extra unit is the terminator: "abc" copies four units.
  std::copy(text, text + length + 1, copy);
  return copy;
}

}  // namespace

OwnedText::OwnedText(const OwnedText& other) : text_(duplicateNonEmpty(other.text_)) {}

OwnedText& OwnedText::operator=(const OwnedText& other) {
  // Without this test, reset() would free the text about to be copied.
  if (this != &other) {
    reset();
    text_ = duplicateNonEmpty(other.text_);
  }
  return *this;
}

OwnedText::OwnedText(OwnedText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }

OwnedText& OwnedText::operator=(OwnedText&& other) noexcept {
  if (this != &other) {
    reset();
    text_ = other.text_;
    other.text_ = nullptr;
  }
  return *this;
}

OwnedText::~OwnedText() { reset(); }

void OwnedText::assign(const char16_t* text, size_t length) {
  // The source may point into the old text: copy before freeing.
  char16_t* copy = new char16_t[length + 1];
  // With a zero length `text` is not read, so it may be null; the one-unit buffer still makes a
  // text.
  if (length) std::copy(text, text + length, copy);
  copy[length] = 0;
  reset();
  text_ = copy;
}

void OwnedText::assign(const char16_t* text) {
  if (!text) {
    reset();
    return;
  }
  assign(text, core::textLength(text));
}

void OwnedText::reset() {
  delete[] text_;
  text_ = nullptr;
}

}  // namespace database

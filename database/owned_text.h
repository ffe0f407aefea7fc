#pragma once
// A wide text owned by one database record: a zero-terminated buffer of its
// own, or none. Copies never share storage, and a copy of an empty text is
// none, so records copied from a template hold only texts with content.
#include <cstddef>

namespace database {

class OwnedText {
 public:
  OwnedText() = default;
  OwnedText(const OwnedText& other);
  OwnedText& operator=(const OwnedText& other);
  OwnedText(OwnedText&& other) noexcept;
  OwnedText& operator=(OwnedText&& other) noexcept;
  ~OwnedText();

  // The text, or null when there is none.
  const char16_t* get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }

  // Frees the old text, then keeps a copy of the first `length` units of
  // `text` (zero units keep an empty text, which is still a text).
  void assign(const char16_t* text, size_t length);
  // The same for a whole zero-terminated text; null leaves none.
  void assign(const char16_t* text);
  void reset();

 private:
  char16_t* text_ = nullptr;
};

}  // namespace database

#pragma once
// A one-line text field (kind 3); its text is a 256-character buffer.
#include "ui/control.h"

namespace ui {

// A masked field shows one star a character, at most this many.
constexpr size_t kMaxMaskStars = 70;
// Typing stops once the text has this many characters.
constexpr size_t kEditTypingLimit = 253;

class EditBox : public Control {
 public:
  EditBox() {
    fixedText = 1;
    textCapacity = kFixedTextCapacity;
  }
  ~EditBox() override;
  bool init(uint16_t id, uint32_t kind, uint32_t style, const ControlRect& rect, const char16_t* text,
            const char16_t* tooltip, Screen* screen) override;
  bool draw(const float* screenColour) override;
  void clearText() override { text.clear(); }
  virtual void setBufferText(const char16_t* t);

  // Appends the character when the field's rules accept it.
  void typeChar(char16_t c);
  void backspace();
  void setEditBackground(const char16_t* name);
  // The text as drawn: stars for a masked field.
  std::u16string shownText() const;

  uint8_t maskInput = 0;
  uint8_t alphanumericOnly = 0;
  uint8_t numericOnly = 0;
  uint8_t caretVisible = 1;
  int32_t maxLength = -1;
  int32_t inset = 0;
  render::TextureHandle backgroundTexture = -1;
  float texU = 1.0f, texV = 1.0f;
};

}  // namespace ui

#pragma once
// Push buttons (kind 1) and check buttons (kind 2).
#include <string>

#include "ui/control.h"

namespace ui {

class Button : public Control {
 public:
  Button() { font = 2; }
  ~Button() override;
  bool init(uint16_t id, uint32_t kind, uint32_t style, const ControlRect& rect, const char16_t* text,
            const char16_t* tooltip, Screen* screen) override;
  bool draw(const float* screenColour) override;

  // Releases the old textures; with both names given acquires both (the
  // pressed one only when the normal one is valid).
  void setButtonTextures(const char16_t* normalName, const char16_t* pressedName);

  uint8_t pressed = 0;
  uint8_t outlineWhenPressed = 0;
  uint32_t buttonType = 0;
  float texU = 1.0f, texV = 1.0f;
  std::u16string normalTextureName, pressedTextureName;
  render::TextureHandle normalTexture = -1, pressedTexture = -1;
  const char16_t* initialNormalName = nullptr;
  const char16_t* initialPressedName = nullptr;

 private:
  void releaseTextures();
};

// Marks the button pressed and plays the button-push sound.
void pressButton(Button* button);

}  // namespace ui

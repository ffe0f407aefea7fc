/*
 * Draws a button from a pair of textures, one for the normal and one for the pressed state, and
 * owns both handles until they are replaced or the button is destroyed. init chooses the pictures
 * from buttonType, so that field must be set beforehand.
 */
#include "ui/button.h"

#include "audio/ui_sound_table.h"
#include "render/font_cache.h"
#include "render/texture_manager.h"

namespace ui {

Button::~Button() { releaseTextures(); }

void Button::releaseTextures() {
  render::releaseTexture(&normalTexture);
  render::releaseTexture(&pressedTexture);
  normalTextureName.clear();
  pressedTextureName.clear();
}

bool Button::init(uint16_t newId, uint32_t newKind, uint32_t newStyle, const ControlRect& r, const char16_t* newText,
                  const char16_t* newTooltip, Screen* owner) {
  Control::init(newId, newKind, newStyle, r, newText, newTooltip, owner);
  if (buttonType == 0) {
    initialNormalName = u"ui-button.tex";
    initialPressedName = u"ui-button.tex";
  } else {
    font = 2;
    initialNormalName = u"ui-radiobuttonunchecked.tex";
    initialPressedName = u"ui-radiobuttonchecked.tex";
  }
  setButtonTextures(initialNormalName, initialPressedName);
  // Must follow setButtonTextures, which resets both factors to 1.
  if (buttonType == 0) {
    // The button picture fills 255 x 146 texels of its 256 x 256 texture.
    texU = 0.99609375f;
    // 255 / 256 = 0.99609375 and 146 / 256 = 0.5703125.
    texV = 0.5703125f;
  }
  return true;
}

void Button::setButtonTextures(const char16_t* normalName, const char16_t* pressedName) {
  texU = 1.0f;
  texV = 1.0f;
  releaseTextures();
  // A null for either name leaves the button with both names empty, the old textures having been
  // released already.
  if (!normalName || !pressedName) return;
  normalTextureName = normalName;
  pressedTextureName = pressedName;
  normalTexture = render::acquireFullBrightTexture(normalName);
  // The pressed picture is acquired only when the normal one was, -1 meaning no texture.
  if (normalTexture != -1) pressedTexture = render::acquireFullBrightTexture(pressedName);
}

bool Button::draw(const float* screenColour) {
  if (hidden) return true;
  updateAlphas(screenColour);
  const char16_t* shown = text.empty() ? nullptr : text.c_str();
  if (pressed) {
    bool ok = drawControlQuad(rect(), style, shown, pressedTexture, font, textColour, texU, texV, pictureColour, false);
    if (outlineWhenPressed) {
      const float red[4] = {1, 0, 0, 1};
      // The outline call stands first so that it runs even when the quad failed.
      ok = drawControlOutline(rect(), red) && ok;
    }
    return ok;
  }
  if (buttonType == 1 && style != 0) {
    // The box is a square as wide as the control is high, at the right end: with left 0, right 200
    // and height 20, the label gets 0 to 180 and the box 180 to 200.
    const int32_t side = bottom - top;
    const ControlRect label{left, top, right - side, bottom};
    drawOwnText(label, 1, false, nullptr);
    const ControlRect box{right - side, top, right, bottom};
    return drawControlQuad(box, 0, nullptr, normalTexture, font, textColour, texU, texV, pictureColour, false);
  }
  return drawControlQuad(rect(), style, shown, normalTexture, font, textColour, texU, texV, pictureColour, false);
}

void pressButton(Button* button) {
  if (!button) return;
  button->pressed = 1;
  audio::playUiSound(audio::kUiButtonPush);
}

// The cast is unchecked, so kinds 1 and 2 must be used only for Button objects.
Button* asButton(Control* c) { return c && (c->kind == 1 || c->kind == 2) ? static_cast<Button*>(c) : nullptr; }

}  // namespace ui

#pragma once
// Pictures, labels and unit views (kinds 6, 7, 8, 9, 11 and 12).
#include "ui/control.h"

namespace ui {

class PictureControl : public Control {
 public:
  PictureControl();
  ~PictureControl() override;
  bool init(uint16_t id, uint32_t kind, uint32_t style, const ControlRect& rect, const char16_t* text,
            const char16_t* tooltip, Screen* screen) override;
  bool draw(const float* screenColour) override;

  // Acquires the named texture; answers whether it is valid.
  bool setTexture(const char16_t* name);
  // Keeps a handle without taking a reference.
  void adoptTextureHandle(render::TextureHandle handle, bool releaseOld);
  // The texture with one more reference for the caller, -1 when none.
  void copyTextureHandle(render::TextureHandle* out);
  // Whether the picture itself is drawn (rather than only the text).
  bool drawsPicture() const;

  uint8_t notDrawn = 0;
  uint8_t modelView = 0;
  uint8_t pictureOnlyWithoutText = 1;
  uint8_t isUnitView = 0;
  uint8_t viewBackground = 1;
  uint8_t outlined = 0;
  uint8_t noPicture = 0;
  uint8_t textShadow = 1;
  uint8_t lowerTextureHalf = 0;
  float texU = 1.0f, texV = 1.0f;
  float modelScale = 0.5f;
  int32_t textInset = 0;
  int32_t unit = -1;
  render::TextureHandle texture = -1;
  float shadowColour[4] = {0, 0, 0.5f, 1};
  uint8_t fixedAlpha = 0;
  float fixedAlphaValue = 0.0f;
};

}  // namespace ui

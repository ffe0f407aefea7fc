/*
 * Draws a textured rectangle, its text or both, and owns one reference to the texture it shows.
 * The flags set when the control is created decide which parts draw takes. Each way of changing
 * the texture has its own rule for the reference, and the destructor gives back whatever handle is
 * held at the end.
 */
#include "ui/picture_control.h"

#include "render/light_set.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace ui {

// The first picture puts the light of the interface's model views in.
PictureControl::PictureControl() { render::addInterfaceLight(); }

PictureControl::~PictureControl() { render::releaseTexture(&texture); }

bool PictureControl::init(uint16_t newId, uint32_t newKind, uint32_t newStyle, const ControlRect& r,
                          const char16_t* newText, const char16_t* newTooltip, Screen* owner) {
  Control::init(newId, newKind, newStyle, r, newText, newTooltip, owner);
  setTexture(u"ui-staticbackground.tex");
  return true;
}

bool PictureControl::setTexture(const char16_t* name) {
  if (!name || !*name) return false;
  // The new texture is acquired before the old one is released. When both are the same, the count
  // goes from 1 to 2 and back to 1, so a texture in use is never dropped and loaded again. A null
  // or empty name leaves the current texture in place.
  render::TextureHandle fresh = render::acquireFullBrightTexture(name);
  if (fresh == texture) {
    render::releaseTexture(&fresh);
  } else {
    render::releaseTexture(&texture);
    texture = fresh;
  }
  return texture != -1;
}

void PictureControl::adoptTextureHandle(render::TextureHandle handle, bool releaseOld) {
  if (releaseOld) render::releaseTexture(&texture);
  // The destructor will release this handle, so the caller's reference passes to the control. With
  // releaseOld false, the old handle's reference stays for the caller to settle.
  texture = handle;
}

void PictureControl::copyTextureHandle(render::TextureHandle* out) {
  if (!out) return;
  *out = -1;
  render::TextureRecord* record = render::textureAt(texture);
  if (!record) return;
  ++record->references;
  *out = texture;
}

// With pictureOnlyWithoutText set, style 0 alone brings the picture; otherwise noPicture decides
// and the style does not matter.
bool PictureControl::drawsPicture() const { return pictureOnlyWithoutText ? style == 0 : noPicture == 0; }

bool PictureControl::draw(const float* screenColour) {
  if (hidden || notDrawn) return true;
  // A fixed alpha ignores the screen's fade. Otherwise the two multiply: a control at 0.8 on a
  // screen at 0.5 is drawn at 0.4.
  const float a = fixedAlpha ? fixedAlphaValue : alpha * (screenColour ? screenColour[3] : 1.0f);
  textColour[3] = a;
  pictureColour[3] = a;
  shadowColour[3] = a;
  const ControlRect inner{left + textInset, top + textInset, right - textInset, bottom - textInset};
  if (isUnitView) {
    // Unit icons and models are drawn once units can draw themselves.
    return drawOwnText(inner, style, textShadow, shadowColour);
  }
  bool ok = true;
  if (drawsPicture()) {
    ok = drawControlQuad(rect(), 0, nullptr, texture, font, textColour, texU, texV, pictureColour,
                         lowerTextureHalf != 0);
  }
  if (outlined) {
    const float red[4] = {1, 0, 0, 1};
    drawControlOutline(rect(), red);
  }
  drawOwnText(inner, style, textShadow, shadowColour);
  return ok;
}

// The cast relies on createControl building a PictureControl for exactly these kinds, so a new
// picture kind has to be added in both places.
PictureControl* asPicture(Control* c) {
  if (!c) return nullptr;
  switch (c->kind) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12: return static_cast<PictureControl*>(c);
    default: return nullptr;
  }
}

}  // namespace ui

/*
 * Keeps one line of typed text, filters characters as they arrive and draws the line over a
 * background picture with a caret behind it. The owning screen feeds typeChar and backspace; draw
 * works from shownText, so masking changes the picture and not the stored text. The box holds one
 * texture handle, released before each replacement and at destruction.
 */
#include "ui/edit_box.h"

#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"

namespace ui {

EditBox::~EditBox() { render::releaseTexture(&backgroundTexture); }

bool EditBox::init(uint16_t newId, uint32_t newKind, uint32_t newStyle, const ControlRect& r, const char16_t* newText,
                   const char16_t* newTooltip, Screen* owner) {
  Control::init(newId, newKind, newStyle, r, newText, newTooltip, owner);
  render::releaseTexture(&backgroundTexture);
  backgroundTexture = render::acquireFullBrightTexture(u"ui-staticbackground.tex");
  // A fresh, empty buffer: the record's text is not the field's content.
  text.clear();
  return true;
}

void EditBox::setBufferText(const char16_t* t) {
  // Cleared first because setText refuses empty text: without this, setting an empty string would
  // keep the old content.
  text.clear();
  if (t && *t) setText(t, -1);
}

void EditBox::typeChar(char16_t c) {
  // A negative maxLength means no limit of its own and 0 refuses everything; with 16, the
  // seventeenth character is dropped. The typing limit below holds in either case.
  if (maxLength > -1 && text.size() >= static_cast<size_t>(maxLength)) return;
  if (text.size() >= kEditTypingLimit) return;
  const bool digit = c >= u'0' && c <= u'9';
  const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (alphanumericOnly && !(digit || letter)) return;
  // Only the character is checked, not its place, so "1-2" gets through. With both filters on,
  // only digits pass.
  if (numericOnly && !(digit || c == u'-' || c == u'+' || c == u'.')) return;
  text.push_back(c);
}

void EditBox::backspace() {
  // Calling pop_back on an empty string is undefined, hence the test.
  if (!text.empty()) text.pop_back();
}

void EditBox::setEditBackground(const char16_t* name) {
  if (!name || !*name) return;
  render::releaseTexture(&backgroundTexture);
  backgroundTexture = render::acquireFullBrightTexture(name);
}

std::u16string EditBox::shownText() const {
  if (!maskInput) return text;
  return std::u16string(std::min(text.size(), kMaxMaskStars), u'*');
}

bool EditBox::draw(const float* screenColour) {
  if (hidden) return true;
  updateAlphas(screenColour);
  const render::TextRect inner{left + inset, top + inset, right - inset, bottom - inset};
  const std::u16string shown = shownText();
  render::TextRect measured = inner;
  // Empty text is measured as well, since the caret takes its place from the result.
  render::gFontCache().measureText(inner, static_cast<int32_t>(style), static_cast<int32_t>(font), shown.c_str(),
                                   &measured, false);
  // The background goes first, or it would cover the text.
  drawControlQuad(rect(), 0, nullptr, backgroundTexture, font, textColour, texU, texV, pictureColour, false);
  if (!shown.empty()) {
    render::gFontCache().drawText(measured, static_cast<int32_t>(style), static_cast<int32_t>(font), shown.c_str(),
                                  textColour, false, nullptr);
  }
  if (caretVisible && render::gRenderer) {
    const float black[4] = {0, 0, 0, 1};
    // The caret stands 2 to the right of the measured text: a right edge of 140 puts it at 142.
    const float x = static_cast<float>(measured.right + 2);
    const float from[3] = {x, static_cast<float>(measured.top + 1), 0};
    const float to[3] = {x, static_cast<float>(measured.bottom - 1), 0};
    render::gRenderer->drawScreenLine(from, to, black, 1.0f, 1.0f);
  }
  return true;
}

// The cast is unchecked, so kind 3 must be given only to controls that really are edit boxes.
EditBox* asEditBox(Control* c) { return c && c->kind == 3 ? static_cast<EditBox*>(c) : nullptr; }

}  // namespace ui

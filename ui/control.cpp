/*
 * Holds the state screen controls share and gives the default drawing, hit testing and text
 * handling that derived controls override. Drawing first folds the screen's alpha into the
 * control's colours, then hands the text to the font cache. The number setters format into a
 * narrow buffer, widen it and go through the virtual setText, so an override sees those values
 * too. The free helpers at the end draw through the global renderer and return false while there
 * is none.
 */
#include "ui/control.h"

#include <cstdio>

#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "ui/interface_clock.h"

namespace ui {

namespace {

std::u16string narrowToWide(const char* s) {
  std::u16string out;
  // Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9 where
  // char is signed.
  for (; *s; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return out;
}

// A negative count takes the whole text and a capacity of 0 sets no limit; otherwise the smaller
// limit wins. Six characters with count 5 and capacity 4 give four. The text must not be null.
std::u16string firstChars(const char16_t* text, int32_t count, size_t capacity) {
  std::u16string_view v(text);
  if (count >= 0 && static_cast<size_t>(count) < v.size()) v = v.substr(0, static_cast<size_t>(count));
  if (capacity && v.size() > capacity) v = v.substr(0, capacity);
  return std::u16string(v);
}

}  // namespace

bool Control::init(uint16_t newId, uint32_t newKind, uint32_t newStyle, const ControlRect& r, const char16_t* newText,
                   const char16_t* newTooltip, Screen* owner) {
  id = newId;
  kind = newKind;
  style = newStyle;
  left = r.left;
  top = r.top;
  right = r.right;
  bottom = r.bottom;
  screen = owner;
  // The limit holds only in fixed mode, so setFixedTextBuffers must run before init; run
  // afterwards it would clear both texts.
  const size_t cap = fixedText ? textCapacity : 0;
  text = newText ? firstChars(newText, -1, cap) : std::u16string();
  tooltip = newTooltip ? firstChars(newTooltip, -1, cap) : std::u16string();
  userValue = -1;
  return true;
}

void Control::updateAlphas(const float* screenColour) {
  // The two alphas multiply: 0.5 on the control and 0.5 on the screen draw at 0.25. A null screen
  // colour counts as opaque.
  const float a = alpha * (screenColour ? screenColour[3] : 1.0f);
  textColour[3] = a;
  pictureColour[3] = a;
}

bool Control::drawOwnText(const ControlRect& r, uint32_t layout, bool shadow, const float* shadowColour) {
  // Having nothing to draw counts as success, so false is left to mean that the font cache failed.
  if (text.empty() || layout == 0) return true;
  return render::gFontCache().drawText({r.left, r.top, r.right, r.bottom}, static_cast<int32_t>(layout),
                                       static_cast<int32_t>(font), text.c_str(), textColour, shadow, shadowColour);
}

bool Control::draw(const float* screenColour) {
  if (hidden) return true;
  updateAlphas(screenColour);
  return drawOwnText(rect(), style, false, nullptr);
}

bool Control::hitTest(ControlPoint p, bool force) {
  if (disabled && !force) return false;
  // Both edges belong to the control: left 10 and right 20 cover 11 columns. Being hidden is not
  // looked at here, only being disabled.
  return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool Control::clickTest(ControlPoint p, bool force) {
  const float now = gInterfaceClock().now;
  // Force does not lift this guard. Only an accepted click restarts the interval: after one at
  // 5.00, a click at 5.05 is refused and one at 5.12 passes.
  if (now - lastClickTime < kClickGuardSeconds) return false;
  if (disabled && !force) return false;
  if (!(left <= p.x && p.x <= right && top <= p.y && p.y <= bottom)) return false;
  lastClickTime = now;
  return true;
}

void Control::setValueHex(uint32_t value) {
  char buf[kFixedTextCapacity + 1];
  std::snprintf(buf, sizeof buf, "0x%X", value);
  setText(narrowToWide(buf).c_str(), -1);
}

void Control::setValueUnsigned(uint32_t value) {
  char buf[kFixedTextCapacity + 1];
  std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(value));
  setText(narrowToWide(buf).c_str(), -1);
}

void Control::setValueSigned(int32_t value) {
  char buf[kFixedTextCapacity + 1];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(value));
  setText(narrowToWide(buf).c_str(), -1);
}

void Control::setValueFloat(float value) {
  char buf[kFixedTextCapacity + 1];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value));
  setText(narrowToWide(buf).c_str(), -1);
}

bool Control::setText(const char16_t* newText, int32_t count) {
  // Null or empty text is refused and the old text stays; emptying a control takes clearText.
  if (!newText || !*newText) return false;
  text = firstChars(newText, count, fixedText ? textCapacity : 0);
  return true;
}

bool Control::appendText(const char16_t* more, int32_t count) {
  if (!more || !*more) return false;
  std::u16string joined = text + firstChars(more, count, 0);
  // The limit applies to the joined text: 250 characters plus 10 more end at 256.
  if (fixedText && joined.size() > textCapacity) joined.resize(textCapacity);
  text = std::move(joined);
  return true;
}

bool Control::onKey(void*, uint32_t, uintptr_t, intptr_t) { return false; }
bool Control::onMouse(uint32_t, ControlPoint) { return false; }

void Control::setRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
}

void Control::clearText() { text.clear(); }

void Control::setHiddenDisabled(bool hide, bool disable) {
  hidden = hide;
  // A locked control keeps its disabled flag whatever is asked, while its hidden flag still
  // changes.
  if (!locked) disabled = disable;
}

void Control::setFixedTextBuffers(bool on) {
  text.clear();
  tooltip.clear();
  fixedText = on;
  textCapacity = on ? kFixedTextCapacity : 0;
}

void Control::setTooltip(const char16_t* t) { tooltip = t ? t : u""; }

bool compareControlText(const Control* a, const Control* b) {
  // Two empty texts compare false both ways, as a sort predicate needs. Below, only A to Z are
  // folded, and a text that is the start of another sorts before it.
  if (a->text.empty() || b->text.empty()) return a->text.empty() && !b->text.empty();
  auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
  const size_t n = std::min(a->text.size(), b->text.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = lower(a->text[i]), y = lower(b->text[i]);
    if (x != y) return x < y;
  }
  return a->text.size() < b->text.size();
}

bool drawControlQuad(const ControlRect& r, uint32_t layout, const char16_t* text, render::TextureHandle texture,
                     uint32_t font, const float* textColour, float u, float v, const float* quadColour, bool flip) {
  if (!render::gRenderer) return false;
  const int32_t rc[4] = {r.left, r.top, r.right, r.bottom};
  return render::gRenderer->drawScreenQuad(rc, static_cast<int32_t>(layout), text, texture, static_cast<int32_t>(font),
                                           textColour, u, v, quadColour, flip, nullptr, nullptr);
}

bool drawControlOutline(const ControlRect& r, const float* colour) {
  if (!render::gRenderer) return false;
  const float pts[4][2] = {{float(r.left), float(r.top)},
                           {float(r.right), float(r.top)},
                           {float(r.right), float(r.bottom)},
                           {float(r.left), float(r.bottom)}};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    // The modulo closes the outline: side 3 runs from corner 3 back to corner 0.
    const float from[3] = {pts[i][0], pts[i][1], 0}, to[3] = {pts[(i + 1) % 4][0], pts[(i + 1) % 4][1], 0};
    // The draw call stands left of the && so that one failed side does not skip the rest.
    ok = render::gRenderer->drawScreenLine(from, to, colour, 1.0f, 1.0f) && ok;
  }
  return ok;
}

}  // namespace ui

/*
 * Builds a screen's controls from a layout table and carries the screen through opening, fading,
 * drawing and closing. A subclass supplies the table through describe; createFromLayout makes the
 * controls and layout() fits them to the configured resolution. open and beginClose only start a
 * fade, while draw advances it each frame and asks the screen manager for the final removal.
 * hoverTime grows in update, is reset by mouse input and decides when a tooltip appears.
 */
#include "ui/screen.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/process_globals.h"
#include "platform/window/window_layer.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/interface_clock.h"
#include "ui/list_box.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

// Answers null for an unknown kind or a failed init, and the caller then gives up the whole
// screen.
std::unique_ptr<Control> createControl(uint16_t controlId, uint32_t kind, uint32_t style, const ControlRect& rect,
                                       const char16_t* text, const char16_t* tooltip, Screen* screen) {
  std::unique_ptr<Control> c;
  switch (kind) {
    case 1: c = std::make_unique<Button>(); break;
    case 2: {
      auto b = std::make_unique<Button>();
      b->buttonType = 1;
      c = std::move(b);
      break;
    }
    case 3: c = std::make_unique<EditBox>(); break;
    case 5: c = std::make_unique<ListBox>(); break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12: {
      auto p = std::make_unique<PictureControl>();
      // These flags feed drawsPicture: kinds 6 and 9 show their picture whatever the style, kinds
      // 7 and 8 only with style 0, and kind 12 shows text alone.
      if (kind == 6 || kind == 9) p->pictureOnlyWithoutText = 0;
      if (kind == 8) p->setFixedTextBuffers(true);
      if (kind == 9) p->locked = 1, p->disabled = 1;
      if (kind == 11) p->isUnitView = 1;
      if (kind == 12) p->noPicture = 1, p->pictureOnlyWithoutText = 0;
      c = std::move(p);
      break;
    }
    default: return nullptr;
  }
  if (!c->init(controlId, kind, style, rect, text, tooltip, screen)) return nullptr;
  return c;
}

// Layout tables are written for 1024x768, and each axis scales by itself with fractions cut off.
// At 1280x960 both factors are 1.25, so 372,200,652,250 becomes 465,250,815,312.
ControlRect scaleLayoutRect(const LayoutRecord& r, int32_t width, int32_t height) {
  const float sx = static_cast<float>(width) * (1.0f / 1024.0f);
  const float sy = static_cast<float>(height) * 0.0013020834f;
  return {static_cast<int32_t>(static_cast<float>(r.left) * sx), static_cast<int32_t>(static_cast<float>(r.top) * sy),
          static_cast<int32_t>(static_cast<float>(r.right) * sx),
          static_cast<int32_t>(static_cast<float>(r.bottom) * sy)};
}

ControlPoint screenCentre() {
  return {core::gConfig().getConfigInt(cfg::kWidth) / 2, core::gConfig().getConfigInt(cfg::kHeight) / 2};
}

// Moves the box left or up without changing its size, until its last edge lies inside the screen.
// With a width of 1024, a right edge of 1100 moves by 77 to 1023.
ControlRect placeTooltip(ControlRect m, int32_t w, int32_t h) {
  if (m.right >= w) {
    const int32_t d = m.right - w + 1;
    m.left -= d;
    m.right -= d;
  }
  if (m.bottom >= h) {
    const int32_t d = m.bottom - h + 1;
    m.top -= d;
    m.bottom -= d;
  }
  return m;
}

Screen::~Screen() { releaseControls(); }

void Screen::releaseControls() {
  render::releaseTexture(&backgroundTexture);
  render::releaseTexture(&tooltipTexture);
  controls.clear();
}

void Screen::destroy() {
  releaseControls();
  // With the flag down, the next open builds the controls anew.
  created = 0;
}

uint32_t Screen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = -1;
  if (outTable) *outTable = nullptr;
  return 0;
}

bool Screen::createFromLayout() {
  if (created) return true;
  // A build that stopped before leaves nothing behind: each build starts clean.
  controls.clear();
  // The table pointer is kept and read again by layout(), so the table must live as long as the
  // screen; static tables do.
  layoutCount = describe(&layoutId, &layoutTable);
  for (uint32_t i = 0; i < layoutCount; ++i) {
    const LayoutRecord& r = layoutTable[i];
    auto c = createControl(r.id, r.kind, r.style, {r.left, r.top, r.right, r.bottom}, r.text, r.tooltip, this);
    if (!c) {
      // One failed control discards those already made, and created stays 0 so that a later call
      // can try again.
      controls.clear();
      return false;
    }
    controls.push_back(std::move(c));
  }
  if (backgroundTexture == -1) backgroundTexture = render::acquireTexture(u"black.tex");
  if (tooltipTexture == -1) tooltipTexture = render::acquireTexture(u"transparentblack.tex");
  // Set before layout() is called, since an override may do nothing while the screen is not yet
  // created, as ProgressScreen's does.
  created = 1;
  layout();
  return true;
}

void Screen::layout() {
  if (layoutCount == 0 || !layoutTable) return;
  const int32_t w = core::gConfig().getConfigInt(cfg::kWidth), h = core::gConfig().getConfigInt(cfg::kHeight);
  for (uint32_t i = 0; i < layoutCount; ++i) {
    // Records are matched to controls by id and the first match wins, so ids must be unique within
    // a table.
    Control* c = findControl(layoutTable[i].id);
    if (!c) continue;
    const ControlRect r = scaleLayoutRect(layoutTable[i], w, h);
    c->setRect(r.left, r.top, r.right, r.bottom);
  }
}

Control* Screen::findControl(uint16_t controlId) const {
  for (const auto& c : controls)
    if (c->id == controlId) return c.get();
  return nullptr;
}

// The first control in table order wins where several overlap, although draw paints the later ones
// on top.
Control* Screen::controlAtPoint(ControlPoint p) const {
  for (const auto& c : controls)
    if (c->clickTest(p, false)) return c.get();
  return nullptr;
}

Control* Screen::controlUnderPoint(ControlPoint p) const {
  for (const auto& c : controls)
    if (c->hitTest(p, false)) return c.get();
  return nullptr;
}

bool Screen::onKey(void*, uint32_t, uintptr_t, intptr_t) { return fadeMode == kFadingOut ? false : modal != 0; }

bool Screen::onMouse(uint32_t, ControlPoint) {
  if (fadeMode == kFadingOut) return false;
  hoverTime = 0.0f;
  return modal != 0;
}

bool Screen::onEvent(uint32_t) { return fadeMode == kFadingOut ? false : modal != 0; }

void Screen::setText(const char16_t* text) {
  // The text goes to the first control of the table, so a screen that relies on this must list its
  // text control first.
  if (!controls.empty()) controls.front()->setText(text, -1);
}

void Screen::open() {
  if (!created) create();
  state = kScreenOpen;
  if (!noFade) {
    fadeMode = kFadingIn;
    // The alpha is not touched here; the next draw works it out from the timer.
    fadeTimer = kFadeSeconds;
  } else {
    fadeMode = kNoFade;
    fadeTimer = 0.0f;
    drawColour[3] = fullAlpha;
  }
  hoverTime = 0.0f;
  for (auto& c : controls) c->resetClickTime();
}

// An override can run twice for one fading close, once at the start and once when draw pops the
// finished screen, so its side effects must guard against repetition.
void Screen::beginClose() {
  state = kScreenClosing;
  if (!noFade || fadeOutOnClose) {
    fadeMode = kFadingOut;
    fadeTimer = kFadeSeconds;
  }
  for (auto& c : controls) c->screenClosing();
}

void Screen::update() { hoverTime += gInterfaceClock().realDelta; }

bool Screen::tooltipRect(ControlPoint cursor, const Control** which, ControlRect* out) const {
  if (noTooltips || hoverTime <= kTooltipDelay) return false;
  const Control* found = nullptr;
  for (const auto& c : controls) {
    // A control with id 0 gets no tooltip, even when it has the text for one.
    if (c->id != 0 && !c->tooltip.empty() && c->hitTest(cursor, false)) {
      found = c.get();
      break;
    }
  }
  if (!found) return false;
  const int32_t w = core::gConfig().getConfigInt(cfg::kWidth), h = core::gConfig().getConfigInt(cfg::kHeight);
  // The text may start 40 pixels below the cursor and reach to the right screen edge. If measuring
  // fails, this whole box is used: with the cursor at 500,700 on 1024x768 it is 500,740 to
  // 1024,760, which placeTooltip shifts left by one pixel.
  const render::TextRect in{cursor.x, cursor.y + 40, w, cursor.y + 60};
  render::TextRect m = in;
  if (!render::gFontCache().measureText(in, 1, 1, found->tooltip.c_str(), &m, false)) m = in;
  if (which) *which = found;
  if (out) *out = placeTooltip({m.left, m.top, m.right, m.bottom}, w, h);
  return true;
}

bool Screen::draw() {
  if (fadeTimer > 0.0f) {
    fadeTimer -= gInterfaceClock().realDelta;
    // The last step can take the timer below zero, and the limits keep the alpha within 0 and 1 on
    // that frame.
    if (fadeMode == kFadingIn) drawColour[3] = std::min(1.0f, 1.0f - fadeTimer * kFadeRate);
    else if (fadeMode == kFadingOut) drawColour[3] = std::max(0.0f, fadeTimer * kFadeRate);
  } else {
    if (fadeMode == kFadingOut) {
      gScreenManager().popScreen(id, true);
      // Returns at once because the screen has just been popped, and its controls are not to be
      // drawn after that.
      return true;
    }
    fadeMode = kNoFade;
    drawColour[3] = fullAlpha;
  }
  // Unit views light their units once units draw; until then no light set.
  for (auto& c : controls) c->draw(drawColour);

  if (noTooltips || hoverTime <= kTooltipDelay) return true;
  platform::Point pos{};
  if (!platform::win().getCursorPos(&pos)) return true;
  // The cursor comes in desktop coordinates, while controls are placed relative to the window, so
  // windowed mode needs the conversion.
  if (core::gConfig().getConfigInt(cfg::kWindow) != 0) platform::win().screenToClient(core::gMainWindow, &pos);
  // The renderer's offset works on a rectangle, so the cursor goes in as one with both corners on
  // the same point, and the first corner is read back.
  int32_t pr[4] = {pos.x, pos.y, pos.x, pos.y};
  if (render::gRenderer) render::gRenderer->offsetRectForScreenHeight(pr);
  const Control* tip = nullptr;
  ControlRect r;
  if (!tooltipRect({pr[0], pr[1]}, &tip, &r)) return true;
  const float white[4] = {1, 1, 1, 1}, shade[4] = {0, 0, 0, 0.7f};
  drawControlQuad(r, 1, tip->tooltip.c_str(), tooltipTexture, 1, white, 1.0f, 1.0f, shade, false);
  return true;
}

}  // namespace ui

/*
 * Supplies the steps of showing a tooltip: finding the cursor in interface coordinates, measuring
 * the text below it, moving the box inside the screen and drawing it. The steps share no state, so
 * a caller can replace one of them and keep the others.
 */
#include "ui/tooltip_box.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/process_globals.h"
#include "platform/window/window_layer.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"

namespace ui {

bool interfaceCursor(ControlPoint* out) {
  platform::Point pos{};
  if (!platform::win().getCursorPos(&pos)) return false;
  // The system gives the cursor in desktop coordinates, which must be made relative to the client
  // area when the game runs in a window.
  if (core::gConfig().getConfigInt(cfg::kWindow) != 0) platform::win().screenToClient(core::gMainWindow, &pos);
  int32_t pr[4] = {pos.x, pos.y, pos.x, pos.y};
  if (render::gRenderer) render::gRenderer->offsetRectForScreenHeight(pr);
  *out = {pr[0], pr[1]};
  return true;
}

ControlRect tooltipBoxRect(const char16_t* text, ControlPoint cursor, int32_t wrapRight) {
  const render::TextRect in{cursor.x, cursor.y + 40, wrapRight, cursor.y + 60};
  render::TextRect m = in;
  if (!render::gFontCache().measureText(in, 1, kTooltipFont, text, &m, false)) m = in;
  const core::ConfigTable& config = core::gConfig();
  return moveBoxInside({m.left - 2, m.top - 2, m.right + 2, m.bottom + 2}, config.getConfigInt(cfg::kWidth),
                       config.getConfigInt(cfg::kHeight));
}

ControlRect moveBoxInside(ControlRect box, int32_t width, int32_t height) {
  // With a width of 1024 and a right edge of 1030, d is 8 and the box ends at 1022, its size
  // unchanged. Only the right and bottom edges are tested.
  if (box.right > width) {
    const int32_t d = box.right - (width - 2);
    box.left -= d;
    box.right -= d;
  }
  if (box.bottom > height) {
    const int32_t d = box.bottom - (height - 2);
    box.top -= d;
    box.bottom -= d;
  }
  return box;
}

void drawTooltipBox(const ControlRect& box, const char16_t* text, render::TextureHandle texture, const float* tint) {
  if (!render::gRenderer) return;
  const float white[4] = {1, 1, 1, 1};
  drawControlQuad(box, 1, text, texture, kTooltipFont, white, 1.0f, 1.0f, tint, false);
}

}  // namespace ui

#pragma once
// The item and stat tooltip box of the character panel and the shop: placed
// below the cursor, measured in the tooltip font, kept inside the screen.
#include <string>

#include "render/renderer_types.h"
#include "ui/control.h"

namespace ui {

// The font cache holds fonts 0..3: the boxes use its small text font.
constexpr int32_t kTooltipFont = 1;

// The cursor in interface coordinates (client area, screen height offset); false when unknown.
bool interfaceCursor(ControlPoint* out);
// The box for the text at the cursor, wrapped at wrapRight, grown by 2 and
// moved to end 2 inside the configured Width and Height.
ControlRect tooltipBoxRect(const char16_t* text, ControlPoint cursor, int32_t wrapRight);
// A box past the right or bottom edge moved back to end 2 inside it.
ControlRect moveBoxInside(ControlRect box, int32_t width, int32_t height);
// White text over the texture tinted by the colour.
void drawTooltipBox(const ControlRect& box, const char16_t* text, render::TextureHandle texture, const float* tint);

}  // namespace ui

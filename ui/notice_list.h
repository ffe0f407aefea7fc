#pragma once
// The notice lines of the heads-up display.

namespace ui {

void addNotice(const char16_t* format, ...);
// Keeps the newest notices only.
void trimNotices();
void drawNotices();
// Game reset: frees every notice.
void clearNotices();

}  // namespace ui

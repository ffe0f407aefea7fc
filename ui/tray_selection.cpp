/*
 * Holds a wheel step until the next update applies it; wrap then brings the index back into range.
 */
#include "ui/tray_selection.h"

namespace ui {

void TraySelection::open() {
  sendSelection = 1;
  closeTimer = kTrayCloseSeconds;
}

void TraySelection::scroll(int32_t step) {
  sendSelection = 1;
  scrollStep = step;
}

bool TraySelection::update(float frameSeconds) {
  if (scrollStep == 0) {
    closeTimer -= frameSeconds;
  } else {
    closeTimer = kTrayCloseSeconds;
  }
  if (closeTimer < 0.0f) return true;
  if (scrollStep > 0) --selection;
  if (scrollStep < 0) ++selection;
  scrollStep = 0;
  return false;
}

void TraySelection::wrap(int32_t count) {
  shownCount = count;
  // With 3 items, 3 becomes 0 and -1 becomes 2.
  if (selection > count - 1) selection = 0;
  if (selection < 0) selection = count - 1;
}

// The count is halved in whole numbers: height 768 with 5 squares gives 384 - 96 = 288.
int32_t trayColumnTop(int32_t screenHeight, int32_t count) { return screenHeight / 2 - (count / 2) * kTraySquare; }

}  // namespace ui

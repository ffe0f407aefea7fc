// The quick-item tray's selection, wrap, close timer and column.
#include "ui/tray_selection.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

TEST(TraySelection, WheelTurnsMoveTheSelectionAndWrap) {
  struct Case {
    int32_t selection, step, count;
    int32_t after;
  };
  const Case cases[] = {
      {2, -1, 3, 0},                  // down from the last wraps to the first
      {0, 1, 3, 2},                   // up from the first wraps to the last
      {1, -120, 3, 2},                // any negative turn is one step down
      {1, 240, 3, 0},  {5, 0, 2, 0},  // fewer items than before: back to the first
  };
  for (const Case& c : cases) {
    TraySelection t;
    t.open();
    t.selection = c.selection;
    t.sendSelection = 0;
    t.scroll(c.step);
    EXPECT_EQ(t.sendSelection, 1);
    EXPECT_FALSE(t.update(0.1f));
    t.wrap(c.count);
    EXPECT_EQ(t.selection, c.after) << c.selection << " " << c.step << " of " << c.count;
    EXPECT_EQ(t.scrollStep, 0);
  }
}

TEST(TraySelection, ClosesAfterTenSecondsWithoutATurn) {
  TraySelection t;
  t.open();
  EXPECT_EQ(t.sendSelection, 1) << "the first selection is sent";
  int frames = 0;
  while (!t.update(0.25f)) {
    ++frames;
    if (frames == 30) t.scroll(1);  // 7.5 s in: the count starts again
    ASSERT_LT(frames, 200);
  }
  // The turn's frame restarts the count; 40 frames run it to 0 and the
  // next one passes it.
  EXPECT_EQ(frames, 30 + 1 + 40);
}

TEST(TraySelection, ColumnIsCentredOnTheScreensHeight) {
  EXPECT_EQ(trayColumnTop(768, 1), 384);
  EXPECT_EQ(trayColumnTop(768, 3), 336);
  EXPECT_EQ(trayColumnTop(768, 4), 288);
  EXPECT_EQ(trayColumnTop(600, 16), 300 - 8 * 48);
}

}  // namespace

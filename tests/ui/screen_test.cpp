// The base screen: layout scaling, building from a table, fades on real
// time, tooltips and the default input answers.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// The rectangles are in 1024 by 768 units, the size at which they come out unscaled. Only the
// first row has a tooltip text, which the tooltip test relies on.
const LayoutRecord kTable[] = {
    {1, 1, 3, 372, 200, 652, 250, u"Ok", u"Accept"},
    {2, 12, 1, 0, 0, 1023, 767, u"Title", nullptr},
    {3, 5, 1, 101, 77, 333, 501, nullptr, nullptr},
};
// A build from this table fails, which lets a test check that no controls are left behind.
const LayoutRecord kBrokenTable[] = {
    {1, 1, 3, 0, 0, 10, 10, u"Ok", nullptr},
    {2, 4, 1, 0, 0, 10, 10, nullptr, nullptr},
};

// Feeds the base screen a table of its own. Table and count can be changed between builds, so one
// object can fail a build and then succeed; count must match the number of rows in the table.
struct TableScreen : Screen {
  const LayoutRecord* table = kTable;
  uint32_t count = 3;
  uint32_t describe(int32_t* outId, const LayoutRecord** outTable) override {
    *outId = 40;
    *outTable = table;
    return count;
  }
};

using ScreenTest = ui_test::UiFixture;

TEST_F(ScreenTest, LayoutScalesAndTruncatesAtEachResolution) {
  struct Case {
    int32_t w, h;
    LayoutRecord record;
    ControlRect expected;
  };
  // Each edge is scaled on its own and the fraction dropped. At 1280 by 960, 250 becomes 312.5 and
  // so 312; at 800 wide, 101 becomes 78.9 and so 78. Negative values go towards zero: -10 at 640
  // wide is -6.25 and gives -6, where rounding down would give -7.
  const Case cases[] = {
      {1024, 768, {1, 1, 1, 372, 200, 652, 250, nullptr, nullptr}, {372, 200, 652, 250}},
      {1280, 960, {1, 1, 1, 372, 200, 652, 250, nullptr, nullptr}, {465, 250, 815, 312}},
      {800, 600, {1, 1, 1, 101, 77, 333, 501, nullptr, nullptr}, {78, 60, 260, 391}},
      {1920, 1080, {1, 1, 1, 1023, 767, 1023, 767, nullptr, nullptr}, {1918, 1078, 1918, 1078}},
      {640, 480, {1, 1, 1, -10, -7, 3, 5, nullptr, nullptr}, {-6, -4, 1, 3}},
  };
  for (const Case& c : cases) {
    const ControlRect r = scaleLayoutRect(c.record, c.w, c.h);
    EXPECT_EQ(r.left, c.expected.left) << c.w;
    EXPECT_EQ(r.top, c.expected.top) << c.w;
    EXPECT_EQ(r.right, c.expected.right) << c.w;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.w;
  }

  TableScreen s;
  s.layout();  // before the build there is nothing to lay out
  setResolution(1280, 960);
  s.open();
  ASSERT_TRUE(s.created);
  const Control* ok = s.findControl(1);
  EXPECT_EQ(ok->left, 465);
  EXPECT_EQ(ok->bottom, 312);
  setResolution(1024, 768);
  // Moves the controls already built to the new resolution, without building them again.
  s.layout();
  EXPECT_EQ(s.findControl(1)->left, 372);
  EXPECT_EQ(s.findControl(2)->right, 1023);
  EXPECT_EQ(s.layoutId, 40);
}

TEST_F(ScreenTest, BuildKeepsTableOrderAndAStoppedBuildLeavesNothing) {
  TableScreen s;
  ASSERT_TRUE(s.createFromLayout());
  ASSERT_EQ(s.controls.size(), 3u);
  EXPECT_EQ(s.controls[0]->id, 1);
  EXPECT_EQ(s.controls[2]->id, 3);
  EXPECT_EQ(s.findControl(9), nullptr);
  EXPECT_NE(s.backgroundTexture, -1);
  EXPECT_NE(s.tooltipTexture, -1);

  TableScreen broken;
  broken.table = kBrokenTable;
  broken.count = 2;
  EXPECT_FALSE(broken.createFromLayout());
  EXPECT_FALSE(broken.created);
  EXPECT_TRUE(broken.controls.empty()) << "the partial build is discarded";
  // The same object is used again, so anything left over from the failed build would show up as
  // extra controls.
  broken.table = kTable;
  broken.count = 3;
  broken.open();
  EXPECT_TRUE(broken.created);
  EXPECT_EQ(broken.controls.size(), 3u) << "a later build starts clean";

  // An empty text is ignored, so the label from the table stays.
  s.setText(u"");
  EXPECT_EQ(s.controls[0]->text, u"Ok");
  s.setText(u"Yes");
  EXPECT_EQ(s.controls[0]->text, u"Yes");
  s.destroy();
  EXPECT_TRUE(s.controls.empty());
  EXPECT_EQ(s.backgroundTexture, -1);
}

TEST_F(ScreenTest, FadeAlphaOnTheFirstFrameRunsOnRealTime) {
  struct Case {
    bool noFade;
    float frame;
    float alpha;
  };
  // The fade lasts 1.5 s and alpha is one minus the remaining time times two thirds. After a first
  // frame of 0.5 s, 1 s remains and alpha is about 0.33; after 0.02 s it is about 0.013.
  const Case cases[] = {{true, 0.02f, 1.0f},
                        {false, 0.02f, 1.0f - (1.5f - 0.02f) * 0.6666667f},
                        {false, 0.5f, 1.0f - (1.5f - 0.5f) * 0.6666667f}};
  for (const Case& c : cases) {
    TableScreen s;
    s.noFade = c.noFade;
    s.open();
    tick(c.frame);
    EXPECT_TRUE(s.draw());
    EXPECT_FLOAT_EQ(s.currentAlpha(), c.alpha) << c.frame;
  }
  TableScreen s;
  s.open();
  // Seventeen frames of 0.1 s make 1.7 s, past the end of the fade.
  for (int i = 0; i < 17; ++i) {
    tick(0.1f);
    s.draw();
  }
  EXPECT_EQ(s.fadeMode, kNoFade);
  EXPECT_FLOAT_EQ(s.currentAlpha(), 1.0f);
}

TEST_F(ScreenTest, DefaultInputAnswersModalExceptWhileFadingOut) {
  TableScreen s;
  s.modal = 1;
  s.open();
  s.hoverTime = 3.0f;
  EXPECT_TRUE(s.onMouse(0, {0, 0}));
  EXPECT_EQ(s.hoverTime, 0.0f);
  EXPECT_TRUE(s.onKey(nullptr, 0, 0, 0));
  EXPECT_TRUE(s.onEvent(0));
  // The screen is still modal here, but once it is closing its handlers answer false. Blocking the
  // screens below during the fade is left to the manager.
  s.beginClose();
  EXPECT_EQ(s.state, kScreenClosing);
  EXPECT_FALSE(s.onMouse(0, {0, 0}));
  EXPECT_FALSE(s.onKey(nullptr, 0, 0, 0));
  EXPECT_FALSE(s.onEvent(0));
  s.modal = 0;
  s.fadeMode = kNoFade;
  EXPECT_FALSE(s.onKey(nullptr, 0, 0, 0));
}

TEST_F(ScreenTest, TooltipWaitsATenthOfASecondAfterTheLastMouseEvent) {
  TableScreen s;
  s.noFade = 1;
  s.open();
  // Inside the first control, which spans 372 to 652 across and 200 to 250 down at this
  // resolution.
  const ControlPoint overOk{400, 220};
  const Control* which = nullptr;
  ControlRect r;
  tick(0.05f);
  s.update();
  EXPECT_FALSE(s.tooltipRect(overOk, &which, &r));
  // update() adds up the frame times: 0.05 s was too short, and 0.11 s passes the limit.
  tick(0.06f);
  s.update();
  ASSERT_TRUE(s.tooltipRect(overOk, &which, &r));
  EXPECT_EQ(which->id, 1);
  EXPECT_EQ(r.left, 400);
  // The box starts at the pointer's x and 40 below its y: 220 gives 260.
  EXPECT_EQ(r.top, 260);
  s.onMouse(0, overOk);
  EXPECT_FALSE(s.tooltipRect(overOk, &which, &r)) << "a mouse event restarts the wait";
  // The wait is over again, so the next two refusals come from the missing text and from
  // noTooltips, not from the time.
  tick(0.2f);
  s.update();
  EXPECT_FALSE(s.tooltipRect({10, 10}, &which, &r)) << "the title has no tooltip";
  s.noTooltips = 1;
  EXPECT_FALSE(s.tooltipRect(overOk, &which, &r));
}

TEST(TooltipPlacement, MovesInsideTheScreen) {
  struct Case {
    ControlRect measured, placed;
  };
  // The box keeps its size and is moved until its right edge is at most 1023 and its bottom at
  // most 767. The last row passes both: 1030 is 7 too far and 788 is 21 too far, so it moves to
  // 993, 747.
  const Case cases[] = {
      {{100, 100, 200, 120}, {100, 100, 200, 120}},    {{950, 100, 1024, 120}, {949, 100, 1023, 120}},
      {{900, 100, 1100, 120}, {823, 100, 1023, 120}},  {{100, 760, 200, 780}, {100, 747, 200, 767}},
      {{1000, 768, 1030, 788}, {993, 747, 1023, 767}},
  };
  for (const Case& c : cases) {
    const ControlRect p = placeTooltip(c.measured, 1024, 768);
    EXPECT_EQ(p.left, c.placed.left);
    EXPECT_EQ(p.top, c.placed.top);
    EXPECT_EQ(p.right, c.placed.right);
    EXPECT_EQ(p.bottom, c.placed.bottom);
  }
}

}  // namespace

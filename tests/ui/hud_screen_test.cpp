/*
 * Checks the HUD screen through the shared screen manager: which controls it builds, which start
 * hidden, and how text and health reach them. The manager hands out the same global HUD object
 * that gHudScreen returns, so calls on either affect one state. The tests create the screens, push
 * the HUD and then look controls up by id; the fixture destroys the screens before the base
 * teardown runs.
 */
#include "ui/hud_screen.h"

#include <gtest/gtest.h>

#include "core/error_report.h"
#include "tests/ui/ui_fixture.h"
#include "ui/screen_manager.h"

namespace {

using namespace ui;

struct HudScreenTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  void TearDown() override {
    m.destroyScreens();
    UiFixture::TearDown();
  }
};

TEST_F(HudScreenTest, SlotThreeBuildsTheWholeTableAndHidesWhatWaitsForState) {
  m.createScreens();
  auto* hud = dynamic_cast<HudScreen*>(m.screenById(kHudScreen));
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(&gHudScreen(), hud);
  m.pushScreen(kHudScreen);
  ASSERT_TRUE(hud->created);
  EXPECT_EQ(hud->controls.size(), kHudLayoutRecordCount);
  struct Case {
    uint16_t id;
    bool hidden;
    ControlRect rect;
  };
  // Rects are left, top, right, bottom: 313 spans x 0 to 64 and y 672 to 736, a 64 by 64 square.
  const Case cases[] = {
      {313, false, {0, 672, 64, 736}}, {344, false, {992, 736, 1024, 768}}, {352, false, {312, 696, 376, 760}},
      {329, true, {64, 384, 96, 416}}, {348, true, {928, 576, 960, 608}},   {311, true, {0, 1, 0, 1}},
      {56, true, {0, 1, 0, 1}},        {345, true, {0, 0, 148, 148}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Control* control = hud->findControl(c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->hidden != 0, c.hidden);
    const ControlRect r = control->rect();
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
  EXPECT_FALSE(hud->wantsCursor);
  EXPECT_FALSE(hud->modal);
}

TEST_F(HudScreenTest, AnAnnouncementMadeBeforeTheScreensExistIsShownOnItsLine) {
  // The text goes to the global HUD object before createScreens, so building the controls must not
  // drop it.
  gHudScreen().addHudAnnouncement(u"The Wizard's Keep");
  m.createScreens();
  m.pushScreen(kHudScreen);
  auto* hud = dynamic_cast<HudScreen*>(m.screenById(kHudScreen));
  ASSERT_NE(hud, nullptr);
  tick(0.1f);
  hud->update();
  hud->draw();
  EXPECT_EQ(hud->findControl(350)->text, u"The Wizard's Keep");
}

TEST_F(HudScreenTest, TheHoverNameAndBarFollowThePick) {
  m.createScreens();
  m.pushScreen(kHudScreen);
  HudScreen& hud = gHudScreen();
  hud.showHoverTargetName(u"Skeleton");
  hud.showHoverTargetHealth(0.5f);
  EXPECT_EQ(hud.findControl(323)->text, u"Skeleton");
  EXPECT_FALSE(hud.findControl(324)->hidden);
  // A null name empties the label, and a health of zero hides the bar.
  hud.showHoverTargetName(nullptr);
  hud.showHoverTargetHealth(0.0f);
  EXPECT_EQ(hud.findControl(323)->text, u"");
  EXPECT_TRUE(hud.findControl(324)->hidden);
}

}  // namespace

// The heads-up display's gauges and its announcement queue.
#include "ui/hud_gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/hud_announcements.h"

namespace {

using namespace ui;

TEST(HudGauges, OrbsNeverReachTheRim) {
  struct Case {
    float current, maximum;
    float display;
    int32_t cover;  // of a 64-pixel orb
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {120, 120, 0.94f, 4},       // full: the top 6% stays covered
      {200, 120, 0.94f, 4},       // above the maximum counts as full
      {0, 120, 0.06f, 60},        // empty: 94% covered
      {-5, 120, 0.06f, 60},       //
      {0, 0, 0.06f, 60},          // an empty pool is not a number
      {nan, 120, 0.06f, 60},      //
      {37.2f, 120, 0.3328f, 43},  // 0.31 pulled to the middle
  };
  for (const Case& c : cases) {
    const float d = orbDisplayValue(c.current, c.maximum);
    EXPECT_NEAR(d, c.display, 1e-5f) << c.current << "/" << c.maximum;
    EXPECT_EQ(orbCoverHeight(d, 64), c.cover) << c.current << "/" << c.maximum;
  }
  EXPECT_EQ(orbCoverHeight(1.0f, 64), 0) << "a full display value hides the cover";
}

TEST(HudGauges, ExperienceFillStaysWithinTheBar) {
  struct Case {
    uint32_t total, base, next;
    int32_t width;  // of a 300-pixel bar
  };
  const Case cases[] = {
      {150, 100, 300, 51},   // a quarter of the level: 0.17 of the bar
      {100, 100, 300, 0},    // at the level's base: empty
      {300, 100, 300, 204},  // the next level reached: 0.68
      {900, 100, 300, 204},  // beyond it: kept at 1
      {50, 100, 300, 0},     // below the base: empty, not a wrapped full bar
      {100, 100, 100, 204},  // a zero span: full, no division by zero
      {0, 0, 0, 204},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(experienceFillWidth(experienceDisplayValue(c.total, c.base, c.next), 300), c.width)
        << c.total << " " << c.base << " " << c.next;
  }
}

TEST(HudGauges, KnockoutCoverGrowsAsTheTimerRunsDown) {
  struct Case {
    float timer;
    int32_t cover;  // of a 32-pixel icon
  };
  const Case cases[] = {{10.0f, 0}, {15.0f, 0}, {5.0f, 16}, {2.5f, 24}, {0.0f, 32}, {-3.0f, 32}};
  for (const Case& c : cases) EXPECT_EQ(knockoutCoverHeight(c.timer, 32), c.cover) << c.timer;
}

TEST(HudGauges, HoverBarSpansTheCentredNameAndTwoPixelsEachSide) {
  struct Case {
    int32_t measured;
    float fraction;
    int32_t left, right;
  };
  const Case cases[] = {
      {100, 1.0f, 460, 564},  // 4 pixels wider than the name
      {101, 1.0f, 460, 564},  // 3 wider: the halving drops a pixel
      {100, 0.5f, 460, 512},
      {0, 1.0f, 510, 514},
  };
  for (const Case& c : cases) {
    const HoverBarSpan span = hoverBarSpan(c.measured, 1024, c.fraction);
    EXPECT_EQ(span.left, c.left) << c.measured << " " << c.fraction;
    EXPECT_EQ(span.right, c.right) << c.measured << " " << c.fraction;
  }
}

TEST(HudAnnouncements, EachShowsForTenSecondsInTurn) {
  HudAnnouncements a;
  a.update();
  EXPECT_EQ(a.shown(), u"") << "an empty queue shows nothing";
  a.add(u"one");
  a.add(u"two");
  a.add(u"three");
  std::vector<std::u16string> seen;
  std::vector<float> firstAlphas;
  // Eight frames a second, exact in binary: 48 frames shown, 32 fading out,
  // one that clears the line; the next starts in the frame after.
  for (int frame = 0; frame < 250; ++frame) {
    a.update();
    if (!a.shown().empty() && (seen.empty() || seen.back() != a.shown())) {
      seen.push_back(a.shown());
      EXPECT_EQ(frame, static_cast<int>(seen.size() - 1) * 81) << "10 s each and a frame between";
    }
    const std::optional<float> alpha = a.draw(0.125f);
    if (seen.size() == 1) firstAlphas.push_back(alpha ? *alpha : -1.0f);
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"one", u"two", u"three"}));
  EXPECT_EQ(a.shown(), u"");
  EXPECT_EQ(a.queued(), 0u);
  ASSERT_EQ(firstAlphas.size(), 81u);
  EXPECT_FLOAT_EQ(firstAlphas[0], 0.03125f) << "fading in";
  EXPECT_FLOAT_EQ(firstAlphas[15], 0.5f);
  EXPECT_EQ(firstAlphas[31], -1.0f) << "faded in after 4 s: the screen's alpha";
  EXPECT_FLOAT_EQ(firstAlphas[48], 0.96875f) << "fading out after 6 s";
  EXPECT_FLOAT_EQ(firstAlphas[63], 0.5f);
  EXPECT_EQ(firstAlphas[80], -1.0f) << "cleared";
}

}  // namespace

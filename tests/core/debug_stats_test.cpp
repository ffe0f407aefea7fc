// The overlay's frame-rate measure and page dispatch, with the time-stamp
// counter injected through the headless system layer.
#include "core/debug_stats.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/headless_world.h"

namespace {

// Stands in for the overlay's drawer and notes what the frame code asks of it. A test sets the
// time-stamp counter, runs core::drawDebugScreen once for each frame, then compares this record
// with the fields of the global stats. Setting suppressed makes the next frame see an overlay that
// must not be drawn.
struct RecordingDrawer : core::DebugOverlayDrawer {
  bool suppressed = false;
  int begins = 0, ends = 0;
  std::vector<int32_t> pages;
  // Taken during the callback because the frame zeroes drawCalls once the page is drawn; entry i
  // belongs to pages[i].
  std::vector<uint32_t> callsAtPage;  // drawCalls as each page saw them
  bool overlaySuppressed() override { return suppressed; }
  void beginOverlay(core::DebugStats&) override { ++begins; }
  void drawPage(int32_t page, const core::DebugStats& s) override {
    pages.push_back(page);
    callsAtPage.push_back(s.drawCalls);
  }
  void endOverlay(core::DebugStats&) override { ++ends; }
};

class DebugStatsTest : public testing_support::HeadlessTest {
 protected:
  RecordingDrawer drawer;
  // This is the process-wide object that drawDebugScreen updates, so a value set here is what the
  // next frame works with.
  core::DebugStats& stats = core::gDebugStats();
  void SetUp() override { core::installDebugOverlayDrawer(&drawer); }
  // The drawer is a member of the fixture, so the global pointer to it has to go before the
  // fixture is destroyed.
  void TearDown() override { core::installDebugOverlayDrawer(nullptr); }
  // The counter is set first because the frame reads it to find the ticks passed since the
  // previous frame.
  void frameAt(uint64_t tick) {
    system.timeStampCounter = tick;
    core::drawDebugScreen();
  }
};

TEST_F(DebugStatsTest, StartsWithOneTickASecondAndZeroes) {
  const core::DebugStats fresh;
  EXPECT_EQ(fresh.ticksPerSecond, 1u);
  EXPECT_EQ(fresh.page, 0);
  EXPECT_EQ(fresh.frameCount, 0u);
  EXPECT_EQ(fresh.fps, 0.0f);
  EXPECT_EQ(fresh.timings[50].total, 0u);
}

TEST_F(DebugStatsTest, MeasuresEveryFrameAlsoWithoutAPage) {
  // At 1000 ticks a second one tick is a millisecond: 5040 - 5000 = 40 ticks, so 1000 / 40 = 25
  // frames a second.
  stats.ticksPerSecond = 1000;
  frameAt(5000);
  EXPECT_EQ(stats.frameCount, 1u);
  EXPECT_EQ(stats.fps, 0.0f) << "the first frame has no previous tick";
  stats.drawVertices = 500;
  frameAt(5040);  // 40 ticks: 1/25 s
  EXPECT_EQ(stats.frameCount, 2u);
  EXPECT_FLOAT_EQ(stats.fps, 25.0f);
  EXPECT_FLOAT_EQ(stats.vertexRate, 12500.0f) << "500 vertices in 0.04 s";
  EXPECT_TRUE(drawer.pages.empty()) << "page 0 draws nothing";
  EXPECT_EQ(drawer.begins, 2);
  EXPECT_EQ(drawer.ends, 2) << "the lighting is handed over and back every frame";
}

TEST_F(DebugStatsTest, TwoEqualReadingsKeepTheLastRate) {
  stats.ticksPerSecond = 1000;
  frameAt(100);
  frameAt(150);
  ASSERT_FLOAT_EQ(stats.fps, 20.0f);
  // No ticks have passed, so there is nothing to divide by: the rate stays at 1000 / 50 = 20 while
  // the frame is still counted.
  frameAt(150);
  EXPECT_FLOAT_EQ(stats.fps, 20.0f);
  EXPECT_EQ(stats.frameCount, 3u);
}

TEST_F(DebugStatsTest, DrawsOnlyPagesOneToElevenAndClearsTheFrameFieldsAfter) {
  struct Case {
    int32_t page;
    bool drawn;
  };
  for (const Case c :
       {Case{-1, false}, Case{0, false}, Case{1, true}, Case{8, true}, Case{11, true}, Case{12, false}}) {
    drawer.pages.clear();
    drawer.callsAtPage.clear();
    stats.page = c.page;
    // Set again in each round, since the frame before cleared them; the checks below expect zeroes
    // for undrawn pages too.
    stats.drawCalls = 7;
    stats.roomsReloaded = 2;
    stats.timings[14].total = 99;
    stats.tooManyVertexLights = 1;
    // Adding 1 keeps page -1 from turning into a huge unsigned value; the ticks run 1000, 1010,
    // 1020, 1090, 1120, 1130, so time moves forward in each round.
    frameAt(1000 + static_cast<uint64_t>(c.page + 1) * 10);
    EXPECT_EQ(drawer.pages.size(), c.drawn ? 1u : 0u) << c.page;
    if (c.drawn) {
      EXPECT_EQ(drawer.pages[0], c.page);
      EXPECT_EQ(drawer.callsAtPage[0], 7u) << "the page sees the frame's counts before they are cleared";
    }
    EXPECT_EQ(stats.drawCalls, 0u);
    EXPECT_EQ(stats.roomsReloaded, 0u);
    EXPECT_EQ(stats.timings[14].total, 0u);
    EXPECT_EQ(stats.tooManyVertexLights, 0);
  }
}

TEST_F(DebugStatsTest, ASuppressedFrameCountsAndDrawsNothing) {
  stats.page = 2;
  drawer.suppressed = true;
  stats.drawCalls = 3;
  frameAt(77);
  EXPECT_EQ(stats.frameCount, 0u);
  // Tick 77 is not kept, so a suppressed frame does not become the start of a measured interval.
  EXPECT_EQ(stats.previousTick, 0u);
  EXPECT_TRUE(drawer.pages.empty());
  EXPECT_EQ(drawer.begins, 0);
  EXPECT_EQ(stats.drawCalls, 3u) << "nothing is cleared either";
}

TEST_F(DebugStatsTest, MeasuresTheCounterRateAgainstThePerformanceCounter) {
  system.frequency = 1000000;
  system.timeStampTicksPerMillisecond = 2900000;  // a 2.9 GHz counter
  // 2900000 ticks a millisecond times 1000 is 2900000000, which fits an unsigned 32-bit value but
  // not a signed one.
  EXPECT_EQ(core::measureTimeStampRate(), 2900000000u);
  system.timeStampTicksPerMillisecond = 0;
  EXPECT_EQ(core::measureTimeStampRate(), 0u) << "a counter that does not move gives no rate";
  // The counter moves again here, so the zero below can come only from the failed frequency query.
  system.timeStampTicksPerMillisecond = 1000;
  system.frequencyFails = true;
  EXPECT_EQ(core::measureTimeStampRate(), 0u);
}

TEST(DebugTimingLabels, NameTheCategoriesAsThePagesPrintThem) {
  EXPECT_EQ(std::u16string(core::debugTimingLabel(0)), u"Input");
  EXPECT_EQ(std::u16string(core::debugTimingLabel(33)), u"Events");
  // Categories 33 and 35 share a label, so the text alone does not identify a category.
  EXPECT_EQ(std::u16string(core::debugTimingLabel(35)), u"Events");
  EXPECT_EQ(std::u16string(core::debugTimingLabel(45)), u"FinalPass");
  EXPECT_EQ(std::u16string(core::debugTimingLabel(46)), u"");
}

}  // namespace

/*
 * Drives the weather clock through zone changes, frames and weather rolls, then compares its
 * fields with the notices, sets and effects that came out. The clock is one shared object, so the
 * tests leave a fresh one behind for whatever runs next. The clock reaches the game through the
 * installed WeatherWorld; a recording one is put in before the clock runs and taken out before it
 * is destroyed. Picks are made repeatable by seeding the weather channel, or bypassed by handing
 * the roll straight to changeWeather.
 */
#include "flow/weather_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "platform/system/utf8.h"
#include "ui/character_panel.h"
#include "ui/journal_screen.h"
#include "ui/screen_manager.h"

namespace {

TEST(WeatherZone, ANewClimatePicksAWeatherOfItsOwnAndOutdoorsFollowsTheZone) {
  struct Case {
    int32_t climate;
    // The weathers that 64 seeds together must produce, no more and no fewer.
    std::set<int32_t> weathers;  // empty: the state is left as it was
  } cases[] = {{1, {1, 2, 3, 4}}, {2, {1, 2, 5, 6}}, {3, {1, 2}}, {7, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.climate);
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 64; ++seed) {
      // The multiplier spreads the small loop numbers apart, so neighbouring seeds do not start
      // the channel from nearly equal states.
      core::gRandomChannels().setRandomChannelState(core::kRandomWeather, seed * 7919u);
      flow::WeatherClock& clock = flow::gWeatherClock();
      // Has to come before the clock is overwritten, because the reset would drop the clock's hold
      // on the effect.
      flow::releaseWeatherEffects();  // a rainy pick made the rain effect
      clock = flow::WeatherClock{};
      // A known start value: a climate that picks nothing, such as 7, must leave exactly this 0
      // behind.
      clock.weatherState = 0;
      flow::enterWeatherZone(27, c.climate);
      EXPECT_EQ(clock.climate, c.climate);
      EXPECT_EQ(clock.outdoors, 1);
      seen.insert(clock.weatherState);
    }
    // Set equality checks both directions: a weather foreign to the climate fails, and so does a
    // listed one that none of the 64 seeds produced.
    EXPECT_EQ(seen, c.weathers.empty() ? std::set<int32_t>{0} : c.weathers);
  }
  // The same climate again keeps the weather; a zone of another kind is not outdoors.
  flow::gWeatherClock().weatherState = 4;
  // Climate 7 is the one the loop ended on, so this counts as the same climate; moving or adding a
  // row after it would break that.
  flow::enterWeatherZone(5, 7);
  EXPECT_EQ(flow::gWeatherClock().weatherState, 4);
  EXPECT_EQ(flow::gWeatherClock().outdoors, 0);
  flow::releaseWeatherEffects();
  flow::gWeatherClock() = flow::WeatherClock{};
  core::gRandomChannels().clearRandomChannels();
}

}  // namespace

namespace {

using Lines = std::vector<std::string>;

// The game around the clock: notices as lines, sets and effects by name.
class RecordingWeatherWorld : public flow::WeatherWorld {
 public:
  Lines notices;
  float delta = 0.0f;
  int32_t player = 7;
  // Outdoors by default, so a test that wants silence has to set another room type.
  int32_t roomType = flow::kOutdoorRoomType;
  // The answer given to announceHour; false stands for having no dungeon instance.
  bool instance = true;
  int32_t playing = -1;  // the set last made the playing one
  std::set<int32_t> stopped;
  int32_t effectsMade = 0;
  // A non-null token made from the address of a member. It is passed around and compared but must
  // not be dereferenced, since no Visual lives there.
  render::Visual* fakeEffect = reinterpret_cast<render::Visual*>(&effectsMade);

  float frameDelta() override { return delta; }
  int32_t playerUnitId() override { return player; }
  int32_t playerRoomType() override { return roomType; }
  bool announceHour(int32_t) override { return instance; }
  void addNotice(const char16_t* text) override { notices.push_back(platform::utf16ToUtf8(text)); }
  void reapplyReverb() override {}
  // The ids 1 and 2 returned here and below are what the tests expect in threatSet, rainSet and
  // playing.
  int32_t createThreatSet() override { return 1; }
  int32_t createRainSet() override { return 2; }
  void playSet(int32_t set) override {
    playing = set;
    stopped.erase(set);
  }
  // Stopping a set that is not the playing one leaves playing alone. If set 2 has started and set
  // 1 is stopped afterwards, playing stays 2, so the order of the two calls does not blur the
  // result.
  void stopSet(int32_t set) override {
    stopped.insert(set);
    if (playing == set) playing = -1;
  }
  void releaseSet(int32_t& set) override { set = -1; }
  // Hands out the same token for any name and counts the calls; there is nothing to free, so
  // releaseEffect just clears the caller's pointer.
  render::Visual* createEffect(const char16_t*) override {
    ++effectsMade;
    return fakeEffect;
  }
  void releaseEffect(render::Visual*& effect) override { effect = nullptr; }
};

// Gives each test a fresh clock and its own recording world. The world is a member of the fixture,
// so the global pointer to it is valid from SetUp to TearDown and no longer.
class WeatherClockRun : public testing::Test {
 protected:
  void SetUp() override {
    flow::gWeatherClock() = flow::WeatherClock{};
    flow::setWeatherWorld(&world_);
  }
  void TearDown() override {
    // Detached first, as world_ is destroyed with the fixture and the global pointer would
    // otherwise dangle.
    flow::setWeatherWorld(nullptr);
    flow::gWeatherClock() = flow::WeatherClock{};
    core::gRandomChannels().clearRandomChannels();
  }
  // One frame that ends the hour, with no weather roll.
  void nextHour() {
    flow::WeatherClock& clock = flow::gWeatherClock();
    // The hour turns when minutes exceed 60, so starting at 60 lets even the tiny delta below push
    // it over.
    clock.minutes = 60.0f;
    // Far more than one frame can use up, which keeps a random weather change out of the notices.
    clock.changeCountdown = 1000.0f;
    world_.delta = 0.001f;
    flow::updateWeatherClock();
  }
  flow::WeatherClock& clock() { return flow::gWeatherClock(); }
  RecordingWeatherWorld world_;
};

TEST_F(WeatherClockRun, TheGameStartsOnAnAutumnMorningAndItsFirstFrameTurnsTheHour) {
  auto calendar = std::make_unique<ui::CharacterPanel>();
  calendar->setPanelScreenId(ui::kCalendarScreen);
  // Taken before the move below, after which calendar no longer owns the panel. The reference is
  // used only while the screen stays installed.
  ui::CharacterPanel& page = *calendar;
  ui::gScreenManager().installScreen(ui::kCalendarScreen, std::move(calendar));
  // An earlier entry makes replacing distinguishable from appending: with appending, the page
  // count checked below would be 2.
  ui::addJournalDateText(u"an older date");
  flow::startWeather();
  EXPECT_EQ(world_.notices, Lines{"Morning, first day of the new moon.  First month of autumn.  The 17th year of the "
                                  "Reign of Darkness"});
  ASSERT_EQ(page.calendarPages.size(), 1u) << "the calendar sentence replaces the page";
  EXPECT_EQ(platform::utf16ToUtf8(page.calendarPages[0]->text.c_str()), world_.notices.front());
  ui::gScreenManager().installScreen(ui::kCalendarScreen, nullptr);
  EXPECT_EQ(clock().threatSet, 1);
  EXPECT_EQ(clock().rainSet, 2);
  // A single short frame is enough to turn the hour here, and the minutes restart at 0 instead of
  // keeping a remainder.
  world_.delta = 0.016f;
  flow::updateWeatherClock();
  EXPECT_EQ(clock().hour, 10);
  EXPECT_FLOAT_EQ(clock().minutes, 0.0f);
  // Indoors, a weather roll that falls due during these long frames changes nothing.
  world_.roomType = 5;
  // Thirty seconds of frame time make sixty minutes, two per second: 29.875 gives 59.75, the next
  // 0.125 brings exactly 60, and one more gives 60.25, which turns the hour. These fractions are
  // exact in binary, so the boundary is hit without rounding.
  world_.delta = 29.875f;
  flow::updateWeatherClock();
  world_.delta = 0.125f;
  flow::updateWeatherClock();  // exactly 60 is not yet above it
  EXPECT_EQ(clock().hour, 10);
  flow::updateWeatherClock();
  EXPECT_EQ(clock().hour, 11);
}

// The fields count from zero and carry like digits: day 0 to 4, moon phase 0 to 6, month 0 to 2,
// season 0 to 3, while the year just grows. The row "a year" has all four at their last value, so
// one midnight turns 4, 6, 2, 3, 17 into 0, 0, 0, 0, 18.
TEST_F(WeatherClockRun, HoursRollTheCalendarOverFieldByField) {
  struct Case {
    const char* name;
    int32_t day, phase, month, season, year;  // before
    int32_t wantDay, wantPhase, wantMonth, wantSeason, wantYear;
  } cases[] = {
      {"a day", 0, 0, 0, 0, 17, 1, 0, 0, 0, 17},         {"the moon", 4, 0, 0, 0, 17, 0, 1, 0, 0, 17},
      {"phase 6 holds", 4, 5, 0, 0, 17, 0, 6, 0, 0, 17}, {"a month", 4, 6, 0, 0, 17, 0, 0, 1, 0, 17},
      {"a season", 4, 6, 2, 2, 17, 0, 0, 0, 3, 17},      {"a year", 4, 6, 2, 3, 17, 0, 0, 0, 0, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock() = flow::WeatherClock{};
    // Two steps from the wrap: the first call reaches 24 and must leave the date alone, the second
    // goes to 0 and advances it.
    clock().hour = 23;
    clock().day = c.day;
    clock().moonPhase = c.phase;
    clock().month = c.month;
    clock().season = c.season;
    clock().year = c.year;
    nextHour();
    EXPECT_EQ(clock().hour, 24) << "the day has 25 hours";
    EXPECT_EQ(clock().day, c.day);
    // Drops what the first hour may have said, so the single notice counted below belongs to
    // midnight.
    world_.notices.clear();
    nextHour();
    EXPECT_EQ(clock().hour, 0);
    EXPECT_EQ((std::vector<int32_t>{clock().day, clock().moonPhase, clock().month, clock().season, clock().year}),
              (std::vector<int32_t>{c.wantDay, c.wantPhase, c.wantMonth, c.wantSeason, c.wantYear}));
    ASSERT_EQ(world_.notices.size(), 1u) << "the calendar line";
    EXPECT_EQ(world_.notices[0], platform::utf16ToUtf8(flow::calendarText(clock()).c_str()));
  }
  // The text counts from one where the fields count from zero: day 4 reads as the fifth, month 2
  // as the third. Season 3 is winter, phase 6 the waning moon, and the year is printed as it
  // stands.
  clock() = flow::WeatherClock{};
  clock().moonPhase = 6;
  clock().hour = 22;
  clock().day = 4;
  clock().season = 3;
  clock().year = 20;
  clock().month = 2;
  EXPECT_EQ(
      platform::utf16ToUtf8(flow::calendarText(clock()).c_str()),
      "Night time, fifth day of the waning moon.  Third month of winter.  The 20th year of the Reign of Darkness");
}

// The wrap at the end of the day depends on a player being present. With id -1 the hour goes from
// 24 to 25 instead of 0, and no calendar line appears.
TEST_F(WeatherClockRun, WithoutAPlayerHoursPassButTheDayStays) {
  world_.player = -1;
  clock().hour = 24;
  nextHour();
  EXPECT_EQ(clock().hour, 25);
  EXPECT_EQ(clock().day, 0);
  EXPECT_TRUE(world_.notices.empty());
}

TEST_F(WeatherClockRun, HourNoticesShowOnlyOutdoors) {
  struct Case {
    // One less than the hour the notice belongs to, since nextHour adds one: 5 here tests the
    // notice for 6.
    int32_t hourBefore;
    const char* notice;  // "" none
  } cases[] = {{5, "Morning dawns"},
               {8, "Day begins"},
               {11, "The sun reaches it's zenith"},
               {14, "Afternoon arrives"},
               {17, "Evening brings cool breezes"},
               {21, "Night falls"},
               {6, ""}};
  for (const Case& c : cases) {
    for (int32_t type : {flow::kOutdoorRoomType, 26}) {
      SCOPED_TRACE(std::to_string(c.hourBefore) + " type " + std::to_string(type));
      world_.notices.clear();
      world_.roomType = type;
      clock().hour = c.hourBefore;
      nextHour();
      // Both conditions must hold; the row with an empty notice expects silence even outdoors.
      const bool shown = *c.notice && type == flow::kOutdoorRoomType;
      EXPECT_EQ(world_.notices, shown ? Lines{c.notice} : Lines{});
    }
  }
  world_.instance = false;  // no dungeon instance: no rooms to tell, no notice
  world_.roomType = flow::kOutdoorRoomType;
  world_.notices.clear();
  clock().hour = 5;
  nextHour();
  EXPECT_TRUE(world_.notices.empty());
}

TEST_F(WeatherClockRun, EveryWeatherRowChangesStateEffectsAndNotice) {
  struct Case {
    int32_t state;
    float r;
    int32_t climate;
    int32_t next;
    const char* notice;  // "" none
    int32_t playing;     // the set playing afterwards, -1 none
    float rain, snow;    // effect intensities afterwards
  } cases[] = {
      {0, 0.1f, 1, 1, "Looks like a clear day", -1, 0, 0},
      {0, 0.25f, 1, 2, "Feels like it might rain", -1, 0, 0},
      {0, 0.67f, 1, 3, "Rain threatens", 1, 0, 0},
      {0, 0.9f, 2, 5, "Snow threatens", -1, 0, 0},
      {1, 0.59f, 1, 2, "Looks like it's getting cloudier", -1, 0, 0},
      {1, 0.6f, 1, 1, "", -1, 0, 0},
      {2, 0.49f, 1, 1, "Clouds clear off", -1, 0, 0},
      {2, 0.5f, 3, 3, "Rain threatens", 1, 0, 0},
      {2, 0.5f, 2, 5, "Snow threatens", -1, 0, 0},
      {3, 0.2f, 1, 4, "It starts to rain", 2, 1, 0},
      {3, 0.19f, 1, 2, "The storm blows over", -1, 0, 0},
      {3, 0.99f, 3, 2, "The storm blows over", -1, 0, 0},
      {4, 0.5f, 1, 2, "Rain clears off", -1, 0, 0},
      {5, 0.2f, 3, 6, "It starts to snow", -1, 0, 1},
      {5, 0.1f, 2, 2, "The storm blows over", -1, 0, 0},
      {6, 0.9f, 2, 2, "Snow clears off", -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " r=" + std::to_string(c.r) + " climate " + std::to_string(c.climate));
    clock() = flow::WeatherClock{};
    // startWeather is not called here, so the set ids are filled in by hand; they have to match
    // the ones the recording world hands out.
    clock().threatSet = 1;
    clock().rainSet = 2;
    clock().weatherState = c.state;
    clock().climate = c.climate;
    // What the state before had running.
    world_.playing = c.state == 3 ? 1 : c.state == 4 ? 2 : -1;
    // Rain or snow already runs when the state says so, which lets the rows leaving 4 and 6 prove
    // that it is brought back to 0.
    clock().rainIntensity = c.state == 4 ? 1.0f : 0.0f;
    clock().snowIntensity = c.state == 6 ? 1.0f : 0.0f;
    world_.notices.clear();
    flow::changeWeather(c.r);
    EXPECT_EQ(clock().weatherState, c.next);
    EXPECT_EQ(world_.notices, *c.notice ? Lines{c.notice} : Lines{});
    EXPECT_EQ(world_.playing, c.playing);
    EXPECT_FLOAT_EQ(clock().rainIntensity, c.rain);
    EXPECT_FLOAT_EQ(clock().snowIntensity, c.snow);
  }
}

TEST_F(WeatherClockRun, RollsRestartTheCountdownIndoorsButChangeNothing) {
  world_.roomType = 26;
  clock().weatherState = 2;
  // Less than one frame of 0.1, so the countdown runs out within this update and a roll is due.
  clock().changeCountdown = 0.05f;
  world_.delta = 0.1f;
  // Keeps the hour from turning, so an hour notice cannot be mistaken for one from the weather.
  clock().minutes = 0.0f;
  flow::updateWeatherClock();
  EXPECT_GE(clock().changeCountdown, 120.0f);
  EXPECT_LE(clock().changeCountdown, 240.0f);
  EXPECT_EQ(clock().weatherState, 2);
  EXPECT_TRUE(world_.notices.empty());
  // Outdoors the same roll changes the weather.
  world_.roomType = flow::kOutdoorRoomType;
  clock().changeCountdown = 0.0f;
  flow::updateWeatherClock();
  // From state 2 a roll goes either way, to clear or to threatening rain. The test does not fix
  // the seed, so it accepts both; each of them gives one notice.
  EXPECT_TRUE(clock().weatherState == 1 || clock().weatherState == 3) << clock().weatherState;
  EXPECT_EQ(world_.notices.size(), 1u);
}

TEST_F(WeatherClockRun, ANewOutdoorClimateShowsTheSkyAndStartsWhatItsWeatherNeeds) {
  // Looks for a seed whose pick is rain. The condition is checked before the next reset, so the
  // clock and notices of the successful try survive the loop.
  for (uint32_t seed = 1; seed < 200 && clock().weatherState != 4; ++seed) {
    // Without the reset the second try would enter the same climate again, which keeps the old
    // weather and picks nothing.
    clock() = flow::WeatherClock{};
    core::gRandomChannels().setRandomChannelState(core::kRandomWeather, seed * 7919u);
    world_.notices.clear();
    flow::enterWeatherZone(flow::kOutdoorRoomType, 1);
  }
  // Stops here when none of the seeds gave rain, as the checks below would then be about another
  // weather.
  ASSERT_EQ(clock().weatherState, 4);
  EXPECT_EQ(world_.notices, Lines{"It's raining"});
  EXPECT_FLOAT_EQ(clock().rainIntensity, 1.0f) << "the rain falls with the sky that says so";
  // The same climate again: no new weather, no sky.
  world_.notices.clear();
  flow::enterWeatherZone(flow::kOutdoorRoomType, 1);
  EXPECT_TRUE(world_.notices.empty());
  EXPECT_EQ(clock().weatherState, 4);
  // A dry zone stops the rain.
  flow::enterWeatherZone(flow::kOutdoorRoomType, 3);
  EXPECT_FLOAT_EQ(clock().rainIntensity, 0.0f);
  // Indoors nothing is shown.
  world_.notices.clear();
  flow::enterWeatherZone(5, 2);
  EXPECT_TRUE(world_.notices.empty());
}

TEST(WeatherTexts, TheSkyByState) {
  // Indexed by weather state; state 0 has the underground text.
  const char* sky[] = {"You look overhead only seeing dirt and rock",
                       "The sky is clear",
                       "The sky is cloudy",
                       "It's threatening rain",
                       "It's raining",
                       "It's threatening snow",
                       "It's snowing"};
  for (int32_t state = 0; state < 7; ++state)
    EXPECT_EQ(platform::utf16ToUtf8(flow::skyText(state).c_str()), sky[state]);
  // Room for seven characters and the terminator, which is just "The sky" out of "The sky is
  // clear".
  char16_t small[8];
  flow::gWeatherClock().weatherState = 1;
  flow::describeSky(small, 8);
  EXPECT_EQ(platform::utf16ToUtf8(small), "The sky") << "cut to the buffer";
  flow::gWeatherClock() = flow::WeatherClock{};
}

}  // namespace

namespace {

// Adds a fixed viewer position and keeps the matrices that effects are drawn with.
class DrawingWeatherWorld : public RecordingWeatherWorld {
 public:
  std::vector<std::vector<float>> draws;
  bool inverseView(float out[16]) override {
    // Identity rotation, with the viewer's position in elements 12 to 14, so a drawn matrix shows
    // directly where the effect was put.
    for (int k = 0; k < 16; ++k) out[k] = k == 0 || k == 5 || k == 10 || k == 15 ? 1.0f : 0.0f;
    out[12] = 3.0f;
    out[13] = 1.5f;
    out[14] = -4.0f;
    return true;
  }
  // Copies the sixteen values, because the pointer need not outlive the call.
  void drawEffect(render::Visual&, const float m[16]) override { draws.emplace_back(m, m + 16); }
};

TEST(WeatherDrawing, TheFallingEffectFollowsTheViewerRaisedAndOnlyOutdoors) {
  DrawingWeatherWorld world;
  flow::setWeatherWorld(&world);
  flow::WeatherClock& clock = flow::gWeatherClock();
  clock = flow::WeatherClock{};
  clock.rainEffect = world.fakeEffect;
  clock.rainIntensity = 1.0f;
  flow::drawWeather();
  ASSERT_EQ(world.draws.size(), 1u);
  // The effect keeps the viewer's x and z and sits 2 higher: 1.5 becomes 3.5.
  EXPECT_EQ((std::vector<float>{world.draws[0][12], world.draws[0][13], world.draws[0][14]}),
            (std::vector<float>{3.0f, 3.5f, -4.0f}));
  clock.rainIntensity = 0.0f;  // stopped rain stays, unseen
  flow::drawWeather();
  // Intensity is restored so that being indoors is the sole reason for the next call to draw
  // nothing.
  clock.rainIntensity = 1.0f;
  clock.outdoors = 0;
  flow::drawWeather();
  // Still the one draw from the first call, so neither of the two later calls reached drawEffect.
  EXPECT_EQ(world.draws.size(), 1u);
  // The clock holds a token pointing into the local world, so both it and the world pointer are
  // dropped before the test returns.
  clock = flow::WeatherClock{};
  flow::setWeatherWorld(nullptr);
}

}  // namespace

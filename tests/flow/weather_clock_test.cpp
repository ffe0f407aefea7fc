#include "flow/weather_clock.h"

#include <gtest/gtest.h>

#include <set>

#include "core/random_channels.h"

namespace {

TEST(WeatherZone, ANewClimatePicksAWeatherOfItsOwnAndOutdoorsFollowsTheZone) {
  struct Case {
    int32_t climate;
    std::set<int32_t> weathers;  // empty: the state is left as it was
  } cases[] = {{1, {1, 2, 3, 4}}, {2, {1, 2, 5, 6}}, {3, {1, 2}}, {7, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.climate);
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed <= 64; ++seed) {
      core::gRandomChannels().setRandomChannelState(core::kRandomWeather, seed * 7919u);
      flow::WeatherClock& clock = flow::gWeatherClock();
      clock = flow::WeatherClock{};
      clock.weatherState = 0;
      flow::enterWeatherZone(27, c.climate);
      EXPECT_EQ(clock.climate, c.climate);
      EXPECT_EQ(clock.outdoors, 1);
      seen.insert(clock.weatherState);
    }
    EXPECT_EQ(seen, c.weathers.empty() ? std::set<int32_t>{0} : c.weathers);
  }
  // The same climate again keeps the weather; a zone of another kind is not outdoors.
  flow::gWeatherClock().weatherState = 4;
  flow::enterWeatherZone(5, 7);
  EXPECT_EQ(flow::gWeatherClock().weatherState, 4);
  EXPECT_EQ(flow::gWeatherClock().outdoors, 0);
  flow::gWeatherClock() = flow::WeatherClock{};
  core::gRandomChannels().clearRandomChannels();
}

}  // namespace

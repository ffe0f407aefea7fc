/*
 * Pins the outdoor ambient colour to bands of hours that begin at 6, 9, 12, 15, 18 and 22, with a
 * bluer set for climate 2 and the night colour for the other zone kinds tried, 1 and 26. One test
 * passes the hour in; the other sets it on the shared clock and puts the saved clock back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flow/weather_clock.h"

namespace {

using Colour = std::vector<float>;

// Starts from -1, a value no expected colour holds, so a component left unwritten fails the
// comparison.
Colour ambient(int32_t zoneKind, int32_t climate, int32_t hour) {
  float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  flow::outdoorAmbientColorAt(zoneKind, climate, hour, out);
  return Colour(out, out + 4);
}

TEST(OutdoorAmbient, OutdoorsFollowsTheHourAndTheSnowClimate) {
  const Colour night{0.1f, 0.1f, 0.3f, 1.0f};
  struct Case {
    int32_t zoneKind, climate, hour;
    Colour colour;
  } cases[] = {
      {27, 1, 5, night},
      {27, 1, 22, night},
      {27, 1, 24, night},
      {27, 1, 6, {0.6f, 0.4f, 0.3f, 1.0f}},
      {27, 2, 8, {0.4f, 0.4f, 0.6f, 1.0f}},
      {27, 3, 9, {0.8f, 0.6f, 0.3f, 1.0f}},
      {27, 2, 11, {0.6f, 0.6f, 0.8f, 1.0f}},
      {27, 1, 12, {1.0f, 0.8f, 0.5f, 1.0f}},
      {27, 2, 14, {0.8f, 0.8f, 1.0f, 1.0f}},
      {27, 1, 17, {0.8f, 0.6f, 0.3f, 1.0f}},
      {27, 2, 15, {0.6f, 0.6f, 0.8f, 1.0f}},
      {27, 1, 21, {0.6f, 0.4f, 0.3f, 1.0f}},
      {27, 2, 18, {0.4f, 0.4f, 0.6f, 1.0f}},
      {1, 1, 12, night},  // under a roof the hour does not matter
      {26, 2, 12, night},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ambient(c.zoneKind, c.climate, c.hour), c.colour) << c.zoneKind << " " << c.climate << " " << c.hour;
  }
}

TEST(OutdoorAmbient, ReadsTheClocksHour) {
  flow::WeatherClock saved = flow::gWeatherClock();
  flow::gWeatherClock().hour = 13;
  float out[4];
  flow::outdoorAmbientColor(27, 1, out);
  EXPECT_EQ(Colour(out, out + 4), (Colour{1.0f, 0.8f, 0.5f, 1.0f}));
  flow::gWeatherClock() = saved;
}

}  // namespace

#include "flow/weather_clock.h"

#include <algorithm>

#include "core/call_trace.h"
#include "core/random_channels.h"

namespace flow {

WeatherClock& gWeatherClock() {
  static WeatherClock clock;
  return clock;
}

// The weather lands with game flow; until then the clock stands still and
// holds no effects or sounds.
void updateWeatherClock() { core::recordCall("updateWeatherClock"); }

void startWeather() {
  core::recordCall("startWeather");
  gWeatherClock().hour = 9;
  gWeatherClock().weatherState = 0;
}

void releaseWeatherEffects() { core::recordCall("releaseWeatherEffects"); }

// The sky text of the new weather waits for the notice list.
void enterWeatherZone(int32_t zoneKind, int32_t climate) {
  WeatherClock& clock = gWeatherClock();
  clock.outdoors = zoneKind == 27 ? 1 : 0;
  if (climate != clock.climate) {
    static constexpr int32_t kRain[4] = {1, 2, 3, 4};
    static constexpr int32_t kSnow[4] = {1, 2, 5, 6};
    static constexpr int32_t kDry[2] = {1, 2};
    core::RandomChannels& random = core::gRandomChannels();
    if (climate == 1) {
      clock.weatherState = kRain[random.randomInt(core::kRandomWeather, 0, 3)];
    } else if (climate == 2) {
      clock.weatherState = kSnow[random.randomInt(core::kRandomWeather, 0, 3)];
    } else if (climate == 3) {
      clock.weatherState = kDry[random.randomInt(core::kRandomWeather, 0, 1)];
    }
  }
  clock.climate = climate;
}

void outdoorAmbientColorAt(int32_t zoneKind, int32_t climate, int32_t hour, float out[4]) {
  static constexpr float kNight[4] = {0.1f, 0.1f, 0.3f, 1.0f};
  // By band of hours from 6: dawn, morning, midday, afternoon, evening.
  static constexpr float kSnow[5][4] = {{0.4f, 0.4f, 0.6f, 1.0f},
                                        {0.6f, 0.6f, 0.8f, 1.0f},
                                        {0.8f, 0.8f, 1.0f, 1.0f},
                                        {0.6f, 0.6f, 0.8f, 1.0f},
                                        {0.4f, 0.4f, 0.6f, 1.0f}};
  static constexpr float kOther[5][4] = {{0.6f, 0.4f, 0.3f, 1.0f},
                                         {0.8f, 0.6f, 0.3f, 1.0f},
                                         {1.0f, 0.8f, 0.5f, 1.0f},
                                         {0.8f, 0.6f, 0.3f, 1.0f},
                                         {0.6f, 0.4f, 0.3f, 1.0f}};
  const float* colour = kNight;
  if (zoneKind == 27 && hour >= 6 && hour < 22) {
    const int32_t band = std::min((hour - 6) / 3, 4);  // 18..21 is one band
    colour = climate == 2 ? kSnow[band] : kOther[band];
  }
  std::copy(colour, colour + 4, out);
}

void outdoorAmbientColor(int32_t zoneKind, int32_t climate, float out[4]) {
  outdoorAmbientColorAt(zoneKind, climate, gWeatherClock().hour, out);
}

}  // namespace flow

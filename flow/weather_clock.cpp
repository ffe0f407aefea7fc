#include "flow/weather_clock.h"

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

}  // namespace flow

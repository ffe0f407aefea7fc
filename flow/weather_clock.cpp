#include "flow/weather_clock.h"

#include "core/call_trace.h"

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

}  // namespace flow

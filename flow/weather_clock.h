#pragma once
// The clock of the world: time of day and the weather.

namespace flow {

// Advances the clock and the weather by the frame time.
void updateWeatherClock();

}  // namespace flow

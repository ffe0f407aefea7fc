#include "flow/weather_clock.h"

#include "core/call_trace.h"

namespace flow {

// The weather lands with game flow; until then the clock stands still.
void updateWeatherClock() { core::recordCall("updateWeatherClock"); }

}  // namespace flow

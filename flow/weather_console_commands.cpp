/*
 * Ties three console commands to the weather clock: two send the calendar line and the sky text to
 * the notices, and the third sets how fast time runs.
 */
#include "flow/weather_console_commands.h"

#include "core/console_commands.h"
#include "flow/weather_clock.h"

namespace flow {

namespace {
void date(core::ConsoleParam*, uint32_t) { reportCalendarDate(); }
void weather(core::ConsoleParam*, uint32_t) { reportSkyDescription(); }
// A scale too small to see time pass means the normal one.
void timeMultiplier(core::ConsoleParam* p, uint32_t) {
  // Zero and negative values also become 1.0, so the command cannot stop or reverse the clock.
  gWeatherClock().timeScale = p[0].floatValue < 0.01f ? 1.0f : p[0].floatValue;
}

constexpr uint32_t F = core::kConsoleFloat, E = core::kConsoleEnd;

const core::PlacedConsoleCommand kCommands[] = {
    {80, {u"date", date, {0}}},
    {81, {u"weather", weather, {0}}},
    {83, {u"timeMultiplier", timeMultiplier, {F, E}}},
};
}  // namespace

void reportCalendarDate() { describeCalendar(nullptr, 0); }
void reportSkyDescription() { describeSky(nullptr, 0); }

void registerWeatherConsoleCommands() { core::registerConsoleCommands(kCommands); }

}  // namespace flow

#pragma once
// The console commands of the weather clock: the calendar, the sky and the
// time scale.
namespace flow {

void registerWeatherConsoleCommands();
// Until the calendar and the sky land, each call is only recorded.
void reportCalendarDate();
void reportSkyDescription();

}  // namespace flow

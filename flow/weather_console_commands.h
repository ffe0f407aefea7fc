#pragma once
// The console commands of the weather clock: the calendar, the sky and the
// time scale.
namespace flow {

void registerWeatherConsoleCommands();
// The calendar line and the sky text to the notices.
void reportCalendarDate();
void reportSkyDescription();

}  // namespace flow

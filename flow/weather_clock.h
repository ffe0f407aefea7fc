#pragma once
// The clock of the world: time of day and the weather.
#include <cstdint>

namespace flow {

struct WeatherClock {
  float timeScale = 1.0f;
  int32_t hour = 0;
  float minutes = 0.0f;
  float changeCountdown = 0.0f;  // seconds to the next weather change
  int32_t weatherState = 0;
  uint8_t outdoors = 1;  // the player's zone is an outdoor one
  int32_t climate = 0;   // 1 rain, 2 snow, 3 dry
};

WeatherClock& gWeatherClock();

// Advances the clock and the weather by the frame time.
void updateWeatherClock();
// Game start: hour 9, weather state 0, the thunder ambient sets.
void startWeather();
// Game reset: releases the rain and snow effects and the two ambient sound sets.
void releaseWeatherEffects();
// The player's room changed zone: outdoors for zone kind 27; a new climate
// picks a weather of its own at random.
void enterWeatherZone(int32_t zoneKind, int32_t climate);

// The ambient light of rooms: for zone kind 27 (outdoors) by the hour and
// whether the climate is snow (2); every other zone kind, and the night,
// (0.1, 0.1, 0.3, 1.0). The first form reads the clock's hour.
void outdoorAmbientColorAt(int32_t zoneKind, int32_t climate, int32_t hour, float out[4]);
void outdoorAmbientColor(int32_t zoneKind, int32_t climate, float out[4]);

}  // namespace flow

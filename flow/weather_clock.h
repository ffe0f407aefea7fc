#pragma once
// The clock of the world: time of day, the calendar and the weather.
#include <cstddef>
#include <cstdint>
#include <string>

namespace render {
class Visual;
}

namespace flow {

inline constexpr int32_t kOutdoorRoomType = 27;

struct WeatherClock {
  float timeScale = 1.0f;
  uint8_t outdoors = 1;  // the player's zone is an outdoor one
  int32_t climate = 0;   // 1 rain, 2 snow, 3 dry
  int32_t hour = 9;      // 0..24: the day has 25 hours
  float minutes = 60.0f;
  int32_t day = 0;        // 0..4
  int32_t moonPhase = 0;  // 0..6
  int32_t month = 0;      // 0..2
  int32_t season = 2;     // 0..3
  int32_t year = 17;
  int32_t weatherState = 0;      // 0 none .. 6 snowing
  float changeCountdown = 0.0f;  // seconds to the next weather roll
  render::Visual* snowEffect = nullptr;
  render::Visual* rainEffect = nullptr;
  int32_t threatSet = -1;
  int32_t rainSet = -1;
  // The effects' strength: a stopped effect stays at 0 and is not drawn.
  float snowIntensity = 0.0f;
  float rainIntensity = 0.0f;
};

WeatherClock& gWeatherClock();

// What the clock asks of the game; the default reaches the game client,
// the current dungeon instance, the notice list, sounds and particles.
class WeatherWorld {
 public:
  virtual ~WeatherWorld();
  virtual float frameDelta();
  virtual int32_t playerUnitId();
  // The room type of the player's room; -1 when there is none.
  virtual int32_t playerRoomType();
  // Every room of the current dungeon instance; false when there is none.
  virtual bool announceHour(int32_t hour);
  virtual void addNotice(const char16_t* text);
  virtual void reapplyReverb();
  // The ambient sets: -1 when it cannot be made.
  virtual int32_t createThreatSet();
  virtual int32_t createRainSet();
  virtual void playSet(int32_t set);
  virtual void stopSet(int32_t set);
  virtual void releaseSet(int32_t& set);
  virtual render::Visual* createEffect(const char16_t* name);
  virtual void releaseEffect(render::Visual*& effect);
  virtual void drawEffect(render::Visual& effect, const float worldMatrix[16]);
  // The inverse of the camera's view matrix; false without a renderer.
  virtual bool inverseView(float out[16]);
};

WeatherWorld& weatherWorld();
void setWeatherWorld(WeatherWorld* world);

// Advances the clock and the weather by the frame time.
void updateWeatherClock();
// Game start: hour 9, no weather, the thunder and rain sets, the calendar line.
void startWeather();
// Game reset: releases the rain and snow effects and the two ambient sound sets.
void releaseWeatherEffects();
// The player's room changed zone: outdoors for zone kind 27; a new climate
// picks a weather of its own at random.
void enterWeatherZone(int32_t zoneKind, int32_t climate);
// One weather roll with the draw r, as when the countdown expires outdoors.
void changeWeather(float r);
// Draws the weather effects around the viewer while outdoors.
void drawWeather();

std::u16string skyText(int32_t weatherState);
std::u16string calendarText(const WeatherClock& clock);
// Into the buffer when one is given; otherwise to the notices (and the
// calendar to the journal's date line too).
void describeSky(char16_t* buffer, size_t size);
void describeCalendar(char16_t* buffer, size_t size);

// The ambient light of rooms: for zone kind 27 (outdoors) by the hour and
// whether the climate is snow (2); every other zone kind, and the night,
// (0.1, 0.1, 0.3, 1.0). The first form reads the clock's hour.
void outdoorAmbientColorAt(int32_t zoneKind, int32_t climate, int32_t hour, float out[4]);
void outdoorAmbientColor(int32_t zoneKind, int32_t climate, float out[4]);

}  // namespace flow

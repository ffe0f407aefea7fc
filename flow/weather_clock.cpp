/*
 * Runs the calendar and the outdoor weather from one shared WeatherClock. updateWeatherClock adds
 * frame time to the hour and takes it from a countdown; when that runs out, changeWeather moves
 * weatherState on, and the start and stop helpers bring sounds and particle effects in line.
 * enterWeatherZone sets the outdoors flag those helpers check and may pick a new state, and
 * drawWeather shows the effects whose intensity is above zero. Sounds, effects and notices go
 * through the replaceable WeatherWorld. startWeather creates the sound sets, so it must run before
 * they can play.
 */
#include "flow/weather_clock.h"

#include <algorithm>
#include <cstring>

#include "audio/ambient_sound_set.h"
#include "core/call_trace.h"
#include "core/format_string.h"
#include "core/random_channels.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/renderer_base.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "ui/journal_screen.h"
#include "ui/notice_list.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/seams/world_seams.h"

namespace flow {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kWeatherRaise = 2.0f;

WeatherWorld gDefaultWeatherWorld;
WeatherWorld* gWorld = &gDefaultWeatherWorld;

// Null without a current dungeon or a player unit, so callers must check. The player's id comes
// from weatherWorld(), so a replacement's answer counts here too.
world::Room* playerRoom() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  const units::Unit* player = units::gUnitTable().unitAt(weatherWorld().playerUnitId());
  return instance && player ? instance->roomAt(player->spawn.roomIndex) : nullptr;
}

// Shared by the threat set and the rain set, so thunder belongs to both.
void addThunder(int32_t set) {
  audio::addAmbientOneShot(set, u"thunder1.aud", 10.0f, 20.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f, 1.2f);
  audio::addAmbientOneShot(set, u"thunder2.aud", 5.0f, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f, 1.2f);
}

void notice(const char16_t* text) { weatherWorld().addNotice(text); }

// The effect is created once and kept: stopping only sets the intensity to 0, and a later start
// reuses it. If creation gives null, the next start tries again.
void startEffect(render::Visual*& effect, float& intensity, const char16_t* name) {
  if (!effect) effect = weatherWorld().createEffect(name);
  intensity = 1.0f;
}

void rainStarts() {
  WeatherClock& clock = gWeatherClock();
  // The flag comes from the last enterWeatherZone call, not from a fresh look at the player's
  // room.
  if (!clock.outdoors) return;
  WeatherWorld& world = weatherWorld();
  world.reapplyReverb();
  world.stopSet(clock.threatSet);
  world.playSet(clock.rainSet);
  startEffect(clock.rainEffect, clock.rainIntensity, u"rain.prt");
}

// Stops the threat set as well, so a caller that wants the threat heard must start it after this
// call.
void rainStops() {
  WeatherClock& clock = gWeatherClock();
  if (!clock.outdoors) return;
  WeatherWorld& world = weatherWorld();
  world.reapplyReverb();
  world.stopSet(clock.threatSet);
  world.stopSet(clock.rainSet);
  clock.rainIntensity = 0.0f;
}

void snowStarts() {
  WeatherClock& clock = gWeatherClock();
  if (!clock.outdoors) return;
  weatherWorld().reapplyReverb();
  startEffect(clock.snowEffect, clock.snowIntensity, u"snow.prt");
}

void snowStops() {
  WeatherClock& clock = gWeatherClock();
  if (!clock.outdoors) return;
  weatherWorld().reapplyReverb();
  clock.snowIntensity = 0.0f;
}

// Climate 2 leads to the snow threat, state 5, which plays no sound; every other climate leads to
// the rain threat, state 3.
void threaten() {
  WeatherClock& clock = gWeatherClock();
  if (clock.climate != 2) {
    clock.weatherState = 3;
    weatherWorld().playSet(clock.threatSet);
    weatherWorld().stopSet(clock.rainSet);
    notice(u"Rain threatens");
  } else {
    clock.weatherState = 5;
    notice(u"Snow threatens");
  }
}

// A zone's new weather starts or stops what it shows and sounds, so that
// the sky and the effects agree.
void applyWeatherEffects(int32_t state) {
  WeatherClock& clock = gWeatherClock();
  WeatherWorld& world = weatherWorld();
  // The stops come first because rainStops also silences the threat set; a threat sound started
  // before it would be cut off again.
  if (state != 4) rainStops();
  if (state != 6) snowStops();
  if (state == 3) world.playSet(clock.threatSet);
  if (state == 4) rainStarts();
  if (state == 6) snowStarts();
}

// Carries over like an odometer: 5 days to a moon phase, 7 phases to a month, 3 months to a season
// and 4 seasons to a year, so a month has 35 days and a year 420. From day 4, phase 6, month 2,
// season 3, all four return to 0 and the year goes up by one.
void rollOverDay(WeatherClock& clock) {
  clock.hour = 0;
  if (++clock.day <= 4) return;
  clock.day = 0;
  if (++clock.moonPhase <= 6) return;
  clock.moonPhase = 0;
  if (++clock.month <= 2) return;
  clock.month = 0;
  if (++clock.season <= 3) return;
  clock.season = 0;
  ++clock.year;
}

const char16_t* hourNotice(int32_t hour) {
  switch (hour) {
    case 6: return u"Morning dawns";
    case 9: return u"Day begins";
    case 12: return u"The sun reaches it's zenith";
    case 15: return u"Afternoon arrives";
    case 18: return u"Evening brings cool breezes";
    case 22: return u"Night falls";
    default: return nullptr;
  }
}

// size counts characters, including the closing zero. With size 5, "The sky is clear" becomes "The
// " and the zero; size 0 writes nothing at all.
void copyInto(char16_t* buffer, size_t size, const std::u16string& text) {
  if (!size) return;
  const size_t n = std::min(size - 1, text.size());
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
}

}  // namespace

WeatherClock& gWeatherClock() {
  static WeatherClock clock;
  return clock;
}

WeatherWorld::~WeatherWorld() = default;
float WeatherWorld::frameDelta() { return world::worldSeams().frameTime(); }
int32_t WeatherWorld::playerUnitId() { return world::worldSeams().playerUnitId(); }
int32_t WeatherWorld::playerRoomType() {
  const world::Room* room = playerRoom();
  return room ? room->plan.roomType : -1;
}
// False means that no dungeon is current, which also keeps updateWeatherClock from showing its
// hour notice.
bool WeatherWorld::announceHour(int32_t hour) {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return false;
  instance->announceHourToRooms(hour);
  return true;
}
// The text goes in as an argument, not as the format, so a percent sign in it stays plain.
void WeatherWorld::addNotice(const char16_t* text) { ui::addNotice(u"%s", text); }
void WeatherWorld::reapplyReverb() {
  if (world::Room* room = playerRoom()) world::worldSeams().applyRoomReverb(*room);
}
int32_t WeatherWorld::createThreatSet() {
  const int32_t set = audio::createAmbientSet();
  if (set >= 0) addThunder(set);
  return set;
}
int32_t WeatherWorld::createRainSet() {
  const int32_t set = audio::createAmbientSet();
  if (set < 0) return set;
  audio::addAmbientLoop(set, u"rain.aud", 0.75f, 1.0f, 10.0f, 20.0f);
  addThunder(set);
  return set;
}
void WeatherWorld::playSet(int32_t set) {
  // An id that finds no set is ignored, here and in stopSet.
  if (audio::ambientSetById(set)) audio::switchAmbientSet(set);
}
void WeatherWorld::stopSet(int32_t set) {
  if (audio::AmbientSoundSet* record = audio::ambientSetById(set)) audio::stopAmbientSet(*record);
}
// Writing -1 back makes a second release of the same variable do nothing.
void WeatherWorld::releaseSet(int32_t& set) {
  if (set != -1) audio::releaseAmbientSet(set);
  set = -1;
}
render::Visual* WeatherWorld::createEffect(const char16_t* name) {
  return render::gVisualManager().createEffectInstance(-1, -1, render::kParticleSystem, name);
}
void WeatherWorld::releaseEffect(render::Visual*& effect) {
  if (effect) render::gVisualManager().releaseEffectInstance(&effect);
  effect = nullptr;
}
// A particle system emits and draws in its update.
void WeatherWorld::drawEffect(render::Visual& effect, const float worldMatrix[16]) {
  effect.updateVisual(worldMatrix, 0);
}
// The inverse of the view matrix gives the camera's position and axes in the world. On false, out
// is not written, so the caller must not use it.
bool WeatherWorld::inverseView(float out[16]) {
  if (!render::gRenderer) return false;
  platform::d3dx::Matrix inverse;
  if (!platform::d3dx::matrixInverse(&inverse, nullptr, &render::gRenderer->viewMatrix)) return false;
  std::memcpy(out, inverse.data(), sizeof(inverse.m));
  return true;
}

WeatherWorld& weatherWorld() { return *gWorld; }
// The replacement is borrowed, not owned, and must stay alive while it is set.
void setWeatherWorld(WeatherWorld* world) { gWorld = world ? world : &gDefaultWeatherWorld; }

void startWeather() {
  core::recordCall("startWeather");
  WeatherClock& clock = gWeatherClock();
  clock.hour = 9;
  // With the minutes already at 60, the first update in which scaled time passes goes over the
  // limit and turns the hour from 9 to 10. The countdown of 0 likewise makes that update draw for
  // a weather change.
  clock.minutes = 60.0f;
  clock.weatherState = 0;
  clock.changeCountdown = 0.0f;
  WeatherWorld& world = weatherWorld();
  // Released before new ones are made, so a restart does not leave the old sets behind.
  world.releaseSet(clock.threatSet);
  world.releaseSet(clock.rainSet);
  clock.threatSet = world.createThreatSet();
  clock.rainSet = world.createRainSet();
  describeCalendar(nullptr, 0);
}

// Afterwards both sets are -1 until startWeather makes new ones, while an effect is created again
// when its rain or snow next starts.
void releaseWeatherEffects() {
  core::recordCall("releaseWeatherEffects");
  WeatherClock& clock = gWeatherClock();
  WeatherWorld& world = weatherWorld();
  world.releaseEffect(clock.rainEffect);
  world.releaseEffect(clock.snowEffect);
  clock.rainIntensity = clock.snowIntensity = 0.0f;
  world.releaseSet(clock.threatSet);
  world.releaseSet(clock.rainSet);
}

void updateWeatherClock() {
  core::recordCall("updateWeatherClock");
  WeatherClock& clock = gWeatherClock();
  WeatherWorld& world = weatherWorld();
  const float delta = world.frameDelta();
  // At a timeScale of 1, two minutes pass per second of frame time, so an hour takes about 30
  // seconds. Whatever runs past 60 is dropped, not carried into the next hour.
  clock.minutes += 2.0f * delta * clock.timeScale;
  if (clock.minutes > 60.0f) {
    ++clock.hour;
    clock.minutes = 0.0f;
    if (world.playerUnitId() != -1) {
      if (clock.hour > 24) {
        rollOverDay(clock);
        describeCalendar(nullptr, 0);
      }
      // The rooms are told the hour wherever the player is; only the text needs an outdoor room.
      // Testing the room type first would skip the rooms while the player is indoors.
      if (world.announceHour(clock.hour) && world.playerRoomType() == kOutdoorRoomType) {
        if (const char16_t* text = hourNotice(clock.hour)) notice(text);
      }
    }
  }
  clock.changeCountdown -= delta * clock.timeScale;
  if (clock.changeCountdown < kEpsilon) {
    core::RandomChannels& random = core::gRandomChannels();
    // Both draws happen indoors too, so the weather channel moves on the same way wherever the
    // player is. The new wait of 120 to 240 matches 240 to 480 clock minutes, about 4 to 8 game
    // hours at any timeScale.
    const float r = random.randomUniform(core::kRandomWeather);
    clock.changeCountdown = random.randomFloat(core::kRandomWeather, 120.0f, 240.0f);
    if (world.playerRoomType() == kOutdoorRoomType) changeWeather(r);
  }
}

// Takes one step from the current state, with r measured against limits between 0 and 1. From
// state 0, an r of 0.1 gives a clear sky, 0.5 clouds and 0.8 a threat. Rain and snow are reached
// here only through their threats, 3 and 5, and their next step is always back to clouds, state 2.
void changeWeather(float r) {
  WeatherClock& clock = gWeatherClock();
  switch (clock.weatherState) {
    case 0:
      if (r < 0.25f) {
        clock.weatherState = 1;
        notice(u"Looks like a clear day");
      } else if (r < 0.67f) {
        clock.weatherState = 2;
        notice(u"Feels like it might rain");
      } else {
        threaten();
      }
      break;
    case 1:
      // An r of 0.6 or more keeps the clear sky and shows no notice.
      if (r < 0.6f) {
        clock.weatherState = 2;
        notice(u"Looks like it's getting cloudier");
      }
      break;
    case 2:
      if (r < 0.5f) {
        clock.weatherState = 1;
        notice(u"Clouds clear off");
      } else {
        threaten();
      }
      break;
    case 3:
      weatherWorld().stopSet(clock.threatSet);
      weatherWorld().stopSet(clock.rainSet);
      // In climate 3 the threat blows over whatever r is; elsewhere an r from 0.2 up brings rain.
      if (r >= 0.2f && clock.climate != 3) {
        clock.weatherState = 4;
        rainStarts();
        notice(u"It starts to rain");
      } else {
        clock.weatherState = 2;
        notice(u"The storm blows over");
      }
      break;
    case 4:
      clock.weatherState = 2;
      rainStops();
      notice(u"Rain clears off");
      break;
    case 5:
      if (r >= 0.2f) {
        clock.weatherState = 6;
        snowStarts();
        notice(u"It starts to snow");
      } else {
        clock.weatherState = 2;
        notice(u"The storm blows over");
      }
      break;
    case 6:
      clock.weatherState = 2;
      snowStops();
      notice(u"Snow clears off");
      break;
    default: break;
  }
}

void enterWeatherZone(int32_t zoneKind, int32_t climate) {
  WeatherClock& clock = gWeatherClock();
  // Set before the effects are applied, because the start and stop helpers return at once while it
  // is 0.
  clock.outdoors = zoneKind == kOutdoorRoomType ? 1 : 0;
  // Moving between zones of one climate changes only the outdoors flag and keeps the weather. A
  // new climate picks from its own list, so snow states come only with climate 2; a climate other
  // than 1 to 3 leaves the state alone.
  if (climate != clock.climate) {
    static constexpr int32_t kRain[4] = {1, 2, 3, 4};
    static constexpr int32_t kSnow[4] = {1, 2, 5, 6};
    static constexpr int32_t kDry[2] = {1, 2};
    core::RandomChannels& random = core::gRandomChannels();
    if (climate == 1) clock.weatherState = random.randomPick(core::kRandomWeather, kRain, 4);
    else if (climate == 2) clock.weatherState = random.randomPick(core::kRandomWeather, kSnow, 4);
    else if (climate == 3) clock.weatherState = random.randomPick(core::kRandomWeather, kDry, 2);
    if (clock.outdoors) {
      applyWeatherEffects(clock.weatherState);
      describeSky(nullptr, 0);
    }
  }
  clock.climate = climate;
}

// Effects are placed at the camera and 2 units up, so rain and snow stay around the viewer as the
// view moves. An effect at intensity 0 is skipped, which also stops its updates.
void drawWeather() {
  WeatherClock& clock = gWeatherClock();
  if (!clock.outdoors) return;
  float matrix[16];
  if (!weatherWorld().inverseView(matrix)) return;
  matrix[13] += kWeatherRaise;  // the translation row's vertical
  if (clock.rainEffect && clock.rainIntensity > 0.0f) weatherWorld().drawEffect(*clock.rainEffect, matrix);
  if (clock.snowEffect && clock.snowIntensity > 0.0f) weatherWorld().drawEffect(*clock.snowEffect, matrix);
}

std::u16string skyText(int32_t weatherState) {
  static constexpr const char16_t* kSky[7] = {u"You look overhead only seeing dirt and rock",
                                              u"The sky is clear",
                                              u"The sky is cloudy",
                                              u"It's threatening rain",
                                              u"It's raining",
                                              u"It's threatening snow",
                                              u"It's snowing"};
  // Any state outside 0 to 6 gets the text of state 0.
  return weatherState >= 0 && weatherState < 7 ? kSky[weatherState] : kSky[0];
}

std::u16string calendarText(const WeatherClock& clock) {
  static constexpr const char16_t* kDays[5] = {u"first", u"second", u"third", u"fourth", u"fifth"};
  // Phase 6 comes before the month turns; it reads as the waning moon too.
  static constexpr const char16_t* kPhases[7] = {u"new moon",    u"crescent moon", u"half moon",  u"full moon",
                                                 u"waxing moon", u"waning moon",   u"waning moon"};
  static constexpr const char16_t* kMonths[3] = {u"First", u"Second", u"Third"};
  static constexpr const char16_t* kSeasons[4] = {u"spring", u"summer", u"autumn", u"winter"};
  const int32_t h = clock.hour;
  const char16_t* band = h < 6    ? u"Night time"
                         : h < 9  ? u"Early morning"
                         : h < 12 ? u"Morning"
                         : h < 15 ? u"Midday"
                         : h < 18 ? u"Afternoon"
                         : h < 22 ? u"Evening"
                                  : u"Night time";
  // Keeps an index inside its table: a day of 7 would read as "fifth" instead of reaching past the
  // end.
  auto at = [](const char16_t* const* words, int32_t count, int32_t index) {
    return words[std::clamp(index, 0, count - 1)];
  };
  char16_t text[256];
  core::formatString(text, 256, u"%s, %s day of the %s.  %s month of %s.  The %ldth year of the Reign of Darkness",
                     band, at(kDays, 5, clock.day), at(kPhases, 7, clock.moonPhase), at(kMonths, 3, clock.month),
                     at(kSeasons, 4, clock.season), static_cast<long>(clock.year));
  return text;
}

void describeSky(char16_t* buffer, size_t size) {
  const std::u16string text = skyText(gWeatherClock().weatherState);
  if (buffer) copyInto(buffer, size, text);
  else notice(text.c_str());
}

void describeCalendar(char16_t* buffer, size_t size) {
  WeatherClock& clock = gWeatherClock();
  const std::u16string text = calendarText(clock);
  // Only the call without a buffer touches the notices and the journal. startWeather and the turn
  // of a day use that form, so the time of day in the journal text is the one at that moment.
  if (buffer) {
    copyInto(buffer, size, text);
    return;
  }
  notice(text.c_str());
  ui::clearJournalDateText();
  ui::addJournalDateText(text.c_str());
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
  // Any other zone kind gets the night colour at every hour.
  if (zoneKind == kOutdoorRoomType && hour >= 6 && hour < 22) {
    // Hour 14 gives 8 / 3 = 2, midday. Hour 21 gives 15 / 3 = 5, one past the table, and the limit
    // brings it back to 4.
    const int32_t band = std::min((hour - 6) / 3, 4);  // 18..21 is one band
    colour = climate == 2 ? kSnow[band] : kOther[band];
  }
  std::copy(colour, colour + 4, out);
}

void outdoorAmbientColor(int32_t zoneKind, int32_t climate, float out[4]) {
  outdoorAmbientColorAt(zoneKind, climate, gWeatherClock().hour, out);
}

}  // namespace flow

#pragma once
// The sound environment of the room the player enters: the weather zone,
// the background sound set of outdoor rooms and the listener's reverb; and
// what outdoor rooms do when the hour or the climate changes.
#include <cstdint>

namespace world {

struct Room;

inline constexpr int32_t kOutdoorRoomType = 27;

// What rooms ask of the sound manager and the weather clock. The defaults
// go to the sound layer and leave the weather alone; the application
// installs the weather clock's answer.
class RoomSoundServices {
 public:
  virtual ~RoomSoundServices();
  virtual void enterWeatherZone(int32_t roomType, int32_t climate);
  virtual int32_t findOrAddSoundSet(const char16_t* name);
  virtual void setAreaReverb(int32_t kind, float size);
  // True while the set's use, equip or death sound plays.
  virtual bool isAudibleSetBusy(int32_t soundSet);
  // The id becomes -1.
  virtual void releaseAudibleSet(int32_t& soundSet);
};

RoomSoundServices& roomSoundServices();
// Null restores the default.
void setRoomSoundServices(RoomSoundServices* services);

// On the player's entry: the weather zone, and for an outdoor room without
// a background sound set the one of its climate.
void startRoomAmbience(Room& room);
// The listener's reverb from the room's reverb kind and the size of its box.
void applyRoomReverb(const Room& room);
// An outdoor room gathers its lights again.
void onRoomHourChanged(Room& room, int32_t hour);
// Only outdoor rooms take a climate.
void setRoomClimate(Room& room, int32_t climate);

}  // namespace world

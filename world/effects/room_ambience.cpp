/*
 * Sets up sound and weather for an entered room by way of a replaceable services object, so the
 * rules here do not depend on who answers. Outdoor rooms are told apart by their room type alone.
 * They also drop their lights-valid flag on entry and on each hour change.
 */
#include "world/effects/room_ambience.h"

#include "audio/sound_manager.h"
#include "audio/sound_set_registry.h"
#include "world/rooms/room.h"

namespace world {

namespace {

RoomSoundServices gDefaultServices;
// Never null: the setter puts the default back in place of a null.
RoomSoundServices* gServices = &gDefaultServices;

}  // namespace

RoomSoundServices::~RoomSoundServices() = default;
void RoomSoundServices::enterWeatherZone(int32_t, int32_t) {}
int32_t RoomSoundServices::findOrAddSoundSet(const char16_t* name) { return audio::findOrAddSoundSet(name); }
void RoomSoundServices::setAreaReverb(int32_t kind, float size) { audio::setAreaReverb(kind, size); }
bool RoomSoundServices::isAudibleSetBusy(int32_t soundSet) { return audio::isAudibleSetBusy(soundSet); }
void RoomSoundServices::releaseAudibleSet(int32_t& soundSet) { audio::releaseAudibleSet(soundSet); }

RoomSoundServices& roomSoundServices() { return *gServices; }
void setRoomSoundServices(RoomSoundServices* services) { gServices = services ? services : &gDefaultServices; }

void startRoomAmbience(Room& room) {
  RoomPlan& plan = room.plan;
  // Told for every room type, so indoor rooms reach the weather code too.
  roomSoundServices().enterWeatherZone(plan.roomType, plan.climate);
  if (plan.roomType != kOutdoorRoomType) return;
  room.lightsValid = 0;
  // A set the room already has (its own or one handed over) stays.
  if (plan.musicSet != -1) return;
  // Any climate other than 1 to 3 leaves the set at -1, so a later entry chooses again.
  if (plan.climate == 1) {
    plan.musicSet = roomSoundServices().findOrAddSoundSet(u"nightambient");
  } else if (plan.climate == 2 || plan.climate == 3) {
    plan.musicSet = roomSoundServices().findOrAddSoundSet(u"howlingwindambient");
  }
}

void applyRoomReverb(const Room& room) {
  const BoundingBox& box = room.plan.box;
  // The size is the mean of the three sides: a 12 x 6 x 9 box gives 27 / 3, about 9.
  const float extent = (box.max.x - box.min.x) + (box.max.y - box.min.y) + (box.max.z - box.min.z);
  roomSoundServices().setAreaReverb(static_cast<int32_t>(room.plan.reverbKind), extent * 0.33333334f);
}

void onRoomHourChanged(Room& room, int32_t) {
  if (room.plan.roomType == kOutdoorRoomType) room.lightsValid = 0;
}

void setRoomClimate(Room& room, int32_t climate) {
  if (room.plan.roomType == kOutdoorRoomType) room.plan.climate = climate;
}

}  // namespace world

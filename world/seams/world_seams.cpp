#include "world/seams/world_seams.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/sound_manager.h"
#include "world/drawing/room_draw.h"
#include "world/drawing/room_view.h"
#include "world/effects/room_ambience.h"
#include "world/effects/room_effects.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/joined_portals.h"
#include "world/rooms/room.h"
#include "world/rooms/room_units.h"

namespace world {

WorldSeams::~WorldSeams() = default;

int32_t WorldSeams::playerUnitId() const { return -1; }
int32_t WorldSeams::selectedUnitId() const { return -1; }
int32_t WorldSeams::companionUnitId() const { return -1; }
int32_t WorldSeams::pendingItemUnitId() const { return -1; }
void WorldSeams::forgetHoverAndSelection() {}
bool WorldSeams::deviceUnavailable() const { return false; }
void WorldSeams::setDeviceUnavailable(bool) {}
void WorldSeams::setPaused(bool) {}
void WorldSeams::sleepMilliseconds(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void WorldSeams::drawWeather() {}
void WorldSeams::addHudAnnouncement(const char16_t*) {}

// The first flag is the environment folder, the second the memory pool.
render::TextureHandle WorldSeams::acquireTexture(const char16_t* name, int32_t environment, int32_t memoryPool) {
  return render::acquireTexture(name, static_cast<uint8_t>(environment != 0), memoryPool);
}
void WorldSeams::releaseTexture(render::TextureHandle& handle) { render::releaseTexture(&handle); }
// The texture manager keeps no colours yet.
bool WorldSeams::textureAverageColor(render::TextureHandle, float*) { return false; }

bool WorldSeams::serviceRoomPending(DungeonInstance&, Room& room) { return !world::serviceRoomPending(room); }

void WorldSeams::updateRoomVisibility(DungeonInstance& instance, Room& playerRoom) {
  world::updateRoomVisibility(instance, playerRoom, instance.visibleRooms, instance.activeUnitIds);
}

void WorldSeams::drawPlayerRoom(DungeonInstance& instance, Room& playerRoom) {
  world::drawPlayerRoom(instance, playerRoom);
}
void WorldSeams::keepPlayerUnitsOnly(Room& room) { world::keepPlayerUnitsOnly(room); }
void WorldSeams::releaseRoomEffects(Room& room) { world::releaseRoomEffects(room); }
void WorldSeams::releaseRoomRenderData(Room& room, bool keep) { world::releaseRoomRenderData(room, keep); }
void WorldSeams::announceHour(Room& room, int32_t hour) { onRoomHourChanged(room, hour); }
void WorldSeams::refreshUnitAudible(int32_t) {}
// Until units can be requested from the world, no blocker is made.
void WorldSeams::requestCreateRoomUnit(int32_t, int32_t, int32_t, const core::BoundingBox&, int32_t, int32_t) {}
void WorldSeams::startRoomAmbience(Room& room) { world::startRoomAmbience(room); }
void WorldSeams::applyRoomReverb(Room& room) { world::applyRoomReverb(room); }
// Until the message list lands, entry texts are shown nowhere.
void WorldSeams::addMessage(const char16_t*) {}
void WorldSeams::startStory(Room&) {}
float WorldSeams::frameTime() const { return 0.0f; }
float WorldSeams::holdCountdown() const { return 0.0f; }

float WorldSeams::gameTime() const { return 0.0f; }
void WorldSeams::setRoomPrepass(bool) {}
void WorldSeams::setSecondUnitPass(bool) {}

void WorldSeams::rebuildJoinedPortals(Room& room) { world::rebuildJoinedPortals(room); }
void WorldSeams::blendRoomColour(Room& room) { world::blendRoomColour(room); }

// The world has no clock: every room gets the colour of rooms under a roof
// (and of the night outdoors) until the game client answers.
void WorldSeams::outdoorAmbientColor(int32_t, int32_t, float out[4]) {
  static constexpr float kIndoor[4] = {0.1f, 0.1f, 0.3f, 1.0f};
  std::copy(kIndoor, kIndoor + 4, out);
}

// The sound manager's slots take one volume and a flag so far: the second
// slot's weight waits for it.
void WorldSeams::selectBackgroundSounds(int32_t first, float firstWeight, int32_t second, float secondWeight) {
  audio::selectBackgroundSounds(first, firstWeight, second, secondWeight);
}

void WorldSeams::drawRoomEffect(int32_t, const PortalView&, const float*) {}

// No world map yet, so no site is ever chosen.
bool WorldSeams::chosenWorldMapSite(WorldMapSite&) const { return false; }
void WorldSeams::showLoadingScreen() {}
void WorldSeams::noteQuestChanged() {}
int32_t WorldSeams::resumeLevel() const { return 1; }
void WorldSeams::requestLocaleSwitch(const char16_t*) {}
void WorldSeams::movePlayerToRoomPoint(int32_t, const core::Vector3&) {}

namespace {
WorldSeams gDefaultSeams;
WorldSeams* gSeams = &gDefaultSeams;
}  // namespace

WorldSeams& worldSeams() { return *gSeams; }
void setWorldSeams(WorldSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

}  // namespace world

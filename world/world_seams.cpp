#include "world/world_seams.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/sound_manager.h"
#include "world/drawing/room_draw.h"
#include "world/drawing/room_view.h"
#include "world/dungeon_registry.h"
#include "world/room.h"
#include "world/world_units.h"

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

bool WorldSeams::serviceRoomPending(DungeonInstance&, Room&) { return true; }

void WorldSeams::updateRoomVisibility(DungeonInstance& instance, Room& playerRoom) {
  world::updateRoomVisibility(instance, playerRoom, instance.visibleRooms, instance.activeUnitIds);
}

void WorldSeams::drawPlayerRoom(DungeonInstance& instance, Room& playerRoom) {
  world::drawPlayerRoom(instance, playerRoom);
}
// Until the room-unit code lands: the player's units and what they carry stay listed.
void WorldSeams::keepPlayerUnitsOnly(Room& room) {
  WorldUnits& units = worldUnits();
  std::erase_if(room.unitIds, [&](int32_t id) {
    const units::Unit* unit = units.unitAt(id);
    return !units.isPlayerSlot(id) && !(unit && units.isPlayerSlot(units.holderOf(*unit)));
  });
}
void WorldSeams::releaseRoomEffects(Room& room) { room.effects.clear(); }
void WorldSeams::releaseRoomRenderData(Room& room, bool) {
  room.plan.geometryPending = 1;
  room.renderCacheId = -1;
}
void WorldSeams::announceHour(Room&, int32_t) {}
void WorldSeams::refreshUnitAudible(int32_t) {}
// Until units can be requested from the world, no blocker is made.
void WorldSeams::requestCreateRoomUnit(int32_t, int32_t, int32_t, const core::BoundingBox&, int32_t, int32_t) {}

float WorldSeams::frameTime() const { return 0.0f; }
float WorldSeams::gameTime() const { return 0.0f; }
void WorldSeams::setRoomPrepass(bool) {}
void WorldSeams::setSecondUnitPass(bool) {}

// Until the portal connections land: every portal of the room but the
// companions of wide openings, sealed ones included (they are drawn closed).
void WorldSeams::rebuildJoinedPortals(Room& room) {
  room.joinedPortalIds.clear();
  const DungeonInstance* instance = gDungeonRegistry().current();
  for (int32_t id : room.portalIds) {
    const Portal* portal = instance ? instance->portalAt(id) : nullptr;
    if (portal && !portal->companion) room.joinedPortalIds.push_back(id);
  }
}

// Until the room effects land: the room's own fog stands.
void WorldSeams::blendRoomColour(Room& room) { room.blendReady = 1; }

// The world has no clock: every room gets the colour of rooms under a roof
// (and of the night outdoors) until the game client answers.
void WorldSeams::outdoorAmbientColor(int32_t, int32_t, float out[4]) {
  static constexpr float kIndoor[4] = {0.1f, 0.1f, 0.3f, 1.0f};
  std::copy(kIndoor, kIndoor + 4, out);
}

// The sound manager's slots take one volume and a flag so far: the second
// slot's weight waits for it.
void WorldSeams::selectBackgroundSounds(int32_t first, float firstWeight, int32_t second, float) {
  audio::selectBackgroundSounds(first, firstWeight, second, 0);
}

void WorldSeams::drawRoomEffect(int32_t, const PortalView&, const float*) {}

namespace {
WorldSeams gDefaultSeams;
WorldSeams* gSeams = &gDefaultSeams;
}  // namespace

WorldSeams& worldSeams() { return *gSeams; }
void setWorldSeams(WorldSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

}  // namespace world

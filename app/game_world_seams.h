#pragma once
// The game client's answers to rooms and dungeon instances: its player and
// selected units, the device-reset pause, the heads-up display's
// announcements.
#include "app/game_client.h"
#include "flow/stories.h"
#include "flow/weather_clock.h"
#include "ui/hud_screen.h"
#include "ui/message_list.h"
#include "units/unit_table.h"
#include "units/unit_travel.h"
#include "world/seams/world_seams.h"
#include "world/worldmap/world_map_data.h"

namespace app {

class GameWorldSeams : public world::WorldSeams {
 public:
  explicit GameWorldSeams(GameClient& client) : client_(client) {}
  int32_t playerUnitId() const override { return client_.playerUnits[0]; }
  int32_t selectedUnitId() const override { return client_.selectedUnit; }
  int32_t companionUnitId() const override { return client_.petUnit; }
  int32_t pendingItemUnitId() const override { return client_.pendingItem; }
  void forgetHoverAndSelection() override {
    client_.hoverUnit = -1;
    client_.cursorRoom = -1;
    client_.selectUnit(-1);
  }
  void addHudAnnouncement(const char16_t* text) override { ui::gHudScreen().addHudAnnouncement(text); }
  // Texts from data files are never a format.
  void addMessage(const char16_t* text) override { ui::addMessage(u"%s", text ? text : u""); }
  bool deviceUnavailable() const override { return client_.pausedForDeviceReset != 0; }
  void setDeviceUnavailable(bool flag) override { client_.pausedForDeviceReset = flag ? 1 : 0; }
  void setPaused(bool paused) override { client_.setPaused(paused); }
  // The blocker over an enclosed room goes to the unit table's short request.
  void requestCreateRoomUnit(int32_t unitTypeId, int32_t roomId, int32_t flag, const core::BoundingBox& box,
                             int32_t otherRoomId, int32_t portalId) override {
    const float link[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    units::gUnitTable().requestCreateRoomUnit(unitTypeId, roomId, static_cast<uint8_t>(flag), link, otherRoomId,
                                              portalId);
  }
  float holdCountdown() const override { return client_.arrivalDelay; }
  // A paused game keeps its rooms' view times.
  float frameTime() const override { return client_.paused ? 0.0f : client_.frameDelta; }
  float gameTime() const override { return client_.gameTime; }
  void setRoomPrepass(bool on) override { client_.roomPrepass = on ? 1 : 0; }
  void setSecondUnitPass(bool on) override { client_.secondUnitPass = on ? 1 : 0; }
  void startStory(world::Room&) override { flow::startStory(); }
  void drawWeather() override { flow::drawWeather(); }
  void outdoorAmbientColor(int32_t roomType, int32_t climate, float out[4]) override {
    flow::outdoorAmbientColor(roomType, climate, out);
  }
  void requestLocaleSwitch(const char16_t* localeName) override { client_.requestLocaleSwitch(localeName); }
  void refreshUnitAudible(int32_t unitId) override {
    if (units::Unit* unit = units::gUnitTable().unitAt(unitId)) units::refreshUnitAudible(*unit);
  }
  // The site picked on the world map names the level and its reward.
  bool chosenWorldMapSite(WorldMapSite& out) const override {
    const world::WorldSite* site = world::gWorldMapData().chosen();
    if (!site) return false;
    out.title = site->placeName;
    out.siteKind = site->siteKind;
    out.rewardType = site->rewardGroup;
    return true;
  }

 private:
  GameClient& client_;
};

}  // namespace app

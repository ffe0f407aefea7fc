#pragma once
// What rooms and dungeon instances ask of the layers around them: the game
// client's player, selection and pause; the texture manager's references and
// average colours; the room drawing and the room-unit and
// room-effect services. The application installs its own at start; until
// then, and in tools and tests that install none, each answers with the
// least its callers need.
#include <cstdint>
#include <string>

#include "core/math_types.h"
#include "render/texture_manager.h"

namespace world {

class DungeonInstance;
struct PortalView;
struct Room;

class WorldSeams {
 public:
  virtual ~WorldSeams();

  // ---- the game client ----
  // The local player's unit, -1 before it has arrived.
  virtual int32_t playerUnitId() const;
  // The unit the client has selected, -1 none.
  virtual int32_t selectedUnitId() const;
  // The unit that travels with the player, and the item the client holds
  // for the player; -1 each for none.
  virtual int32_t companionUnitId() const;
  virtual int32_t pendingItemUnitId() const;
  // The player left an instance: the unit under the cursor, the room under
  // the cursor and the selection name nothing any more.
  virtual void forgetHoverAndSelection();
  virtual bool deviceUnavailable() const;
  virtual void setDeviceUnavailable(bool flag);
  virtual void setPaused(bool paused);
  // The frame waits while the device is being restored.
  virtual void sleepMilliseconds(uint32_t ms);
  virtual void drawWeather();
  // A line for the heads-up display's announcements.
  virtual void addHudAnnouncement(const char16_t* text);

  // ---- textures ----
  virtual render::TextureHandle acquireTexture(const char16_t* name, int32_t environment, int32_t memoryPool);
  // The handle becomes -1; -1 itself is left alone.
  virtual void releaseTexture(render::TextureHandle& handle);
  // False when the texture has no colour to give; out is then untouched.
  virtual bool textureAverageColor(render::TextureHandle handle, float out[4]);

  // ---- room drawing ----
  // Services the room's pending work; true when nothing is left.
  virtual bool serviceRoomPending(DungeonInstance& instance, Room& room);
  // Refills the instance's visible rooms and units to draw from the player's room.
  virtual void updateRoomVisibility(DungeonInstance& instance, Room& playerRoom);
  virtual void drawPlayerRoom(DungeonInstance& instance, Room& playerRoom);

  // ---- room units and effects ----
  virtual void keepPlayerUnitsOnly(Room& room);
  virtual void releaseRoomEffects(Room& room);
  virtual void releaseRoomRenderData(Room& room, bool keep);
  virtual void announceHour(Room& room, int32_t hour);
  // The unit's sound set moves to its position.
  virtual void refreshUnitAudible(int32_t unitId);
  // The short creation request of a unit standing for a room, such as the
  // blocker over an enclosed room; the unit is made when the request returns.
  virtual void requestCreateRoomUnit(int32_t unitTypeId, int32_t roomId, int32_t flag, const core::BoundingBox& box,
                                     int32_t otherRoomId, int32_t portalId);
  // The player's entry into a room: its weather zone and ambient sounds,
  // then, after the entry text, hooks and story, its reverb.
  virtual void startRoomAmbience(Room& room);
  virtual void applyRoomReverb(Room& room);
  // A finished line for the on-screen message list; never a format.
  virtual void addMessage(const char16_t* text);
  // The room's story starts and its title is shown.
  virtual void startStory(Room& room);

  // ---- the game clock of room effects ----
  // The game client's frame time in seconds, and its countdown that holds
  // arrivals back; 0 each without a client.
  virtual float frameTime() const;
  virtual float holdCountdown() const;

  // ---- what the room drawing reads and sets around it ----
  // The client's game time; its frame time above is 0 while the game is
  // paused, so that the view times stand still.
  virtual float gameTime() const;
  // The client's flags around a room's shadow pre-pass and around the
  // second pass over its units.
  virtual void setRoomPrepass(bool on);
  virtual void setSecondUnitPass(bool on);
  // Refills the room's joined portal ids from its portals.
  virtual void rebuildJoinedPortals(Room& room);
  // Makes the room's blended fog colour and value current.
  virtual void blendRoomColour(Room& room);
  // The weather clock's ambient colour for rooms of that type and climate.
  virtual void outdoorAmbientColor(int32_t roomType, int32_t climate, float out[4]);
  // The two background sound slots at their weights; -1 stops a slot.
  virtual void selectBackgroundSounds(int32_t first, float firstWeight, int32_t second, float secondWeight);
  // Draws a room effect's instance for the view record, carried by the side matrix.
  virtual void drawRoomEffect(int32_t effect, const PortalView& view, const float* sideMatrix);

  // ---- what the level generators ask of the game ----
  // The world-map site chosen for the current quest.
  struct WorldMapSite {
    std::u16string title;
    int32_t siteKind = -1;
    int32_t rewardType = -1;
  };
  // False while no site is chosen; out is then untouched.
  virtual bool chosenWorldMapSite(WorldMapSite& out) const;
  virtual void showLoadingScreen();
  // The quest screen (screen 15) is told that the quests changed.
  virtual void noteQuestChanged();
  // The player's level as the saved character records it; 1 for a new one.
  virtual int32_t resumeLevel() const;
  // Asks for a switch to the named locale, carried out between frames.
  virtual void requestLocaleSwitch(const char16_t* localeName);
  // Moves the player's unit to a point of the room (room coordinates).
  virtual void movePlayerToRoomPoint(int32_t roomId, const core::Vector3& point);
};

WorldSeams& worldSeams();
// Null restores the default.
void setWorldSeams(WorldSeams* seams);

}  // namespace world

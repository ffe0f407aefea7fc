#pragma once
// The heads-up display's overhead map: the compass needle turned against the
// player's heading, and the player's room seen from straight above. The
// rooms belong to the world, which the application reaches: it installs
// the room drawing; until then the view draws no room.
#include <cstdint>
#include <string>

#include "ui/control.h"

namespace units {
class Unit;
}

namespace ui {

class HudMapSeams {
 public:
  virtual ~HudMapSeams() = default;
  // The player's room through its portals, with the view already set.
  virtual void drawPlayerRoomView(const units::Unit&) {}
  // The current dungeon's name and level number (from 0); false without one.
  virtual bool currentZone(std::u16string&, int32_t&) { return false; }
};

// The map view's zone line, "<name> - Level <n>" counting levels from 1;
// empty without a current dungeon.
std::u16string hudZoneLine();

HudMapSeams& hudMapSeams();
// Null restores the default.
void setHudMapSeams(HudMapSeams* seams);

// The view's camera: 160 above the player looking down, turned with the
// heading; a 20-degree perspective at the viewport's aspect.
void hudMapViewMatrix(const float position[3], float heading, float out[16]);
void hudMapProjection(int32_t width, int32_t height, float out[16]);

// Draws the needle into the compass rectangle and the room into the
// viewport, then puts the renderer's view, projection, viewport, draw
// kind and the lighting model back.
void drawHudMapView(const units::Unit& player, units::Unit* needle, const ControlRect& compass,
                    const int32_t viewport[4]);

}  // namespace ui

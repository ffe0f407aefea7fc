#pragma once
// The heads-up display's map view of the player's room, drawn by the world.
#include "ui/hud_map_view.h"

namespace app {

class HudMapRoomView final : public ui::HudMapSeams {
 public:
  void drawPlayerRoomView(const units::Unit& player) override;
  bool currentZone(std::u16string& name, int32_t& levelNumber) override;
};

HudMapRoomView& hudMapRoomView();

}  // namespace app

#pragma once
// Screen 7: "Choose your next adventure". Each visit makes a new random
// world; every site is a dagger on the map, hovering one shows its story and
// clicking it starts the game there. The buttons along the bottom right open
// the character panel's views and the pause screen.
#include <cstdint>

#include "render/renderer_types.h"
#include "ui/screen.h"

namespace world {
struct WorldSite;
}

namespace ui {

constexpr int32_t kWorldMapScreenId = 7;
// The picture the `map` command draws into the background control.
constexpr int32_t kWorldMapPictureSize = 1024;

// A site's dagger box on a width x height screen, both ends included.
ControlRect siteDaggerBox(const world::WorldSite& site, int32_t width, int32_t height);
// The first site (in list order) whose box holds the point; -1 for none.
int32_t siteAtPoint(ControlPoint p, int32_t width, int32_t height);
// "%s\n%s\n%s\n<color:1,1,0>Reward : %s</color>" of the site's four texts.
std::u16string siteTooltipText(const world::WorldSite& site);

class WorldMapScreen : public Screen {
 public:
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void destroy() override;
  void open() override;
  void closed() override;
  bool draw() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  int32_t nextScreen = -1;
  render::TextureHandle markerTexture = -1;

 private:
  void pickSite(int32_t index);
};

}  // namespace ui

/*
 * Lets the player pick an adventure on a map of randomly generated sites, and replaces the map's
 * picture with a generated one. Opening the screen generates the sites; drawing, hovering and
 * clicking then share siteDaggerBox, so what is seen and what is hit agree at any configured size.
 * A click on a dagger stores the site's index in the shared world map data, starts closing the
 * screen and asks for a restart. refreshWorldMapTexture works apart from this and may run before
 * the screen has been created.
 */
#include "ui/world_map_screen.h"

#include <algorithm>
#include <iterator>

#include "audio/ui_sound_table.h"
#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "ui/console_targets.h"
#include "ui/input_map.h"
#include "ui/pause_screen.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "ui/tooltip_box.h"
#include "world/worldmap/world_map_data.h"
#include "world/worldmap/world_map_picture.h"

namespace ui {

namespace {

constexpr uint16_t kMapPicture = 0;
constexpr uint16_t kTitle = 1;
constexpr uint16_t kLogo = 2;
constexpr uint16_t kBlankLabel = 3;
constexpr uint16_t kOptionsButton = 11;
constexpr uint32_t kArgbFormat = 21;  // A8R8G8B8
constexpr size_t kTooltipCapacity = 4096;
constexpr int32_t kDaggerWidth = 16;
constexpr int32_t kDaggerHeight = 32;
constexpr int32_t kWrappedText = 4;

constexpr char16_t kHelp[] = u"Mouse over a dagger to see the quest available. Click on the dagger to play";

// Places are laid out for 1024 by 768. Controls 4 to 11 form a strip of 32-pixel squares along the
// bottom, and their ids link them to kButtons, so both tables must change together.
const LayoutRecord kWorldMapLayout[] = {
    {kMapPicture, 9, 0, 0, 0, 1024, 768, nullptr, nullptr},
    {kTitle, 6, 3, 412, 20, 612, 40, u"Choose your next adventure", kHelp},
    {kBlankLabel, 6, 1, 615, 638, 765, 684, u" ", kHelp},
    {kLogo, 9, 0, 757, 24, 1013, 88, nullptr, nullptr},
    {4, 6, 0, 768, 736, 800, 768, nullptr, u"Skills"},
    {5, 6, 0, 800, 736, 832, 768, nullptr, u"Journal"},
    {6, 6, 0, 832, 736, 864, 768, nullptr, u"Inventory"},
    {7, 6, 0, 864, 736, 896, 768, nullptr, u"Talents"},
    {8, 6, 0, 896, 736, 928, 768, nullptr, u"Mastery"},
    {9, 6, 0, 928, 736, 960, 768, nullptr, u"Map & Compass"},
    {10, 6, 0, 960, 736, 992, 768, nullptr, u"Quests"},
    {kOptionsButton, 6, 0, 992, 736, 1024, 768, nullptr, u"Options"},
};

// Ties a button to its texture and console command. A null command is either handled by id in
// onMouse, as for the options button, or leaves the click with its sound alone, as for button 9.
struct ButtonUse {
  uint16_t id;
  const char16_t* texture;
  const char16_t* command;  // null: no command
};
constexpr ButtonUse kButtons[] = {
    {4, u"ui-buttoncharacter.tex", u"doDisplayCharacter"}, {5, u"ui-buttonjournal.tex", u"doDisplayJournal"},
    {6, u"ui-buttoninventory.tex", u"doDisplayInventory"}, {7, u"ui-buttontalent.tex", u"doDisplayTalents"},
    {8, u"ui-buttonmastery.tex", u"doDisplayMastery"},     {9, u"ui-buttonmap.tex", nullptr},
    {10, u"ui-buttonquests.tex", u"doDisplayQuests"},      {kOptionsButton, u"ui-buttonexit.tex", nullptr},
};

int32_t configWidth() { return core::gConfig().getConfigInt(cfg::kWidth); }
int32_t configHeight() { return core::gConfig().getConfigInt(cfg::kHeight); }

// All four edges count as inside.
bool inBox(const ControlRect& b, ControlPoint p) {
  return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
}

}  // namespace

ControlRect siteDaggerBox(const world::WorldSite& site, int32_t width, int32_t height) {
  // u and v are fractions of the screen, and the site lies at the dagger's bottom left corner. At
  // 1024 by 768, a site at 0.5, 0.5 gives the box {512, 352, 528, 384}.
  const auto x = static_cast<int32_t>(static_cast<float>(width) * site.u);
  const auto y = static_cast<int32_t>(static_cast<float>(height) * site.v);
  return {x, y - kDaggerHeight, x + kDaggerWidth, y};
}

int32_t siteAtPoint(ControlPoint p, int32_t width, int32_t height) {
  const auto& sites = world::gWorldMapData().sites;
  // Where daggers overlap, the site with the lowest index wins. The result indexes the sites list,
  // which pickSite stores as it is.
  for (size_t i = 0; i < sites.size(); ++i)
    if (inBox(siteDaggerBox(*sites[i], width, height), p)) return static_cast<int32_t>(i);
  return -1;
}

std::u16string siteTooltipText(const world::WorldSite& site) {
  std::u16string text = site.placeName + u"\n" + site.locationText + u"\n" + site.storyText +
                        u"\n<color:1,1,0>Reward : " + site.goalText + u"</color>";
  // Leaves at most 4095 characters, so the text with its terminator fits the capacity of 4096.
  if (text.size() > kTooltipCapacity - 1) text.resize(kTooltipCapacity - 1);
  return text;
}

uint32_t WorldMapScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kWorldMapScreenId;
  if (outTable) *outTable = kWorldMapLayout;
  return static_cast<uint32_t>(std::size(kWorldMapLayout));
}

bool WorldMapScreen::create() {
  if (!createFromLayout()) return false;
  if (PictureControl* map = asPicture(findControl(kMapPicture))) {
    map->setTexture(u"worldmap.tex");
    map->texU = 1.0f;
    // Only the usable part of the picture's height is shown for the file's texture;
    // refreshWorldMapTexture sets this back to 1 for a generated picture.
    map->texV = world::kWorldMapUsableFraction;
  }
  for (uint16_t label : {kTitle, kBlankLabel})
    if (PictureControl* p = asPicture(findControl(label))) p->pictureOnlyWithoutText = 1;
  if (PictureControl* logo = asPicture(findControl(kLogo))) logo->setTexture(u"ui-velmorrowSmall.tex");
  for (const ButtonUse& b : kButtons)
    if (PictureControl* p = asPicture(findControl(b.id))) p->setTexture(b.texture);
  if (markerTexture == render::kNoTexture) markerTexture = render::acquireTexture(u"ui-questmarker.tex");
  return true;
}

void WorldMapScreen::destroy() {
  render::releaseTexture(&markerTexture);
  Screen::destroy();
}

void WorldMapScreen::open() {
  Screen::open();
  world::WorldMapData& data = world::gWorldMapData();
  // Each opening generates the world again, so a site index kept from an earlier opening must not
  // be relied on.
  world::loadWorldMapPickMask(data);
  world::generateRandomWorld(data);
}

void WorldMapScreen::closed() {
  Screen::closed();
  // The next screen is pushed only after the base class has finished closing this one; a negative
  // number means there is none.
  if (nextScreen >= 0) gScreenManager().pushScreen(nextScreen);
  noFade = 1;
}

bool WorldMapScreen::draw() {
  // The base class draws the map and the buttons first, so that the daggers lie on top of them.
  Screen::draw();
  if (!render::gRenderer) return true;
  const int32_t width = configWidth(), height = configHeight();
  const float white[4] = {1, 1, 1, 1};
  for (const auto& site : world::gWorldMapData().sites) {
    const ControlRect b = siteDaggerBox(*site, width, height);
    const int32_t rect[4] = {b.left, b.top, b.right, b.bottom};
    render::gRenderer->drawScreenQuad(rect, 0, nullptr, markerTexture, 0, white, 1.0f, 1.0f, white, false, nullptr,
                                      nullptr);
  }
  if (hoverTime <= kTooltipDelay) return true;
  ControlPoint cursor{};
  if (!interfaceCursor(&cursor)) return true;
  const int32_t index = siteAtPoint(cursor, width, height);
  if (index < 0) return true;
  const std::u16string text = siteTooltipText(*world::gWorldMapData().sites[static_cast<size_t>(index)]);
  // Laid out over several lines: the story holds line breaks and wraps at 400 pixels.
  const render::TextRect in{cursor.x, cursor.y + 40, cursor.x + 400, cursor.y + 60};
  render::TextRect m = in;
  // If the text can't be measured, the box falls back to the starting area of 400 by 20 pixels
  // below the cursor.
  if (!render::gFontCache().measureText(in, kWrappedText, kTooltipFont, text.c_str(), &m, false)) m = in;
  ControlRect box{m.left - 2, m.top - 2, m.right + 2, m.bottom + 2};
  // Both assignments belong to the condition, and the left edge must come first because it uses
  // the old right edge. At a width of 1024, a right edge of 1040 moves the left edge by 18 and
  // ends the box at 1022.
  if (box.right > width) box.left -= box.right - (width - 2), box.right = width - 2;
  if (box.bottom > height) box.top -= box.bottom - (height - 2), box.bottom = height - 2;
  const float shade[4] = {0, 0, 0, 0.7f};
  drawControlQuad(box, kWrappedText, text.c_str(), tooltipTexture, kTooltipFont, white, 1.0f, 1.0f, shade, false);
  return true;
}

bool WorldMapScreen::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (fadeMode == kFadingOut) return false;
  return Screen::onKey(window, message, wParam, lParam);
}

bool WorldMapScreen::onMouse(uint32_t event, ControlPoint position) {
  if (fadeMode == kFadingOut) return false;
  if (event != 0) return Screen::onMouse(event, position);
  // Controls come before daggers: a site is looked for only where controlAtPoint finds nothing, so
  // a button covering a dagger gets the click.
  if (Control* hit = controlAtPoint(position)) {
    for (const ButtonUse& b : kButtons) {
      if (b.id != hit->id) continue;
      audio::playUiSound(audio::kUiButtonPush);
      if (b.command) runConsoleCommand(b.command, nullptr, 0);
      else if (b.id == kOptionsButton) gScreenManager().pushScreen(kPauseScreenId);
      return true;
    }
    // A control that is not in kButtons is left to the base class.
    return Screen::onMouse(event, position);
  }
  const int32_t index = siteAtPoint(position, configWidth(), configHeight());
  if (index < 0) return Screen::onMouse(event, position);
  pickSite(index);
  return true;
}

// The new game is only asked for here: it starts between frames, once this
// handler (and the screen it belongs to) is done.
void WorldMapScreen::pickSite(int32_t index) {
  world::gWorldMapData().chosenSite = index;
  gScreenManager().closeScreenWithFade(id);
  audio::playUiSound(audio::kUiButtonPush);
  // The save is made while the old game is still the current one. The restart is asked for last,
  // when the chosen site, the configuration and the input context are all set for the new game.
  pauseSeams().saveCurrentGame();
  core::gConfig().setConfigInt(cfg::kAttractMode, 0);
  // The input map counts its current context 0 for game, 1 for editor.
  gInputMap().currentContext = 0;
  pauseSeams().requestRestart(false);
}

// Builds a new picture in a device texture and puts it behind the map control's existing texture
// record. Every early return comes before the replacement, so a failure leaves the former picture
// in place.
void refreshWorldMapTexture() {
  core::recordCall("refreshWorldMapTexture");
  Screen* screen = gScreenManager().screenById(kWorldMapScreenId);
  if (!screen || !render::gRenderer) return;
  // The controls exist only after create, and the map picture is looked up just below.
  if (!screen->created) screen->create();
  PictureControl* map = asPicture(screen->findControl(kMapPicture));
  render::TextureRecord* record = map ? render::textureAt(map->texture) : nullptr;
  if (!record) return;
  // Loaded first, so that a later first use does not load the file over the picture.
  render::ensureTextureLoaded(record);
  render::RendererBase& renderer = *render::gRenderer;
  // Starts at -1 so that a creation that fails and leaves it untouched is caught by the test
  // below.
  render::DeviceTextureId texture = -1;
  renderer.createDeviceTexture(&texture, kWorldMapPictureSize, kWorldMapPictureSize, kArgbFormat);
  if (texture < 0) return;
  auto* pixels =
      static_cast<uint32_t*>(renderer.lockDeviceTexture(texture, kWorldMapPictureSize, kWorldMapPictureSize));
  if (!pixels) {
    // No record holds the new texture yet, so it has to be destroyed here or it would leak.
    renderer.destroyDeviceTexture(texture);
    return;
  }
  world::WorldMapWork work;
  world::initWorldMapData(work);
  // Writes straight into the locked texture as 32-bit pixels, matching the format asked for above,
  // so this has to finish before the unlock.
  world::buildWorldMap(work, kWorldMapPictureSize, kWorldMapPictureSize, pixels);
  world::freeWorldMapData(work);
  renderer.unlockDeviceTexture(texture);
  // From here the record refers to the new texture, so this function no longer destroys it.
  render::gTextureManager().replaceTextureSurface(record, texture);
  // The generated picture fills the whole texture, unlike the file's, so the fraction set in
  // create no longer applies.
  map->texU = map->texV = 1.0f;
  map->lowerTextureHalf = 0;
}

}  // namespace ui

/*
 * Shows the usable pack items as a column at the right edge and turns wheel, key and mouse input
 * into a selection message. The work is split over the frame: update applies a wheel step and runs
 * the close timer, then draw counts the items, wraps the selection, places the squares and works
 * out which pack slot is selected. A pending message is sent at the end of draw, because only then
 * does selectedContainer match the selection. entries, selectedName and nameRect are rebuilt by
 * each draw and describe that frame only.
 */
#include "ui/tray_screen.h"

#include <cstdio>
#include <iterator>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/gdi/gdi_types.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "ui/hud_items.h"
#include "ui/hud_screen.h"
#include "ui/interface_clock.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_operations.h"
#include "units/unit_services.h"

namespace ui {

namespace {

// The control id is the pack slot, which is how draw finds the picture for an item. Square 2
// starts at top 144 and bottom 192; draw moves the squares it shows, so these places are only the
// initial ones.
#define TRAY_SQUARE(i) \
  { i, 6, 0, 976, 48 + 48 * (i), 1024, 96 + 48 * (i), nullptr, nullptr }
const LayoutRecord kTrayLayout[] = {
    TRAY_SQUARE(0),  TRAY_SQUARE(1),  TRAY_SQUARE(2),  TRAY_SQUARE(3),  TRAY_SQUARE(4),  TRAY_SQUARE(5),
    TRAY_SQUARE(6),  TRAY_SQUARE(7),  TRAY_SQUARE(8),  TRAY_SQUARE(9),  TRAY_SQUARE(10), TRAY_SQUARE(11),
    TRAY_SQUARE(12), TRAY_SQUARE(13), TRAY_SQUARE(14), TRAY_SQUARE(15),
};
#undef TRAY_SQUARE
// One picture for each pack slot: a pack that grows without the table would leave items with no
// square.
static_assert(std::size(kTrayLayout) == kPackContainerCount);

constexpr const char16_t* kTrayTexture = u"ui-tray.tex";
constexpr const char16_t* kTraySelectedTexture = u"ui-tray-selected.tex";
const float kWhite[4] = {1, 1, 1, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kShade[4] = {0, 0, 0, 0.7f};

TrayScreen& standbyTray() {
  static TrayScreen screen;
  return screen;
}

}  // namespace

TrayScreen& gTrayScreen() {
  // The cast gives null both when the slot is empty and when it holds another kind of screen, and
  // either case ends at the stand-by.
  if (auto* tray = dynamic_cast<TrayScreen*>(gScreenManager().screenById(kTrayScreenId))) return *tray;
  return standbyTray();
}

TrayScreen::TrayScreen() {
  wantsCursor = 0;
  modal = 0;
  noFade = 1;
}

uint32_t TrayScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kTrayScreenId;
  if (outTable) *outTable = kTrayLayout;
  return static_cast<uint32_t>(std::size(kTrayLayout));
}

bool TrayScreen::create() {
  if (!createFromLayout()) return false;
  for (const auto& c : controls) {
    if (PictureControl* p = asPicture(c.get())) p->setTexture(kTrayTexture);
  }
  // The handle is tested so that a second create does not acquire the texture again without a
  // matching release.
  if (blackTexture_ == render::kNoTexture) blackTexture_ = render::acquireTexture(u"black.tex");
  return true;
}

void TrayScreen::destroy() {
  if (blackTexture_ != render::kNoTexture) render::releaseTexture(&blackTexture_);
  blackTexture_ = render::kNoTexture;
  Screen::destroy();
}

void TrayScreen::open() {
  Screen::open();
  // Opening restarts the close timer and marks the selection for sending, so the first draw with
  // items reports it without a wheel turn.
  selection.open();
}

void TrayScreen::close() { gScreenManager().popScreen(kTrayScreenId, false); }

void TrayScreen::update() {
  Screen::update();
  // The real delta: the tray closes while the game is paused too.
  if (selection.update(gInterfaceClock().realDelta)) close();
}

void TrayScreen::sendSelection() const {
  units::UnitClientSlots* client = units::unitClientSlots();
  if (!client || !hudPlayerUnit()) return;
  client->sendValueCommand(kMsgSelectQuickItem, units::unitServices().localPlayerId(), selection.selectedContainer);
}

bool TrayScreen::draw() {
  // Every square starts hidden, since the loop below shows only slots that hold a usable item now.
  for (const auto& c : controls) c->setHiddenDisabled(true, true);
  entries.clear();
  selectedName.clear();
  units::Unit* player = hudPlayerUnit();
  int32_t count = 0;
  // A first pass only counts, because wrapping the selection and centring the column both need the
  // total before a square is placed. Without a player the count stays 0 and the tray closes, so
  // the second loop can rely on player being set.
  for (int32_t slot = 0; player && slot < kPackContainerCount; ++slot) {
    const units::Unit* item = packItem(*player, slot);
    if (item && isQuickUsable(*item)) ++count;
  }
  if (count == 0) {
    close();
    return true;
  }
  selection.wrap(count);
  const core::ConfigTable& config = core::gConfig();
  const int32_t width = config.getConfigInt(cfg::kWidth), height = config.getConfigInt(cfg::kHeight);
  int32_t y = trayColumnTop(height, count);
  int32_t j = 0;
  for (int32_t slot = 0; slot < kPackContainerCount; ++slot) {
    units::Unit* item = packItem(*player, slot);
    if (!item || !isQuickUsable(*item)) continue;
    TrayEntry entry;
    entry.container = slot;
    entry.square = {width - kTraySquare, y, width, y + kTraySquare};
    // j counts shown items while slot counts pack places. With usable items in slots 2, 5 and 9
    // and a selection of 1, the second square is selected and selectedContainer becomes 5.
    entry.selected = j == selection.selection;
    if (entry.selected) selection.selectedContainer = slot;
    const uint32_t stack = packStackCount(*player, slot);
    if (stack > 1) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(stack));
      entry.count = platform::utf8ToUtf16(buffer);
    }
    if (PictureControl* p = asPicture(findControl(static_cast<uint16_t>(slot)))) {
      p->setHiddenDisabled(false, false);
      p->setTexture(entry.selected ? kTraySelectedTexture : kTrayTexture);
      p->setRect(entry.square.left, entry.square.top, entry.square.right, entry.square.bottom);
      p->draw(kWhite);
    }
    if (render::gRenderer) {
      render::TextureHandle icon = render::kNoTexture;
      units::unitIconTexture(item, &icon);
      drawControlQuad(entry.square, 0, nullptr, icon, 0, nullptr, 1.0f, 1.0f, kWhite, false);
      if (!entry.count.empty()) {
        render::gFontCache().drawText(
            {entry.square.left, entry.square.top, entry.square.right, entry.square.bottom},
            static_cast<int32_t>(platform::gdi::DT_RIGHT | platform::gdi::DT_BOTTOM | platform::gdi::DT_SINGLELINE), 1,
            entry.count.c_str(), kGreen, false, nullptr);
      }
    }
    if (entry.selected) {
      char16_t name[256] = {};
      units::itemName(item, name, std::size(name));
      selectedName = name;
      const render::TextRect from{entry.square.left, entry.square.bottom - 16, width, entry.square.bottom};
      render::TextRect measured = from;
      render::gFontCache().measureText(from, 1, 1, name, &measured, false);
      // The name is kept clear of the right edge. At a width of 1024, text measured to end at 1010
      // is past 1004, so it moves left by 8 and ends at 1002.
      if (measured.right > width - 20) {
        const int32_t shift = measured.right - (width - 22);
        measured.left -= shift;
        measured.right -= shift;
      }
      nameRect = {measured.left, measured.top, measured.right, measured.bottom};
      if (render::gRenderer) {
        drawControlQuad(nameRect, 1, nullptr, blackTexture_, 1, nullptr, 1.0f, 1.0f, kShade, false);
        render::gFontCache().drawText(measured, 1, 1, name, kWhite, false, nullptr);
      }
    }
    entries.push_back(entry);
    y += kTraySquare;
    ++j;
  }
  // Sent after the loop, which has just set selectedContainer for the current selection. Several
  // wheel turns between two draws set the same flag and so give one message.
  if (selection.sendSelection) {
    selection.sendSelection = 0;
    sendSelection();
  }
  return true;
}

bool TrayScreen::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (fadeMode == kFadingOut) return false;
  // Space and Escape close the tray without sending anything, and are used up here.
  if ((message == platform::WM_CHAR && wParam == 32) ||
      (message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE)) {
    close();
    return true;
  }
  if (message == platform::WM_KEYDOWN && wParam == platform::VK_RETURN) {
    sendSelection();
    // Enter sends at once, as no further draw can be counted on after closing, and then still goes
    // to the base handler.
    close();
  }
  return Screen::onKey(window, message, wParam, lParam);
}

bool TrayScreen::onMouse(uint32_t event, ControlPoint position) {
  if (fadeMode == kFadingOut) return false;
  // Event 0 confirms the selection and closes; events 1 and 3 close without sending. The base
  // handler sees the event in each case.
  if (event == 0) {
    sendSelection();
    close();
  } else if (event == 1 || event == 3) {
    close();
  }
  return Screen::onMouse(event, position);
}

void TrayScreen::inputFocus(bool) {
  // Drops a wheel step that update has not applied yet, whether focus was gained or lost.
  selection.scrollStep = 0;
  hoverTime = 0.0f;
}

}  // namespace ui

#include "ui/hud_screen.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace ui {

HudScreen& gHudScreen() {
  static HudScreen screen;
  return screen;
}

void HudScreen::showHoverTargetName(const char16_t* text) {
  hoverName = text ? text : u"";
  core::recordCall("showHoverTargetName " + platform::utf16ToUtf8(hoverName));
}

void HudScreen::showHoverTargetHealth(float fraction) {
  hoverHealth = fraction;
  core::recordCallf("showHoverTargetHealth %g", fraction);
}

void HudScreen::addHudAnnouncement(const char16_t* text) { announcements.add(text); }

}  // namespace ui

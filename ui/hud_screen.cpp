#include "ui/hud_screen.h"

#include <iterator>

#include "core/call_trace.h"
#include "platform/system/utf8.h"
#include "ui/hud_gauges.h"
#include "ui/interface_clock.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kHoverBar = 324;
constexpr uint16_t kHoverName = 323;
constexpr uint16_t kAnnouncementLine = 350;

// Attack choices sit at (0,1)-(0,1) until the chooser places them.
#define HUD_CHOICE(id, tip) \
  { id, 6, 0, 0, 1, 0, 1, nullptr, tip }

const LayoutRecord kHudLayout[] = {
    {351, 1, 0, 220, 720, 268, 768, nullptr, u"Run"},
    {318, 6, 0, 0, 736, 300, 768, nullptr, u"Experience"},
    {316, 6, 0, 0, 736, 300, 768, nullptr, u"Experience"},
    {313, 6, 0, 0, 672, 64, 736, nullptr, u"Health"},
    {314, 6, 0, 72, 672, 136, 736, nullptr, u"Stamina"},
    {315, 6, 0, 144, 672, 208, 736, nullptr, u"Mana"},
    {317, 6, 0, 226, 678, 258, 710, nullptr, u"You are knocked out"},
    {329, 6, 0, 64, 384, 96, 416, nullptr, nullptr},
    {330, 6, 0, 64, 480, 96, 512, nullptr, nullptr},
    {331, 6, 0, 928, 384, 960, 416, nullptr, nullptr},
    {332, 6, 0, 928, 480, 960, 512, nullptr, nullptr},
    {333, 7, 3, 64, 352, 96, 384, u"Quest Update", nullptr},
    {334, 7, 3, 64, 448, 96, 480, u"Skill Upgrade", nullptr},
    {335, 7, 3, 928, 352, 960, 384, u"Talent Upgrade", nullptr},
    {336, 7, 3, 928, 448, 960, 480, u"Mastery Upgrade", nullptr},
    {348, 6, 0, 928, 576, 960, 608, nullptr, nullptr},
    {349, 7, 3, 928, 544, 960, 576, u"Travel", nullptr},
    {324, 6, 0, 384, 0, 640, 32, nullptr, nullptr},
    {323, 8, 3, 384, 8, 640, 32, nullptr, nullptr},
    {338, 6, 0, 768, 736, 800, 768, nullptr, u"Skills"},
    {337, 6, 0, 800, 736, 832, 768, nullptr, u"Journal"},
    {339, 6, 0, 832, 736, 864, 768, nullptr, u"Inventory"},
    {340, 6, 0, 864, 736, 896, 768, nullptr, u"Talents"},
    {341, 6, 0, 896, 736, 928, 768, nullptr, u"Mastery"},
    {342, 6, 0, 928, 736, 960, 768, nullptr, u"Map & Compass"},
    {343, 6, 0, 960, 736, 992, 768, nullptr, u"Quests"},
    {344, 6, 0, 992, 736, 1024, 768, nullptr, u"Options"},
    {319, 6, 0, 0, 1, 0, 1, nullptr, nullptr},
    {320, 6, 0, 0, 1, 0, 1, nullptr, nullptr},
    {321, 6, 0, 0, 1, 0, 1, nullptr, nullptr},
    {322, 6, 0, 0, 1, 0, 1, nullptr, u"You are knocked out"},
    {327, 6, 0, 408, 696, 472, 760, nullptr, u"Equipped weapon"},
    {328, 7, 1, 462, 744, 472, 760, nullptr, nullptr},
    {325, 6, 0, 480, 696, 544, 760, nullptr, u"Center Mouse Button"},
    {326, 7, 1, 536, 744, 552, 760, nullptr, nullptr},
    {352, 6, 0, 312, 696, 376, 760, nullptr, u"Left Mouse Button"},
    {353, 6, 0, 692, 696, 756, 760, nullptr, u"Right Mouse Button"},
    {350, 8, 3, 312, 576, 712, 608, nullptr, nullptr},
    {345, 6, 0, 0, 0, 148, 148, nullptr, u"Compass"},
    {346, 6, 0, 32, 24, 64, 100, nullptr, u"Compass"},
    {347, 7, 2, 715, 0, 1020, 20, nullptr, nullptr},
    HUD_CHOICE(311, u"Melee attack"),
    HUD_CHOICE(312, u"Throw attack"),
    HUD_CHOICE(21, u"Howl"),
    HUD_CHOICE(22, u"Scream"),
    HUD_CHOICE(23, u"Whoop"),
    HUD_CHOICE(24, u"Shout"),
    HUD_CHOICE(25, u"Order"),
    HUD_CHOICE(26, u"Command"),
    HUD_CHOICE(27, u"Bash"),
    HUD_CHOICE(28, u"Crush"),
    HUD_CHOICE(29, u"Stun"),
    HUD_CHOICE(30, u"Fury"),
    HUD_CHOICE(31, nullptr),
    HUD_CHOICE(32, nullptr),
    HUD_CHOICE(33, nullptr),
    HUD_CHOICE(34, nullptr),
    HUD_CHOICE(35, nullptr),
    HUD_CHOICE(36, nullptr),
    HUD_CHOICE(37, nullptr),
    HUD_CHOICE(38, u"Fireball"),
    HUD_CHOICE(39, u"Fireblast"),
    HUD_CHOICE(40, u"Inferno"),
    HUD_CHOICE(41, u"Incinerate"),
    HUD_CHOICE(42, u"Thunderstorm"),
    HUD_CHOICE(43, u"Coldball"),
    HUD_CHOICE(44, nullptr),
    HUD_CHOICE(45, nullptr),
    HUD_CHOICE(46, u"Lightning Ball"),
    HUD_CHOICE(47, nullptr),
    HUD_CHOICE(48, nullptr),
    HUD_CHOICE(49, nullptr),
    HUD_CHOICE(50, nullptr),
    HUD_CHOICE(51, nullptr),
    HUD_CHOICE(52, nullptr),
    HUD_CHOICE(53, nullptr),
    HUD_CHOICE(54, nullptr),
    HUD_CHOICE(55, nullptr),
    HUD_CHOICE(56, nullptr),
};
#undef HUD_CHOICE
static_assert(std::size(kHudLayout) == kHudLayoutRecordCount);

struct TextureOf {
  uint16_t id;
  const char16_t* name;
};

const TextureOf kHudTextures[] = {
    {351, u"ui-buttonRunUp.tex"},     {318, u"ui-levelxpempty.tex"},  {316, u"ui-levelxp.tex"},
    {313, u"ui-levelHealth.tex"},     {314, u"ui-levelStamina.tex"},  {315, u"ui-levelMana.tex"},
    {317, u"ui-levelKnockout.tex"},   {329, u"ui-buttonupgrade.tex"}, {330, u"ui-buttonupgrade.tex"},
    {331, u"ui-buttonupgrade.tex"},   {332, u"ui-buttonupgrade.tex"}, {348, u"ui-buttonupgrade.tex"},
    {338, u"ui-buttoncharacter.tex"}, {337, u"ui-buttonjournal.tex"}, {339, u"ui-buttoninventory.tex"},
    {340, u"ui-buttontalent.tex"},    {341, u"ui-buttonmastery.tex"}, {342, u"ui-buttonmap.tex"},
    {343, u"ui-buttonquests.tex"},    {344, u"ui-buttonexit.tex"},    {319, u"ui-levelempty.tex"},
    {320, u"ui-levelempty.tex"},      {321, u"ui-levelempty.tex"},    {322, u"ui-levelempty.tex"},
    {352, u"ui-buttonMelee.tex"},     {353, u"ui-buttonRanged.tex"},  {345, u"ui-compassback.tex"},
    {311, u"ui-buttonMelee.tex"},     {312, u"ui-buttonRanged.tex"},
};

// Hidden until their state asks for them: markers, covers, the compass and
// the weapon and quick-item areas.
const uint16_t kHiddenAtOpen[] = {317, 329, 330, 331, 332, 333, 334, 335, 336, 348, 349,
                                  319, 320, 321, 322, 327, 328, 325, 326, 345, 346, 347};

// A control refuses an empty text; an empty one clears it here.
void setOrClear(Control& c, const std::u16string& text) {
  if (text.empty()) {
    c.text.clear();
  } else {
    c.setText(text.c_str(), static_cast<int32_t>(text.size()));
  }
}

HudScreen& standbyHud() {
  static HudScreen screen;
  return screen;
}

}  // namespace

HudScreen::HudScreen() {
  wantsCursor = 0;
  modal = 0;
}

HudScreen& gHudScreen() {
  if (auto* hud = dynamic_cast<HudScreen*>(gScreenManager().screenById(kHudScreen))) return *hud;
  return standbyHud();
}

void resetHudStandby() {
  HudScreen& s = standbyHud();
  s.hoverName.clear();
  s.hoverHealth = 0.0f;
  s.announcements = HudAnnouncements();
  s.pendingQuickSlot = -1;
  s.compassUnit = -1;
  s.questComplete = 0;
}

uint32_t HudScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kHudScreen;
  if (outTable) *outTable = kHudLayout;
  return kHudLayoutRecordCount;
}

bool HudScreen::create() {
  HudScreen& standby = standbyHud();
  if (&standby != this) {
    // What was told before the screens existed moves over.
    announcements = standby.announcements;
    standby.announcements.clear();
    if (compassUnit < 0) compassUnit = standby.compassUnit;
    if (pendingQuickSlot < 0) pendingQuickSlot = standby.pendingQuickSlot;
  }
  return createFromLayout();
}

void HudScreen::open() {
  Screen::open();
  questComplete = 0;
  for (const TextureOf& t : kHudTextures) {
    if (PictureControl* p = asPicture(findControl(t.id))) p->setTexture(t.name);
  }
  for (uint16_t id : kHiddenAtOpen) {
    if (Control* c = findControl(id)) c->setHiddenDisabled(true, true);
  }
  for (uint16_t id = 21; id <= 56; ++id) {
    if (Control* c = findControl(id)) c->setHiddenDisabled(true, true);
  }
  for (uint16_t id : {uint16_t{311}, uint16_t{312}}) {
    if (Control* c = findControl(id)) c->setHiddenDisabled(true, true);
  }
  showHoverTargetName(hoverName.c_str());
  showHoverTargetHealth(hoverHealth);
}

void HudScreen::update() {
  Screen::update();
  announcements.update();
}

bool HudScreen::draw() {
  if (created) {
    announcements.draw(gInterfaceClock().realDelta);
    if (Control* line = findControl(kAnnouncementLine)) {
      setOrClear(*line, announcements.shown());
    }
  }
  return Screen::draw();
}

void HudScreen::showHoverTargetName(const char16_t* text) {
  hoverName = text ? text : u"";
  core::recordCall("showHoverTargetName " + platform::utf16ToUtf8(hoverName));
  if (!created) return;
  if (Control* name = findControl(kHoverName)) setOrClear(*name, hoverName);
}

void HudScreen::showHoverTargetHealth(float fraction) {
  hoverHealth = fraction;
  core::recordCallf("showHoverTargetHealth %g", fraction);
  if (!created) return;
  if (Control* bar = findControl(kHoverBar)) bar->setHiddenDisabled(!(fraction >= kHoverBarMinimum), true);
}

void HudScreen::addHudAnnouncement(const char16_t* text) { announcements.add(text); }

}  // namespace ui

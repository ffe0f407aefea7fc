/*
 * Builds the in-game overlay from a fixed table of numbered controls and keeps it in step with the
 * local player. The update pass turns player state into control rectangles, texture extents and
 * tooltips; the draw pass paints item icons before the controls and the map after them. Mouse
 * input is matched by control id to console commands, config switches or the attack chooser. Until
 * the screen manager has the real screen, a standby instance takes the calls, and create moves its
 * announcements, quick slot and needle unit over.
 */
#include "ui/hud_screen.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "audio/ui_sound_table.h"
#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "ui/button.h"
#include "ui/character_panel.h"
#include "ui/console_targets.h"
#include "ui/hud_gauges.h"
#include "ui/hud_items.h"
#include "ui/hud_map_view.h"
#include "ui/input_map.h"
#include "ui/interface_clock.h"
#include "ui/journal_screen.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"

namespace ui {

namespace {

constexpr uint16_t kHoverBar = 324;
constexpr uint16_t kHoverName = 323;
constexpr uint16_t kAnnouncementLine = 350;
constexpr uint16_t kRunButton = 351;
constexpr uint16_t kXpBack = 318, kXpFill = 316;
constexpr uint16_t kKnockout = 317, kKnockoutCover = 322;
constexpr uint16_t kWeaponArea = 327, kWeaponCharges = 328;
constexpr uint16_t kQuickArea = 325, kQuickCount = 326;
constexpr uint16_t kPrimarySlot = 352, kSecondarySlot = 353;
constexpr uint16_t kCompassBack = 345, kCompassHidden = 346, kZoneLine = 347;
constexpr uint16_t kTravelMarker = 348;
constexpr int32_t kWarriorType = 136;

// Attack choices sit at (0,1)-(0,1) until the chooser places them.
#define HUD_CHOICE(id, tip) \
  { id, 6, 0, 0, 1, 0, 1, nullptr, tip }

// Rows give the id, the control kind, a style, then left, top, right and bottom on a 1024 by 768
// canvas, then text and tooltip. The covers 319 to 322 start with an empty rectangle because the
// update pass places them over their orb or icon.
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
// describe hands out this count as the table's length, so a row added or removed without changing
// the constant must stop the build.
static_assert(std::size(kHudLayout) == kHudLayoutRecordCount);

struct TextureOf {
  uint16_t id;
  const char16_t* name;
};

const TextureOf kHudTextures[] = {
    {318, u"ui-levelxpempty.tex"},  {316, u"ui-levelxp.tex"},         {313, u"ui-levelHealth.tex"},
    {314, u"ui-levelStamina.tex"},  {315, u"ui-levelMana.tex"},       {317, u"ui-levelKnockout.tex"},
    {329, u"ui-buttonupgrade.tex"}, {330, u"ui-buttonupgrade.tex"},   {331, u"ui-buttonupgrade.tex"},
    {332, u"ui-buttonupgrade.tex"}, {348, u"ui-buttonupgrade.tex"},   {338, u"ui-buttoncharacter.tex"},
    {337, u"ui-buttonjournal.tex"}, {339, u"ui-buttoninventory.tex"}, {340, u"ui-buttontalent.tex"},
    {341, u"ui-buttonmastery.tex"}, {342, u"ui-buttonmap.tex"},       {343, u"ui-buttonquests.tex"},
    {344, u"ui-buttonexit.tex"},    {319, u"ui-levelempty.tex"},      {320, u"ui-levelempty.tex"},
    {321, u"ui-levelempty.tex"},    {322, u"ui-levelempty.tex"},      {352, u"ui-buttonMelee.tex"},
    {353, u"ui-buttonRanged.tex"},  {345, u"ui-compassback.tex"},     {311, u"ui-buttonMelee.tex"},
    {312, u"ui-buttonRanged.tex"},
};

// Hidden until their state asks for them: markers, covers, the compass and
// the weapon and quick-item areas.
const uint16_t kHiddenAtOpen[] = {317, 329, 330, 331, 332, 333, 334, 335, 336, 348, 349, 319,
                                  320, 321, 322, 327, 328, 325, 326, 345, 346, 347, 350};

// Ties an orb to its cover and, through member pointers, to the two stats it shows, so that one
// loop in updateOrbs serves health, stamina and mana. The format must take exactly two
// floating-point values, current first.
struct Orb {
  uint16_t orb, cover;
  const char* format;
  float units::UnitCurrentStats::*current;
  float units::UnitCurrentStats::*maximum;
};
const Orb kOrbs[] = {
    {313, 319, "Health %2.0f / %2.0f", &units::UnitCurrentStats::health, &units::UnitCurrentStats::healthMax},
    {314, 320, "Stamina %2.0f / %2.0f", &units::UnitCurrentStats::stamina, &units::UnitCurrentStats::staminaMax},
    {315, 321, "Mana %2.0f / %2.0f", &units::UnitCurrentStats::mana, &units::UnitCurrentStats::manaMax},
};

// The chooser's rows above the first, by class.
const std::vector<std::vector<uint16_t>> kWarriorRows = {
    {21, 22, 23}, {24, 25, 26}, {27, 28, 29, 30}, {31, 32, 33, 34}, {35, 36, 37}};
// An inner list is one row of the chooser, the lowest row first, and its order is the order of the
// columns. The ids are both control ids and skill ids, so an entry needs a row in the layout table
// to be placed.
const std::vector<std::vector<uint16_t>> kCasterRows = {
    {43, 44, 45, 42}, {46, 47, 48}, {38, 39, 40, 41}, {49, 50, 51, 52}, {53, 54, 55, 56}};

bool isAttackChoice(uint16_t id) { return (id >= 21 && id <= 56) || id == 311 || id == 312; }

// A control refuses an empty text; an empty one clears it here.
void setOrClear(Control& c, const std::u16string& text) {
  if (text.empty()) {
    c.text.clear();
  } else {
    c.setText(text.c_str(), static_cast<int32_t>(text.size()));
  }
}

void showPair(Control* a, Control* b, bool show) {
  if (a) a->setHiddenDisabled(!show, !show);
  if (b) b->setHiddenDisabled(!show, !show);
}

void drawIconOver(units::Unit* item, const Control& area) {
  if (!render::gRenderer) return;
  render::TextureHandle icon = render::kNoTexture;
  units::unitIconTexture(item, &icon);
  static const float kWhite[4] = {1, 1, 1, 1};
  drawControlQuad(area.rect(), 0, nullptr, icon, 0, nullptr, 1.0f, 1.0f, kWhite, false);
}

// Built on first use and kept until the program ends, so callers of gHudScreen get a valid object
// even before the screens exist.
HudScreen& standbyHud() {
  static HudScreen screen;
  return screen;
}

}  // namespace

// Null when the unit table has no unit for the local player's id, so callers test it before use.
units::Unit* hudPlayerUnit() { return units::gUnitTable().unitAt(units::unitServices().localPlayerId()); }

HudScreen::HudScreen() {
  wantsCursor = 0;
  modal = 0;
}

HudScreen& gHudScreen() {
  // The answer changes once the real screen is registered, so a reference kept from before then
  // would still point at the standby object.
  if (auto* hud = dynamic_cast<HudScreen*>(gScreenManager().screenById(kHudScreen))) return *hud;
  return standbyHud();
}

void resetHudStandby() {
  HudScreen& s = standbyHud();
  s.hoverName.clear();
  s.hoverHealth = 0.0f;
  s.announcements = HudAnnouncements();
  s.quickSlot = -1;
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
  // When the standby object is itself the one being created, the move is skipped; clearing the
  // source would otherwise wipe its own announcements.
  if (&standby != this) {
    // What was told before the screens existed moves over.
    announcements = standby.announcements;
    standby.announcements.clear();
    // An id this screen already has wins over the standby's; -1 means none.
    if (compassUnit < 0) compassUnit = standby.compassUnit;
    if (quickSlot < 0) quickSlot = standby.quickSlot;
    // Taken over once: a later game start must not find them again.
    standby.compassUnit = -1;
    standby.quickSlot = -1;
  }
  // findControl has nothing to find until the layout is built, so the textures, fonts and colours
  // have to follow this call.
  if (!createFromLayout()) return false;
  for (const TextureOf& t : kHudTextures) {
    if (PictureControl* p = asPicture(findControl(t.id))) p->setTexture(t.name);
  }
  if (Button* run = asButton(findControl(kRunButton)))
    run->setButtonTextures(u"ui-buttonRunUp.tex", u"ui-buttonRunDown.tex");
  if (Control* zone = findControl(kZoneLine)) {
    zone->locked = 0;
    zone->font = 1;
  }
  // Both bars start with the same texture extents. updateExperience later narrows the fill's texU
  // to the share shown, while the back keeps the full width.
  for (uint16_t id : {kXpBack, kXpFill}) {
    if (PictureControl* p = asPicture(findControl(id))) {
      p->texU = 1.0f;
      p->texV = 0.8f;
    }
  }
  // The braces around the numbers give the list one element type, uint16_t, which a range over a
  // braced list needs; plain 333 would be an int beside kHoverName.
  for (uint16_t id : {uint16_t{333}, uint16_t{334}, uint16_t{335}, uint16_t{336}, uint16_t{349}, kHoverName}) {
    if (Control* c = findControl(id)) c->font = 1;
  }
  if (Control* line = findControl(kAnnouncementLine)) line->font = 2;
  static const float kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1};
  if (Control* c = findControl(kWeaponCharges)) {
    c->font = 1;
    std::copy(kRed, kRed + 4, c->textColour);
  }
  if (Control* c = findControl(kQuickCount)) {
    c->font = 1;
    std::copy(kGreen, kGreen + 4, c->textColour);
  }
  if (Control* c = findControl(kHoverBar)) std::copy(kRed, kRed + 4, c->pictureColour);
  for (uint16_t id : kHiddenAtOpen) {
    if (Control* c = findControl(id)) c->setHiddenDisabled(true, true);
  }
  hideAttackChoices();
  // The needle is a real unit and is asked for once: one taken over from the standby is reused.
  // Its id arrives through noteHudUnit, which recognises it by the same reason code, and
  // compassUnit stays negative until then.
  if (compassUnit < 0) {
    units::UnitSpawnRecord needle;
    needle.unitTypeId = kCompassNeedle;
    units::gUnitTable().requestCreateUnit(needle, kCompassNeedleReason);
  }
  return true;
}

void HudScreen::destroy() {
  announcements.clear();
  // The screen gives its needle back here, and the -1 below makes a later create ask for a new one
  // instead of using a released id.
  if (compassUnit >= 0) units::gUnitTable().releaseUnit(compassUnit);
  compassUnit = -1;
  Screen::destroy();
}

void HudScreen::open() {
  Screen::open();
  questComplete = 0;
  // Applies again what was remembered while there were no controls to show it. The name goes first
  // because the health bar's width is measured from the name's text.
  showHoverTargetName(hoverName.c_str());
  showHoverTargetHealth(hoverHealth);
}

void HudScreen::layout() {
  Screen::layout();
  const core::ConfigTable& config = core::gConfig();
  // Left, top, width and height: the map view covers the whole configured screen, not just the
  // compass.
  mapViewport[0] = 0;
  mapViewport[1] = 0;
  mapViewport[2] = config.getConfigInt(cfg::kWidth);
  mapViewport[3] = config.getConfigInt(cfg::kHeight);
}

void HudScreen::update() {
  Screen::update();
  if (!created) return;
  announcements.update();
  // This only brings the line up; draw hides it again once there is no text left to show.
  if (Control* line = findControl(kAnnouncementLine); line && !announcements.shown().empty()) {
    setOrClear(*line, announcements.shown());
    line->setHiddenDisabled(false, false);
  }
  const bool minimap = core::gConfig().getConfigInt(cfg::kShowMinimap) != 0;
  // The compass and the zone line stay disabled even while visible; only the hidden flag follows
  // the minimap setting.
  if (Control* c = findControl(kCompassBack)) c->setHiddenDisabled(!minimap, true);
  if (Control* c = findControl(kZoneLine)) {
    const std::u16string zone = minimap ? hudZoneLine() : std::u16string();
    setOrClear(*c, zone);
    c->setHiddenDisabled(zone.empty(), true);
  }
  units::Unit* player = hudPlayerUnit();
  // What follows reads the player's stats. Without a player the gauges keep their last state.
  if (!player) return;
  updateMarkers(*player);
  updateOrbs(*player);
  updateExperience(*player);
  updateKnockout(*player);
}

// A marker and its caption are shown or hidden together, as long as there is something to spend or
// read. The missing quest log panel counts as no new quest text.
void HudScreen::updateMarkers(units::Unit& player) {
  showPair(findControl(330), findControl(334), player.stats.attributePoints > 0);
  showPair(findControl(331), findControl(335), player.skills.talentPoints > 0);
  showPair(findControl(332), findControl(336), player.skills.masteryPoints > 0);
  showPair(findControl(kTravelMarker), findControl(349), questComplete != 0);
  const CharacterPanel* questLog = characterPanel(kQuestLogScreen);
  showPair(findControl(329), findControl(333), questLog && questLog->questNewText);
}

void HudScreen::updateOrbs(units::Unit& player) {
  char buffer[256];
  for (const Orb& o : kOrbs) {
    Control* orb = findControl(o.orb);
    Control* cover = findControl(o.cover);
    if (!orb || !cover) continue;
    const float current = player.current.*o.current, maximum = player.current.*o.maximum;
    const float d = orbDisplayValue(current, maximum);
    // The cover hides the orb from the top down, so its height grows as the stat falls. Zero means
    // nothing to hide, and the cover is then removed instead of being given an empty rectangle.
    const int32_t c = orbCoverHeight(d, orb->bottom - orb->top);
    if (c == 0) {
      cover->setHiddenDisabled(true, true);
    } else {
      cover->setHiddenDisabled(false, false);
      cover->setRect(orb->left, orb->top, orb->right, orb->top + c);
      if (PictureControl* p = asPicture(cover)) {
        p->texU = 1.0f;
        // The texture is cut to match the hidden share: at d = 0.25 the cover takes texV 0.75, so
        // its picture is cropped rather than squashed.
        p->texV = 1.0f - d;
        p->lowerTextureHalf = 0;
      }
    }
    // The tooltip gives the raw stat values, not the adjusted fill, so the numbers can read full
    // while the orb stops short of its rim.
    std::snprintf(buffer, sizeof buffer, o.format, static_cast<double>(current), static_cast<double>(maximum));
    orb->setTooltip(platform::utf8ToUtf16(buffer).c_str());
  }
}

void HudScreen::updateExperience(units::Unit& player) {
  Control* back = findControl(kXpBack);
  Control* fill = findControl(kXpFill);
  if (!back || !fill) return;
  const int32_t level = player.spawn.level;
  // A level's bar runs from the previous level's threshold to its own: level 3 goes from
  // xpForLevel(2) to xpForLevel(3), and level 1 starts from 0.
  const uint32_t base = level > 1 ? units::xpForLevel(level - 1) : 0;
  const float d = experienceDisplayValue(player.stats.experience, base, units::xpForLevel(level));
  const int32_t w = experienceFillWidth(d, back->right - back->left);
  if (w == 0) {
    fill->setHiddenDisabled(true, true);
    return;
  }
  fill->setHiddenDisabled(false, false);
  // Left, top and bottom come from the back bar, so the fill follows wherever the layout puts it.
  // With a back 300 wide and a width of 150, the fill ends at its middle.
  fill->setRect(back->left, back->top, back->left + w, back->bottom);
  if (PictureControl* p = asPicture(fill)) {
    p->texU = d;
    p->texV = 0.8f;
  }
}

void HudScreen::updateKnockout(units::Unit& player) {
  Control* icon = findControl(kKnockout);
  Control* cover = findControl(kKnockoutCover);
  if (!icon || !cover) return;
  // Both controls are hidden outside the knocked-out state; otherwise the cover would keep the
  // rectangle of the last knock-out.
  if (player.lifeState != units::kLifeKnockedOut) {
    icon->setHiddenDisabled(true, true);
    cover->setHiddenDisabled(true, true);
    return;
  }
  icon->setHiddenDisabled(false, false);
  const int32_t c = knockoutCoverHeight(player.behaviorTimer(), icon->bottom - icon->top);
  if (c == 0) {
    cover->setHiddenDisabled(true, true);
    return;
  }
  cover->setHiddenDisabled(false, false);
  cover->setRect(icon->left, icon->top, icon->right, icon->top + c);
  if (PictureControl* p = asPicture(cover)) {
    p->texU = 1.0f;
    // A tenth of the timer is the share of the time left: at 4 seconds texV is 0.6, and at 10 or
    // more it is 0. The inner clamp treats a negative timer as zero, giving 1.
    p->texV = 1.0f - std::min(1.0f, 0.1f * std::max(0.0f, player.behaviorTimer()));
  }
}

bool HudScreen::draw() {
  if (!created) return Screen::draw();
  if (Control* line = findControl(kAnnouncementLine)) {
    // The text is tested after this call, so a message that ends during it is hidden in the same
    // frame.
    const std::optional<float> alpha = announcements.draw(gInterfaceClock().realDelta);
    PictureControl* p = asPicture(line);
    if (announcements.shown().empty()) {
      line->setHiddenDisabled(true, true);
      line->text.clear();
      if (p) p->fixedAlpha = 0;
    } else if (p) {
      // An absent alpha switches the fixed value off, so that one message's fade is not carried
      // into the next.
      p->fixedAlpha = alpha.has_value() ? 1 : 0;
      p->fixedAlphaValue = alpha.value_or(0.0f);
    }
  }
  units::Unit* player = hudPlayerUnit();
  // The order decides what lies on top: item icons go before the controls so the counts land over
  // them, and the shade over unusable throws goes after the slots it darkens.
  if (player) drawWeaponAndQuickItem(*player);
  const bool ok = Screen::draw();
  if (player) drawUnusableThrow(*player);
  const Control* compass = findControl(kCompassBack);
  // The map comes last because it swaps the renderer's viewport and matrices, which the controls
  // drawn above must not see. The needle may still be null here, and drawHudMapView then leaves it
  // out.
  if (player && compass && core::gConfig().getConfigInt(cfg::kShowMinimap) != 0) {
    drawHudMapView(*player, units::gUnitTable().unitAt(compassUnit), compass->rect(), mapViewport);
  }
  return ok;
}

void HudScreen::drawWeaponAndQuickItem(units::Unit& player) {
  Control* area = findControl(kWeaponArea);
  Control* charges = findControl(kWeaponCharges);
  if (area && charges) {
    const uint32_t n = shownWeaponCharges(player);
    if (n > 0) {
      // The area control is hidden at creation and is not shown here; it lends its rectangle, and
      // the icon is drawn straight to the renderer.
      drawIconOver(firstItemIn(player, kWeaponContainer), *area);
      charges->setValueUnsigned(n);
      charges->setHiddenDisabled(false, false);
    } else {
      charges->setHiddenDisabled(true, true);
    }
  }
  Control* quickArea = findControl(kQuickArea);
  Control* count = findControl(kQuickCount);
  if (!quickArea || !count) return;
  units::Unit* item = quickSlot >= 0 ? packItem(player, quickSlot) : nullptr;
  if (!item) {
    // Forgets the slot once it is empty, so an item put there later does not become the quick item
    // by itself.
    quickSlot = -1;
    count->text.clear();
    count->setHiddenDisabled(true, true);
    return;
  }
  drawIconOver(item, *quickArea);
  // Counts the whole pack rather than the chosen slot: stacks of 3 and 2 of the same type show 5.
  count->setValueUnsigned(countItemsStackingWith(player, *item));
  count->setHiddenDisabled(false, false);
}

// Darkens a mouse slot whose skill is the ranged attack while the equipped weapon cannot be
// thrown. Both slots are tested separately, so both may be shaded. Nothing is stored, and the
// shade goes as soon as a throwable weapon is equipped.
void HudScreen::drawUnusableThrow(units::Unit& player) {
  if (!render::gRenderer || canFireActiveWeapon(player)) return;
  static const float kShade[4] = {0, 0, 0, 0.7f};
  const std::pair<int32_t, uint16_t> slots[] = {{player.primaryAttackSkill(), kPrimarySlot},
                                                {player.secondaryAttackSkill(), kSecondarySlot}};
  for (const auto& [skill, id] : slots) {
    Control* slot = findControl(id);
    if (skill == units::kRangedAttackSkill && slot) {
      drawControlQuad(slot->rect(), 0, nullptr, tooltipTexture, 0, nullptr, 1.0f, 1.0f, kShade, false);
    }
  }
}

// The choices and the two flags must change together, since the flags decide which slot a clicked
// choice goes to.
void HudScreen::closeChooser() {
  hideAttackChoices();
  choosingPrimary = 0;
  choosingSecondary = 0;
}

// Only event 0 on a control is handled here; a miss or another event goes to the base screen.
// Panel buttons are tried first, then the single controls, then the attack choices, and an id none
// of them knows also falls through to the base.
bool HudScreen::onMouse(uint32_t event, ControlPoint position) {
  Control* hit = event == 0 ? controlAtPoint(position) : nullptr;
  if (!hit) return Screen::onMouse(event, position);
  const uint16_t id = hit->id;
  struct Panel {
    uint16_t id;
    const char16_t* command;
  };
  // An upgrade marker shares its command with the tray button of the same panel, so 330 and 338
  // both open the character panel.
  static const Panel kPanels[] = {{338, u"doDisplayCharacter"}, {330, u"doDisplayCharacter"},
                                  {337, u"doDisplayJournal"},   {339, u"doDisplayInventory"},
                                  {340, u"doDisplayTalents"},   {331, u"doDisplayTalents"},
                                  {341, u"doDisplayMastery"},   {332, u"doDisplayMastery"},
                                  {343, u"doDisplayQuests"},    {329, u"doDisplayQuests"}};
  for (const Panel& panel : kPanels) {
    if (panel.id != id) continue;
    audio::playUiSound(audio::kUiButtonPush);
    closeChooser();
    runConsoleCommand(panel.command, nullptr, 0);
    return true;
  }
  core::ConfigTable& config = core::gConfig();
  switch (id) {
    case 342:
      audio::playUiSound(audio::kUiButtonPush);
      closeChooser();
      // A toggle by value: any setting other than 0 becomes 0, and 0 becomes 1. The next update
      // reads it back and shows or hides the compass.
      config.setConfigInt(cfg::kShowMinimap, config.getConfigInt(cfg::kShowMinimap) == 0 ? 1 : 0);
      return true;
    case 344:
      audio::playUiSound(audio::kUiButtonPush);
      closeChooser();
      gScreenManager().pushScreen(4);
      return true;
    case kRunButton:
      audio::playUiSound(audio::kUiButtonPush);
      closeChooser();
      config.setConfigInt(cfg::kPlayerRun, config.getConfigInt(cfg::kPlayerRun) == 0 ? 1 : 0);
      // The button draws its pressed state and tooltip from the config value, so this has to come
      // after the value is written.
      updateRunWalkButton();
      return true;
    case kTravelMarker:
      audio::playUiSound(audio::kUiButtonPush);
      addJournalEntry(u"<color:1,1,0>Quest completed</color>\n");
      exitToMainMenu();
      return true;
    case kPrimarySlot:
    case kSecondarySlot: {
      audio::playUiSound(audio::kUiButtonPush);
      uint8_t& flag = id == kPrimarySlot ? choosingPrimary : choosingSecondary;
      // Only the pictures are hidden here. closeChooser would clear the flag too, and the test
      // below could then no longer tell a second click, which closes the chooser, from a first.
      hideAttackChoices();
      if (!flag) {
        layoutAttackChoices(id == kPrimarySlot ? 0 : 1);
        flag = 1;
      } else {
        flag = 0;
      }
      return true;
    }
    default: break;
  }
  if (isAttackChoice(id)) {
    audio::playUiSound(audio::kUiButtonPush);
    if (choosingPrimary) {
      // The control's id is passed on as the skill id, so the two numberings must stay equal.
      setPrimaryAttackSlot(id);
    } else if (choosingSecondary) {
      setSecondaryAttackSlot(id);
    }
    closeChooser();
    return true;
  }
  return Screen::onMouse(event, position);
}

bool HudScreen::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A key message closes an open chooser but is not used up; the base screen still gets it.
  if (created && chooserOpen()) closeChooser();
  return Screen::onKey(window, message, wParam, lParam);
}

void HudScreen::hideAttackChoices() {
  for (const auto& c : controls) {
    // In this layout the ids below 310 are the skill choices 21 to 56; 311 and 312 are the melee
    // and throw choices. A new control numbered below 310 would be hidden along with them.
    if (c->id < 310 || c->id == 311 || c->id == 312) c->setHiddenDisabled(true, true);
  }
}

void HudScreen::layoutAttackChoices(int32_t which) {
  const core::ConfigTable& config = core::gConfig();
  // One choice is 64 canvas units, scaled to the screen by each axis: at 1280 by 960 both sx and
  // sy are 80, at 1280 by 768 sx is 80 and sy 64.
  const int32_t sx = static_cast<int32_t>(static_cast<float>(config.getConfigInt(cfg::kWidth)) / 1024.0f * 64.0f);
  const int32_t sy = static_cast<int32_t>(static_cast<float>(config.getConfigInt(cfg::kHeight)) / 768.0f * 64.0f);
  const Control* anchor = findControl(which == 0 ? kPrimarySlot : kSecondarySlot);
  if (!anchor) return;
  // Puts a choice a given distance above the slot's top edge, counting columns to the right from
  // its left edge. An id without a control is passed over.
  const auto place = [&](uint16_t id, int32_t up, int32_t column) {
    Control* c = findControl(id);
    if (!c) return;
    const int32_t x = anchor->left + column * sx;
    c->setRect(x, anchor->top - up, x + sx, anchor->top - up + sy);
    c->setHiddenDisabled(false, false);
  };
  place(311, sy, 0);
  place(312, sy, 1);
  units::Unit* player = hudPlayerUnit();
  if (!player) return;
  // The first row above the slot holds melee and throw, so the skills start in the second.
  int32_t up = 2 * sy;
  for (const auto& row : player->spawn.unitTypeId == kWarriorType ? kWarriorRows : kCasterRows) {
    int32_t column = 0;
    for (uint16_t id : row) {
      // An unlearned skill uses up no column, so the learned ones close ranks: with 21 and 23
      // known, 23 stands in column 1.
      if (player->skillLevel(id) == 0) continue;
      place(id, up, column++);
    }
    // A row without a learned skill takes no height, and the next one moves down into its place.
    if (column > 0) up += sy;
  }
}

void HudScreen::setAttackSlot(uint16_t slotId, int32_t skillId) {
  if (!created) return;
  // The range is checked before narrowing to 16 bits; otherwise 65557 would wrap to 21 and pick
  // another skill's picture.
  PictureControl* choice =
      skillId >= 0 && skillId <= 0xFFFF ? asPicture(findControl(static_cast<uint16_t>(skillId))) : nullptr;
  PictureControl* slot = asPicture(findControl(slotId));
  if (!choice || !slot) return;
  render::TextureHandle handle = render::kNoTexture;
  // The slot takes over the choice's own picture, so a skill with no control in the layout leaves
  // the slot as it was.
  choice->copyTextureHandle(&handle);
  slot->adoptTextureHandle(handle, true);
}

void HudScreen::setPrimaryAttackSlot(int32_t skillId) {
  // The player's skill is set whether or not the screen is built; only the picture below depends
  // on the controls.
  if (units::Unit* player = hudPlayerUnit()) player->setPrimaryAttackSkill(skillId);
  setAttackSlot(kPrimarySlot, skillId);
}

void HudScreen::setSecondaryAttackSlot(int32_t skillId) {
  if (units::Unit* player = hudPlayerUnit()) player->setSecondaryAttackSkill(skillId);
  setAttackSlot(kSecondarySlot, skillId);
}

void HudScreen::updateRunWalkButton() {
  if (!created) return;
  const bool run = core::gConfig().getConfigInt(cfg::kPlayerRun) != 0;
  if (Button* b = asButton(findControl(kRunButton))) {
    b->pressed = run ? 1 : 0;
    // The tooltip names what a click would do, not the present mode: it reads WALK while running.
    b->setTooltip(run ? u"WALK" : u"RUN");
  }
  if (units::Unit* player = hudPlayerUnit()) units::markStatsDirty(*player);
}

void HudScreen::noteHudUnit(int32_t reason, int32_t unitId) {
  // Units made for other reasons are ignored, so this may be told of any of them.
  if (reason == kCompassNeedleReason) compassUnit = unitId;
}

void HudScreen::showHoverTargetName(const char16_t* text) {
  // Kept before the created test, so that open can apply a name given too early. Null counts as an
  // empty name.
  hoverName = text ? text : u"";
  core::recordCall("showHoverTargetName " + platform::utf16ToUtf8(hoverName));
  if (!created) return;
  if (Control* name = findControl(kHoverName)) setOrClear(*name, hoverName);
}

void HudScreen::showHoverTargetHealth(float fraction) {
  hoverHealth = fraction;
  core::recordCallf("showHoverTargetHealth %g", fraction);
  if (!created) return;
  Control* bar = findControl(kHoverBar);
  const Control* name = findControl(kHoverName);
  if (!bar || !name) return;
  // Written as a negated comparison so that a fraction that is not a number also hides the bar.
  if (!(fraction >= kHoverBarMinimum)) {
    bar->setHiddenDisabled(true, true);
    return;
  }
  bar->setHiddenDisabled(false, true);
  const render::TextRect in{name->left, name->top, name->right, name->bottom};
  render::TextRect measured = in;
  // The bar's span comes from the measured text, not from the control's width, so the name has to
  // be set before the health. A later change of name alone leaves the bar at its old width.
  render::gFontCache().measureText(in, static_cast<int32_t>(name->style), static_cast<int32_t>(name->font),
                                   name->text.c_str(), &measured, false);
  const HoverBarSpan span =
      hoverBarSpan(measured.right - measured.left, core::gConfig().getConfigInt(cfg::kWidth), fraction);
  bar->setRect(span.left, name->top + 2, span.right, name->bottom);
}

void HudScreen::addHudAnnouncement(const char16_t* text) { announcements.add(text); }

}  // namespace ui

/*
 * Ties each talent or mastery spell to the ids of its controls through static tables, and runs the
 * panel's views from them. Refreshing, pressing and tooltip drawing first ask shownTree for the
 * tree of the panel's current screen and do nothing when it has none. refreshTalentView stores its
 * verdict in the controls' hidden and disabled flags, and talentViewPress reads that verdict back,
 * so a press is judged by the last refresh. Spending a point only sends a command to the local
 * client; points and levels are not changed here and show up at a later refresh.
 */
#include "ui/talent_views.h"

#include <iterator>

#include "audio/ui_sound_table.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/format_string.h"
#include "database/dbase.h"
#include "database/talent_tooltips.h"
#include "render/font_cache.h"
#include "ui/character_panel.h"
#include "ui/picture_control.h"
#include "ui/tooltip_box.h"
#include "units/skill_effects.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"

namespace ui {

namespace {

// Each row is the picture's control id, the spell, whether it is offered, and the level label. In
// {60, 21, true, 77} picture 60 takes the press for spell 21 and label 77 shows its level. The ids
// must match the panel's layout, since a control that is not found is skipped without notice.
const TalentIcon kWarriorIcons[] = {
    {60, 21, true, 77},  {61, 22, false, 78}, {62, 23, false, 79}, {63, 24, true, 80},  {64, 25, false, 81},
    {65, 26, false, 82}, {66, 27, true, 83},  {67, 28, false, 84}, {68, 29, false, 85}, {69, 30, false, 86},
    {70, 31, true, 87},  {71, 32, false, 88}, {72, 33, false, 89}, {73, 34, false, 90}, {74, 35, true, 91},
    {75, 36, false, 92}, {76, 37, false, 93},
};
const TalentIcon kWizardIcons[] = {
    {99, 43, true, 110},   {100, 44, false, 111}, {101, 45, false, 112}, {102, 46, true, 113},
    {103, 47, false, 114}, {104, 48, false, 115}, {105, 42, false, 116}, {106, 38, true, 117},
    {107, 39, false, 118}, {108, 40, false, 119}, {109, 41, false, 120},
};
const TalentIcon kMasteryIcons[] = {
    {126, 0, true, 147},   {127, 1, false, 148},  {128, 2, false, 149},  {129, 3, false, 150},  {130, 4, false, 151},
    {131, 5, false, 152},  {132, 6, false, 153},  {133, 7, true, 154},   {134, 8, false, 155},  {135, 9, false, 156},
    {136, 10, false, 157}, {137, 11, false, 158}, {138, 12, false, 159}, {139, 13, false, 160}, {140, 14, true, 161},
    {141, 15, false, 162}, {142, 16, false, 163}, {143, 17, false, 164}, {144, 18, false, 165}, {145, 19, false, 166},
    {146, 20, false, 167},
};

// The points label comes before the close picture: 59 is the label and 58 the picture. Both are
// plain 16-bit ids, so swapping them would still build.
const TalentTree kWarriorTree{kWarriorIcons, std::size(kWarriorIcons), 59, 58, false};
const TalentTree kWizardTree{kWizardIcons, std::size(kWizardIcons), 98, 97, false};
const TalentTree kMasteryTree{kMasteryIcons, std::size(kMasteryIcons), 125, 124, true};

const float kRed[4] = {1, 0, 0, 1};
const float kWhite[4] = {1, 1, 1, 1};

void setColour(Control& c, const float* colour) {
  for (int i = 0; i < 4; ++i) c.textColour[i] = colour[i];
}

// A missing record counts as out of reach: its icon is never bought.
bool outOfReach(const TalentIcon& entry, const units::Unit& player) {
  if (!entry.offered) return true;
  const database::SpellRecord* spell = database::gDatabase().spellById(entry.spellId);
  // The minimum level itself is enough: with a minimum of 10, level 9 is out of reach and level 10
  // is not.
  return !spell || spell->minimumLevel > player.spawn.level;
}

// Compares picture ids only, so a level label, the points line or the close picture gives null.
const TalentIcon* iconOf(const TalentTree& tree, uint16_t controlId) {
  for (size_t i = 0; i < tree.count; ++i)
    if (tree.icons[i].icon == controlId) return &tree.icons[i];
  return nullptr;
}

const TalentTree* shownTree(const CharacterPanel& panel) {
  return talentTree(static_cast<int32_t>(panel.ownScreenId), panel.warrior != 0);
}

}  // namespace

const TalentTree* talentTree(int32_t screenId, bool warrior) {
  // The class matters on the talents screen alone; the mastery tree is the same whichever class is
  // passed.
  if (screenId == kTalentsScreen) return warrior ? &kWarriorTree : &kWizardTree;
  if (screenId == kMasteryScreen) return &kMasteryTree;
  return nullptr;
}

void setUpTalentControls(CharacterPanel& panel) {
  // All three trees are prepared here, not just the shown one, so changing the view later needs no
  // further set-up.
  for (const TalentTree* tree : {&kWarriorTree, &kWizardTree, &kMasteryTree}) {
    if (Control* points = panel.findControl(tree->pointsLabel)) setColour(*points, kRed);
    for (size_t i = 0; i < tree->count; ++i)
      if (PictureControl* p = asPicture(panel.findControl(tree->icons[i].icon))) p->setTexture(u"ui-buttongrayed.tex");
  }
}

void refreshTalentView(CharacterPanel& panel, const units::Unit* player) {
  const TalentTree* tree = shownTree(panel);
  if (!tree || !player) return;
  // Talents and masteries draw on separate pools of points; talentViewPress makes the same choice
  // before it spends.
  const uint32_t points = tree->mastery ? player->skills.masteryPoints : player->skills.talentPoints;
  if (Control* label = panel.findControl(tree->pointsLabel)) {
    // Only opening the view again brings a hidden points line back.
    if (points > 0) {
      char16_t text[48];
      core::formatString(text, std::size(text), u"Points to spend  %ld", static_cast<int32_t>(points));
      label->setText(text, -1);
    } else {
      label->setHiddenDisabled(true, true);
    }
  }
  for (size_t i = 0; i < tree->count; ++i) {
    const TalentIcon& entry = tree->icons[i];
    Control* icon = panel.findControl(entry.icon);
    Control* label = panel.findControl(entry.levelLabel);
    const bool grey = outOfReach(entry, *player);
    // The available icon is already painted in the page, so its picture is hidden but stays
    // enabled to take the press. Out of reach, the picture is shown and its grey texture covers
    // the icon.
    if (icon) icon->setHiddenDisabled(!grey, false);
    if (!label) continue;
    label->setHiddenDisabled(grey, grey);
    const uint32_t level = player->skillLevel(entry.spellId);
    char16_t text[16];
    core::formatString(text, std::size(text), u"%ld", static_cast<int32_t>(level));
    label->setText(text, -1);
    // Level 0 is written in white, a level of 1 or more in red.
    setColour(*label, level > 0 ? kRed : kWhite);
  }
}

bool talentViewPress(CharacterPanel& panel, ControlPoint position) {
  const TalentTree* tree = shownTree(panel);
  if (!tree) return false;
  // The close picture is tested on its own before the icons, and closing needs neither a player
  // nor points.
  if (Control* close = panel.findControl(tree->closePicture); close && close->clickTest(position, false)) {
    audio::playUiSound(audio::kUiButtonPush);
    panel.closeView();
    return true;
  }
  Control* hit = panel.controlAtPoint(position);
  // Hidden and enabled is the mark refreshTalentView leaves on an available icon. A grey overlay
  // is visible, so it gives null here and the press falls through to the panel.
  const TalentIcon* entry = hit && hit->hidden && !hit->disabled ? iconOf(*tree, hit->id) : nullptr;
  if (!entry) return false;
  units::Unit* player = panelPlayerUnit();
  // From here on the press counts as handled even when nothing is bought, so the panel does not
  // act on it as well.
  if (!player) return true;
  if ((tree->mastery ? player->skills.masteryPoints : player->skills.talentPoints) == 0) return true;
  units::UnitClientSlots* client = units::unitClientSlots();
  if (tree->mastery) {
    // A refused mastery is silent; the unit has said why.
    if (units::canBuyMastery(*player, entry->spellId)) {
      if (client) client->sendValueCommand(kMsgSpendMasteryPoint, player->unitId, entry->spellId);
      audio::playUiSound(audio::kUiButtonPush);
    }
  } else {
    // The sound comes before the check, so a refused talent still clicks, unlike a refused
    // mastery.
    audio::playUiSound(audio::kUiButtonPush);
    if (units::canBuyTalent(*player, entry->spellId) && client)
      client->sendValueCommand(kMsgSpendTalentPoint, player->unitId, entry->spellId);
  }
  return true;
}

ControlRect placeTalentTooltip(const ControlRect& measured, int32_t width, int32_t height) {
  // On a 1024 by 768 screen, measured text {900, 100, 1100, 300} grows to {895, 95, 1105, 310}.
  // Its right edge is past 1024, so the box moves left by 83 to {812, 95, 1022, 310}.
  ControlRect box =
      moveBoxInside({measured.left - 5, measured.top - 5, measured.right + 5, measured.bottom + 10}, width, height);
  // Runs after the move, so the right edge is final. A box 600 wide ending at 1022 gets its left
  // edge at 510, which leaves 512.
  if (box.right - box.left > width / 2) box.left = box.right - width / 2;
  return box;
}

ControlRect talentTooltipRect(const char16_t* text, ControlPoint cursor) {
  const render::TextRect in{cursor.x, cursor.y + 40, cursor.x + 400, cursor.y + 60};
  render::TextRect m = in;
  // When measuring fails, the starting area of 400 by 20 pixels, 40 below the cursor, serves as
  // the text's size.
  if (!render::gFontCache().measureText(in, 1, kTooltipFont, text, &m, false)) m = in;
  const core::ConfigTable& config = core::gConfig();
  return placeTalentTooltip({m.left, m.top, m.right, m.bottom}, config.getConfigInt(cfg::kWidth),
                            config.getConfigInt(cfg::kHeight));
}

void drawTalentTooltips(CharacterPanel& panel) {
  const TalentTree* tree = shownTree(panel);
  if (!tree || panel.hoverTime <= kTooltipDelay) return;
  ControlPoint cursor;
  if (!interfaceCursor(&cursor)) return;
  for (size_t i = 0; i < tree->count; ++i) {
    Control* icon = panel.findControl(tree->icons[i].icon);
    if (!icon || !icon->hitTest(cursor, true)) continue;
    char16_t text[kTalentTooltipCapacity];
    if (tree->mastery) database::formatMasteryTooltip(tree->icons[i].spellId, text, std::size(text));
    else database::formatTalentTooltip(tree->icons[i].spellId, text, std::size(text));
    const float shade[4] = {0, 0, 0, 0.7f};
    drawTooltipBox(talentTooltipRect(text, cursor), text, panel.tooltipTexture, shade);
    // The first icon under the cursor ends the loop, so at most one tooltip is drawn in a call.
    return;
  }
}

}  // namespace ui

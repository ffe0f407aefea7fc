/*
 * Fills and operates the character sheet page on a Screen that holds the sheet's control ids.
 * setUpCharacterSheetControls() sets the fixed looks, refreshCharacterSheet() rewrites the labels
 * from the unit, and characterSheetPress() turns a click on a spend button into a command sent
 * through the client slots. Nothing here changes the unit itself; new values appear when a later
 * refresh reads them. The id arrays are indexed like the unit's attribute and resistance arrays,
 * so their orders have to agree.
 */
#include "ui/character_sheet.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "audio/ui_sound_table.h"
#include "platform/system/utf8.h"
#include "ui/button.h"
#include "ui/character_panel.h"
#include "ui/tooltip_box.h"
#include "units/item_names.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"

namespace ui {

namespace {

// Indexes 0 to 5 stand for strength, dexterity, vitality, power, intelligence and wisdom, as the
// tooltips show. Each attribute takes four ids in a row from 13 + 4 * i: heading, base value,
// current value and button. Vitality, i = 2, has 21, 22, 23 and 24.
const uint16_t kSpendButtons[] = {16, 20, 24, 28, 32, 36};
const uint16_t kBaseLabels[] = {14, 18, 22, 26, 30, 34};
const uint16_t kCurrentLabels[] = {15, 19, 23, 27, 31, 35};
// Fire, cold, lightning, poison, magic.
const uint16_t kResistanceLabels[] = {38, 42, 40, 44, 46};
const float kGreen[4] = {0, 1, 0, 1};
const float kRed[4] = {1, 0, 0, 1};

// An id without a control is skipped, so a refresh does not depend on every label being there.
void setLabel(Screen& panel, uint16_t id, const std::u16string& text) {
  if (Control* c = panel.findControl(id)) c->setText(text.c_str(), -1);
}

// The format must contain exactly one conversion, for a double. Output beyond 63 characters is cut
// off but still terminated.
std::u16string formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return platform::utf8ToUtf16(buffer);
}

std::u16string wholeNumber(long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld", value);
  return platform::utf8ToUtf16(buffer);
}

// Halves go away from zero: 12.5 becomes 13 and -2.5 becomes -3.
long rounded(float value) { return std::lround(value); }

// The argument has to be a u"" literal, because the pieces are joined at compile time and no
// string is built at run time.
#define RESIST_TEXT(attack) \
  u"Your chance of resisting " attack u" and reducing damage if the attack is successful\nMinimum 0 points: " \
  u"no resistance and no reduced damage\nMaximum 100 points: complete resistance and no damage"
// The argument is used twice: u"power" gives "Your current power based on base power plus
// modifiers" and so on.
#define CURRENT_TEXT(stat) \
  u"Your "                 \
  u"current"               \
  u" " stat u" based on base " stat u" plus modifiers from equipped items, treasures, buffs, masteries, and blessings"

}  // namespace

const char16_t* classWord(int32_t unitTypeId) {
  switch (unitTypeId) {
    case 136: return u"Warrior";
    case 137: return u"Wizard";
    case 138: return u"Rogue";
    case 139: return u"Cleric";
    default: return nullptr;
  }
}

// floor(x + 0.5) makes each end a whole number first, so the text does not depend on how snprintf
// rounds halves. 2.5 and 11.5 give " 3 - 12", where the field width of 2 pads the single digit
// with a blank.
std::u16string damageRangeText(float minimum, float maximum) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%2.0f - %2.0f", std::floor(minimum + 0.5), std::floor(maximum + 0.5));
  return platform::utf8ToUtf16(buffer);
}

void setUpCharacterSheetControls(Screen& panel) {
  if (Control* c = panel.findControl(3)) c->font = 2;
  if (Control* c = panel.findControl(4)) c->font = 0;
  for (uint16_t id : {5, 7, 9, 11, 12})
    if (Control* c = panel.findControl(id)) c->font = 1;
  for (uint16_t id = 37; id <= 50; ++id)
    if (Control* c = panel.findControl(id)) c->font = 1;
  // Both states get the same texture, so pressing a button does not change its picture.
  for (uint16_t id : kSpendButtons)
    if (Button* b = asButton(panel.findControl(id)))
      b->setButtonTextures(u"ui-buttonupgrade.tex", u"ui-buttonupgrade.tex");
  // Green sets the current values apart from the base values beside them, which keep their colour.
  for (uint16_t id : kCurrentLabels)
    if (Control* c = panel.findControl(id)) std::copy(std::begin(kGreen), std::end(kGreen), c->textColour);
  // These are the two damage ranges, the attack rating and the armour.
  for (uint16_t id = 51; id <= 54; ++id)
    if (Control* c = panel.findControl(id)) std::copy(std::begin(kRed), std::end(kRed), c->textColour);
  // The sheet draws its own tooltips in place of the layout's.
  for (uint16_t id = 13; id <= 33; ++id)
    if (Control* c = panel.findControl(id)) c->setTooltip(u"");
}

void refreshCharacterSheet(Screen& panel, const units::Unit* player) {
  // Without a unit the labels keep what they last showed.
  if (!player) return;
  // Zero-filled, so the label gets an empty string if itemName() writes nothing.
  char16_t name[257] = {};
  units::itemName(player, name, std::size(name));
  setLabel(panel, 3, name);
  // A unit type without a class word leaves label 4 as it was.
  if (const char16_t* word = classWord(player->spawn.unitTypeId)) setLabel(panel, 4, word);
  setLabel(panel, 6, wholeNumber(player->spawn.level));
  setLabel(panel, 8, wholeNumber(static_cast<long>(player->stats.experience)));
  setLabel(panel, 10, wholeNumber(static_cast<long>(units::levelXpThreshold(player->spawn.level))));
  // stats holds the base values and current the modified ones; rounding affects the labels only.
  for (int i = 0; i < 6; ++i) {
    setLabel(panel, kBaseLabels[i], wholeNumber(rounded(player->stats.attributes[i])));
    setLabel(panel, kCurrentLabels[i], wholeNumber(rounded(player->current.attributes[i])));
  }
  setLabel(panel, 51, damageRangeText(units::primaryAttackMinDamage(*player), units::primaryAttackMaxDamage(*player)));
  setLabel(panel, 52,
           damageRangeText(units::secondaryAttackMinDamage(*player), units::secondaryAttackMaxDamage(*player)));
  setLabel(panel, 53, formatted("%2.0f", player->current.attackRating));
  setLabel(panel, 54, formatted("%2.0f", player->current.armour));
  // The resistance array has cold before lightning while the label ids have them the other way
  // round, so index 1 goes to label 42 and index 2 to label 40.
  for (int i = 0; i < 5; ++i)
    setLabel(panel, kResistanceLabels[i], wholeNumber(rounded(player->current.resistances[i])));
  const long points = player->stats.attributePoints;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "Points to spend  %ld", points);
  setLabel(panel, 47, platform::utf8ToUtf16(buffer));
  // Decided anew on each refresh, because CharacterPanel::open() shows the whole range 0 to 55,
  // the buttons and label 47 included. With no points left they have to be hidden again; once
  // there are points they return.
  const bool hide = points == 0;
  for (uint16_t id : kSpendButtons)
    if (Control* c = panel.findControl(id)) c->setHiddenDisabled(hide, hide);
  if (Control* c = panel.findControl(47)) c->setHiddenDisabled(hide, hide);
}

bool characterSheetPress(Screen& panel, ControlPoint position) {
  if (Control* close = panel.findControl(2); close && close->clickTest(position, false)) {
    audio::playUiSound(audio::kUiButtonPush);
    // The cast is needed because closeView() belongs to CharacterPanel; on another kind of screen
    // the press is still consumed, but nothing closes.
    if (auto* view = dynamic_cast<CharacterPanel*>(&panel)) view->closeView();
    return true;
  }
  for (uint16_t id : kSpendButtons) {
    Control* button = panel.findControl(id);
    if (!button || !button->clickTest(position, false)) continue;
    audio::playUiSound(audio::kUiButtonPush);
    const units::Unit* player = panelPlayerUnit();
    units::UnitClientSlots* client = units::unitClientSlots();
    // The value sent is the button's control id and not the attribute index: vitality sends 24,
    // not 2. Renumbering the buttons would therefore change what the message says. Without a
    // player or client nothing is sent, yet the press counts as handled.
    if (player && client) client->sendValueCommand(kMsgSpendAttributePoint, player->unitId, id);
    return true;
  }
  return false;
}

// A heading and the value next to it share one text, while an attribute's current value and its
// button have their own. The results are string literals, so the caller must not free them and may
// keep the pointer.
const char16_t* characterSheetTooltip(uint16_t controlId) {
  switch (controlId) {
    case 7:
    case 8: return u"Amount of experience you've gained";
    case 9:
    case 10: return u"Experience required to attain the next level";
    case 13:
    case 14: return u"Strength determines how much power you can put into an unarmed attack or a melee weapon attack";
    case 15: return CURRENT_TEXT(u"strength");
    case 16: return u"Adds a skill point to your base strength";
    case 17:
    case 18:
      return u"Dexterity determines how successful you are when attacking or defending unarmed or with a melee "
             u"weapon, or how successful you are moving silently, opening doors, or defusing traps";
    case 19: return CURRENT_TEXT(u"dexterity");
    case 20: return u"Adds a skill point to your base dexterity";
    case 21:
    case 22: return u"Vitality determines how much health and stamina you have";
    case 23: return CURRENT_TEXT(u"vitality");
    case 24: return u"Adds a skill point to your base vitality";
    case 25:
    case 26: return u"Power determines how much mana you have";
    case 27: return CURRENT_TEXT(u"power");
    case 28: return u"Adds a skill point to your base power";
    case 29:
    case 30:
      return u"Intelligence determines how well you can cast a spell, how much that spell is resisted, or how "
             u"successful you are at setting traps";
    case 31: return CURRENT_TEXT(u"intelligence");
    case 32: return u"Adds a skill point to your base intelligence";
    case 33:
    case 34: return u"Wisdom determines your ability to heal, or detect hidden items, monsters, or traps";
    case 35: return CURRENT_TEXT(u"wisdom");
    case 36: return u"Adds a skill point to your base wisdom";
    case 37:
    case 38: return RESIST_TEXT(u"a fire or heat attack");
    case 39:
    case 40: return RESIST_TEXT(u"a lightning attack");
    case 41:
    case 42: return RESIST_TEXT(u"a cold or ice attack");
    case 43:
    case 44: return RESIST_TEXT(u"a poison attack");
    case 45:
    case 46: return RESIST_TEXT(u"a magical attack");
    case 47: return u"Spend these points on your skills by clicking on the yellow buttons";
    default: return nullptr;
  }
}

void drawCharacterSheetTooltips(Screen& panel) {
  // The delay has to be exceeded, so each reset of hoverTime by the panel postpones the tooltip.
  if (panel.hoverTime <= kTooltipDelay) return;
  ControlPoint cursor;
  if (!interfaceCursor(&cursor)) return;
  const float shade[4] = {0, 0, 0, 0.7f};
  for (size_t i = 1; i < panel.controls.size(); ++i) {
    Control& c = *panel.controls[i];
    if (c.id == 0 || !c.hitTest(cursor, false)) continue;
    const char16_t* text = characterSheetTooltip(c.id);
    // A control without text does not end the search. The page background, id 1, can lie under the
    // cursor together with a label, and the label further on still has to be found.
    if (!text) continue;
    drawTooltipBox(tooltipBoxRect(text, cursor, cursor.x + 400), text, panel.tooltipTexture, shade);
  }
}

}  // namespace ui

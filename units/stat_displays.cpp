/*
 * Turns a unit's numbers and flags into UTF-16 text and draws that text in the debug font. The
 * text functions only read the unit, and the draw functions pass their results to drawLine one
 * string at a time. The caller's rectangle is the shared cursor: drawLine moves it before drawing,
 * so screens drawn one after another with the same rectangle stack downward.
 */
#include "units/stat_displays.h"

#include "core/format_string.h"
#include "database/display_names.h"
#include "units/effect_kinds.h"
#include "units/effect_texts.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_predicates.h"
#include "units/unit_stats.h"

namespace units {
namespace {

// Counted in char16_t units, not bytes.
constexpr size_t kLineCapacity = 1024;
constexpr int32_t kDebugFont = 1;
constexpr int32_t kCentred = 3;
constexpr float kTextColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kSecondColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Indexed by status flag, so the order must match current.statusFlags. Raising kStatusFlagCount
// without adding a name leaves a null entry, which statusFlagLines would then try to read as text.
constexpr const char16_t* kStatusNames[kStatusFlagCount] = {
    u"Poisoned", u"Confused",   u"Feared",   u"Soothed", u"Invisible", u"Blinded", u"Deafened",  u"Stilled", u"Silent",
    u"Flying",   u"Levitating", u"Hastened", u"Slowed",  u"Hobbled",   u"Rooted",  u"Suspended", u"Held"};

// Whole-number division: a height of 15 gives 7.
int32_t halfFontHeight() { return render::gFontCache().slots[kDebugFont].metrics.height / 2; }

// The step comes before the drawing. With a font height of 16 and a top of 100, the first line
// takes 108 to 116 and the next 116 to 124. Left and right stay as the caller set them.
void drawLine(render::TextRect& rect, const char16_t* text) {
  const int32_t half = halfFontHeight();
  rect.top += half;
  rect.bottom = rect.top + half;
  render::gFontCache().drawText(rect, kCentred, kDebugFont, text, kTextColour, false, kSecondColour);
}

// The one buffer is overwritten by each add, so the text is copied into the list straight away.
// Values go to the formatter with the types they are given and must fit the format, which is why
// the callers widen floats to double for %f.
struct Lines {
  std::vector<std::u16string> lines;
  char16_t buffer[kLineCapacity];
  template <typename... Values>
  void add(const char16_t* format, Values... values) {
    core::formatString(buffer, kLineCapacity, format, values...);
    lines.emplace_back(buffer);
  }
};

// The base of a {base, per level, variance} attack at the level, widened by
// the variance one way or the other.
float attackAt(const LevelTriple& attack, int32_t level, float side) {
  // The side is -1 for the low end and 1 for the high end. With base 10, 2 per level and variance
  // 0.2, level 3 gives 14, hence 11.2 and 16.8.
  return (1.0f + side * attack.third) * (attack.base + static_cast<float>(level - 1) * attack.perLevel);
}

}  // namespace

std::u16string activeEffectsText(const Unit& unit) {
  char16_t buffer[kLineCapacity];
  // The buffer starts out unset, so the returned text relies on this call ending it with a null.
  describeEffectList(unit.effects.lists[kActiveEffects], buffer, kLineCapacity);
  return buffer;
}

// Unset flags leave no blank line, and a unit with none set gives an empty list.
std::vector<std::u16string> statusFlagLines(const Unit& unit) {
  std::vector<std::u16string> lines;
  for (uint32_t i = 0; i < kStatusFlagCount; ++i) {
    if (unit.current.statusFlags[i]) lines.emplace_back(kStatusNames[i]);
  }
  return lines;
}

// The left column comes mostly from unit.stats and the right from unit.current. The exceptions are
// the level, whose base is the spawn level, and the rows that hold a single figure or pair.
std::vector<std::u16string> statSheetLines(const Unit& unit) {
  const UnitBaseStats& b = unit.stats;
  const UnitCurrentStats& c = unit.current;
  // Fills the base column of LifeRegen, the one row that prints a constant there.
  const double base = 0.0;
  Lines out;
  out.add(u"Stat             Base   Current");
  out.add(u"Level:      %8d %8d", unit.spawn.level, c.level);
  // Experience so far against xpForLevel of the current level, both cut to whole numbers.
  out.add(u"XP:         %8d/%d", static_cast<int32_t>(b.experience), static_cast<int32_t>(xpForLevel(c.level)));
  out.add(u"Gold:       %8d", unit.flags.hasInventory ? static_cast<int32_t>(unit.gold) : 0);
  // The row order must follow the index order of the attributes arrays, since one index picks both
  // label and value.
  const char16_t* attributes[6] = {u"Str:          %8.1f %8.1f", u"Dex:          %8.1f %8.1f",
                                   u"Vit:          %8.1f %8.1f", u"Pow:          %8.1f %8.1f",
                                   u"Int:          %8.1f %8.1f", u"Wis:          %8.1f %8.1f"};
  for (int i = 0; i < 6; ++i) out.add(attributes[i], double{b.attributes[i]}, double{c.attributes[i]});
  out.add(u"Life:         %8.1f %8.1f", double{b.health}, double{c.health});
  out.add(u"LifeMax:      %8.1f %8.1f", double{b.healthMax}, double{c.healthMax});
  out.add(u"LifeRegen:    %8.1f %8.1f", base, double{c.healthRegen});
  out.add(u"Stamina:      %8.1f %8.1f", double{b.stamina}, double{c.stamina});
  out.add(u"StaminaMax:   %8.1f %8.1f", double{b.staminaMax}, double{c.staminaMax});
  out.add(u"StaminaRegen: %8.1f %8.1f", double{b.staminaRegen}, double{c.staminaRegen});
  out.add(u"Mana:         %8.1f %8.1f", double{b.mana}, double{c.mana});
  out.add(u"ManaMax:      %8.1f %8.1f", double{b.manaMax}, double{c.manaMax});
  out.add(u"ManaRegen:    %8.1f %8.1f", double{b.manaRegen}, double{c.manaRegen});
  out.add(u"Attack Rating:%8.1f %8.1f", double{b.attackRating}, double{c.attackRating});
  // The base ends are worked out here from the spawn level, while the current ones are read as
  // stored.
  out.add(u"Min Attack:   %8.1f %8.1f", double{attackAt(b.attack, unit.spawn.level, -1.0f)}, double{c.primaryMin});
  out.add(u"Max Attack:   %8.1f %8.1f", double{attackAt(b.attack, unit.spawn.level, 1.0f)}, double{c.primaryMax});
  out.add(u"Damage Type:  %8s %8s", database::damageTypeName(b.defaultDamageType),
          database::damageTypeName(c.damageType));
  out.add(u"Armor:        %8.1f %8.1f", double{b.armour}, double{c.armour});
  // The current delay is computed by attackDelay on the spot, unlike the recast delay below, which
  // is a stored field.
  out.add(u"Attack Delay: %8.3f %8.3f", double{b.attackSpeedDelay}, double{attackDelay(unit)});
  out.add(u"Recast Delay: %8.3f %8.3f", double{b.recastDelay}, double{c.recastDelay});
  out.add(u"Resist Fire:      %8.1f", double{c.resistances[kResistFire]});
  out.add(u"Resist Cold:      %8.1f", double{c.resistances[kResistCold]});
  out.add(u"Resist Lightning: %8.1f", double{c.resistances[kResistLightning]});
  out.add(u"Resist Poison:    %8.1f", double{c.resistances[kResistPoison]});
  out.add(u"Resist Magic:     %8.1f", double{c.resistances[kResistMagic]});
  return out.lines;
}

// An empty list leaves the rectangle where it was. Otherwise the whole text goes out in one
// drawLine, so the rectangle moves a single step however long the list is.
void drawActiveEffects(const Unit& unit, render::TextRect& rect) {
  if (unit.effects.lists[kActiveEffects].count == 0) return;
  drawLine(rect, activeEffectsText(unit).c_str());
}

// The gap above the flags is added even when none is set, so whatever is drawn next starts half a
// font height lower.
void drawStatusFlags(const Unit& unit, render::TextRect& rect) {
  rect.top += halfFontHeight();
  for (const std::u16string& line : statusFlagLines(unit)) drawLine(rect, line.c_str());
}

void drawStatSheet(const Unit& unit, render::TextRect& rect) {
  for (const std::u16string& line : statSheetLines(unit)) drawLine(rect, line.c_str());
}

}  // namespace units

/*
 * Builds the short name and the full tooltip of an item as text in a buffer the caller owns. Both
 * entry points terminate the buffer first, then append pieces through one bounded writer that
 * keeps the running length, so pieces that come after the buffer is full are dropped. The tooltip
 * runs in a fixed order: identification state, long name, the kind's line, effect texts, stack
 * count. The editor context adds ids and type names and shows what players would not see.
 */
#include "units/item_names.h"

#include "core/format_string.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "units/effect_texts.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"

namespace units {

namespace {

using database::UnitKind;

constexpr int32_t kQuiverOfArrows = 75;
constexpr int32_t kQuiverOfBolts = 76;
constexpr int32_t kScrollIdentify = 82;
constexpr int32_t kScrollMastery = 83;
constexpr int32_t kScrollCharPoints = 84;

// Appends to a bounded buffer, keeping the running length.
struct TextOut {
  // Borrowed from the caller, who has to keep it alive while pieces are added.
  char16_t* out;
  size_t capacity;
  // Counts characters without the terminator, so out + length is where the next piece starts and
  // overwrites the old terminator.
  size_t length = 0;
  template <typename... Args>
  void add(const char16_t* format, Args... args) {
    // One place is reserved for the terminator: with capacity 64, adding stops at length 63. This
    // also keeps capacity - length from wrapping below.
    if (length + 1 >= capacity) return;
    length += core::formatString(out + length, capacity - length, format, args...);
  }
};

// A negative id, an unknown spell and an empty name all give null, so callers need a single test.
// The text belongs to the database record.
const char16_t* affixName(const Unit& unit, int32_t slot) {
  const int32_t id = unit.spawn.affixIds[slot];
  if (id < 0) return nullptr;
  const database::SpellRecord* spell = database::gDatabase().spellById(id);
  const char16_t* name = spell ? spell->name.get() : nullptr;
  return name && *name ? name : nullptr;
}

const char16_t* displayName(const Unit& unit) { return unit.displayName.c_str(); }

void writeLongName(const Unit& item, TextOut& text) {
  for (int32_t slot : kPrefixAffixOrder) {
    if (const char16_t* name = affixName(item, slot)) text.add(u"%s ", name);
  }
  text.add(u"%s ", displayName(item));
  const char16_t* sixth = affixName(item, 5);
  if (sixth) text.add(u"Of %s ", sixth);
  // "Of" is written once for both suffixes: "Power" and "Ice" give "Of Power Ice", while "Ice"
  // alone gives "Of Ice".
  if (const char16_t* seventh = affixName(item, 6)) text.add(sixth ? u"%s" : u"Of %s", seventh);
  text.add(u"\n");
}

// The kind's line; false when the effect texts are left out after it.
bool writeKindLine(const Unit& item, TextOut& text) {
  const auto kind = static_cast<UnitKind>(item.baseKind);
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(item.spawn.unitTypeId);
  // Without a type record the speed falls back to 3, the same value readScroll uses.
  const int32_t speed = type ? type->attackspeed : 3;
  const int32_t level = item.spawn.level;
  // Worked out ahead of the switch for every kind, though only the weapon cases print the range.
  const double low = weaponMinDamage(item.stats.attack, level);
  const double high = weaponMaxDamage(item.stats.attack, level);
  const char16_t* kindName = database::unitKindName(item.baseKind);
  switch (kind) {
    case UnitKind::kSword:
    case UnitKind::kStaff:
    case UnitKind::kPoleArm:
    case UnitKind::kMace:
    case UnitKind::kHammer:
    case UnitKind::kScepter:
    case UnitKind::kWand:
    case UnitKind::kAxe:
      text.add(u"One-handed Damage : %2.0f to %2.0f\n%s Class - %s Attack Speed\n", low, high, kindName,
               database::speedName(speed));
      return true;
    case UnitKind::kCrossbow:
    case UnitKind::kBow:
      text.add(u"Two-handed Damage : %2.0f to %2.0f\n%s Class - %s Attack Speed\n", low, high, kindName,
               database::speedName(speed));
      return true;
    case UnitKind::kDagger:
      // The second range comes from thrownAttack at the same level, so a dagger's thrown damage is
      // independent of its melee damage.
      text.add(u"One-handed Damage : %2.0f to %2.0f\nThrown Damage : %2.0f to %2.0f\n%s Class - %s Attack Speed\n", low,
               high, static_cast<double>(weaponMinDamage(item.stats.thrownAttack, level)),
               static_cast<double>(weaponMaxDamage(item.stats.thrownAttack, level)), kindName,
               database::speedName(speed));
      return true;
    case UnitKind::kShield:
    case UnitKind::kHelm:
    case UnitKind::kBody:
    case UnitKind::kAmulet:
    case UnitKind::kBoots:
    case UnitKind::kGloves:
    // Armour is read from the item's current values, unlike the damage ranges, which come from its
    // stats.
    case UnitKind::kRing: text.add(u"Armor : %2.0f\n", static_cast<double>(item.current.armour)); return true;
    case UnitKind::kQuiverArrows:
    case UnitKind::kQuiverBolts:
      // Every other line of the table ends its line; these do too.
      if (item.spawn.unitTypeId == kQuiverOfArrows) text.add(u"Arrows Remaining : %ld\n", item.spawn.stackCount);
      if (item.spawn.unitTypeId == kQuiverOfBolts) text.add(u"Bolts Remaining : %ld\n", item.spawn.stackCount);
      return true;
    case UnitKind::kPotionRejuv:
      text.add(u"Points of Health: %2.0f\nPoints of Mana : %2.0f\n", static_cast<double>(item.stats.health),
               static_cast<double>(item.stats.mana));
      // False tells describeItem to add no effect texts after these two lines.
      return false;
    case UnitKind::kScroll:
      if (item.spawn.unitTypeId == kScrollIdentify) text.add(u"Identifies 1 item\n");
      if (item.spawn.unitTypeId == kScrollMastery) text.add(u"1 Mastery point\n");
      if (item.spawn.unitTypeId == kScrollCharPoints) text.add(u"1 Character point\n");
      // Types 82 to 84 have their own line above and skip the effect texts. A scroll outside that
      // range, such as 81 or 85, has printed nothing yet and is described by its effects.
      return item.spawn.unitTypeId < kScrollIdentify || item.spawn.unitTypeId > kScrollCharPoints;
    // The stack count of a book is its remaining casts, which is why describeItem leaves books out
    // of its closing count.
    case UnitKind::kScrollBook: text.add(u"Casts Remaining : %ld\n", item.spawn.stackCount); return true;
    case UnitKind::kGem: text.add(u"Place in socketed item\n"); return true;
    // Kinds without a line of their own still get their effect texts.
    default: return true;
  }
}

}  // namespace

void itemName(const Unit* unit, char16_t* out, size_t capacity) {
  if (!capacity) return;
  // Terminated before the null check, so a missing unit yields an empty string and not leftover
  // buffer contents.
  out[0] = u'\0';
  if (!unit) return;
  const bool editor = unitServices().editorContext();
  TextOut text{out, capacity};
  // Units that cannot be selected have no name outside the editor. In the editor an empty display
  // name is shown as a blank before the note.
  if (!unit->flags.selectable) {
    if (!editor) return;
    text.add(u"%s (Editor Only)", unit->displayName.empty() ? u" " : displayName(*unit));
  } else if (unit->spawn.identified) {
    // The short name uses only the first affix slot; the remaining affixes appear in the long name
    // alone.
    if (const char16_t* first = affixName(*unit, 0)) text.add(u"%s ", first);
    text.add(u"%s", displayName(*unit));
  } else {
    // Shows the kind instead of the display name, so neither the item's name nor its affixes are
    // given away before identification.
    text.add(u"%s (Unidentified)", database::unitKindName(unit->baseKind));
  }
  if (editor && unit->baseKind != static_cast<int32_t>(UnitKind::kPlayer)) text.add(u" (%s)", unit->typeName.c_str());
}

void describeItem(const Unit& item, char16_t* out, size_t capacity, bool nameOnly) {
  if (!capacity) return;
  out[0] = u'\0';
  const bool editor = unitServices().editorContext();
  TextOut text{out, capacity};
  if (!item.spawn.identified) {
    text.add(u"%s <color:1,0,0>Unidentified</color>", database::unitKindName(item.baseKind));
    // For players an unidentified item ends here. The editor goes on and prints the real name and
    // values under the notice.
    if (!editor) return;
    text.add(u"<color:0.5,0.5,1>(Editor Only Identified Stats)</color>\n");
  }
  if (editor) text.add(u"(unit id %ld)", item.unitId);
  writeLongName(item, text);
  if (nameOnly) return;
  // writeKindLine has to stay first in the condition, since it writes its line as well as deciding
  // about the effects. The length test then keeps at least one free character beside the
  // terminator.
  if (writeKindLine(item, text) && text.length + 1 < capacity) {
    // The effect texts are written straight behind the text so far, and their length is added so
    // that the count below continues after them.
    text.length += describeEffectList(item.effects.lists[0], out + text.length, capacity - text.length);
  }
  // A stack of 0 or 1 is a single item and shows no count.
  if (item.spawn.stackCount > 1 && item.baseKind != static_cast<int32_t>(UnitKind::kScrollBook)) {
    text.add(u"Count: %ld", item.spawn.stackCount);
  }
}

}  // namespace units

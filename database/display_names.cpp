/*
 * Turns numeric codes from the database into static display texts, and speed classes and unit
 * kinds into the data that goes with them. Each name function hands one constant table, a fallback
 * text and an error position to byValue, which matches a whole value, or to byFirstBit, which
 * tests bits in table order. Speed delays and unit kind traits are instead read by direct index
 * after a range check. The tables are constexpr, so there is no set-up and calls may come in any
 * order.
 */
#include "database/display_names.h"

#include <cstddef>

#include "database/database_errors.h"

namespace database {

namespace {

struct NameRow {
  // A whole value in the tables searched by byValue, a single-bit mask in those searched by
  // byFirstBit.
  int32_t value;
  const char16_t* text;
};

// Positions of the error line, one per function.
enum NamePosition : int32_t {
  kUnitKindNamePosition = 1301,
  kWearNamePosition = 1302,
  kRoomTypeNamePosition = 1303,
  kStatNamePosition = 1304,
  kDamageTypeNamePosition = 1305,
  kSortTypeNamePosition = 1306,
  kSpeedNamePosition = 1307,
  kRoomPurposeNamePosition = 1308,
  kFloorStyleNamePosition = 1309,
  kOpeningStyleNamePosition = 1310,
  kCeilingStyleNamePosition = 1311,
  kEffectTriggerNamePosition = 1312,
  kSpeedDelayPosition = 1313,
  kUnitKindTraitsPosition = 1314,
};
// Makes byValue return its fallback silently. It must differ from the positions above, which start
// at 1301.
constexpr int32_t kNoLine = 0;

// The masks rise from row to row, and that order is what makes the lowest set bit win: flags 0x24
// give "Dank" from 0x4, not "Everyday" from 0x20. A reordered table would change the answer for
// combined flags.
constexpr NameRow kWearNameRows[] = {
    {0x1, u"Everyday"}, {0x2, u"Ancient"},   {0x4, u"Dank"}, {0x8, u"Old"},
    {0x10, u"Worn"},    {0x20, u"Everyday"}, {0x40, u"New"}, {0x80, u"Treasure"},
};

// Values run from 0 to 30 without a gap, but they are matched by value and not used as an index,
// so the order of rows does not matter.
constexpr NameRow kRoomTypeNameRows[] = {
    {0, u"ENTRY"},
    {1, u"GENERAL"},
    {2, u"STORAGE"},
    {3, u"GREAT ROOM"},
    {4, u"CLUSTER ROOM"},
    {5, u"CORRIDOR EW"},
    {6, u"CORRIDOR NS"},
    {7, u"CORRIDOR JOG LEFT EW"},
    {8, u"CORRIDOR JOG LEFT NS"},
    {9, u"CORRIDOR JOG RIGHT EW"},
    {10, u"CORRIDOR JOG RIGHT NS"},
    {11, u"CORRIDOR U-TURN EW"},
    {12, u"CORRIDOR U-TURN NS"},
    {13, u"CORRIDOR T-SHAPE EW"},
    {14, u"CORRIDOR T-SHAPE NS"},
    {15, u"CORRIDOR CROSS"},
    {16, u"CORRIDOR LOOP"},
    {17, u"CORRIDOR LOOP STRAIGHT OR up"},
    {18, u"CORRIDOR LOOP STRAIGHT OR DOWN"},
    {19, u"STAIR"},
    {20, u"STAIR INTERNAL"},
    {21, u"STAIR SPIRAL"},
    {22, u"COURTYARD"},
    {23, u"LIGHT MEADOW"},
    {24, u"BARREN FIELD"},
    {25, u"MEADOW"},
    {26, u"GLADE"},
    {27, u"FOREST"},
    {28, u"CEMETERY"},
    {29, u"CORRIDOR"},
    {30, u"RAMP"},
};

// Some neighbouring values share a text, such as 33 and 34, so a text cannot be turned back into
// its value. The values 4, 13 to 16, 45, 52, 61 and 62 have no row and get the fallback with an
// error line. Value 0 does have a row, so it returns its own text and writes no line.
constexpr NameRow kStatNameRows[] = {
    {0, u"'UNUSED' ERROR"},
    {1, u"Level"},
    {2, u"Level"},
    {3, u"Experience"},
    {5, u"Strength"},
    {6, u"Dexterity"},
    {7, u"Vitality"},
    {8, u"Power"},
    {9, u"Intelligence"},
    {10, u"Wisdom"},
    {11, u"Masteries"},
    {12, u"kTalents"},
    {17, u"kStat"},
    {18, u"HEALTH"},
    {19, u"Max Health"},
    {20, u"Max Life"},
    {21, u"Health Regeneration"},
    {22, u"Health Regeneration"},
    {23, u"Stamina"},
    {24, u"Max Stamina"},
    {25, u"Max Stamina"},
    {26, u"Stamina Regeneration"},
    {27, u"Stamina Regeneration"},
    {28, u"Mana"},
    {29, u"Max Mana"},
    {30, u"Max Mana"},
    {31, u"Mana Regeneration"},
    {32, u"Mana Regeneration"},
    {33, u"Hit Rating"},
    {34, u"Hit Rating"},
    {35, u"Defense"},
    {36, u"Defense"},
    {37, u"Damage"},
    {38, u"Damage"},
    {39, u"Damage Resistance"},
    {40, u"MeleeDamage"},
    {41, u"MeleeDamage"},
    {42, u"Melee Resistance"},
    {43, u"RangedDamage"},
    {44, u"RangedDamage"},
    {46, u"ConvertedDamage"},
    {47, u"ConvertedDamage"},
    {48, u"Resistance"},
    {49, u"Magic Resistance"},
    {50, u"Charges"},
    {51, u"Castable"},
    {53, u"Attack Rate"},
    {54, u"Casting Rate"},
    {55, u"Item Use Rate"},
    {56, u"Movement Speed"},
    {57, u"ACCURACY"},
    {58, u"DODGE"},
    {59, u"Critical Hit"},
    {60, u"To Be Critically Hit"},
    {63, u"SIZE"},
    {64, u"LEVITATE"},
    {65, u"FLY"},
    {66, u"ROOT"},
    {67, u"SLOW"},
    {68, u"SILENT"},
    {69, u"INVISIBILITY"},
    {70, u"DISARM"},
    {71, u"STEAL"},
    {72, u"GOLD"},
    {73, u"LIGHTING"},
    {74, u"CLOSE"},
    {75, u"Confuse"},
    {76, u"Fear"},
    {77, u"Damage Absorbtion"},
    {78, u"Absorb"},
    {79, u"Soothe"},
    {80, u"Blind"},
    {81, u"Deafen"},
    {82, u"EMPOWER"},
    {83, u"EXTEND"},
    {84, u"Range"},
    {85, u"STRIP"},
    {86, u"INTERRUPT"},
    {87, u"STILL"},
    {88, u"BARRIER"},
};

constexpr NameRow kDamageTypeNameRows[] = {
    {0, u"None"},   {1, u"Edged"},      {2, u"Blunt"},     {3, u"Mixed"},  {4, u"Piercing"}, {7, u"Fire"},
    {8, u"Cold"},   {9, u"Lightning"},  {10, u"Poison"},   {11, u"Magic"}, {12, u"Dark"},    {13, u"Nature"},
    {14, u"Earth"}, {15, u"Elemental"}, {16, u"Physical"}, {17, u"All"},
};

constexpr NameRow kSortTypeNameRows[] = {
    {0, u"Armor"},
    {1, u"Sword"},
    {2, u"Pole arm"},
    {3, u"Mace"},
    {4, u"Hammer"},
    {5, u"Scepter"},
    {6, u"Wand"},
    {7, u"Staff"},
    {8, u"Icon"},
    {9, u"Artifact"},
    {10, u"Coin"},
    {11, u"Potion"},
    {12, u"Throwing Weapon"},
    {13, u"Axe"},
    {14, u"Helm"},
    {15, u"Crossbow"},
    {16, u"Player"},
    {17, u"Characters"},
    {18, u"Monsters"},
    {19, u"Pets"},
    {20, u"Shrine"},
    {21, u"Pool"},
    {22, u"Trap"},
    {23, u"Pottery"},
    {24, u"Tableware"},
    {25, u"Shield"},
    {26, u"Amulet"},
    {27, u"Scroll"},
    {28, u"Container"},
    {29, u"Engine"},
    {30, u"Projectile"},
    {31, u"Throwing axe"},
    {32, u"Quiver"},
    {33, u"Door"},
    {34, u"Lever"},
    {35, u"Lights"},
    {36, u"Vermin"},
    {37, u"Effect"},
    {38, u"Shelf"},
    {39, u"Outdoor"},
    {40, u"Indoor"},
    {41, u"Religious"},
    {42, u"Statue"},
    {43, u"Junk"},
    {44, u"Kitchen"},
    {45, u"Collectable"},
    {46, u"Gem"},
    {47, u"Forge"},
    {48, u"Prison"},
    {49, u"Library"},
    {50, u"Ground cover"},
    {51, u"Trees"},
    {52, u"Flowers"},
    {53, u"Bushes"},
    {54, u"Bedroom"},
    {55, u"Wall deco"},
    {56, u"Gen furn"},
    {57, u"Columns"},
    {58, u"Unusual"},
    {59, u"Cemetery"},
    {60, u"Fountain"},
    {61, u"Insect"},
    {62, u"Anklebiter"},
    {63, u"Treasure"},
    {64, u"Rug"},
    {65, u"Boots"},
    {66, u"Gloves"},
    {67, u"Major obs lrg"},
    {68, u"Major obs sml"},
    {69, u"Quest items"},
    {70, u"Ring"},
};

// The row for -1 lets that value return "ERROR" without an error line, in step with
// unitKindTraits, which also accepts -1 silently. 30 is left out here and is null in kKindTraits,
// so both lookups report it.
constexpr NameRow kUnitKindNameRows[] = {
    {-1, u"ERROR"},
    {0, u"Sword"},
    {1, u"Staff"},
    {2, u"Crossbow"},
    {3, u"Bow"},
    {4, u"Shield"},
    {5, u"Polearm"},
    {6, u"Club"},
    {7, u"Mace"},
    {8, u"Hammer"},
    {9, u"Scepter"},
    {10, u"Wand"},
    {11, u"Axe"},
    {12, u"Throwing Weapon"},
    {13, u"Quiver Arrows"},
    {14, u"Quiver Bolts"},
    {15, u"Helm"},
    {16, u"Clothing & Armor"},
    {17, u"Amulet"},
    {18, u"Boots"},
    {19, u"Gloves"},
    {20, u"Ring"},
    {21, u"Health Potion"},
    {22, u"Mana Potion"},
    {23, u"Stamina Potion"},
    {24, u"Rejuvenation Potion"},
    {25, u"Scroll"},
    {26, u"Scroll book"},
    {27, u"Gem"},
    {28, u"Key"},
    {29, u"Treasure"},
    {31, u"Gold"},
    {32, u"Collectable"},
    {33, u"Artifact"},
    {34, u"Icon"},
    {35, u"Player"},
    {36, u"Pet"},
    {37, u"Vermin"},
    {38, u"Anklebiter"},
    {39, u"Monster"},
    {40, u"Character"},
    {41, u"Shrine"},
    {42, u"Shrine Single Shot"},
    {43, u"Pool"},
    {44, u"Forge"},
    {45, u"Trap"},
    {46, u"Projectile"},
    {47, u"Container"},
    {48, u"Shelf"},
    {49, u"Furniture"},
    {50, u"Trade Cabinet"},
    {51, u"Blast"},
    {52, u"Door"},
    {53, u"Vertical Door"},
    {54, u"Explode"},
    {55, u"Lever"},
    {56, u"Flora"},
    {57, u"Level Transition"},
};

// The classes are the indexes of kSpeedDelays: class 0, "Very Slow", has the delay 1.5 and class
// 5, "Very Fast", has 0.125. A new class needs an entry in both tables and a wider range check in
// speedDelay.
constexpr NameRow kSpeedNameRows[] = {
    {0, u"Very Slow"}, {1, u"Slow"}, {2, u"Deliberate"}, {3, u"Normal"}, {4, u"Fast"}, {5, u"Very Fast"},
};

constexpr NameRow kMovementModeNameRows[] = {
    {0, u"Afoot"}, {1, u"Skating"}, {2, u"Sliding"}, {3, u"Flying"}, {4, u"Floating"},
};

// 12 has no row and gives the fallback. The space after "Idle" is part of the returned text.
constexpr NameRow kAiStateNameRows[] = {
    {0, u"Task"},    {1, u"Idle "},
    {2, u"Bored"},   {3, u"Look"},
    {4, u"Seek"},    {5, u"Watch"},
    {6, u"Track"},   {7, u"Approach"},
    {8, u"Engage"},  {9, u"Ram"},
    {10, u"Melee"},  {11, u"Ranged"},
    {13, u"Dodge"},  {14, u"Retreat"},
    {15, u"Flee"},   {16, u"Hunt"},
    {17, u"Amble"},  {18, u"Flit"},
    {19, u"Soar"},   {20, u"Lurk"},
    {21, u"Patrol"}, {22, u"Defend"},
    {23, u"Death"},  {24, u"Dead"},
    {25, u"Decay"},  {26, u"Completely Dead"},
    {27, u"Rob"},
};

// Values start at 1, so a purpose of 0 counts as unknown and writes an error line.
constexpr NameRow kRoomPurposeNameRows[] = {
    {1, u"KITCHEN"}, {2, u"BEDROOM"},   {3, u"LIBRARY"},   {4, u"CHAPEL"},  {5, u"CRYPT"},    {6, u"CATACOMB"},
    {7, u"VAULT"},   {8, u"FORGE"},     {9, u"SHRINE"},    {10, u"STABLE"}, {11, u"PRISON"},  {12, u"TOMB"},
    {13, u"MAGERY"}, {14, u"MERCHANT"}, {15, u"TREASURY"}, {16, u"GUARDS"}, {17, u"VILLAGE"},
};

// Row order sets the priority when both bits are set: flags 0x6 give "FLAT", because 0x4 is tested
// before 0x2.
constexpr NameRow kFloorStyleNameRows[] = {
    {0x4, u"FLAT"},
    {0x2, u"TILED"},
};

// The rows are not in bit order, and the order is the priority. Flags 0x14 give "Barrel" from
// 0x10, although the lower bit 0x4 for "Lintel" is also set.
constexpr NameRow kOpeningStyleNameRows[] = {
    {0x2, u"Flat"}, {0x10, u"Barrel"}, {0x20, u"Ogive"}, {0x8, u"Bevel"}, {0x4, u"Lintel"}, {0x40, u"Tunnel"},
};

// The highest mask comes first, so the tiled bit wins over the vault shapes: 0x100040 gives
// "TILED", while 0x40 alone gives "BARREL".
constexpr NameRow kCeilingStyleNameRows[] = {
    {0x100000, u"TILED"}, {0x40, u"BARREL"},      {0x80, u"CROSSBARREL"},  {0x100, u"MULTIBARREL"},
    {0x400, u"OGIVE"},    {0x800, u"CROSSOGIVE"}, {0x1000, u"MULTIOGIVE"},
};

// Trailing spaces are part of the texts and reach the caller unchanged. The row for -1 answers
// without an error line; other values outside 0 to 10 get the fallback with one.
constexpr NameRow kEffectTriggerNameRows[] = {
    {-1, u"Error  "}, {0, u"Carry "},  {1, u"Equip  "}, {2, u"Use    "}, {3, u"Attack "}, {4, u"We Hit "},
    {5, u"Collide"},  {6, u"In Prox"}, {7, u"Get Hit"}, {8, u"Move   "}, {9, u"Enter  "}, {10, u"Cross  "},
};

// The row of the value; else the fallback, after the error line unless the position is kNoLine.
template <std::size_t N>
const char16_t* byValue(const NameRow (&rows)[N], int32_t value, const char16_t* fallback, int32_t position) {
  // A linear scan that tolerates gaps and negative values. Taking the array by reference lets N
  // come from the table itself, so a row can be added without updating a count.
  for (const NameRow& row : rows) {
    if (row.value == value) return row.text;
  }
  if (position != kNoLine) writeDatabaseError(position);
  return fallback;
}

// The first row, in table order, whose bit is set.
template <std::size_t N>
const char16_t* byFirstBit(const NameRow (&rows)[N], int32_t flags, const char16_t* fallback, int32_t position) {
  // Flags with none of the table's bits, zero included, fall through to the error line and the
  // fallback. Set bits that have no row are ignored as long as another bit matches.
  for (const NameRow& row : rows) {
    if (flags & row.value) return row.text;
  }
  // Unlike byValue, this does not test for kNoLine, so callers must pass a real position.
  writeDatabaseError(position);
  return fallback;
}

// In these records the braces hold the nine flags by index and the last number is the value field.
// Weapons start with the pickup flag set but the name-display flag clear, which is what separates
// them from the items below.
constexpr UnitKindTraits kWeaponTraits{{1, 0, 0, 0, 0, 0, 0, 0, 1}, 0};
constexpr UnitKindTraits kItemTraits{{1, 1, 0, 0, 0, 0, 0, 0, 1}, 0};
// Holds the same numbers as kItemTraits but is a separate object, so a change to the treasure kind
// leaves the other items alone. The same goes for gold.
constexpr UnitKindTraits kTreasureTraits{{1, 1, 0, 0, 0, 0, 0, 0, 1}, 0};
constexpr UnitKindTraits kGoldTraits{{1, 1, 0, 0, 0, 0, 0, 0, 1}, 0};
// The player and the creature record below are the two with the inventory flag (index 5) set. The
// player also displays its name by default, which creatures do not.
constexpr UnitKindTraits kPlayerTraits{{0, 1, 1, 0, 1, 1, 1, 0, 0}, 3};
constexpr UnitKindTraits kCreatureTraits{{0, 0, 1, 1, 1, 1, 1, 0, 0}, 3};
// The one record whose value is 1; the others hold 0 or 3.
constexpr UnitKindTraits kVerminTraits{{0, 0, 1, 0, 0, 0, 0, 0, 0}, 1};
// From here on the world sound check flag (index 7) is set, except in the projectile record.
constexpr UnitKindTraits kCharacterTraits{{0, 0, 1, 0, 0, 0, 0, 1, 0}, 0};
constexpr UnitKindTraits kShrineTraits{{0, 1, 1, 0, 0, 0, 0, 1, 1}, 0};
constexpr UnitKindTraits kTrapTraits{{0, 0, 1, 1, 1, 0, 1, 1, 1}, 3};
constexpr UnitKindTraits kProjectileTraits{{0, 0, 1, 0, 0, 0, 0, 0, 1}, 3};
// Also used for containers, shelves, the trade cabinet, flora and level transitions, so an edit
// here reaches each of those kinds. To change one alone, give it its own record and point its slot
// in kKindTraits there.
constexpr UnitKindTraits kFurnitureTraits{{0, 0, 0, 0, 0, 0, 0, 1, 1}, 0};
constexpr UnitKindTraits kBlastTraits{{0, 0, 1, 0, 0, 0, 0, 1, 0}, 3};
constexpr UnitKindTraits kDoorTraits{{0, 0, 1, 0, 0, 0, 0, 1, 1}, 0};
constexpr UnitKindTraits kVerticalDoorTraits{{0, 0, 0, 0, 0, 0, 0, 1, 1}, 0};
constexpr UnitKindTraits kExplodeTraits{{0, 0, 1, 0, 0, 0, 0, 1, 1}, 0};
constexpr UnitKindTraits kLeverTraits{{0, 0, 1, 0, 0, 0, 0, 1, 1}, 0};

// By kind 0..57; 30 names no kind.
constexpr const UnitKindTraits* kKindTraits[58] = {
    &kWeaponTraits,    &kWeaponTraits,     &kWeaponTraits,    &kWeaponTraits,       &kWeaponTraits,     // 0-4
    &kWeaponTraits,    &kWeaponTraits,     &kWeaponTraits,    &kWeaponTraits,       &kWeaponTraits,     // 5-9
    &kWeaponTraits,    &kWeaponTraits,     &kWeaponTraits,    &kItemTraits,         &kItemTraits,       // 10-14
    &kItemTraits,      &kItemTraits,       &kItemTraits,      &kItemTraits,         &kItemTraits,       // 15-19
    &kItemTraits,      &kItemTraits,       &kItemTraits,      &kItemTraits,         &kItemTraits,       // 20-24
    &kItemTraits,      &kItemTraits,       &kItemTraits,      &kItemTraits,         &kTreasureTraits,   // 25-29
    nullptr,           &kGoldTraits,       &kItemTraits,      &kItemTraits,         &kItemTraits,       // 30-34
    &kPlayerTraits,    &kCreatureTraits,   &kVerminTraits,    &kCreatureTraits,     &kCreatureTraits,   // 35-39
    &kCharacterTraits, &kShrineTraits,     &kShrineTraits,    &kShrineTraits,       &kShrineTraits,     // 40-44
    &kTrapTraits,      &kProjectileTraits, &kFurnitureTraits, &kFurnitureTraits,    &kFurnitureTraits,  // 45-49
    &kFurnitureTraits, &kBlastTraits,      &kDoorTraits,      &kVerticalDoorTraits, &kExplodeTraits,    // 50-54
    &kLeverTraits,     &kFurnitureTraits,  &kFurnitureTraits,                                           // 55-57
};

// Indexed by speed class. The size must match the bound tested in speedDelay.
constexpr float kSpeedDelays[6] = {1.5f, 1.0f, 0.75f, 0.5f, 0.25f, 0.125f};

}  // namespace

// The table has a row for each of the eight bits kept by the mask, so the fallback appears only
// when the low byte is zero: 0x100 gives "UNKNOWN" and an error line, 0x101 gives "Everyday".
const char16_t* wearName(int32_t wearFlags) {
  return byFirstBit(kWearNameRows, wearFlags & 0xFF, u"UNKNOWN", kWearNamePosition);
}
const char16_t* roomTypeName(int32_t roomType) {
  return byValue(kRoomTypeNameRows, roomType, u"ERROR", kRoomTypeNamePosition);
}
const char16_t* statName(int32_t statKind) { return byValue(kStatNameRows, statKind, u"ERROR", kStatNamePosition); }
const char16_t* damageTypeName(int32_t damageKind) {
  return byValue(kDamageTypeNameRows, damageKind, u"??", kDamageTypeNamePosition);
}
const char16_t* sortTypeName(int32_t sortType) {
  return byValue(kSortTypeNameRows, sortType, u"UNKNOWN", kSortTypeNamePosition);
}
const char16_t* unitKindName(int32_t kind) {
  return byValue(kUnitKindNameRows, kind, u"UNKNOWN", kUnitKindNamePosition);
}
const char16_t* speedName(int32_t speedClass) {
  return byValue(kSpeedNameRows, speedClass, u"Error", kSpeedNamePosition);
}
// This and aiStateName pass kNoLine, so an unknown value shows up only as the fallback text.
const char16_t* movementModeName(int32_t mode) { return byValue(kMovementModeNameRows, mode, u"<error>", kNoLine); }
const char16_t* aiStateName(int32_t state) { return byValue(kAiStateNameRows, state, u"<Error!>", kNoLine); }
const char16_t* roomPurposeName(int32_t purpose) {
  return byValue(kRoomPurposeNameRows, purpose, u"ERROR", kRoomPurposeNamePosition);
}
const char16_t* floorStyleName(int32_t styleFlags) {
  return byFirstBit(kFloorStyleNameRows, styleFlags, u"UNDEFINED", kFloorStyleNamePosition);
}
const char16_t* openingStyleName(int32_t styleFlags) {
  return byFirstBit(kOpeningStyleNameRows, styleFlags, u"UNDEFINED", kOpeningStyleNamePosition);
}
const char16_t* ceilingStyleName(int32_t styleFlags) {
  return byFirstBit(kCeilingStyleNameRows, styleFlags, u"UNDEFINED", kCeilingStyleNamePosition);
}
const char16_t* effectTriggerName(int32_t usage) {
  return byValue(kEffectTriggerNameRows, usage, u"ERROR", kEffectTriggerNamePosition);
}

float speedDelay(int32_t speedClass) {
  // Both bounds are tested before the table is read, so a negative class cannot index in front of
  // it.
  if (speedClass >= 0 && speedClass < 6) return kSpeedDelays[speedClass];
  writeDatabaseError(kSpeedDelayPosition);
  // The same delay as class 1, so a bad class behaves as "Slow".
  return 1.0f;
}

// Returns a pointer into the shared constant records, so callers test for null before reading it
// and must not free it. Kinds with equal defaults can return the same address: 0 and 12 both give
// kWeaponTraits, so the pointer does not identify the kind.
const UnitKindTraits* unitKindTraits(int32_t kind) {
  // Tested first because the range check below would also catch -1 and write an error line for it.
  if (kind == -1) return nullptr;
  // The range tests must come before the table read, which they guard through short-circuit
  // evaluation. The null test then catches kind 30. The 58 here has to follow the size of
  // kKindTraits when a kind is added.
  if (kind < 0 || kind >= 58 || !kKindTraits[kind]) {
    writeDatabaseError(kUnitKindTraitsPosition);
    return nullptr;
  }
  return kKindTraits[kind];
}

}  // namespace database

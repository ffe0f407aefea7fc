#pragma once
// Words of the unit files, spell files, dungeon files, quests and scripts that
// name unit types and the other unit enumerations. The unit type names fix
// the numbering of unit types: every subsystem refers to a type by that id.
// Case is ignored and the first listed match wins; a word outside its list
// writes the database error line and gives the converter's fallback, while a
// listed word whose value equals the fallback (such as "kInvalidID") gives
// it without a line. Each converter writes its value through out and
// returns out.
#include <cstdint>
#include <span>

#include "database/vocabulary.h"

namespace database {

struct UnitTypeRecord;

// Unit type ids stored in the table run from 0 to 444; the names use 0 to
// 430 and 441 to 443.
inline constexpr int32_t kUnitTypeIdCount = 445;
inline constexpr int32_t kSortTypeCount = 71;  // one category list each

// The kind of unit (the unit-file keyword baseunittype); no word gives 30.
enum class UnitKind : int32_t {
  kNone = -1,
  kSword = 0,
  kStaff = 1,
  kCrossbow = 2,
  kBow = 3,
  kShield = 4,
  kPoleArm = 5,
  kClub = 6,
  kMace = 7,
  kHammer = 8,
  kScepter = 9,
  kWand = 10,
  kAxe = 11,
  kDagger = 12,
  kQuiverArrows = 13,
  kQuiverBolts = 14,
  kHelm = 15,
  kBody = 16,
  kAmulet = 17,
  kBoots = 18,
  kGloves = 19,
  kRing = 20,
  kPotionHealth = 21,
  kPotionMana = 22,
  kPotionStamina = 23,
  kPotionRejuv = 24,
  kScroll = 25,
  kScrollBook = 26,
  kGem = 27,
  kKey = 28,
  kTreasure = 29,
  kGold = 31,
  kCollectable = 32,
  kArtifact = 33,
  kIcon = 34,
  kPlayer = 35,
  kPet = 36,
  kVermin = 37,
  kAnkleBiter = 38,
  kMonster = 39,
  kCharacter = 40,
  kShrine = 41,
  kShrineSingleShot = 42,
  kPool = 43,
  kForge = 44,
  kTrap = 45,
  kProjectile = 46,
  kContainer = 47,
  kShelf = 48,
  kFurniture = 49,
  kTradeCabinet = 50,
  kBlast = 51,
  kDoor = 52,
  kVerticalDoor = 53,
  kExplode = 54,
  kLever = 55,
  kFlora = 56,
  kLevelTransition = 57,
};

// The category of a unit type (keyword sorttype).
enum class SortType : int32_t {
  kNone = -1,
  kSortArmor = 0,
  kSortSword = 1,
  kSortPoleArm = 2,
  kSortMace = 3,
  kSortHammer = 4,
  kSortScepter = 5,
  kSortWand = 6,
  kSortStaff = 7,
  kSortIcon = 8,
  kSortArtifact = 9,
  kSortCoin = 10,
  kSortPotion = 11,
  kSortDagger = 12,
  kSortAxe = 13,
  kSortHelm = 14,
  kSortCrossbow = 15,
  kSortPlayer = 16,
  kSortCharacters = 17,
  kSortMonsters = 18,
  kSortPets = 19,
  kSortShrine = 20,
  kSortPool = 21,
  kSortTrap = 22,
  kSortPottery = 23,
  kSortTableware = 24,
  kSortShield = 25,
  kSortAmulet = 26,
  kSortScroll = 27,
  kSortContainer = 28,
  kSortEngine = 29,
  kSortProjectile = 30,
  kSortThrowingAxe = 31,
  kSortQuiver = 32,
  kSortDoor = 33,
  kSortLever = 34,
  kSortLight = 35,
  kSortVermin = 36,
  kSortEffect = 37,
  kSortShelf = 38,
  kSortOutdoor = 39,
  kSortIndoor = 40,
  kSortReligious = 41,
  kSortStatue = 42,
  kSortJunk = 43,
  kSortKitchen = 44,
  kSortCollectable = 45,
  kSortGem = 46,
  kSortForge = 47,
  kSortPrison = 48,
  kSortLibrary = 49,
  kSortGroundCover = 50,
  kSortTrees = 51,
  kSortFlowers = 52,
  kSortBush = 53,
  kSortBedroom = 54,
  kSortWallDeco = 55,
  kSortGenFurniture = 56,
  kSortColumns = 57,
  kSortSpecial = 58,
  kSortCemetery = 59,
  kSortFountain = 60,
  kSortInsect = 61,
  kSortAnkleBiter = 62,
  kSortTreasure = 63,
  kSortRug = 64,
  kSortBoots = 65,
  kSortGloves = 66,
  kSortMajorObsLarge = 67,
  kSortMajorObsSmall = 68,
  kSortQuest = 69,
  kSortRing = 70,
};

int32_t& unitTypeFromName(int32_t& out, const char16_t* name);    // -1 when unknown
UnitKind& unitKindFromName(UnitKind& out, const char16_t* name);  // kFurniture when unknown
SortType& sortTypeFromName(SortType& out, const char16_t* name);  // kSortEngine when unknown
// The spell of a unit file's spell statement: 54 spell names without their
// leading k, or "None"; -1 when unknown.
int32_t& unitSpellFromName(int32_t& out, const char16_t* name);
// The unit-file damage words, with the numbers of damageKindFromName.
int32_t& damageTypeFromName(int32_t& out, const char16_t* name);
int32_t& lightPositionFromName(int32_t& out, const char16_t* name);
int32_t& roomOrientationFromName(int32_t& out, const char16_t* name);  // flags
int32_t& roomPositionFromName(int32_t& out, const char16_t* name);     // flags
int32_t& movementModeFromName(int32_t& out, const char16_t* name);
int32_t& factionFromName(int32_t& out, const char16_t* name);
int32_t& speedFromName(int32_t& out, const char16_t* name);  // speed classes
int32_t& aiBehaviorFromName(int32_t& out, const char16_t* name);

// Whole-text forms: every word of letters and digits in the text (white
// space before it skipped, the one character that ends it passed over) goes
// through the single-word converter and the values are ORed; the scan stops
// where no word starts. 0 for an empty text. Words longer than 255
// characters are cut there.
uint32_t roomTypeListFromText(const char16_t* text);
uint32_t areaListFromText(const char16_t* text);
uint32_t roomOrientationListFromText(const char16_t* text);
uint32_t roomPositionListFromText(const char16_t* text);
uint32_t placementListFromText(const char16_t* text);

// True for the sort types of players, characters, monsters, pets, engine
// objects, doors, levers, lights, vermin, effects, columns, special objects,
// cemeteries, fountains, insects and ankle biters.
bool hasSpecialSortType(const UnitTypeRecord& record);

// The unit type names in lookup order, "kInvalidID" first: for tools that
// write unit files and for tests.
std::span<const VocabularyWord> unitTypeNameTable();

}  // namespace database

// The word-to-number converters of the data files: first and last words,
// words that share a value, words whose value is the fallback, letter case,
// and unknown words with their error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "database/spell_vocabulary.h"
#include "database/unit_type_record.h"
#include "database/unit_vocabulary.h"
#include "database/world_vocabulary.h"
#include "platform/system/utf8.h"
#include "tests/database/log_capture.h"

using namespace database;
using database_testing::isDatabaseErrorLine;
using database_testing::LogCapture;

namespace {

using Convert = int32_t (*)(const char16_t*);

// Every converter seen as word -> value; the out forms start from a value no
// list holds, so a converter that forgot to write would show.
template <auto F>
int32_t viaOut(const char16_t* word) {
  int32_t value = 0x5A5A5A;
  // The converter's own return value is dropped and the variable is read back, so these cases test
  // the write through the reference. Returning the argument is tested separately in
  // OutFormsWriteTheirArgumentAndReturnIt.
  F(value, word);
  return value;
}
// The enum converters take a reference to their enum, to which viaOut's int32_t cannot bind, so
// each gets its own wrapper with the signature of Convert. The number comes from the returned
// value here, not from the variable.
int32_t unitKind(const char16_t* word) {
  UnitKind value = static_cast<UnitKind>(0x5A5A5A);
  return static_cast<int32_t>(unitKindFromName(value, word));
}
int32_t sortType(const char16_t* word) {
  SortType value = static_cast<SortType>(0x5A5A5A);
  return static_cast<int32_t>(sortTypeFromName(value, word));
}

// One row of a table: checkCases calls convert with word, then compares both the value and what
// was logged. The converter name serves the failure message alone.
struct Case {
  const char* converter;
  Convert convert;
  // May be null, which is itself a tested input; checkCases then shows "(null)" in its trace.
  const char16_t* word;
  int32_t expected;
  // True demands exactly one line in the database error format, false demands an empty log. This
  // tells a fallback from a listed word of the same value: "tiled" and the unknown "grass" both
  // give floor style 2, but "grass" logs.
  bool errorLine;
};

// Fills the first two fields of a Case, the printed name and the function pointer, for converters
// that return their value and so fit Convert directly.
#define C(f) #f, f
// Does the same for converters that write to an int32_t reference: the pointer is to viaOut
// instantiated for f, while the printed name remains that of f. Passing an enum converter here
// would not compile.
#define O(f) #f, viaOut < f>

// Rows are grouped by converter, each group ending with an unknown word. The fallback differs by
// list and is often the value of a listed word, as with sky "sunny" and "night", both 4. Synonyms
// appear as rows with equal values, such as "STAIR" and "stairway" at 19. Directions are negative,
// so their results must stay signed.
const Case kWorldCases[] = {
    {C(wearFromName), u"ancient", 2, false},
    {C(wearFromName), u"treasure", 128, false},
    {C(wearFromName), u"EveryDay", 32, false},
    {C(wearFromName), u"rusty", 1, true},
    {C(qualityFromName), u"hewn", 2, false},
    {C(qualityFromName), u"tiled", 128, false},
    {C(qualityFromName), u"NONE", 16, false},
    {C(qualityFromName), u"rough", 1, true},
    {C(alignmentFromName), u"good", 2, false},
    {C(alignmentFromName), u"fire", 16, false},
    {C(alignmentFromName), u"Neutral", 8, false},
    {C(alignmentFromName), u"chaotic", 1, true},
    {O(roomPurposeFromName), u"KITCHEN", 1, false},
    {O(roomPurposeFromName), u"GUARDS", 16, false},
    {O(roomPurposeFromName), u"library", 3, false},
    {O(roomPurposeFromName), u"hall", 0, true},
    {O(roomTypeFromName), u"GENERAL", 1, false},
    {O(roomTypeFromName), u"RAMP", 30, false},
    {O(roomTypeFromName), u"GREATROOM", 3, false},
    {O(roomTypeFromName), u"STAIR", 19, false},
    {O(roomTypeFromName), u"stairway", 19, false},
    {O(roomTypeFromName), u"cellar", 1, true},
    {C(floorStyleFromName), u"tiled", 2, false},
    {C(floorStyleFromName), u"flat", 2, false},
    {C(floorStyleFromName), u"heightmap", 16, false},
    {C(floorStyleFromName), u"Stairway", 8, false},
    {C(floorStyleFromName), u"grass", 2, true},
    {C(skyFromName), u"night", 4, false},
    {C(skyFromName), u"none", 1, false},
    {C(skyFromName), u"OVERCAST", 2, false},
    {C(skyFromName), u"sunny", 4, true},
    {C(ceilingStyleFromName), u"none", 0x1, false},
    {C(ceilingStyleFromName), u"heightmap", 0x80000, false},
    {C(ceilingStyleFromName), u"flat", 0x100000, false},
    {C(ceilingStyleFromName), u"TILED", 0x100000, false},
    {C(ceilingStyleFromName), u"stairway", 0x40000, false},
    {C(ceilingStyleFromName), u"crossbarrel", 0x80, false},
    {C(ceilingStyleFromName), u"dome", 0x100000, true},
    {C(directionFromName), u"west", -4, false},
    {C(directionFromName), u"down", -6, false},
    {C(directionFromName), u"SOUTH", -1, false},
    {C(directionFromName), u"up", -7, false},
    {C(directionFromName), u"northwest", -8, true},
    {O(placementFromName), u"floor", 0x2, false},
    {O(placementFromName), u"any", 0x10000000, false},
    {O(placementFromName), u"InFloor", 0x2, false},
    {O(placementFromName), u"contained", 0x200, false},
    {O(placementFromName), u"inside", 0x200, false},
    {O(placementFromName), u"roof", 0x1, true},
    {C(columnLayoutFromName), u"none", 0x1, false},
    {C(columnLayoutFromName), u"crossbeam", 0x8000, false},
    {C(columnLayoutFromName), u"DoubleBox", 0x4000, false},
    {C(columnLayoutFromName), u"allcrossbeam", 0x2000, false},
    {C(columnLayoutFromName), u"zigzag", 0x1, true},
    {C(columnStyleFromName), u"round", 2, false},
    {C(columnStyleFromName), u"cross", 16, false},
    {C(columnStyleFromName), u"Octagon", 8, false},
    {C(columnStyleFromName), u"fluted", 1, true},
    {C(columnCapitalFromName), u"none", 2, false},
    {C(columnCapitalFromName), u"ionic", 16, false},
    {C(columnCapitalFromName), u"rectangular", 4, false},
    {C(columnCapitalFromName), u"Square", 4, false},
    {C(columnCapitalFromName), u"doric", 1, true},
    {C(columnBaseFromName), u"none", 2, false},
    {C(columnBaseFromName), u"ionic", 16, false},
    {C(columnBaseFromName), u"SQUARE", 4, false},
    {C(columnBaseFromName), u"ROUND", 8, false},
    {C(columnBaseFromName), u"doric", 1, true},
    {C(entryAlignmentFromName), u"center", 1, false},
    {C(entryAlignmentFromName), u"right", 4, false},
    {C(entryAlignmentFromName), u"LEFT", 2, false},
    {C(entryAlignmentFromName), u"middle", 1, true},
    {C(orientationFromName), u"random", 1, false},
    {C(orientationFromName), u"fixed", 8, false},
    {C(orientationFromName), u"Perpendicular", 4, false},
    {C(orientationFromName), u"diagonal", 8, true},
    {C(shapeFromName), u"rectangular", 1, false},
    {C(shapeFromName), u"circle", 8, false},
    {C(shapeFromName), u"Rectangle", 1, false},
    {C(shapeFromName), u"PENTAGON", 32, false},
    {C(shapeFromName), u"heptagon", 16, false},
    {C(shapeFromName), u"triangle", 1, true},
    {C(crenellationFromName), u"square", 1, false},
    {C(crenellationFromName), u"NONE", 2, false},
    {C(crenellationFromName), u"round", 1, true},
    {C(questStateFromName), u"questAvailable", 1, false},
    {C(questStateFromName), u"questReward", 3, false},
    {C(questStateFromName), u"questOutstanding", 2, false},
    {C(questStateFromName), u"QUESTINPROGRESS", 2, false},
    {C(questStateFromName), u"questCompletion", 3, false},
    {C(questStateFromName), u"questFailed", 0, true},
    {C(trimPlacementFromName), u"walltop", 1, false},
    {C(trimPlacementFromName), u"flooredge", 8, false},
    {C(trimPlacementFromName), u"ArchThreshold", 5, false},
    {C(trimPlacementFromName), u"roofline", 1, true},
    {C(trimProfileFromName), u"square", 2, false},
    {C(trimProfileFromName), u"gable", 64, false},
    {C(trimProfileFromName), u"Diamond", 32, false},
    {C(trimProfileFromName), u"ogee", 1, true},
    {C(channelAlignmentFromName), u"center", 1, false},
    {C(channelAlignmentFromName), u"right", 4, false},
    {C(channelAlignmentFromName), u"Left", 2, false},
    {C(channelAlignmentFromName), u"top", 1, true},
    {C(channelStyleFromName), u"endtoend", 1, false},
    {C(channelStyleFromName), u"farend", 4, false},
    {C(channelStyleFromName), u"NearEnd", 2, false},
    {C(channelStyleFromName), u"middle", 1, true},
    {C(waterStyleFromName), u"none", 1, false},
    {C(waterStyleFromName), u"NONE", 1, false},
    {C(waterStyleFromName), u"lake", 1, true},
    {C(panelTypeFromName), u"default", 0x1, false},
    {C(panelTypeFromName), u"catacomb", 0x200, false},
    {C(panelTypeFromName), u"ArrowIn", 0x40, false},
    {C(panelTypeFromName), u"door", 0x1, true},
    {C(openingStyleFromName), u"flat", 0x2, false},
    {C(openingStyleFromName), u"crenel", 0x80, false},
    {C(openingStyleFromName), u"Ogive", 0x20, false},
    {C(openingStyleFromName), u"arch", 0x2, true},
    {C(terrainTypeFromName), u"field", 1, false},
    {C(terrainTypeFromName), u"snow", 16, false},
    {C(terrainTypeFromName), u"Desert", 4, false},
    {C(terrainTypeFromName), u"swamp", 1, true},
    {C(areaFromName), u"rAskoDungeon", 0x2000000, false},
    {C(areaFromName), u"dungeonMausoleum", 0x1000000, false},
    {C(areaFromName), u"dungeonStronghold", 0x400000, false},
    {C(areaFromName), u"CAVE", 0x4000, false},
    {C(areaFromName), u"field", 0x2, false},
    {C(areaFromName), u"tower", 0x400000, true},
    {C(constructionStyleFromName), u"FinishedBeveledOblong", 0, false},
    {C(constructionStyleFromName), u"RoughOblong", 1, false},
    {C(constructionStyleFromName), u"roughoblong", 1, false},
    {C(constructionStyleFromName), u"Smooth", 0, true},
};

// An empty or null word counts as unknown for unit types: it gives -1 and an error line, whereas
// "kInvalidID" gives the same -1 silently. Unit spell words carry no leading k, which is why
// "fireball" gives 38 but "kFireBall" falls back to -1.
const Case kUnitCases[] = {
    {O(unitTypeFromName), u"kInvalidID", -1, false},
    {O(unitTypeFromName), u"kNecklaceString", 0, false},
    {O(unitTypeFromName), u"kDragonSand", 443, false},
    {O(unitTypeFromName), u"kplayerwarrior", 136, false},
    {O(unitTypeFromName), u"kTrapLightningEmitter", 203, false},
    {O(unitTypeFromName), u"kCryptEntry", 430, false},
    {O(unitTypeFromName), u"KDRAGON", 441, false},
    {O(unitTypeFromName), u"kNobody", -1, true},
    {O(unitTypeFromName), u"", -1, true},
    {O(unitTypeFromName), nullptr, -1, true},
    {"unitKindFromName", unitKind, u"kSword", 0, false},
    {"unitKindFromName", unitKind, u"kLevelTransition", 57, false},
    {"unitKindFromName", unitKind, u"kFurniture", 49, false},
    {"unitKindFromName", unitKind, u"KPLAYER", 35, false},
    {"unitKindFromName", unitKind, u"kGold", 31, false},
    {"unitKindFromName", unitKind, u"kTable", 49, true},
    {"sortTypeFromName", sortType, u"kSortArmor", 0, false},
    {"sortTypeFromName", sortType, u"kSortRing", 70, false},
    {"sortTypeFromName", sortType, u"kSortEngine", 29, false},
    {"sortTypeFromName", sortType, u"ksortmonsters", 18, false},
    {"sortTypeFromName", sortType, u"kSortNothing", 29, true},
    {O(unitSpellFromName), u"None", -1, false},
    {O(unitSpellFromName), u"PotionHealth", 129, false},
    {O(unitSpellFromName), u"SummonSmallEye", 309, false},
    {O(unitSpellFromName), u"fireball", 38, false},
    {O(unitSpellFromName), u"kFireBall", -1, true},
    {O(damageTypeFromName), u"edged", 1, false},
    {O(damageTypeFromName), u"magic", 11, false},
    {O(damageTypeFromName), u"Piercing", 4, false},
    {O(damageTypeFromName), u"holy", 0, true},
    {O(lightPositionFromName), u"center", 0, false},
    {O(lightPositionFromName), u"above", 3, false},
    {O(lightPositionFromName), u"TOP", 1, false},
    {O(lightPositionFromName), u"below", 0, true},
    {O(roomOrientationFromName), u"None", 0x2, false},
    {O(roomOrientationFromName), u"WallPerpendicular", 0x10, false},
    {O(roomOrientationFromName), u"Random", 0x4, false},
    {O(roomOrientationFromName), u"wallaligned", 0x8, false},
    {O(roomOrientationFromName), u"Diagonal", 0x4, true},
    {O(roomPositionFromName), u"AgainstWall", 0x2, false},
    {O(roomPositionFromName), u"any", 0x10000000, false},
    {O(roomPositionFromName), u"centerofroom", 0x20, false},
    {O(roomPositionFromName), u"Ceiling", 0x10000000, true},
    {O(movementModeFromName), u"foot", 0, false},
    {O(movementModeFromName), u"floating", 4, false},
    {O(movementModeFromName), u"FLYING", 3, false},
    {O(movementModeFromName), u"fly", 3, false},
    {O(movementModeFromName), u"swim", 0, true},
    {O(factionFromName), u"characters", 1, false},
    {O(factionFromName), u"noncombatant", 4, false},
    {O(factionFromName), u"monsters", 2, false},
    {O(factionFromName), u"Players", 0, false},
    {O(factionFromName), u"neutral", 2, true},
    {O(speedFromName), u"veryslow", 0, false},
    {O(speedFromName), u"veryfast", 5, false},
    {O(speedFromName), u"normal", 3, false},
    {O(speedFromName), u"Deliberate", 2, false},
    {O(speedFromName), u"quick", 3, true},
    {O(aiBehaviorFromName), u"default", 0, false},
    {O(aiBehaviorFromName), u"death", 20, false},
    {O(aiBehaviorFromName), u"Patrol", 11, false},
    {O(aiBehaviorFromName), u"sleep", 0, true},
};

// Spell ids and stat kinds return -1 for an unknown word without logging, so a caller cannot tell
// "kNothing" from "kNone". The other converters in this table do log. For damage kinds the
// fallback is 0, the value of "kNone", and not the -1 of "kError"; for player classes it is 136,
// the value of "kWarrior".
const Case kSpellCases[] = {
    {O(spellIdFromName), u"kNone", -1, false},
    {O(spellIdFromName), u"kDefense", 0, false},
    {O(spellIdFromName), u"kSummonSmallEye", 309, false},
    {O(spellIdFromName), u"kfireball", 38, false},
    {O(spellIdFromName), u"kTreasConsPlatinum", 270, false},
    {O(spellIdFromName), u"kTreasSuffixOfBrilliance", 277, false},
    {O(spellIdFromName), u"kNothing", -1, false},  // no line for spells
    {O(statKindFromName), u"kLevel", 1, false},
    {O(statKindFromName), u"kBarrier", 88, false},
    {O(statKindFromName), u"KSTRENGTH", 5, false},
    {O(statKindFromName), u"kInivisible", 69, false},
    {O(statKindFromName), u"kInvisible", -1, false},  // the list spells it otherwise
    {O(effectTriggerFromName), u"kCarry", 0, false},
    {O(effectTriggerFromName), u"kCross", 10, false},
    {O(effectTriggerFromName), u"kwehit", 4, false},
    {O(effectTriggerFromName), u"kDrop", -1, true},
    {O(spellKindFromName), u"kSpell", 2, false},
    {O(spellKindFromName), u"kFeat", 6, false},
    {O(spellKindFromName), u"kTalent", 0, false},
    {O(spellKindFromName), u"KMASTERY", 1, false},
    {O(spellKindFromName), u"kCantrip", -1, true},
    {O(damageKindFromName), u"kError", -1, false},
    {O(damageKindFromName), u"kAll", 17, false},
    {O(damageKindFromName), u"kNone", 0, false},
    {O(damageKindFromName), u"kelemental", 15, false},
    {O(damageKindFromName), u"kHoly", 0, true},
    {O(playerClassFromName), u"kError", -1, false},
    {O(playerClassFromName), u"kcleric", 139, false},
    {O(playerClassFromName), u"kInvalid", -1, false},
    {O(playerClassFromName), u"kWarrior", 136, false},
    {O(playerClassFromName), u"KROGUE", 138, false},
    {O(playerClassFromName), u"kBard", 136, true},
    {O(spellTriggerFromName), u"kPickup", 0, false},
    {O(spellTriggerFromName), u"kGlobal", 8, false},
    {O(spellTriggerFromName), u"kcollide", 7, false},
    {O(spellTriggerFromName), u"kDrop", -1, true},
    {O(spellPropFromName), u"kSelf", 0, false},
    {O(spellPropFromName), u"kSummon", 18, false},
    {O(spellPropFromName), u"kBoltCloud", 7, false},
    {O(spellPropFromName), u"KTOUCH", 15, false},
    {O(spellPropFromName), u"kRay", -1, true},
};

#undef C
#undef O

// Runs the rows from begin up to but not including end against one shared log capture. A failed
// ASSERT leaves this function, so the rows after it are not run, while a failed EXPECT lets the
// loop go on.
void checkCases(const Case* begin, const Case* end) {
  LogCapture log;
  for (const Case* c = begin; c != end; ++c) {
    // The null test must come before the conversion, since the tables hold a null word. The
    // converter itself still receives the original pointer below.
    const std::string word = c->word ? platform::utf16ToUtf8(c->word) : "(null)";
    // Every row fails at the same source lines, so the trace is what names the converter and word
    // at fault.
    SCOPED_TRACE(std::string(c->converter) + " \"" + word + "\"");
    // Drops what earlier rows logged, so that the line count below belongs to this row alone.
    log.clear();
    EXPECT_EQ(c->convert(c->word), c->expected);
    const std::vector<std::string> lines = log.lines();
    if (c->errorLine) {
      // This has to be an ASSERT because the next check reads lines[0], which does not exist when
      // nothing was logged.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(isDatabaseErrorLine(lines[0])) << lines[0];
    } else {
      // The streamed lines[0] is evaluated only when the check fails, and then the vector has at
      // least one element.
      EXPECT_TRUE(lines.empty()) << lines[0];
    }
  }
}

// Gives UTF-8 text that gtest can print and that compares by content; comparing the char16_t
// pointers would compare addresses. Where a text may be null, the caller tests for that first.
std::string narrow(const char16_t* text) { return platform::utf16ToUtf8(text); }

}  // namespace

TEST(WorldVocabulary, ConvertsEachListAndReportsUnknownWords) {
  // The bounds come from the array type, so a row added to the table is run without any change
  // here.
  checkCases(std::begin(kWorldCases), std::end(kWorldCases));
}

TEST(UnitVocabulary, ConvertsEachListAndReportsUnknownWords) {
  checkCases(std::begin(kUnitCases), std::end(kUnitCases));
}

TEST(SpellVocabulary, ConvertsEachListAndReportsUnknownWords) {
  checkCases(std::begin(kSpellCases), std::end(kSpellCases));
}

TEST(UnitVocabulary, OutFormsWriteTheirArgumentAndReturnIt) {
  LogCapture log;
  // The start value 7 is neither the expected id 139 nor the fallback -1, so a missing write shows
  // in either check.
  int32_t id = 7;
  int32_t& result = unitTypeFromName(id, u"kPlayerCleric");
  // Comparing addresses proves that the result refers to the caller's own variable and not to a
  // copy or a static.
  EXPECT_EQ(&result, &id);
  EXPECT_EQ(id, 139);
  unitTypeFromName(id, u"unknown");
  EXPECT_EQ(id, -1) << "an unknown word overwrites the old value with the fallback";
  UnitKind kind = UnitKind::kNone;
  EXPECT_EQ(&unitKindFromName(kind, u"kPlayer"), &kind);
  EXPECT_EQ(kind, UnitKind::kPlayer);
  SortType sort = SortType::kNone;
  // For sort types the returned value is checked, not its address, unlike the kind form above and
  // the spell form below.
  EXPECT_EQ(sortTypeFromName(sort, u"kSortPlayer"), SortType::kSortPlayer);
  int32_t spell = 0;
  EXPECT_EQ(&spellIdFromName(spell, u"kHeal"), &spell);
  EXPECT_EQ(spell, 73);
}

TEST(UnitVocabulary, KindsAndSortTypesCoverTheirRanges) {
  LogCapture log;
  // Kinds: a word for every number 0 to 57 except 30; sort types 0 to 70
  // without gaps. Probe each enumerator's own name through its converter.
  const struct {
    const char16_t* word;
    UnitKind kind;
  } kinds[] = {{u"kSword", UnitKind::kSword},         {u"kTreasure", UnitKind::kTreasure},
               {u"kGold", UnitKind::kGold},           {u"kPlayer", UnitKind::kPlayer},
               {u"kFurniture", UnitKind::kFurniture}, {u"kLevelTransition", UnitKind::kLevelTransition}};
  for (const auto& k : kinds) {
    UnitKind value = UnitKind::kNone;
    EXPECT_EQ(unitKindFromName(value, k.word), k.kind) << narrow(k.word);
  }
  // 29 and 31 are the neighbours of the unused number 30. Renumbering the enumerators to close
  // that gap would shift kGold and fail here.
  EXPECT_EQ(static_cast<int32_t>(UnitKind::kTreasure), 29);
  EXPECT_EQ(static_cast<int32_t>(UnitKind::kGold), 31);
  // Ties the count to the highest enumerator: kSortRing is 70, so kSortTypeCount must be 71.
  // SpecialSortTypes relies on this bound to reach the last sort type.
  EXPECT_EQ(static_cast<int32_t>(SortType::kSortRing), kSortTypeCount - 1);
  // The values alone do not prove that each word is listed: kFurniture is 49, which is also the
  // fallback for an unknown kind. A fallback would have left an error line.
  EXPECT_TRUE(log.lines().empty());
}

TEST(UnitVocabulary, UnitTypeNamesFixTheIdsWithTheirGaps) {
  LogCapture log;
  const auto names = unitTypeNameTable();
  // The next checks read names[0] and the loop drops the first entry with subspan(1), so an empty
  // table must end the test here.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(narrow(names[0].word), "kInvalidID");
  EXPECT_EQ(names[0].value, -1);

  // The two maps catch different faults. Repeated rows with the same id and name collapse in the
  // set, so it shows whether an id has two different names, while timesListed still counts the
  // repetition.
  std::map<int32_t, std::set<std::string>> namesById;
  std::map<std::string, int> timesListed;
  // Skips the kInvalidID entry, whose -1 would fail the range checks and would count as an extra
  // id.
  for (const VocabularyWord& entry : names.subspan(1)) {
    ASSERT_GE(entry.value, 0);
    ASSERT_LT(entry.value, kUnitTypeIdCount);
    namesById[entry.value].insert(narrow(entry.word));
    ++timesListed[narrow(entry.word)];
  }
  // Counts distinct ids, not rows. Ids 0 to 430 make 431, and 441 to 443 add 3, which gives 434.
  EXPECT_EQ(namesById.size(), 434u);
  std::vector<int32_t> gaps;
  for (int32_t id = 0; id < kUnitTypeIdCount; ++id) {
    if (!namesById.count(id)) gaps.push_back(id);
  }
  // The 434 used ids and these 11 gaps add up to kUnitTypeIdCount, 445. The trailing gap 444 shows
  // that the count reaches one past the last named id, 443.
  EXPECT_EQ(gaps, (std::vector<int32_t>{431, 432, 433, 434, 435, 436, 437, 438, 439, 440, 444}));
  for (const auto& [id, set] : namesById) EXPECT_EQ(set.size(), 1u) << "id " << id << " has one name";
  for (const auto& [name, times] : timesListed) {
    // kTrapLightningEmitter stands in the table twice. Both rows must carry the same id, because
    // the lookup below yields one value for the name and compares it with each row.
    EXPECT_EQ(times, name == "kTrapLightningEmitter" ? 2 : 1) << name;
  }

  // Every name finds its own id through the converter, in any letter case.
  for (const VocabularyWord& entry : names) {
    std::u16string lower(entry.word);
    // Lowers ASCII letters alone by adding 32, so K (75) becomes k (107); digits and other
    // characters stay as they are. It works on a copy because the table entries are const.
    for (char16_t& ch : lower) ch = (ch >= u'A' && ch <= u'Z') ? ch + 32 : ch;
    int32_t id = 0;
    EXPECT_EQ(unitTypeFromName(id, lower.c_str()), entry.value) << narrow(entry.word);
  }
  // The first entry needs this check: kInvalidID expects -1, the same value an unknown word gets,
  // so only the missing error line shows that the name was found.
  EXPECT_TRUE(log.lines().empty());
}

TEST(SpellVocabulary, SpellNamesFixTheIdsWithTheirGaps) {
  LogCapture log;
  const auto names = spellNameTable();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(narrow(names[0].word), "kNone");
  EXPECT_EQ(names[0].value, -1);
  std::map<int32_t, std::string> nameById;
  std::set<std::string> seen;
  for (const VocabularyWord& entry : names.subspan(1)) {
    ASSERT_GE(entry.value, 0);
    ASSERT_LT(entry.value, kSpellIdCount);
    // emplace leaves an existing entry alone and reports false, so a second name for an id fails
    // here. Spells are stricter than unit types: neither an id nor a name may repeat.
    EXPECT_TRUE(nameById.emplace(entry.value, narrow(entry.word)).second) << "id " << entry.value << " twice";
    EXPECT_TRUE(seen.insert(narrow(entry.word)).second) << narrow(entry.word) << " twice";
  }
  // With the six gaps below this makes 310 ids, so the highest is 309, kSummonSmallEye.
  EXPECT_EQ(nameById.size(), 304u);
  std::vector<int32_t> gaps;
  for (int32_t id = 0; id < kSpellIdCount; ++id) {
    if (!nameById.count(id)) gaps.push_back(id);
  }
  EXPECT_EQ(gaps, (std::vector<int32_t>{271, 272, 273, 274, 275, 276}));
  for (const VocabularyWord& entry : names) {
    int32_t id = 0;
    // Unknown spell names do not log, so the value has to prove the match. For ids from 0 up it
    // does, since a name that was not found would give -1.
    EXPECT_EQ(spellIdFromName(id, entry.word), entry.value) << narrow(entry.word);
  }
}

// The ids are a contract of the save games and data files: pairs copied from
// the documented tables, neighbours included, so that two swapped ids show.
TEST(Vocabulary, UnitTypeAndSpellIdsOfTheirNames) {
  LogCapture log;
  // The order of similar names is not uniform, so it cannot be inferred: unit type potions run
  // health 71, stamina 72, mana 73, while their pool refills run health, mana, stamina.
  const std::pair<const char16_t*, int32_t> unitTypes[] = {
      {u"kNecklaceString", 0},
      {u"kChestArmorQuilted", 7},
      {u"kAxeBasic", 17},
      {u"kBowShort", 23},
      {u"kDaggerBasicStack", 34},
      {u"kGemRuby", 44},
      {u"kKey", 65},
      {u"kPotionHealth", 71},
      {u"kPotionStamina", 72},
      {u"kPotionMana", 73},
      {u"kPotionHealthMana", 74},
      {u"kGold", 119},
      {u"kCrossbowBolt", 126},
      {u"kArrow", 127},
      {u"kPlayerWarrior", 136},
      {u"kPlayerWizard", 137},
      {u"kPlayerRogue", 138},
      {u"kPlayerCleric", 139},
      {u"kBeholder", 140},
      {u"kTrapLightningEmitter", 203},
      {u"kPoolRefillHealth", 215},
      {u"kPoolRefillMana", 216},
      {u"kPoolRefillStamina", 217},
      {u"kDebugSphere", 281},
      {u"kTradeCabinet", 396},
      {u"kCryptEntry", 430},
      {u"kDragon", 441},
      {u"kDragonSnow", 442},
      {u"kDragonSand", 443},
  };
  // The table tests compare the converter with the table's own numbers, so two ids swapped inside
  // the table would still pass there. These literal pairs are what would catch it.
  for (const auto& [name, id] : unitTypes) {
    // -2 is neither an id nor the fallback -1, so a converter that wrote nothing would fail every
    // pair.
    int32_t got = -2;
    EXPECT_EQ(unitTypeFromName(got, name), id) << narrow(name);
  }
  // Spell potions run health 129, mana 130, stamina 131, unlike the unit type potions above. The
  // two id spaces are separate: kPotionHealth is 71 as a unit type and 129 as a spell.
  const std::pair<const char16_t*, int32_t> spells[] = {
      {u"kDefense", 0},
      {u"kFireBall", 38},
      {u"kHeal", 73},
      {u"kIceBolt", 107},
      {u"kPotionHealth", 129},
      {u"kPotionMana", 130},
      {u"kPotionStamina", 131},
      {u"kPoolRefillHealth", 133},
      {u"kPoolRefillMana", 134},
      {u"kPoolRefillStamina", 135},
      {u"kOfCombustion", 211},
      {u"kTreasConsPlatinum", 270},
      {u"kTreasSuffixOfBrilliance", 277},
      {u"kFlickering", 303},
      {u"kSummonSmallEye", 309},
  };
  for (const auto& [name, id] : spells) {
    int32_t got = -2;
    EXPECT_EQ(spellIdFromName(got, name), id) << narrow(name);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(UnitVocabulary, UnitSpellWordsAreSpellNamesWithoutTheirK) {
  // The 54 unit-file spell words give the ids of the spell names they are
  // cut from; every other spell name is unknown to unit files.
  LogCapture log;
  int found = 0;
  // kNone is skipped because its -1 could not be told from an unknown word in the test on id
  // below.
  for (const VocabularyWord& entry : spellNameTable().subspan(1)) {
    int32_t id = 0;
    // Stepping the pointer past the k gives the rest of the name without a copy: kFireBall becomes
    // "FireBall", which gives 38. Most names are unknown here and log an error line each, so this
    // test makes no claim about the log.
    unitSpellFromName(id, entry.word + 1);
    if (id != -1) {
      ++found;
      EXPECT_EQ(id, entry.value) << narrow(entry.word);
    }
  }
  // An exact count fails both when a word is lost from the unit list and when one is added.
  EXPECT_EQ(found, 54);
}

TEST(UnitVocabulary, UnitDamageWordsUseTheSpellDamageNumbers) {
  LogCapture log;
  // Words are paired by meaning, not by spelling: "piercing" in unit files corresponds to kPoint
  // in spell files.
  const std::pair<const char16_t*, const char16_t*> pairs[] = {
      {u"edged", u"kEdged"}, {u"blunt", u"kBlunt"},         {u"piercing", u"kPoint"}, {u"fire", u"kFire"},
      {u"cold", u"kCold"},   {u"lightning", u"kLightning"}, {u"poison", u"kPoison"},  {u"magic", u"kMagic"}};
  for (const auto& [unitWord, spellWord] : pairs) {
    // The start values differ from each other, so two converters that both failed to write would
    // not compare equal.
    int32_t a = -5, b = -6;
    EXPECT_EQ(damageTypeFromName(a, unitWord), damageKindFromName(b, spellWord)) << narrow(unitWord);
  }
  // Both converters fall back to 0, so a pair of unknown words would compare equal above. The
  // empty log rules that out.
  EXPECT_TRUE(log.lines().empty());
}

TEST(UnitVocabulary, ListFormsOrEveryWordOfATextUpToTheFirstGap) {
  LogCapture log;
  const struct {
    const char* name;
    uint32_t (*convert)(const char16_t*);
    const char16_t* text;
    // The bitwise OR of the word values, as in GENERAL 1 | STORAGE 2 = 3. Values that are not
    // single bits are combined the same way: 29 | 30 = 31. An unknown word adds its list's
    // fallback and reading goes on, so "bogus STORAGE" gives 1 | 2 with one error line. Null,
    // empty text and a leading ";" give 0 and no line.
    uint32_t expected;
    // One line is expected for each unknown word in the text.
    size_t errorLines;
  } cases[] = {
      {"roomType", roomTypeListFromText, u"GENERAL STORAGE", 3, 0},
      {"roomType", roomTypeListFromText, u"  general;storage\t", 3, 0},
      {"roomType", roomTypeListFromText, u"CORRIDOR,RAMP", 29 | 30, 0},
      {"roomType", roomTypeListFromText, u"GENERAL ;; STORAGE", 1, 0},  // the second ";" starts no word
      {"roomType", roomTypeListFromText, u"", 0, 0},
      {"roomType", roomTypeListFromText, nullptr, 0, 0},
      {"roomType", roomTypeListFromText, u";GENERAL", 0, 0},
      {"roomType", roomTypeListFromText, u"bogus STORAGE", 1 | 2, 1},
      {"area", areaListFromText, u"cave mine", 0x4000 | 0x8000, 0},
      {"area", areaListFromText, u"tower", 0x400000, 1},
      {"roomOrientation", roomOrientationListFromText, u"None Random", 0x6, 0},
      {"roomPosition", roomPositionListFromText, u"Corner any", 0x10000010, 0},
      {"placement", placementListFromText, u"floor wall on", 0x32, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The text goes into the message because the trace names just the list, which several rows
    // share.
    EXPECT_EQ(c.convert(c.text), c.expected) << (c.text ? narrow(c.text) : "(null)");
    const auto lines = log.lines();
    EXPECT_EQ(lines.size(), c.errorLines);
    for (const auto& line : lines) EXPECT_TRUE(isDatabaseErrorLine(line)) << line;
  }
}

TEST(UnitVocabulary, ListFormsCutOverlongWords) {
  LogCapture log;
  // 300 letters: the first 255 make a word (unknown, the fallback and one
  // line); the rest of the run belongs to it and starts no second word.
  std::u16string text(300, u'a');
  text += u" STORAGE";
  EXPECT_EQ(roomTypeListFromText(text.c_str()), 1u | 2u);
  // The value cannot show whether the remaining 45 letters were read as a second word, since that
  // word would add the same fallback 1 and leave the result at 3. A second error line would show
  // it.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(UnitVocabulary, SpecialSortTypes) {
  // Listed by number so that renumbering SortType fails the test. 29 is also the fallback of
  // sortTypeFromName, so a unit whose sort word is unknown counts as special once that value is
  // stored.
  const std::set<int32_t> special = {16, 17, 18, 19, 29, 33, 34, 35, 36, 37, 57, 58, 59, 60, 61, 62};
  UnitTypeRecord record;
  EXPECT_FALSE(hasSpecialSortType(record)) << "a record without a sort type";
  // Covers 0 to 70, so the sort types outside the set are checked to be ordinary as well as those
  // inside it to be special.
  for (int32_t sort = 0; sort < kSortTypeCount; ++sort) {
    record.sorttype = static_cast<SortType>(sort);
    EXPECT_EQ(hasSpecialSortType(record), special.count(sort) == 1) << sort;
  }
}

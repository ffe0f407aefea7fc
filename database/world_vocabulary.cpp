/*
 * Turns words into numbers by pairing each constant word list with a fallback value and an error
 * position, and handing the pair to convertWord. Every converter is a thin call on its own
 * Vocabulary, so behaviour changes by editing a table, not a function. The tables are constexpr
 * and nothing here is modified at run time, so calls need no order or setup. No list holds an
 * empty word, so an empty or null name ends at the fallback. Some fallbacks equal a listed value,
 * and then only the error line tells an unknown word from a known one.
 */
#include "database/world_vocabulary.h"

#include "database/vocabulary.h"

namespace database {

namespace {

// Each word has a bit of its own, from 2 to 128. The fallback 1 belongs to no word, so a caller
// can tell an unlisted word: "old" gives 8, "older" gives 1. The last number is the error
// position; it differs in every vocabulary here, so a logged line identifies the list that failed.
constexpr VocabularyWord kWearWords[] = {
    {u"ancient", 2}, {u"dank", 4}, {u"old", 8}, {u"worn", 16}, {u"everyday", 32}, {u"new", 64}, {u"treasure", 128},
};
constexpr Vocabulary kWear{kWearWords, 1, 1001};

// "none" is a real entry worth 16 and must not be confused with the fallback 1, which means the
// word was not found.
constexpr VocabularyWord kQualityWords[] = {
    {u"hewn", 2},       {u"dressed", 4},  {u"polished", 8}, {u"none", 16},
    {u"plastered", 32}, {u"painted", 64}, {u"tiled", 128},
};
constexpr Vocabulary kQuality{kQualityWords, 1, 1002};

constexpr VocabularyWord kAlignmentWords[] = {
    {u"good", 2},
    {u"evil", 4},
    {u"neutral", 8},
    {u"fire", 16},
};
constexpr Vocabulary kAlignment{kAlignmentWords, 1, 1003};

// Plain numbers from 1 to 16, not flags: CHAPEL is 4 and CRYPT is 5, which shares a bit with it.
// Compare them for equality. The fallback 0 stands outside the range.
constexpr VocabularyWord kRoomPurposeWords[] = {
    {u"KITCHEN", 1}, {u"BEDROOM", 2},   {u"LIBRARY", 3},   {u"CHAPEL", 4},  {u"CRYPT", 5},   {u"CATACOMB", 6},
    {u"VAULT", 7},   {u"FORGE", 8},     {u"SHRINE", 9},    {u"STABLE", 10}, {u"PRISON", 11}, {u"TOMB", 12},
    {u"MAGERY", 13}, {u"MERCHANT", 14}, {u"TREASURY", 15}, {u"GUARDS", 16},
};
constexpr Vocabulary kRoomPurpose{kRoomPurposeWords, 0, 1004};

// Also plain numbers, in no particular order. STAIRS, STAIR and STAIRWAY all give 19, and the
// fallback 1 is the value of GENERAL, so an unknown room type is handled as a general room.
constexpr VocabularyWord kRoomTypeWords[] = {
    {u"GENERAL", 1},      {u"STORAGE", 2}, {u"CORRIDOR", 29}, {u"COURTYARD", 22}, {u"BARRENFIELD", 24},
    {u"LIGHTMEADOW", 23}, {u"MEADOW", 25}, {u"GLADE", 26},    {u"FOREST", 27},    {u"CEMETERY", 28},
    {u"GREATROOM", 3},    {u"STAIRS", 19}, {u"STAIR", 19},    {u"STAIRWAY", 19},  {u"RAMP", 30},
};
constexpr Vocabulary kRoomType{kRoomTypeWords, 1, 1005};

// "tiled" and "flat" share 2, which is also the fallback, so the result cannot tell these three
// cases apart.
constexpr VocabularyWord kFloorStyleWords[] = {
    {u"tiled", 2}, {u"flat", 2}, {u"stairs", 8}, {u"stair", 8}, {u"stairway", 8}, {u"heightmap", 16},
};
constexpr Vocabulary kFloorStyle{kFloorStyleWords, 2, 1006};

// An unknown sky becomes 4, the value of "night", and not 1, the value of "none".
constexpr VocabularyWord kSkyWords[] = {
    {u"night", 4},
    {u"overcast", 2},
    {u"none", 1},
};
constexpr Vocabulary kSky{kSkyWords, 4, 1007};

// One bit for each style, with the synonyms sharing: "flat" and "tiled" give 0x100000, the three
// stair words 0x40000. The fallback is the flat bit. No word gives 0x4 or 0x2000.
constexpr VocabularyWord kCeilingStyleWords[] = {
    {u"none", 0x1},           {u"fractional", 0x2},    {u"flat", 0x100000},    {u"tiled", 0x100000},
    {u"bevel", 0x8},          {u"BarrelBevel", 0x10},  {u"OgiveBevel", 0x20},  {u"Barrel", 0x40},
    {u"CrossBarrel", 0x80},   {u"MultiBarrel", 0x100}, {u"PartBarrel", 0x200}, {u"Ogive", 0x400},
    {u"CrossOgive", 0x800},   {u"MultiOgive", 0x1000}, {u"Gable", 0x4000},     {u"CrossGable", 0x8000},
    {u"MultiGable", 0x10000}, {u"Tunnel", 0x20000},    {u"Stairs", 0x40000},   {u"Stair", 0x40000},
    {u"Stairway", 0x40000},   {u"heightmap", 0x80000},
};
constexpr Vocabulary kCeilingStyle{kCeilingStyleWords, 0x100000, 1008};

// All codes are negative, so they cannot collide with an index or id counted from zero. No word
// gives -5.
constexpr VocabularyWord kDirectionWords[] = {
    {u"west", -4}, {u"north", -3}, {u"east", -2}, {u"south", -1}, {u"up", -7}, {u"down", -6},
};
constexpr Vocabulary kDirection{kDirectionWords, -8, 1009};

// "any" is a bit of its own, not the union of the others: 0x10000000 & 0x2 is 0, so a test for the
// floor bit fails on it and "any" has to be tested separately. The fallback 0x1 belongs to no
// word.
constexpr VocabularyWord kPlacementWords[] = {
    {u"floor", 0x2},       {u"infloor", 0x2},  {u"ceiling", 0x8},     {u"on", 0x10},
    {u"wall", 0x20},       {u"midair", 0x4},   {u"portalleft", 0x40}, {u"portalright", 0x80},
    {u"contained", 0x200}, {u"inside", 0x200}, {u"any", 0x10000000},
};
constexpr Vocabulary kPlacement{kPlacementWords, 0x1, 1010};

// "all" is likewise a single bit, 0x1000, and does not include the bits of "corners" or "walls".
// An unknown layout gives 0x1, the same as "none".
constexpr VocabularyWord kColumnLayoutWords[] = {
    {u"none", 0x1},           {u"one", 0x2},
    {u"tworows", 0x4},        {u"ring", 0x8},
    {u"box", 0x10},           {u"doublebox", 0x4000},
    {u"insidecorners", 0x20}, {u"interior", 0x40},
    {u"bays", 0x80},          {u"longwalls", 0x100},
    {u"corners", 0x400},      {u"walls", 0x800},
    {u"all", 0x1000},         {u"allCrossbeam", 0x2000},
    {u"crossbeam", 0x8000},
};
constexpr Vocabulary kColumnLayout{kColumnLayoutWords, 0x1, 1011};

constexpr VocabularyWord kColumnStyleWords[] = {
    {u"round", 2},
    {u"square", 4},
    {u"octagon", 8},
    {u"cross", 16},
};
constexpr Vocabulary kColumnStyle{kColumnStyleWords, 1, 1012};

// Two vocabularies span this array, so an edit here changes capitals and bases together; only
// their error positions differ. "none" is 2, while the fallback 1 marks an unlisted word.
constexpr VocabularyWord kColumnCapitalWords[] = {
    {u"none", 2}, {u"rectangular", 4}, {u"square", 4}, {u"round", 8}, {u"ionic", 16},
};
constexpr Vocabulary kColumnCapital{kColumnCapitalWords, 1, 1013};

// Column bases take the words and values of the capitals.
constexpr Vocabulary kColumnBase{kColumnCapitalWords, 1, 1014};

constexpr VocabularyWord kEntryAlignmentWords[] = {
    {u"center", 1},
    {u"left", 2},
    {u"right", 4},
};
constexpr Vocabulary kEntryAlignment{kEntryAlignmentWords, 1, 1015};

// The fallback is 8, so an unknown word acts as "fixed" and not as "random", the first entry.
constexpr VocabularyWord kOrientationWords[] = {
    {u"random", 1},
    {u"parallel", 2},
    {u"perpendicular", 4},
    {u"fixed", 8},
};
constexpr Vocabulary kOrientation{kOrientationWords, 8, 1016};

// The values do not follow the number of sides: a hexagon is 2, a heptagon 16 and a pentagon 32.
// An unknown shape becomes a rectangle.
constexpr VocabularyWord kShapeWords[] = {
    {u"rectangular", 1}, {u"rectangle", 1}, {u"pentagon", 32}, {u"hexagon", 2},
    {u"octagon", 4},     {u"heptagon", 16}, {u"circle", 8},
};
constexpr Vocabulary kShape{kShapeWords, 1, 1017};

// An unknown word gives 1, the value of "square", so leaving crenellation out takes the explicit
// word "none".
constexpr VocabularyWord kCrenellationWords[] = {
    {u"square", 1},
    {u"none", 2},
};
constexpr Vocabulary kCrenellation{kCrenellationWords, 1, 1018};

// Five words fold into three states: "questInProgress" and "questOutstanding" both give 2,
// "questCompletion" and "questReward" both give 3. The fallback 0 is no listed state.
constexpr VocabularyWord kQuestStateWords[] = {
    {u"questAvailable", 1},  {u"questInProgress", 2}, {u"questOutstanding", 2},
    {u"questCompletion", 3}, {u"questReward", 3},
};
constexpr Vocabulary kQuestState{kQuestStateWords, 0, 1019};

// Consecutive numbers, not flags: "archvertical" is 3, which is not "walltop" and "wallbase"
// combined. An unknown word gives 1, as "walltop" does.
constexpr VocabularyWord kTrimPlacementWords[] = {
    {u"walltop", 1},       {u"wallbase", 2}, {u"archvertical", 3}, {u"archhorizontal", 4},
    {u"archthreshold", 5}, {u"vault", 6},    {u"ceilingedge", 7},  {u"flooredge", 8},
};
constexpr Vocabulary kTrimPlacement{kTrimPlacementWords, 1, 1020};

constexpr VocabularyWord kTrimProfileWords[] = {
    {u"square", 2}, {u"slope", 4}, {u"round", 8}, {u"smooth", 16}, {u"diamond", 32}, {u"gable", 64},
};
constexpr Vocabulary kTrimProfile{kTrimProfileWords, 1, 1021};

// The words and values match the entry alignments, but the separate table lets either list change
// alone and gives channels their own error position.
constexpr VocabularyWord kChannelAlignmentWords[] = {
    {u"center", 1},
    {u"left", 2},
    {u"right", 4},
};
constexpr Vocabulary kChannelAlignment{kChannelAlignmentWords, 1, 1022};

constexpr VocabularyWord kChannelStyleWords[] = {
    {u"endtoend", 1},
    {u"nearend", 2},
    {u"farend", 4},
};
constexpr Vocabulary kChannelStyle{kChannelStyleWords, 1, 1023};

// Entry and fallback are both 1, so the result is 1 for every input; the word decides only whether
// an error line is written.
constexpr VocabularyWord kWaterStyleWords[] = {
    {u"none", 1},
};
constexpr Vocabulary kWaterStyle{kWaterStyleWords, 1, 1024};

constexpr VocabularyWord kPanelTypeWords[] = {
    {u"default", 0x1},  {u"wall", 0x2},      {u"alcove", 0x8},    {u"niche", 0x10},     {u"window", 0x20},
    {u"arrowin", 0x40}, {u"arrowout", 0x80}, {u"rampart", 0x100}, {u"catacomb", 0x200},
};
constexpr Vocabulary kPanelType{kPanelTypeWords, 0x1, 1025};

// The fallback is 0x2, the value of "flat"; no word gives 0x1.
constexpr VocabularyWord kOpeningStyleWords[] = {
    {u"flat", 0x2},   {u"lintel", 0x4},  {u"bevel", 0x8},   {u"barrel", 0x10},
    {u"ogive", 0x20}, {u"tunnel", 0x40}, {u"crenel", 0x80},
};
constexpr Vocabulary kOpeningStyle{kOpeningStyleWords, 0x2, 1026};

constexpr VocabularyWord kTerrainTypeWords[] = {
    {u"field", 1}, {u"forest", 2}, {u"desert", 4}, {u"river", 8}, {u"snow", 16},
};
constexpr Vocabulary kTerrainType{kTerrainTypeWords, 1, 1027};

// Every word has a distinct bit, from 0x2 to 0x20000000. The first five entries hold the highest
// bits, so position in the list says nothing about value; a new entry needs an unused bit.
constexpr VocabularyWord kAreaWords[] = {
    {u"rAskoDungeon", 0x2000000},
    {u"rAskoMine", 0x4000000},
    {u"rAskoCrypt", 0x8000000},
    {u"rAskoForest", 0x10000000},
    {u"rAskoVillage", 0x20000000},
    {u"field", 0x2},
    {u"house", 0x4},
    {u"merchant", 0x8},
    {u"inn", 0x10},
    {u"chapel", 0x20},
    {u"barn", 0x40},
    {u"throne", 0x80},
    {u"noblehouse", 0x100},
    {u"cathedral", 0x200},
    {u"castle", 0x400},
    {u"keep", 0x800},
    {u"sewer", 0x1000},
    {u"cellar", 0x2000},
    {u"cave", 0x4000},
    {u"mine", 0x8000},
    {u"dungeonTomb", 0x10000},
    {u"dungeonTreasury", 0x20000},
    {u"dungeonPrison", 0x40000},
    {u"dungeonTemple", 0x80000},
    {u"dungeonWizardic", 0x100000},
    {u"dungeonHive", 0x200000},
    {u"dungeonStronghold", 0x400000},
    {u"dungeonBuriedCity", 0x800000},
    {u"dungeonMausoleum", 0x1000000},
};
constexpr Vocabulary kArea{kAreaWords, 0x400000, 1028};

// Values count from 0 because they serve as an index. The fallback is 0 too, so the result is 0 or
// 1 whatever the word.
constexpr VocabularyWord kConstructionStyleWords[] = {
    {u"FinishedBeveledOblong", 0},
    {u"RoughOblong", 1},
};
constexpr Vocabulary kConstructionStyle{kConstructionStyleWords, 0, 1029};

}  // namespace

int32_t wearFromName(const char16_t* name) { return convertWord(kWear, name); }
int32_t qualityFromName(const char16_t* name) { return convertWord(kQuality, name); }
int32_t alignmentFromName(const char16_t* name) { return convertWord(kAlignment, name); }
// The assignment happens on the fallback path as well, so an unknown word overwrites whatever out
// held before. The returned reference is out itself, not a copy.
int32_t& roomPurposeFromName(int32_t& out, const char16_t* name) { return out = convertWord(kRoomPurpose, name); }
int32_t& roomTypeFromName(int32_t& out, const char16_t* name) { return out = convertWord(kRoomType, name); }
int32_t floorStyleFromName(const char16_t* name) { return convertWord(kFloorStyle, name); }
int32_t skyFromName(const char16_t* name) { return convertWord(kSky, name); }
int32_t ceilingStyleFromName(const char16_t* name) { return convertWord(kCeilingStyle, name); }
int32_t directionFromName(const char16_t* name) { return convertWord(kDirection, name); }
int32_t& placementFromName(int32_t& out, const char16_t* name) { return out = convertWord(kPlacement, name); }
int32_t columnLayoutFromName(const char16_t* name) { return convertWord(kColumnLayout, name); }
int32_t columnStyleFromName(const char16_t* name) { return convertWord(kColumnStyle, name); }
int32_t columnCapitalFromName(const char16_t* name) { return convertWord(kColumnCapital, name); }
int32_t columnBaseFromName(const char16_t* name) { return convertWord(kColumnBase, name); }
int32_t entryAlignmentFromName(const char16_t* name) { return convertWord(kEntryAlignment, name); }
int32_t orientationFromName(const char16_t* name) { return convertWord(kOrientation, name); }
int32_t shapeFromName(const char16_t* name) { return convertWord(kShape, name); }
int32_t crenellationFromName(const char16_t* name) { return convertWord(kCrenellation, name); }
int32_t questStateFromName(const char16_t* name) { return convertWord(kQuestState, name); }
int32_t trimPlacementFromName(const char16_t* name) { return convertWord(kTrimPlacement, name); }
int32_t trimProfileFromName(const char16_t* name) { return convertWord(kTrimProfile, name); }
int32_t channelAlignmentFromName(const char16_t* name) { return convertWord(kChannelAlignment, name); }
int32_t channelStyleFromName(const char16_t* name) { return convertWord(kChannelStyle, name); }
int32_t waterStyleFromName(const char16_t* name) { return convertWord(kWaterStyle, name); }
int32_t panelTypeFromName(const char16_t* name) { return convertWord(kPanelType, name); }
int32_t openingStyleFromName(const char16_t* name) { return convertWord(kOpeningStyle, name); }
int32_t terrainTypeFromName(const char16_t* name) { return convertWord(kTerrainType, name); }
int32_t areaFromName(const char16_t* name) { return convertWord(kArea, name); }
int32_t constructionStyleFromName(const char16_t* name) { return convertWord(kConstructionStyle, name); }

}  // namespace database

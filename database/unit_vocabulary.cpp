/*
 * Turns words from game data text into the numbers the program works with. Each set of words here
 * is a constant table paired with a fallback number; a converter hands that pair and a name to
 * convertWord, stores the answer through out and returns it. The list functions further down cut a
 * text into words, run each one through a converter of the same shape and OR the answers together,
 * which suits sets whose values are single bits. The tables are constexpr, so no set-up call has
 * to come before a lookup.
 */
#include "database/unit_vocabulary.h"

#include "database/unit_type_record.h"
#include "database/vocabulary.h"
#include "database/world_vocabulary.h"

namespace database {

namespace {

// "kTrapLightningEmitter" stands twice; both entries give the same id.
constexpr VocabularyWord kUnitTypeWords[] = {
    {u"kInvalidID", -1},
    {u"kNecklaceString", 0},
    {u"kNecklaceBasic", 1},
    {u"kNecklacePendant", 2},
    {u"kNecklaceTalisman", 3},
    {u"kNecklaceAmulet", 4},
    {u"kNecklaceWarder", 5},
    {u"kNecklaceCollar", 6},
    {u"kChestArmorQuilted", 7},
    {u"kChestArmorPadded", 8},
    {u"kChestArmor", 9},
    {u"kChestArmorHard", 10},
    {u"kChestArmorStudded", 11},
    {u"kChestArmorLight", 12},
    {u"kChestArmorHeavy", 13},
    {u"kChestChainMail", 14},
    {u"kChestScale", 15},
    {u"kChestPlate", 16},
    {u"kAxeBasic", 17},
    {u"kAxeHandAxe", 18},
    {u"kAxeDoubleAxe", 19},
    {u"kAxeBroadAxe", 20},
    {u"kAxeWarAxe", 21},
    {u"kAxeBattleAxe", 22},
    {u"kBowShort", 23},
    {u"kBowShortRecurve", 24},
    {u"kBowShortComposite", 25},
    {u"kBowLongbow", 26},
    {u"kBowLongbowRecurve", 27},
    {u"kBowLongbowComposite", 28},
    {u"kClub", 29},
    {u"kClubSpiked", 30},
    {u"kCrossbow", 31},
    {u"kCrossbowLight", 32},
    {u"kCrossbowHeavy", 33},
    {u"kDaggerBasicStack", 34},
    {u"kAxeThrowingAxeStack", 35},
    {u"kDaggerDirkStack", 36},
    {u"kDaggerBladeStack", 37},
    {u"kDaggerStilettoStack", 38},
    {u"kDaggerThrowingKnifeStack", 39},
    {u"kFeetStrappings", 40},
    {u"kFeetSlippers", 41},
    {u"kFeetShoes", 42},
    {u"kFeetBoots", 43},
    {u"kGemRuby", 44},
    {u"kGemEmerald", 45},
    {u"kGemAmethyst", 46},
    {u"kGemSapphire", 47},
    {u"kGemTopaz", 48},
    {u"kGemDiamond", 49},
    {u"kGemMeteorite", 50},
    {u"kGemMoonstone", 51},
    {u"kGemBloodstone", 52},
    {u"kGemObsidian", 53},
    {u"kHandsGloves", 54},
    {u"kHandsHeavyGloves", 55},
    {u"kHandsChainGloves", 56},
    {u"kHandsLightGauntlets", 57},
    {u"kHandsGauntlets", 58},
    {u"kHammerBasic", 59},
    {u"kHammerWarHammer", 60},
    {u"kHeadSkullCap", 61},
    {u"kHeadCap", 62},
    {u"kHeadHelm", 63},
    {u"kHeadFullHelm", 64},
    {u"kKey", 65},
    {u"kMace", 66},
    {u"kMaceSpikedMace", 67},
    {u"kMaceFlangedMace", 68},
    {u"kMaceMorningStar", 69},
    {u"kMaceFlail", 70},
    {u"kPotionHealth", 71},
    {u"kPotionStamina", 72},
    {u"kPotionMana", 73},
    {u"kPotionHealthMana", 74},
    {u"kQuiverOfArrows", 75},
    {u"kQuiverOfBolts", 76},
    {u"kRingBasic", 77},
    {u"kRingBand", 78},
    {u"kScrollFireball", 79},
    {u"kScrollLightning", 80},
    {u"kScrollIceBolt", 81},
    {u"kScrollIdentify", 82},
    {u"kScrollMastery", 83},
    {u"kScrollCharPoints", 84},
    {u"kScrollBookFireball", 85},
    {u"kScrollBookLightning", 86},
    {u"kScrollBookIceBolt", 87},
    {u"kShieldBasic", 88},
    {u"kShieldBuckler", 89},
    {u"kShieldTarg", 90},
    {u"kShieldKiteShield", 91},
    {u"kShieldTowerShield", 92},
    {u"kScepter", 93},
    {u"kScepterGrand", 94},
    {u"kScepterWar", 95},
    {u"kScepterImperial", 96},
    {u"kShortStaff", 97},
    {u"kLongStaff", 98},
    {u"kSwordBasic", 99},
    {u"kSwordShortSword", 100},
    {u"kSwordScimitar", 101},
    {u"kSwordBroadSword", 102},
    {u"kSwordLongSword", 103},
    {u"kSwordWarSword", 104},
    {u"kSwordTwoHandedSword", 105},
    {u"kSwordClaymore", 106},
    {u"kSwordBastardSword", 107},
    {u"kTreasSieve", 108},
    {u"kTreasReliquary", 109},
    {u"kTreasMonstrance", 110},
    {u"kTreasGoblet", 111},
    {u"kTreasChalice", 112},
    {u"kTreasCrucible", 113},
    {u"kTreasReceptacle", 114},
    {u"kTreasRemains", 115},
    {u"kTreasCoffer", 116},
    {u"kTreasVessel", 117},
    {u"kWand", 118},
    {u"kGold", 119},
    {u"kDaggerBasicSingle", 120},
    {u"kAxeThrowingAxeSingle", 121},
    {u"kDaggerDirkSingle", 122},
    {u"kDaggerBladeSingle", 123},
    {u"kDaggerStilettoSingle", 124},
    {u"kDaggerThrowingKnifeSingle", 125},
    {u"kCrossbowBolt", 126},
    {u"kArrow", 127},
    {u"kProjectileFlameBolt", 128},
    {u"kProjectileFireBolt", 129},
    {u"kProjectileLightningBolt", 130},
    {u"kProjectileIceBolt", 131},
    {u"kProjectileElementalRockBolt", 132},
    {u"kProjectileElementalFireBolt", 133},
    {u"kProjectileElementalIceBolt", 134},
    {u"kProjectileElementalMagicBolt", 135},
    {u"kPlayerWarrior", 136},
    {u"kPlayerWizard", 137},
    {u"kPlayerRogue", 138},
    {u"kPlayerCleric", 139},
    {u"kBeholder", 140},
    {u"kAnimatron", 141},
    {u"kBeyonder", 142},
    {u"kUnliving", 143},
    {u"kAbomination", 144},
    {u"kJacktar", 145},
    {u"kScorpion", 146},
    {u"kBeetleSummer", 147},
    {u"kBeetleSnow", 148},
    {u"kBeetleDesert", 149},
    {u"kBeetleDungeon", 150},
    {u"kSpiderSummer", 151},
    {u"kSpiderSnow", 152},
    {u"kSpiderDesert", 153},
    {u"kSpiderDungeon", 154},
    {u"kSpiderIK", 155},
    {u"kCuddly", 156},
    {u"kServitor", 157},
    {u"kHarsate", 158},
    {u"kLizardMan", 159},
    {u"kGolemEarth", 160},
    {u"kGolemRock", 161},
    {u"kGolemMetal", 162},
    {u"kElementalRock", 163},
    {u"kElementalFire", 164},
    {u"kElementalCold", 165},
    {u"kElementalMagic", 166},
    {u"kSchismatic", 167},
    {u"kMissingLink", 168},
    {u"kMissingLinkYeti", 169},
    {u"kMissingLinkBeast", 170},
    {u"kSkeletonMelee", 171},
    {u"kSkeletonSword", 172},
    {u"kSkeletonBow", 173},
    {u"kSkeletonSwordShield", 174},
    {u"kSkeletonFireBow", 175},
    {u"kSkeletonCaster", 176},
    {u"kSkeletonDesertMelee", 177},
    {u"kSkeletonDesertSword", 178},
    {u"kSkeletonDesertBow", 179},
    {u"kSkeletonDesertSwordShield", 180},
    {u"kSkeletonDesertFireBow", 181},
    {u"kSkeletonDesertCaster", 182},
    {u"kSkeletonSnowMelee", 183},
    {u"kSkeletonSnowSword", 184},
    {u"kSkeletonSnowBow", 185},
    {u"kSkeletonSnowSwordShield", 186},
    {u"kSkeletonSnowFireBow", 187},
    {u"kSkeletonSnowCaster", 188},
    {u"kWraithHealth", 189},
    {u"kWraithStamina", 190},
    {u"kWraithWealth", 191},
    {u"kAnkleBiterScorpion", 192},
    {u"kAnkleBiterBeetleSummer", 193},
    {u"kAnkleBiterBeetleSnow", 194},
    {u"kAnkleBiterBeetleDesert", 195},
    {u"kAnkleBiterBeetleDungeon", 196},
    {u"kAnkleBiterSpiderSummer", 197},
    {u"kAnkleBiterSpiderDesert", 198},
    {u"kAnkleBiterSpiderDungeon", 199},
    {u"kAnkleBiterSpiderSnow", 200},
    {u"kTrapFireEmitter", 201},
    {u"kTrapColdEmitter", 202},
    {u"kTrapLightningEmitter", 203},
    {u"kTrapLightningEmitter", 203},
    {u"kTrapPoisonEmitter", 204},
    {u"kTrapPendulum", 205},
    {u"kEttin", 206},
    {u"kEttinSnow", 207},
    {u"kEttinForest", 208},
    {u"kAllSeeingEye", 209},
    {u"kSmallAllSeeingEye", 210},
    {u"kAllSeeingElder", 211},
    {u"kSmallAllSeeingElder", 212},
    {u"kDuClaw", 213},
    {u"kMedusoid", 214},
    {u"kPoolRefillHealth", 215},
    {u"kPoolRefillMana", 216},
    {u"kPoolRefillStamina", 217},
    {u"kPoolRefillRejuvenation", 218},
    {u"kShrineResistFire", 219},
    {u"kShrineResistCold", 220},
    {u"kShrineResistPoison", 221},
    {u"kShrineResistLightning", 222},
    {u"kShrineResistMagic", 223},
    {u"kShrineImprovedDefense", 224},
    {u"kShrineImprovedAttack", 225},
    {u"kShrineImprovedTalents", 226},
    {u"kShrineImprovedMasteries", 227},
    {u"kShrineImprovedXPGain", 228},
    {u"kShrineIdentify", 229},
    {u"kDungeonLever", 230},
    {u"kSquareDoor", 231},
    {u"kSquareDoorWindow", 232},
    {u"kOgiveDoor", 233},
    {u"kOgiveDoorWindow", 234},
    {u"kBarrelDoor", 235},
    {u"kBarrelDoorWindow", 236},
    {u"kDoubleDoor", 237},
    {u"kSignPost", 238},
    {u"kPillar", 239},
    {u"kBlinder", 240},
    {u"kCrossbeam", 241},
    {u"kTorch", 242},
    {u"kTorchStanding", 243},
    {u"kRock1", 244},
    {u"kRock2", 245},
    {u"kRock3", 246},
    {u"kRock4", 247},
    {u"kRock5", 248},
    {u"kRockCluster", 249},
    {u"kRockStash1", 250},
    {u"kRockStash2", 251},
    {u"kRockStash3", 252},
    {u"kRockStash4", 253},
    {u"kRockStash5", 254},
    {u"kChest", 255},
    {u"kChestTreasure", 256},
    {u"kVase1", 257},
    {u"kVase2", 258},
    {u"kVase3", 259},
    {u"kCrate", 260},
    {u"kCrypt", 261},
    {u"kFloorCrypt", 262},
    {u"kBarrel", 263},
    {u"kVerminScorpion", 264},
    {u"kVerminBeetleSummer", 265},
    {u"kVerminBeetleSnow", 266},
    {u"kVerminBeetleDesert", 267},
    {u"kVerminBeetleDungeon", 268},
    {u"kVerminSpiderSummer", 269},
    {u"kVerminSpiderSnow", 270},
    {u"kVerminSpiderDesert", 271},
    {u"kVerminSpiderDungeon", 272},
    {u"kVerminBat", 273},
    {u"kVerminEagle", 274},
    {u"kEngineTitle", 275},
    {u"kEngineWorldSky", 276},
    {u"kEngineCloudySky", 277},
    {u"kEngineWorldCastle", 278},
    {u"kEngineLogo", 279},
    {u"kEngineNotify", 280},
    {u"kDebugSphere", 281},
    {u"kEngineParticleTest", 282},
    {u"kEngineTWIMTBP", 283},
    {u"kCompassNeedle", 284},
    {u"kFireExplosion", 285},
    {u"kPineTree1", 286},
    {u"kPineTree2", 287},
    {u"kPineTree3", 288},
    {u"kPineTree4", 289},
    {u"kPalmTree1", 290},
    {u"kPalmTree2", 291},
    {u"kPalmTree3", 292},
    {u"kPalmTree4", 293},
    {u"kPalmTree5", 294},
    {u"kSummerTree1", 295},
    {u"kSummerTree2", 296},
    {u"kSummerTree3", 297},
    {u"kSummerTree4", 298},
    {u"kCasketExplode", 299},
    {u"kDoorExplode", 300},
    {u"kBurial", 301},
    {u"kGrave1", 302},
    {u"kGrave2", 303},
    {u"kGrave3", 304},
    {u"kGrave4", 305},
    {u"kGrave5", 306},
    {u"kGrave6", 307},
    {u"kGrave7", 308},
    {u"kGrave8", 309},
    {u"kGrave9", 310},
    {u"kGrave10", 311},
    {u"kGrave11", 312},
    {u"kGrave12", 313},
    {u"kGrave13", 314},
    {u"kGrave14", 315},
    {u"kGrave1a", 316},
    {u"kGrave2a", 317},
    {u"kGrave3a", 318},
    {u"kGrave4a", 319},
    {u"kGrave5a", 320},
    {u"kGrave6a", 321},
    {u"kGrave7a", 322},
    {u"kGrave8a", 323},
    {u"kGrave9a", 324},
    {u"kGrave10a", 325},
    {u"kGrave11a", 326},
    {u"kGrave12a", 327},
    {u"kGrave13a", 328},
    {u"kGrave14a", 329},
    {u"kGrave1b", 330},
    {u"kGrave2b", 331},
    {u"kGrave3b", 332},
    {u"kGrave4b", 333},
    {u"kGrave5b", 334},
    {u"kGrave6b", 335},
    {u"kGrave7b", 336},
    {u"kGrave8b", 337},
    {u"kGrave9b", 338},
    {u"kGrave10b", 339},
    {u"kGrave11b", 340},
    {u"kGrave12b", 341},
    {u"kGrave13b", 342},
    {u"kGrave14b", 343},
    {u"kGrave1c", 344},
    {u"kGrave2c", 345},
    {u"kGrave3c", 346},
    {u"kGrave4c", 347},
    {u"kGrave5c", 348},
    {u"kGrave6c", 349},
    {u"kGrave7c", 350},
    {u"kGrave8c", 351},
    {u"kGrave9c", 352},
    {u"kGrave10c", 353},
    {u"kGrave11c", 354},
    {u"kGrave12c", 355},
    {u"kGrave13c", 356},
    {u"kGrave14c", 357},
    {u"kGrave1d", 358},
    {u"kGrave2d", 359},
    {u"kGrave3d", 360},
    {u"kGrave4d", 361},
    {u"kGrave5d", 362},
    {u"kGrave6d", 363},
    {u"kGrave7d", 364},
    {u"kGrave8d", 365},
    {u"kGrave9d", 366},
    {u"kGrave10d", 367},
    {u"kGrave11d", 368},
    {u"kGrave12d", 369},
    {u"kGrave13d", 370},
    {u"kGrave14d", 371},
    {u"kSacks", 372},
    {u"kFoodTable", 373},
    {u"kFoodTable2", 374},
    {u"kInsectMosquito", 375},
    {u"kInsectSeaUrchin", 376},
    {u"kInsectSnail", 377},
    {u"kInsectTarantula", 378},
    {u"kEnergyRings", 379},
    {u"kRug1", 380},
    {u"kRug2", 381},
    {u"kRug3", 382},
    {u"kRug4", 383},
    {u"kWoodBeam4m", 384},
    {u"kWaterPlane", 385},
    {u"kSewerWater", 386},
    {u"kWeb", 387},
    {u"kPoisonMushroom", 388},
    {u"kEssenceOfDeath", 389},
    {u"kIronGate", 390},
    {u"kIronGateOgive", 391},
    {u"kPortcullisOgive", 392},
    {u"kGateVertical", 393},
    {u"kGateVerticalUp", 394},
    {u"kHiddenDoor", 395},
    {u"kTradeCabinet", 396},
    {u"kQuest1TreasureChest", 397},
    {u"kQuest2GortursResearch", 398},
    {u"kQuest4CodexSegment1", 399},
    {u"kQuest5Chest", 400},
    {u"kQuest6CodexSegment3", 401},
    {u"kRecallScroll", 402},
    {u"kQuest9CodexSegment2", 403},
    {u"kCombinedCodex", 404},
    {u"kQuest10CodexSegment4", 405},
    {u"kSwirlingVortex", 406},
    {u"kInfernalCodex", 407},
    {u"kAbyssEntry", 408},
    {u"kPetFire", 409},
    {u"kPetCold", 410},
    {u"kCemeteryFence", 411},
    {u"kDummyBuilding", 412},
    {u"kQuestReady", 413},
    {u"kQuestActive", 414},
    {u"kQuestCompleted", 415},
    {u"kColumnCapital", 416},
    {u"kColumnBase", 417},
    {u"kIonicColumnCapital", 418},
    {u"kIonicColumnBase", 419},
    {u"kCandle", 420},
    {u"kCandleFlame", 421},
    {u"kGraniteBlocks", 422},
    {u"kCrateStack1", 423},
    {u"kCrateStack2", 424},
    {u"kBarrelStack1", 425},
    {u"kBarrelStack2", 426},
    {u"kDungeonExit", 427},
    {u"kDungeonNextLevel", 428},
    {u"kDungeonEntry", 429},
    {u"kCryptEntry", 430},
    {u"kDragon", 441},
    {u"kDragonSnow", 442},
    {u"kDragonSand", 443},
};
// An unknown name gives -1, the same value as "kInvalidID", so a caller that sees only the number
// cannot tell a misspelling from a deliberate invalid id. The ids 431 to 440 lie below
// kUnitTypeIdCount but have no word here, so an id inside the range does not prove that a name
// exists for it.
constexpr Vocabulary kUnitType{kUnitTypeWords, -1, 1101};

// Each number must equal the UnitKind enumerator of the same name, because unitKindFromName casts
// it without a check. Nothing stands for 30, so from kGold on an entry's place in the list is no
// longer its value: kGold is at index 30 and means 31.
constexpr VocabularyWord kUnitKindWords[] = {
    {u"kSword", 0},         {u"kStaff", 1},         {u"kCrossbow", 2},
    {u"kBow", 3},           {u"kShield", 4},        {u"kPoleArm", 5},
    {u"kClub", 6},          {u"kMace", 7},          {u"kHammer", 8},
    {u"kScepter", 9},       {u"kWand", 10},         {u"kAxe", 11},
    {u"kDagger", 12},       {u"kQuiverArrows", 13}, {u"kQuiverBolts", 14},
    {u"kHelm", 15},         {u"kBody", 16},         {u"kAmulet", 17},
    {u"kBoots", 18},        {u"kGloves", 19},       {u"kRing", 20},
    {u"kPotionHealth", 21}, {u"kPotionMana", 22},   {u"kPotionStamina", 23},
    {u"kPotionRejuv", 24},  {u"kScroll", 25},       {u"kScrollBook", 26},
    {u"kGem", 27},          {u"kKey", 28},          {u"kTreasure", 29},
    {u"kGold", 31},         {u"kCollectable", 32},  {u"kArtifact", 33},
    {u"kIcon", 34},         {u"kPlayer", 35},       {u"kPet", 36},
    {u"kVermin", 37},       {u"kAnkleBiter", 38},   {u"kMonster", 39},
    {u"kCharacter", 40},    {u"kShrine", 41},       {u"kShrineSingleShot", 42},
    {u"kPool", 43},         {u"kForge", 44},        {u"kTrap", 45},
    {u"kProjectile", 46},   {u"kContainer", 47},    {u"kShelf", 48},
    {u"kFurniture", 49},    {u"kTradeCabinet", 50}, {u"kBlast", 51},
    {u"kDoor", 52},         {u"kVerticalDoor", 53}, {u"kExplode", 54},
    {u"kLever", 55},        {u"kFlora", 56},        {u"kLevelTransition", 57},
};
// An unknown kind becomes 49, which is the real kind kFurniture. The unit is then handled as
// furniture and not as something without a kind; neither -1 nor 30 can come out of this lookup.
constexpr Vocabulary kUnitKind{kUnitKindWords, 49, 1102};

// The values run from 0 to 70 without a gap, which matches the 71 of kSortTypeCount. A new word
// needs a SortType enumerator with the same number and a larger count, or its value would lie
// outside whatever is sized by that count.
constexpr VocabularyWord kSortTypeWords[] = {
    {u"kSortArmor", 0},          {u"kSortSword", 1},        {u"kSortPoleArm", 2},      {u"kSortMace", 3},
    {u"kSortHammer", 4},         {u"kSortScepter", 5},      {u"kSortWand", 6},         {u"kSortStaff", 7},
    {u"kSortIcon", 8},           {u"kSortArtifact", 9},     {u"kSortCoin", 10},        {u"kSortPotion", 11},
    {u"kSortDagger", 12},        {u"kSortAxe", 13},         {u"kSortHelm", 14},        {u"kSortCrossbow", 15},
    {u"kSortPlayer", 16},        {u"kSortCharacters", 17},  {u"kSortMonsters", 18},    {u"kSortPets", 19},
    {u"kSortShrine", 20},        {u"kSortPool", 21},        {u"kSortTrap", 22},        {u"kSortPottery", 23},
    {u"kSortTableware", 24},     {u"kSortShield", 25},      {u"kSortAmulet", 26},      {u"kSortScroll", 27},
    {u"kSortContainer", 28},     {u"kSortEngine", 29},      {u"kSortProjectile", 30},  {u"kSortThrowingAxe", 31},
    {u"kSortQuiver", 32},        {u"kSortDoor", 33},        {u"kSortLever", 34},       {u"kSortLight", 35},
    {u"kSortVermin", 36},        {u"kSortEffect", 37},      {u"kSortShelf", 38},       {u"kSortOutdoor", 39},
    {u"kSortIndoor", 40},        {u"kSortReligious", 41},   {u"kSortStatue", 42},      {u"kSortJunk", 43},
    {u"kSortKitchen", 44},       {u"kSortCollectable", 45}, {u"kSortGem", 46},         {u"kSortForge", 47},
    {u"kSortPrison", 48},        {u"kSortLibrary", 49},     {u"kSortGroundCover", 50}, {u"kSortTrees", 51},
    {u"kSortFlowers", 52},       {u"kSortBush", 53},        {u"kSortBedroom", 54},     {u"kSortWallDeco", 55},
    {u"kSortGenFurniture", 56},  {u"kSortColumns", 57},     {u"kSortSpecial", 58},     {u"kSortCemetery", 59},
    {u"kSortFountain", 60},      {u"kSortInsect", 61},      {u"kSortAnkleBiter", 62},  {u"kSortTreasure", 63},
    {u"kSortRug", 64},           {u"kSortBoots", 65},       {u"kSortGloves", 66},      {u"kSortMajorObsLarge", 67},
    {u"kSortMajorObsSmall", 68}, {u"kSortQuest", 69},       {u"kSortRing", 70},
};
// The fallback 29 is kSortEngine, one of the categories for which hasSpecialSortType answers true.
// A misspelled sort word therefore also makes its unit type count as special.
constexpr Vocabulary kSortType{kSortTypeWords, 29, 1103};

// The order here is not numeric (stamina 131 comes before mana 130), so values have to be read
// from the entries and not from their places. The pool and shrine words stand twice, with equal
// numbers both times. As the first match wins, changing a number only in the later group has no
// effect; change both together so that the table does not contradict itself.
constexpr VocabularyWord kUnitSpellWords[] = {
    {u"None", -1},
    {u"PotionHealth", 129},
    {u"PotionStamina", 131},
    {u"PotionMana", 130},
    {u"PotionRejuvenate", 132},
    {u"PoolRefillHealth", 133},
    {u"PoolRefillStamina", 135},
    {u"PoolRefillMana", 134},
    {u"PoolRefillRejuvenation", 136},
    {u"ShrineResistFire", 137},
    {u"ShrineResistCold", 138},
    {u"ShrineResistPoison", 139},
    {u"ShrineResistLightning", 140},
    {u"ShrineResistMagic", 141},
    {u"ShrineImprovedDefense", 142},
    {u"ShrineImprovedAttack", 143},
    {u"ShrineImprovedTalents", 144},
    {u"ShrineImprovedMasteries", 145},
    {u"ShrineImprovedXPGain", 146},
    {u"EdgedBlow", 89},
    {u"BluntBlow", 90},
    {u"MixedBlow", 91},
    {u"EdgedSwing", 92},
    {u"BluntSwing", 93},
    {u"MixedSwing", 94},
    {u"FireBall", 38},
    {u"FireBlast", 39},
    {u"Inferno", 40},
    {u"Thunderstorm", 42},
    {u"Cold1", 43},
    {u"Cold2", 44},
    {u"Cold3", 45},
    {u"IceBolt", 107},
    {u"IceBlast", 108},
    {u"IceCloud", 109},
    {u"LightningBall", 96},
    {u"LightningBurst", 97},
    {u"LightningBlast", 98},
    {u"PoisonBlast", 102},
    {u"ColdBlast", 103},
    {u"BroadswordOfFlame", 104},
    {u"ColdTrapBolt", 113},
    {u"FireTrapBolt", 114},
    {u"LightningTrapBolt", 115},
    {u"PoisonTrapBlast", 116},
    {u"ElementalRockBomb", 120},
    {u"ElementalFireBolt", 121},
    {u"ElementalColdBolt", 122},
    {u"ElementalMagicBlast", 123},
    {u"ElementalMagicBolt", 124},
    {u"SchismaticBolt", 125},
    {u"SkeletonCasterBolt", 126},
    {u"SkeletonSnowCasterBolt", 127},
    {u"SkeletonDesertCasterBolt", 128},
    {u"SummonSmallEye", 309},
    // What the pools and shrines cast.
    {u"PoolRefillHealth", 133},
    {u"PoolRefillMana", 134},
    {u"PoolRefillStamina", 135},
    {u"PoolRefillRejuvenation", 136},
    {u"ShrineResistFire", 137},
    {u"ShrineResistCold", 138},
    {u"ShrineResistPoison", 139},
    {u"ShrineResistLightning", 140},
    {u"ShrineResistMagic", 141},
    {u"ShrineImprovedDefense", 142},
    {u"ShrineImprovedAttack", 143},
    {u"ShrineImprovedTalents", 144},
    {u"ShrineImprovedMasteries", 145},
    {u"ShrineImprovedXPGain", 146},
};
// The fallback equals the value of "None", so an unknown spell leaves a unit without a spell in
// the same way as an explicit "None" does.
constexpr Vocabulary kUnitSpell{kUnitSpellWords, -1, 1104};

// The numbers have gaps and are not flags to be combined: edged, blunt and piercing ORed together
// would be 1 | 2 | 4 = 7, which is already the number of fire. Convert one word at a time.
constexpr VocabularyWord kDamageTypeWords[] = {
    {u"edged", 1}, {u"blunt", 2},     {u"piercing", 4}, {u"fire", 7},
    {u"cold", 8},  {u"lightning", 9}, {u"poison", 10},  {u"magic", 11},
};
// No damage word has the value 0, so here, unlike in most of the other sets, a caller can
// recognise an unknown word from the result alone.
constexpr Vocabulary kDamageType{kDamageTypeWords, 0, 1105};

constexpr VocabularyWord kLightPositionWords[] = {
    {u"center", 0},
    {u"top", 1},
    {u"bottom", 2},
    {u"above", 3},
};
// An unknown position is taken as "center", since both are 0.
constexpr Vocabulary kLightPosition{kLightPositionWords, 0, 1106};

// Each word owns one bit, so that several can be ORed by roomOrientationListFromText. "None" is a
// bit of its own, 0x2, and not zero: a text saying "None" gives 2, while an empty text gives 0.
constexpr VocabularyWord kRoomOrientationWords[] = {
    {u"None", 0x2},
    {u"Random", 0x4},
    {u"WallAligned", 0x8},
    {u"WallPerpendicular", 0x10},
};
// In a list, an unknown word adds the "Random" bit to what the other words gave. "WallAligned"
// with a misspelled second word gives 0x8 | 0x4 = 0xC, not 0x8 alone.
constexpr Vocabulary kRoomOrientation{kRoomOrientationWords, 0x4, 1107};

// One bit for each word again. "any" is a separate high bit and does not include the others, so
// code that tests only for the Corner bit 0x10 will not find it in a value made from "any"; it has
// to test for 0x10000000 as well.
constexpr VocabularyWord kRoomPositionWords[] = {
    {u"AgainstWall", 0x2},    {u"AwayFromWall", 0x4},      {u"InFrontOfDoor", 0x8},   {u"Corner", 0x10},
    {u"CenterOfRoom", 0x20},  {u"OppositeMainDoor", 0x40}, {u"LeftSideOfDoor", 0x80}, {u"RightSideOfDoor", 0x100},
    {u"CenterOfWall", 0x200}, {u"any", 0x10000000},
};
// An unknown position widens a list instead of being dropped: "Corner" followed by a misspelled
// word gives 0x10 | 0x10000000 = 0x10000010.
constexpr Vocabulary kRoomPosition{kRoomPositionWords, 0x10000000, 1108};

// "fly" and "flying" share 3, "float" and "floating" share 4, so a number cannot be turned back
// into the exact word that was read.
constexpr VocabularyWord kMovementModeWords[] = {
    {u"foot", 0}, {u"skate", 1}, {u"slide", 2}, {u"fly", 3}, {u"flying", 3}, {u"float", 4}, {u"floating", 4},
};
constexpr Vocabulary kMovementMode{kMovementModeWords, 0, 1109};

// Lookup goes by word, so it does not matter that 1 is listed before 0. The numbers are what
// callers receive, and these must stay as they are if the entries are rearranged.
constexpr VocabularyWord kFactionWords[] = {
    {u"characters", 1}, {u"players", 0}, {u"monsters", 2}, {u"traps", 3}, {u"noncombatant", 4},
};
// An unknown faction becomes 2, "monsters", and not the zero that stands for "players".
constexpr Vocabulary kFaction{kFactionWords, 2, 1110};

constexpr VocabularyWord kSpeedWords[] = {
    {u"veryslow", 0}, {u"slow", 1}, {u"deliberate", 2}, {u"normal", 3}, {u"fast", 4}, {u"veryfast", 5},
};
// The fallback is the middle word "normal", so an unknown speed does not turn into the slowest
// class, which is 0.
constexpr Vocabulary kSpeed{kSpeedWords, 3, 1111};

constexpr VocabularyWord kAiBehaviorWords[] = {
    {u"default", 0},  {u"idle", 1},   {u"bored", 2},  {u"task", 3},      {u"look", 4},    {u"seek", 5},
    {u"hunt", 6},     {u"amble", 7},  {u"flit", 8},   {u"soar", 9},      {u"lurk", 10},   {u"patrol", 11},
    {u"defend", 12},  {u"watch", 13}, {u"track", 14}, {u"approach", 15}, {u"engage", 16}, {u"dodge", 17},
    {u"retreat", 18}, {u"flee", 19},  {u"death", 20},
};
constexpr Vocabulary kAiBehavior{kAiBehaviorWords, 0, 1112};

}  // namespace

// The reference parameter is written even when the name is unknown, so a default placed in it
// before the call is lost. The other converters behave alike, and their common shape is what lets
// listFromText take them as an argument.
int32_t& unitTypeFromName(int32_t& out, const char16_t* name) { return out = convertWord(kUnitType, name); }
UnitKind& unitKindFromName(UnitKind& out, const char16_t* name) {
  // The cast is sound because every number in kUnitKindWords, and the fallback 49, is an
  // enumerator of UnitKind. A word added to the table alone would yield a value that no enumerator
  // names.
  return out = static_cast<UnitKind>(convertWord(kUnitKind, name));
}
SortType& sortTypeFromName(SortType& out, const char16_t* name) {
  // The result lies between 0 and 70, fallback included, so SortType::kNone is never produced here
  // and the value can index a list of kSortTypeCount entries.
  return out = static_cast<SortType>(convertWord(kSortType, name));
}
int32_t& unitSpellFromName(int32_t& out, const char16_t* name) { return out = convertWord(kUnitSpell, name); }
int32_t& damageTypeFromName(int32_t& out, const char16_t* name) { return out = convertWord(kDamageType, name); }
int32_t& lightPositionFromName(int32_t& out, const char16_t* name) { return out = convertWord(kLightPosition, name); }
int32_t& roomOrientationFromName(int32_t& out, const char16_t* name) {
  return out = convertWord(kRoomOrientation, name);
}
int32_t& roomPositionFromName(int32_t& out, const char16_t* name) { return out = convertWord(kRoomPosition, name); }
int32_t& movementModeFromName(int32_t& out, const char16_t* name) { return out = convertWord(kMovementMode, name); }
int32_t& factionFromName(int32_t& out, const char16_t* name) { return out = convertWord(kFaction, name); }
int32_t& speedFromName(int32_t& out, const char16_t* name) { return out = convertWord(kSpeed, name); }
int32_t& aiBehaviorFromName(int32_t& out, const char16_t* name) { return out = convertWord(kAiBehavior, name); }

namespace {

// Only these six ASCII characters count as white space. A no-break space, for example, is not
// skipped, so at the start of a word it ends the scan in listFromText.
bool isListSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// ASCII letters and digits only: an underscore or hyphen splits a word, and accented letters do
// not belong to one. The terminating zero is also rejected, and listFromText relies on that to
// stop at the end of the text.
bool isListWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Convert is called with an int32_t reference and a terminated word, and what it returns is used.
// Take "WallAligned, Random" with the orientation converter: the first word gives 0x8, the comma
// is passed over, the space is skipped, the second word gives 0x4, and the result is 0xC. With
// "WallAligned , Random" the space is the one character passed over, the comma then starts no
// word, and the scan ends with 0x8.
template <typename Convert>
uint32_t listFromText(const char16_t* text, Convert convert) {
  uint32_t result = 0;
  // A null text gives the same 0 as an empty one, so callers may pass a missing value straight
  // through.
  if (!text) return result;
  char16_t word[256];
  const char16_t* at = text;
  for (;;) {
    while (isListSpace(*at)) ++at;
    // Starts again at zero for each word, since the one buffer is reused.
    size_t length = 0;
    // The position moves on even when the buffer is full. A word of 300 letters keeps its first
    // 255 and the other 45 are consumed here; otherwise they would be read as a second word.
    for (; isListWordChar(*at); ++at) {
      if (length < 255) word[length++] = *at;
    }
    // Reached at the end of the text, and also at punctuation where a word should start: ",
    // Corner" gives 0 because its first character is neither space nor word character.
    if (length == 0) break;
    // The length is at most 255 here, so the terminator still fits the 256 places.
    word[length] = 0;
    // Only gives the converter somewhere to write; the answer is taken from its return value.
    int32_t value = 0;
    // ORing makes repeated words harmless, and their order does not matter. A converter that
    // returned -1 would set all 32 bits, so this suits converters whose values and fallback are
    // flags.
    result |= static_cast<uint32_t>(convert(value, word));
    // Steps over the separator but not over the terminating zero. Moving past that zero would make
    // the next round read beyond the text; left there, it gives a word of length 0 and ends the
    // loop.
    if (*at) ++at;
  }
  return result;
}

}  // namespace

uint32_t roomTypeListFromText(const char16_t* text) { return listFromText(text, roomTypeFromName); }
uint32_t areaListFromText(const char16_t* text) {
  // areaFromName takes only the word and returns its value, so the lambda gives it the
  // two-argument shape that listFromText calls.
  return listFromText(text, [](int32_t& out, const char16_t* word) -> int32_t& { return out = areaFromName(word); });
}
uint32_t roomOrientationListFromText(const char16_t* text) { return listFromText(text, roomOrientationFromName); }
// "Corner CenterOfWall" gives 0x10 | 0x200 = 0x210. A value with several bits means that the text
// named several positions.
uint32_t roomPositionListFromText(const char16_t* text) { return listFromText(text, roomPositionFromName); }
uint32_t placementListFromText(const char16_t* text) { return listFromText(text, placementFromName); }

bool hasSpecialSortType(const UnitTypeRecord& record) {
  // The cases are the numbers of SortType written out, so renumbering that enumeration would
  // change the answer without an error from the compiler. Check them together.
  switch (static_cast<int32_t>(record.sorttype)) {
    case 16:
    case 17:
    case 18:
    case 19:
    // Stands alone: its neighbours 28 (containers) and 30 (projectiles) are ordinary.
    case 29:
    // The group 33 to 37 starts after quivers, 32, and stops before shelves, 38.
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    // The group 57 to 62 starts after general furniture, 56, and stops before treasure, 63.
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62: return true;
    // Also takes SortType::kNone, so a record without a category is not special.
    default: return false;
  }
}

// The span views the constant table itself, so it stays valid for the whole run and nothing has to
// be freed. An index is not an id: index 0 holds -1 and index 1 holds id 0. After the repeated
// trap entry the distance grows, so id 204 is at index 206. Take the number from the entry.
std::span<const VocabularyWord> unitTypeNameTable() { return kUnitTypeWords; }

}  // namespace database

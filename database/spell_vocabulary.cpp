/*
 * Turns the words of spell files into the numbers that spell and effect records store. A
 * vocabulary joins a constant word list to the answer for a word outside it and a last number,
 * which is 0 for the two lists that write no error line. The spell-file parser picks a converter
 * by the keyword it has read; the converter hands its vocabulary to convertWord() and stores the
 * answer in the caller's field. The tables are constants, so this code keeps no state between
 * calls.
 */
#include "database/spell_vocabulary.h"

#include "database/vocabulary.h"

namespace database {

namespace {

// An unknown spell or stat word is an ordinary answer (-1): those two lists
// write no error line.
constexpr VocabularyWord kSpellIdWords[] = {
    {u"kNone", -1}, {u"kDefense", 0}, {u"kUnarmed", 1}, {u"kBlocking", 2}, {u"kDodge", 3}, {u"kArmed", 4},
    {u"kGlance", 5}, {u"kInflict", 6}, {u"kAttack", 7}, {u"kBlunt", 8}, {u"kMace", 9}, {u"kStaff", 10},
    {u"kEdged", 11}, {u"kSword", 12}, {u"kAxe", 13}, {u"kSelf", 14}, {u"kRestoration", 15}, {u"kVitality", 16},
    {u"kPower", 17}, {u"kSpeed", 18}, {u"kPhysical", 19}, {u"kMagical", 20}, {u"kHowl", 21}, {u"kScream", 22},
    {u"kWhoop", 23}, {u"kShout", 24}, {u"kOrder", 25}, {u"kCommand", 26}, {u"kBash", 27}, {u"kCrush", 28},
    {u"kStun", 29}, {u"kFury", 30}, {u"kParry", 31}, {u"kBlock", 32}, {u"kDeflect", 33}, {u"kWard", 34},
    {u"kStrike", 35}, {u"kHarrow", 36}, {u"kTorment", 37}, {u"kFireBall", 38}, {u"kFireBlast", 39}, {u"kInferno", 40},
    {u"kIncinerate", 41}, {u"kThunderstorm", 42}, {u"kCold1", 43}, {u"kCold2", 44}, {u"kCold3", 45},
    {u"kBallLightning", 46}, {u"kLightning", 47}, {u"kChainLightning", 48}, {u"kPoison1", 49}, {u"kPoison2", 50},
    {u"kPoison3", 51}, {u"kPoison4", 52}, {u"kArmorOfTheInitiate", 53}, {u"kArmorOfTheMagus", 54},
    {u"kShroudOfTheMage", 55}, {u"kShroudOfTheArchMage", 56}, {u"kColdTrap1", 57}, {u"kColdTrap2", 58},
    {u"kColdTrap3", 59}, {u"kMagicTrap", 60}, {u"kPoisonTrap1", 61}, {u"kPoisonTrap2", 62}, {u"kPoisonTrap3", 63},
    {u"kDetectTraps", 64}, {u"kDefuseTraps", 65}, {u"kAppraise", 66}, {u"kIdentify", 67}, {u"kDetectItems", 68},
    {u"kDetectMobs", 69}, {u"kMoveSilently", 70}, {u"kSneak", 71}, {u"kShadow", 72}, {u"kHeal", 73},
    {u"kHealAndCure", 74}, {u"kCure", 75}, {u"kResist", 76}, {u"kRaise", 77}, {u"kResurrect", 78}, {u"kSoothe", 79},
    {u"kLull", 80}, {u"kBecalm", 81}, {u"kPiety", 82}, {u"kArdor", 83}, {u"kDevotion", 84}, {u"kFervor", 85},
    {u"kJudge", 86}, {u"kCurse", 87}, {u"kBlaspheme", 88}, {u"kEdgedBlow", 89}, {u"kBluntBlow", 90},
    {u"kMixedBlow", 91}, {u"kEdgedSwing", 92}, {u"kBluntSwing", 93}, {u"kMixedSwing", 94}, {u"kFireStorm_Cloud", 95},
    {u"kLightningBall", 96}, {u"kLightningBurst", 97}, {u"kLightningBlast", 98}, {u"kLightningBolt", 99},
    {u"kLightningChain", 100}, {u"kLightningBlast_Cloud", 101}, {u"kPoisonBlast", 102}, {u"kColdBlast", 103},
    {u"kBroadswordOfFlame", 104}, {u"kFear", 105}, {u"kTurn", 106}, {u"kIceBolt", 107}, {u"kIceBlast", 108},
    {u"kIceCloud", 109}, {u"kIceCloud_Cloud", 110}, {u"kColdCone", 111}, {u"kLightningFlash", 112},
    {u"kColdTrapBolt", 113}, {u"kFireTrapBolt", 114}, {u"kLightningTrapBolt", 115}, {u"kPoisonTrapBlast", 116},
    {u"kFireTrapModifier", 117}, {u"kColdTrapModifier", 118}, {u"kLightningTrapModifier", 119},
    {u"kElementalRockBomb", 120}, {u"kElementalFireBolt", 121}, {u"kElementalColdBolt", 122},
    {u"kElementalMagicBlast", 123}, {u"kElementalMagicBolt", 124}, {u"kSchismaticBolt", 125},
    {u"kSkeletonCasterBolt", 126}, {u"kSkeletonSnowCasterBolt", 127}, {u"kSkeletonDesertCasterBolt", 128},
    {u"kPotionHealth", 129}, {u"kPotionMana", 130}, {u"kPotionStamina", 131}, {u"kPotionRejuvenate", 132},
    {u"kPoolRefillHealth", 133}, {u"kPoolRefillMana", 134}, {u"kPoolRefillStamina", 135},
    {u"kPoolRefillRejuvenation", 136}, {u"kShrineResistFire", 137}, {u"kShrineResistCold", 138},
    {u"kShrineResistPoison", 139}, {u"kShrineResistLightning", 140}, {u"kShrineResistMagic", 141},
    {u"kShrineImprovedDefense", 142}, {u"kShrineImprovedAttack", 143}, {u"kShrineImprovedTalents", 144},
    {u"kShrineImprovedMasteries", 145}, {u"kShrineImprovedXPGain", 146}, {u"kViziers", 147}, {u"kRegents", 148},
    {u"kKings", 149}, {u"kEmperors", 150}, {u"kMagicians", 151}, {u"kMages", 152}, {u"kArchmages", 153},
    {u"kWizards", 154}, {u"kBelligerents", 155}, {u"kWarriors", 156}, {u"kSoldiers", 157}, {u"kKnights", 158},
    {u"kClerics", 159}, {u"kMonks", 160}, {u"kPriests", 161}, {u"kPaladins", 162}, {u"kKnaves", 163},
    {u"kRogues", 164}, {u"kThiefs", 165}, {u"kMarauders", 166}, {u"kSorcerers", 167}, {u"kWarlocks", 168},
    {u"kThaumaturgists", 169}, {u"kNecromancers", 170}, {u"kBroken", 171}, {u"kOld", 172}, {u"kSturdy", 173},
    {u"kFine", 174}, {u"kSuperior", 175}, {u"kWeaponBone", 176}, {u"kWeaponBronze", 177}, {u"kWeaponIron", 178},
    {u"kWeaponSteel", 179}, {u"kWeaponCrystal", 180}, {u"kWeaponMeteoric", 181}, {u"kArmorBone", 182},
    {u"kArmorCloth", 183}, {u"kArmorLeather", 184}, {u"kArmorBronze", 185}, {u"kArmorIron", 186},
    {u"kArmorSteel", 187}, {u"kArmorCrystal", 188}, {u"kArmorMeteoric", 189}, {u"kRingWood", 190},
    {u"kRingBone", 191}, {u"kRingCopper", 192}, {u"kRingBronze", 193}, {u"kRingGold", 194}, {u"kRingSilver", 195},
    {u"kRingPlatinum", 196}, {u"kRingCrystal", 197}, {u"kRingMeteoric", 198}, {u"kRingAdamantine", 199},
    {u"kBowWandStaveWood", 200}, {u"kBowWandStaveBone", 201}, {u"kBowWandStaveRuby", 202}, {u"kBowWandStaveAsh", 203},
    {u"kBowWandStaveEbony", 204}, {u"kBowWandStaveElm", 205}, {u"kBowWandStaveMahogany", 206},
    {u"kBowWandStaveYew", 207}, {u"kBowWandStaveMaple", 208}, {u"kBowWandStaveOak", 209},
    {u"kBowWandStaveCrystalline", 210}, {u"kOfCombustion", 211}, {u"kOfFlame", 212}, {u"kOfFire", 213},
    {u"kOfBurning", 214}, {u"kOfCold", 215}, {u"kOfFrost", 216}, {u"kOfFreezing", 217}, {u"kOfIce", 218},
    {u"kOfNausea", 219}, {u"kOfPoison", 220}, {u"kOfPestilence", 221}, {u"kOfContagion", 222}, {u"kOfIre", 223},
    {u"kOfRage", 224}, {u"kOfWrath", 225}, {u"kOfFury", 226}, {u"kOfHaste", 227}, {u"kOfSpeed", 228},
    {u"kOfFlurry", 229}, {u"kOfSwiftness", 230}, {u"kOfVirility", 231}, {u"kOfAgility", 232}, {u"kOfEndurance", 233},
    {u"kOfWisdom", 234}, {u"kOfMind", 235}, {u"kOfFortitude", 236}, {u"kOfPotency", 237}, {u"kPotionWeak", 238},
    {u"kPotionStrong", 239}, {u"kSizeSmall", 240}, {u"kSizeLarge", 241}, {u"kSizeGreat", 242},
    {u"kSuffixModWeak", 243}, {u"kSuffixModLesser", 244}, {u"kSuffixModGreat", 245}, {u"kSuffixModEverlasting", 246},
    {u"kGemRaw", 247}, {u"kGemChipped", 248}, {u"kGemFlawless", 249}, {u"kGemCut", 250}, {u"kGemSet", 251},
    {u"kAlignmentCelestial", 252}, {u"kAlignmentEthereal", 253}, {u"kAlignmentPlanar", 254}, {u"kAlignmentHoly", 255},
    {u"kAlignmentProfane", 256}, {u"kAlignmentAncient", 257}, {u"kScrollTorn", 258}, {u"kScrollSuperior", 259},
    {u"kTreasPrefixCommander", 260}, {u"kTreasPrefixVizier", 261}, {u"kTreasPrefixRegent", 262},
    {u"kTreasPrefixKing", 263}, {u"kTreasPrefixEmperor", 264}, {u"kTreasConsCopper", 265}, {u"kTreasConsIron", 266},
    {u"kTreasConsBronze", 267}, {u"kTreasConsSilver", 268}, {u"kTreasConsGolden", 269}, {u"kTreasConsPlatinum", 270},
    {u"kTreasSuffixOfBrilliance", 277}, {u"kTreasSuffixOfProtection", 278}, {u"kTreasSuffixOfBurning", 279},
    {u"kTreasSuffixOfWealth", 280}, {u"kTreasSuffixOfQuality", 281}, {u"kTreasSuffixOfPiety", 282},
    {u"kTreasSuffixOfStrength", 283}, {u"kMobGreater", 284}, {u"kMobDark", 285}, {u"kMobEvil", 286},
    {u"kMobDevilish", 287}, {u"kMobPutrid", 288}, {u"kMobOozing", 289}, {u"kMobFetid", 290}, {u"kMobGraveolent", 291},
    {u"kMobInfernal", 292}, {u"kMobDemoniac", 293}, {u"kMobHellborn", 294}, {u"kMobDiabolic", 295},
    {u"kMobStygian", 296}, {u"kMobFiendish", 297}, {u"kMobBossRoaming", 298}, {u"kMobBossLevel", 299},
    {u"kMobBossZone", 300}, {u"kMobBossNamed", 301}, {u"kMobBossGame", 302}, {u"kFlickering", 303},
    {u"kShivering", 304}, {u"kSparking", 305}, {u"kOfFireBlast", 306}, {u"kOfColdCone", 307},
    {u"kOfLightningFlash", 308}, {u"kSummonSmallEye", 309},
};
// The fallback -1 is also the number of kNone, so a caller cannot tell the two apart. As the name
// of a spell block, both fail the loader's `spellId >= 0` test, and the block is read and dropped.
// In an effect block, both store -1 in the effect's spell field, which is also its default.
constexpr Vocabulary kSpellId{kSpellIdWords, -1, 0};

// The numbers have gaps: no word here gives 0, 13 to 16, 46, 47, 52, 61 or 62. A word's place in
// the list is therefore not its number: kStat is the thirteenth entry but gives 17.
constexpr VocabularyWord kStatKindWords[] = {
    {u"kLevel", 1}, {u"kLevelPct", 2}, {u"kExperience", 3}, {u"kExperiencePct", 4}, {u"kStrength", 5},
    {u"kDexterity", 6}, {u"kVitality", 7}, {u"kPower", 8}, {u"kIntelligence", 9}, {u"kWisdom", 10},
    {u"kMasteries", 11}, {u"kTalents", 12}, {u"kStat", 17}, {u"kLife", 18}, {u"kLifeMax", 19}, {u"kLifeMaxPct", 20},
    {u"kLifeRegen", 21}, {u"kLifeRegenPct", 22}, {u"kStamina", 23}, {u"kStaminaMax", 24}, {u"kStaminaMaxPct", 25},
    {u"kStaminaRegen", 26}, {u"kStaminaRegenPct", 27}, {u"kMana", 28}, {u"kManaMax", 29}, {u"kManaMaxPct", 30},
    {u"kManaRegen", 31}, {u"kManaRegenPct", 32}, {u"kAttack", 33}, {u"kAttackPct", 34}, {u"kDefense", 35},
    {u"kDefensePct", 36}, {u"kDamage", 37}, {u"kDamagePct", 38}, {u"kDamageResist", 39}, {u"kMeleeDamage", 40},
    {u"kMeleeDamagePct", 41}, {u"kMeleeResist", 42}, {u"kRangedDamage", 43}, {u"kRangedDamagePct", 44},
    {u"kRangedResist", 45}, {u"kResistance", 48}, {u"kMagicResist", 49}, {u"kCharge", 50}, {u"kCast", 51},
    {u"kAttackRate", 53}, {u"kCastingRate", 54}, {u"kItemUseRate", 55}, {u"kSpeed", 56}, {u"kToHit", 57},
    {u"kBeHit", 58}, {u"kToCrit", 59}, {u"kBeCrit", 60}, {u"kGrow", 63}, {u"kLift", 64}, {u"kFly", 65},
    {u"kStick", 66}, {u"kHobble", 67}, {u"kSilent", 68}, {u"kInivisible", 69}, {u"kDisarm", 70}, {u"kSteal", 71},
    {u"kGold", 72}, {u"kLight", 73}, {u"kClose", 74}, {u"kConfuse", 75}, {u"kFear", 76}, {u"kAbsorb", 77},
    {u"kAbsorbPct", 78}, {u"kSoothe", 79}, {u"kBlind", 80}, {u"kDeafen", 81}, {u"kEmpower", 82}, {u"kExtend", 83},
    {u"kBoostRange", 84}, {u"kStrip", 85}, {u"kBreak", 86}, {u"kStill", 87}, {u"kBarrier", 88},
};
// An unknown effectType word stores -1, the same value an effect block without that statement has.
// It then reaches validateEffectDefinition() with the rest of the effect at the closing brace.
constexpr Vocabulary kStatKind{kStatKindWords, -1, 0};

// Several of these words are also in kSpellTriggerWords with other numbers: kUse is 2 here and 4
// there, kAttack 3 and 5, kGetHit 7 and 6. An effectUsage number must not be compared with a
// spellTrigger number.
constexpr VocabularyWord kEffectTriggerWords[] = {
    {u"kCarry", 0}, {u"kEquip", 1}, {u"kUse", 2}, {u"kAttack", 3}, {u"kWeHit", 4}, {u"kContact", 5},
    {u"kProximity", 6}, {u"kGetHit", 7}, {u"kMove", 8}, {u"kEnter", 9}, {u"kCross", 10},
};
// The fallback differs from the field's default. An effect with no effectUsage statement starts at
// 0, which is kCarry, while an unknown word stores -1.
constexpr Vocabulary kEffectTrigger{kEffectTriggerWords, -1, 1203};

// The list is not in number order: kSpell comes first but is 2, and kTalent is 0. The number
// beside the word is what counts, not the position.
constexpr VocabularyWord kSpellKindWords[] = {
    {u"kSpell", 2}, {u"kTalent", 0}, {u"kMastery", 1}, {u"kPrefix", 3}, {u"kSuffix", 4}, {u"kSkill", 5},
    {u"kFeat", 6},
};
// The fallback equals the default of spellType, so an unknown word leaves the spell as if no kind
// had been given, even when the template had set one.
constexpr Vocabulary kSpellKind{kSpellKindWords, -1, 1204};

// kError lets a file ask for -1 by name, which the fallback of this list does not give. No word
// has 14.
constexpr VocabularyWord kDamageKindWords[] = {
    {u"kError", -1}, {u"kNone", 0}, {u"kEdged", 1}, {u"kBlunt", 2}, {u"kMixed", 3}, {u"kPoint", 4}, {u"kRanged", 5},
    {u"kMelee", 6}, {u"kFire", 7}, {u"kCold", 8}, {u"kLightning", 9}, {u"kPoison", 10}, {u"kMagic", 11},
    {u"kDark", 12}, {u"kNature", 13}, {u"kElemental", 15}, {u"kPhysical", 16}, {u"kAll", 17},
};
// An unknown word gives 0 here, the number of kNone, not -1. An effect with no damageType
// statement starts at -1 and kError stores -1, but a misspelt kFire stores 0.
constexpr Vocabulary kDamageKind{kDamageKindWords, 0, 1205};

// The classes are unit type ids, so they start at 136. checkSpellEnd() compares playerClass with
// the plain numbers 138 and 139, krogue and kcleric here, so a change to either must be made there
// too.
constexpr VocabularyWord kPlayerClassWords[] = {
    {u"kError", -1}, {u"kInvalid", -1}, {u"kwarrior", 136}, {u"kwizard", 137}, {u"krogue", 138}, {u"kcleric", 139},
};
// An unknown class word becomes 136, the number of kwarrior. Such a spell goes through the range
// and duration checks at the end of its block, which 138 and 139 skip: a kBolt spell with a
// misspelt krogue and no range ends with 5 and 0.5.
constexpr Vocabulary kPlayerClass{kPlayerClassWords, 136, 1206};

// kEquip is 1 in both trigger lists, but kEnter is 2 here and 9 in the effect list, and kProximity
// 3 and 6, so the two converters cannot stand in for each other.
constexpr VocabularyWord kSpellTriggerWords[] = {
    {u"kPickup", 0}, {u"kEquip", 1}, {u"kEnter", 2}, {u"kProximity", 3}, {u"kUse", 4}, {u"kAttack", 5},
    {u"kGetHit", 6}, {u"kCollide", 7}, {u"kGlobal", 8},
};
constexpr Vocabulary kSpellTrigger{kSpellTriggerWords, -1, 1207};

// checkSpellEnd() tests these numbers directly: 5, 6 and 7, the three kBolt words, need a range,
// and 4, 10 and 13, which are kCloud, kBomb and kMine, need a duration. Renumbering them here
// alone would make it mend the wrong spells. Outside classes 138 and 139, a kCloud spell with
// durationAndRate 0, 0, 2 ends with 5, 0.5, 0: the third number is replaced as well.
constexpr VocabularyWord kSpellPropWords[] = {
    {u"kSelf", 0}, {u"kParty", 1}, {u"kRoom", 2}, {u"kLocal", 3}, {u"kCloud", 4}, {u"kBolt", 5}, {u"kBoltFlash", 6},
    {u"kBoltCloud", 7}, {u"kBeam", 8}, {u"kArea", 9}, {u"kBomb", 10}, {u"kBombFlash", 11}, {u"kBombCloud", 12},
    {u"kMine", 13}, {u"kFlask", 14}, {u"kTouch", 15}, {u"kSwing", 16}, {u"kTarget", 17}, {u"kSummon", 18},
};
// With -1 neither of those checks applies, so a spell with a misspelt kBolt keeps its zero range.
constexpr Vocabulary kSpellProp{kSpellPropWords, -1, 1208};

}  // namespace

// The eight converters store whatever convertWord() answers, so an unknown word replaces the old
// value instead of keeping it. A spell copied from a template with spellTrigger 4 ends with -1 if
// its own spellTrigger word is unknown. The returned reference is `out` itself and lives no longer
// than the caller's variable.
int32_t& spellIdFromName(int32_t& out, const char16_t* name) { return out = convertWord(kSpellId, name); }
int32_t& statKindFromName(int32_t& out, const char16_t* name) { return out = convertWord(kStatKind, name); }
int32_t& effectTriggerFromName(int32_t& out, const char16_t* name) { return out = convertWord(kEffectTrigger, name); }
int32_t& spellKindFromName(int32_t& out, const char16_t* name) { return out = convertWord(kSpellKind, name); }
int32_t& damageKindFromName(int32_t& out, const char16_t* name) { return out = convertWord(kDamageKind, name); }
int32_t& playerClassFromName(int32_t& out, const char16_t* name) { return out = convertWord(kPlayerClass, name); }
int32_t& spellTriggerFromName(int32_t& out, const char16_t* name) { return out = convertWord(kSpellTrigger, name); }
int32_t& spellPropFromName(int32_t& out, const char16_t* name) { return out = convertWord(kSpellProp, name); }

// Gives a view of the constant table, not a copy, so it stays valid for the whole run. An index
// into it is not a spell id: kNone sits at index 0, which puts id 0 at index 1 and id 270 at index
// 271. No word has 271 to 276, so index 272 holds id 277. Read the number from the entry, and
// expect the -1 of the first one.
std::span<const VocabularyWord> spellNameTable() { return kSpellIdWords; }

}  // namespace database

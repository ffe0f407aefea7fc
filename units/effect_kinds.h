#pragma once
// The numbers of effect records: stat kinds (the data files' effect words),
// triggers and the damage kinds the stats route by.
#include <cstdint>

namespace units {

enum StatKind : int32_t {
  kStatLevel = 1,
  kStatLevelPct = 2,
  kStatExperience = 3,
  kStatStrength = 5,
  kStatWisdom = 10,
  kStatMasteries = 11,
  kStatTalents = 12,
  kStatLife = 18,
  kStatLifeMax = 19,
  kStatLifeMaxPct = 20,
  kStatLifeRegen = 21,
  kStatLifeRegenPct = 22,
  kStatStamina = 23,
  kStatStaminaMax = 24,
  kStatStaminaMaxPct = 25,
  kStatStaminaRegen = 26,
  kStatStaminaRegenPct = 27,
  kStatMana = 28,
  kStatManaMax = 29,
  kStatManaMaxPct = 30,
  kStatManaRegen = 31,
  kStatManaRegenPct = 32,
  kStatAttack = 33,
  kStatAttackPct = 34,
  kStatDefense = 35,
  kStatDefensePct = 36,
  kStatDamage = 37,
  kStatDamagePct = 38,
  kStatResistance = 48,
  kStatCast = 51,
  kStatAttackRate = 53,
  kStatCastingRate = 54,
  kStatItemUseRate = 55,
  kStatConfuse = 75,
  kStatFear = 76,
  kStatBlind = 80,
  kStatDeafen = 81,
};
inline constexpr int32_t kStatKindCount = 89;  // 0..88

enum EffectUsage : int32_t {
  kUsageCarry = 0,
  kUsageEquip = 1,
  kUsageUse = 2,
  kUsageAttack = 3,
  kUsageWeHit = 4,
  kUsageEnter = 9,
};

enum DamageKind : int32_t {
  kDamageAny = -1,
  kDamageEdged = 1,
  kDamageBlunt = 2,
  kDamageFire = 7,
  kDamageCold = 8,
  kDamageLightning = 9,
  kDamagePoison = 10,
  kDamageMagic = 11,
  kDamageElemental = 15,
  kDamagePhysical = 16,
  kDamageAll = 17,
};

// Slots of the per-kind damage sums.
enum DamageSum : uint32_t {
  kSumGeneric = 0,
  kSumEdged,
  kSumBlunt,
  kSumFire,
  kSumCold,
  kSumPoison,
  kSumLightning,
  kDamageSumCount,
};

// Slots of the resistances and their sums.
enum Resisted : uint32_t {
  kResistFire = 0,
  kResistCold,
  kResistLightning,
  kResistPoison,
  kResistMagic,
  kResistedCount,
};

// The status flags of the current block, in order.
enum StatusFlag : uint32_t {
  kPoisoned = 0,
  kConfused,
  kFeared,
  kSoothed,
  kInvisible,
  kBlinded,
  kDeafened,
  kStilled,
  kSilent,
  kFlying,
  kLevitating,
  kHastened,
  kSlowed,
  kHobbled,
  kRooted,
  kSuspended,
  kHeld,
  kStatusFlagCount,
};

// A duration at or below this is spent.
inline constexpr float kEffectTimeEpsilon = 1.1920929e-7f;

}  // namespace units

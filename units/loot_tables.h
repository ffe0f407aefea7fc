#pragma once
// The fixed chance tables of the loot generator, one column per level tier.
#include <array>
#include <cstdint>

namespace units {

inline constexpr uint32_t kLootTierCount = 13;
inline constexpr uint32_t kLootCategoryCount = 30;
inline constexpr uint32_t kLootItemTypeCount = 119;
inline constexpr uint32_t kDropSourceKindCount = 14;
// Chances below the single-precision epsilon are never accepted.
inline constexpr float kLootEpsilon = 1.1920929e-7f;

using TierChances = std::array<float, kLootTierCount>;

struct AffixRow {
  int32_t affixId;
  TierChances chances;
};

struct AffixGroup {
  const AffixRow* rows;
  uint32_t count;  // with the none row
};

// Item-count weights, the most gold piles, the gold factor and the level spread.
struct DropSourceRow {
  float countWeights[5];
  float mostPiles;
  float goldFactor;
  float levelSpread;
};

enum class AffixGroupId : uint32_t {
  kG1,
  kG2,
  kG3,
  kG4,
  kG5,
  kG6,
  kMelee,
  kStaff,
  kArmour,
  kAmulet,
  kRing,
  kGem,
  kWriting,
  kT1,
  kT4,
  kT7,
  kPotionSize,
  kRejuvenationSize,
};

const TierChances& lootCategoryChances(uint32_t category);
const TierChances& lootItemTypeChances(uint32_t unitTypeId);
AffixGroup affixGroup(AffixGroupId id);
const DropSourceRow& dropSourceRow(uint32_t kind);

}  // namespace units

#pragma once
// Every item the running game makes: monster drops, container drops, held
// items, merchant wares. The item is described by a LootSpec filled from the
// chance tables, then created through the unit factory. All draws are on
// the Items channel, in a fixed order, so a seed replays the same loot.
#include <cstdint>
#include <functional>

#include "core/math_types.h"
#include "units/loot_tables.h"

namespace units {

struct LootSpec {
  int32_t category = -1;  // unit kind 0..29, 31 for gold; -1: rollLoot chooses
  uint32_t level = 1;
  uint32_t stackCount = 0;
  int32_t affixes[7] = {-1, -1, -1, -1, -1, -1, -1};
  int32_t unitType = -1;  // -1: the generator chooses
};

// One creation the generator asks of the factory.
struct LootCreation {
  LootSpec spec;
  uint8_t unidentified = 0;
  uint8_t firstNoUpdate = 0;
  int32_t dungeon = -1;
  int32_t room = -1;
  core::Vector3 position{};
  core::Vector3 rotation{};
  core::Vector3 velocity{};
  int32_t reason = 0;
  int32_t holderId = -1;
};

inline constexpr int32_t kGoldCategory = 31;
inline constexpr int32_t kGoldUnitType = 119;
inline constexpr int32_t kStockCreationReason = 14;
inline constexpr int32_t kFirstCategoryId = 431;
inline constexpr int32_t kLastCategoryId = 440;

uint32_t lootTier(uint32_t level);

class LootGenerator {
 public:
  LootGenerator();
  // The state of a fresh process: default draws, factory and lookup, flags clear.
  void restoreDefaults();
  LootGenerator(const LootGenerator&) = delete;
  LootGenerator& operator=(const LootGenerator&) = delete;

  // The draws (empty: the Items channel), the factory and the unit-kind
  // lookup; tests replace them.
  std::function<float()> uniform;
  std::function<int32_t(int32_t, int32_t)> randomInt;
  std::function<int32_t(const LootCreation&)> create;
  std::function<int32_t(int32_t)> kindOfUnitType;  // -1 without a record

  void rollLoot(uint32_t levelA, uint32_t levelB, uint32_t kind, LootSpec& spec, bool mandatory);
  uint32_t goldAmount(uint32_t levelA, uint32_t levelB, uint32_t kind);
  int32_t pickAffix(AffixGroupId group, bool mandatory, uint32_t tier);
  void potionSize(uint32_t level, LootSpec& spec) { sizeAffix(AffixGroupId::kPotionSize, level, spec); }
  void rejuvenationSize(uint32_t level, LootSpec& spec) { sizeAffix(AffixGroupId::kRejuvenationSize, level, spec); }

  void generateWeapon(uint32_t level, LootSpec& spec, bool mandatory, int32_t first, int32_t last);
  void generateStaff(uint32_t level, LootSpec& spec, bool mandatory, int32_t first, int32_t last);
  void generateArmour(uint32_t level, LootSpec& spec, bool mandatory, int32_t first, int32_t last);
  void generateAmulet(uint32_t level, LootSpec& spec, bool mandatory);
  void generateRing(uint32_t level, LootSpec& spec, bool mandatory);
  void generateGem(uint32_t level, LootSpec& spec, bool mandatory);
  void generateTreasure(uint32_t level, LootSpec& spec, bool mandatory);
  void generateScroll(uint32_t level, LootSpec& spec, bool mandatory);
  void generateScrollBook(uint32_t level, LootSpec& spec, bool mandatory);

  int32_t spawnLootItem(int32_t dungeon, int32_t room, const core::Vector3& position, const LootSpec& spec);
  void dropLoot(int32_t dungeon, int32_t room, uint32_t levelA, uint32_t levelB, const core::Vector3& position,
                uint32_t kind);
  int32_t spawnItemOfType(int32_t dungeon, int32_t room, uint32_t level, uint32_t kind, const core::Vector3& position,
                          int32_t unitTypeId);
  int32_t stockMerchantItem(int32_t cabinetId, uint32_t level, int32_t groupId);

  // Set when the previous drop of that source kind had a gold pile.
  bool hadGold(uint32_t kind) const { return hadGold_[kind] != 0; }

 private:
  float drawUniform();
  int32_t drawInt(int32_t lo, int32_t hi);
  void sizeAffix(AffixGroupId group, uint32_t level, LootSpec& spec);
  int32_t chooseType(uint32_t tier, int32_t first, int32_t count);
  void weaponAffixes(uint32_t tier, LootSpec& spec, bool mandatory, AffixGroupId fourth);
  void jewelAffixes(uint32_t tier, LootSpec& spec, bool mandatory, AffixGroupId fourth);

  uint8_t hadGold_[kDropSourceKindCount] = {};
};

LootGenerator& gLootGenerator();

void startLootGenerator();
void resetLootGenerator();

}  // namespace units

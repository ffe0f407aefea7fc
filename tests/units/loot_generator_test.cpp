// The loot generator against a scripted Items channel: every branch of the
// level, category, type, affix, size and gold rules, the drops' had-gold and
// bonus rules, identification; then a seeded run of many drops.
#include "units/loot_generator.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/random_channels.h"

namespace {

using units::LootCreation;
using units::LootSpec;

// Pins down the loot rules draw by draw. The fixture swaps the generator's random sources for two
// queues and its item creation for a recorder; a test scripts the exact draws, makes one call,
// compares the result and then checks that both queues are empty. A draw too many fails inside the
// callback and a draw too few fails at that last check, so the number and order of draws are
// tested along with the outcome. The seeded run at the end uses the real random channels and
// checks only rules that hold for any roll.
class ScriptedLoot : public ::testing::Test {
 protected:
  ScriptedLoot() {
    g.uniform = [this] {
      if (floats.empty()) {
        ADD_FAILURE() << "more uniform draws than scripted";
        // The failure is already recorded; a value is still returned so that the roll can finish.
        return 0.99f;
      }
      const float v = floats.front();
      floats.pop_front();
      return v;
    };
    g.randomInt = [this](int32_t lo, int32_t hi) {
      if (lo == hi) return lo;  // the channel makes no draw
      if (ints.empty()) {
        ADD_FAILURE() << "more integer draws than scripted";
        return lo;
      }
      const int32_t v = ints.front();
      ints.pop_front();
      // Both bounds are inclusive, and a scripted value outside them means the generator asked for
      // another range than the test assumed.
      EXPECT_TRUE(v >= lo && v <= hi) << v << " outside " << lo << ".." << hi;
      return v;
    };
    // The returned id is the number of items made so far, so the first item gets 1 and -1 stays
    // free to mean that nothing was made.
    g.create = [this](const LootCreation& c) {
      made.push_back(c);
      return static_cast<int32_t>(made.size());
    };
    // Only unit type 100 has a record here, of kind 0. Any other id gives -1, which the named-type
    // test relies on.
    g.kindOfUnitType = [](int32_t id) { return id == 100 ? 0 : -1; };
  }
  // Replaces whatever is left in the queues, so call expectScriptUsed before the next script or
  // leftover draws go unnoticed.
  void script(std::vector<float> u, std::vector<int32_t> i = {}) {
    floats.assign(u.begin(), u.end());
    ints.assign(i.begin(), i.end());
  }
  void expectScriptUsed() {
    EXPECT_TRUE(floats.empty()) << floats.size() << " uniform draws left";
    EXPECT_TRUE(ints.empty()) << ints.size() << " integer draws left";
  }
  // Copies the seven affix slots so they can be compared at once. Affix number n sits at index n -
  // 1, and -1 is an empty slot.
  static std::vector<int32_t> affixes(const LootSpec& s) { return {s.affixes, s.affixes + 7}; }

  units::LootGenerator g;
  std::deque<float> floats;
  std::deque<int32_t> ints;
  std::vector<LootCreation> made;
};

// From level 1 up the tier is (level - 1) / 5 in whole numbers: 10 gives 1, 11 gives 2, 61 gives
// 12. Level 0 must give 0 rather than wrap around to the cap, and the last case lies beyond the
// range of a signed 32-bit number.
TEST(LootTier, FiveLevelsATierFromSixCappedAtTwelve) {
  const struct {
    uint32_t level, tier;
  } cases[] = {{0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {56, 11}, {60, 11}, {61, 12}, {4000000000u, 12}};
  for (const auto& c : cases) EXPECT_EQ(units::lootTier(c.level), c.tier) << c.level;
}

TEST_F(ScriptedLoot, LootLevelBySourceKindAndSpread) {
  // A key (category 28) adds no draw after the spread: r1, r2 only.
  const struct {
    uint32_t a, b, kind;
    float r1, r2;
    uint32_t level;
  } cases[] = {
      {10, 5, 9, 0.0f, 0.9f, 5},    // a monster far below the player drops at its own level
      {7, 5, 9, 0.0f, 0.9f, 7},     // within two levels the larger one holds
      {10, 5, 3, 0.0f, 0.9f, 10},   // crates always take the larger
      {10, 5, 9, 0.5f, 0.2f, 3},    // 5 - 1.5
      {10, 5, 9, 0.7f, 0.9f, 6},    // r1 capped at 0.5: 5 + 1.5
      {10, 10, 7, 0.5f, 0.1f, 13},  // kind 7 only raises: 10 + 3.5
      {10, 10, 0, 0.5f, 0.1f, 8},   // named held items stay within 1.5
      {1, 1, 9, 0.5f, 0.1f, 1},     // never below 1
  };
  for (const auto& c : cases) {
    script({c.r1, c.r2});
    LootSpec spec;
    // A category set beforehand skips the category draw, which leaves only the two spread draws to
    // script.
    spec.category = 28;
    g.rollLoot(c.a, c.b, c.kind, spec, false);
    EXPECT_EQ(spec.level, c.level) << c.a << " " << c.b << " kind " << c.kind;
    EXPECT_EQ(spec.unitType, 65);
    expectScriptUsed();
  }
}

TEST_F(ScriptedLoot, RefusedCategoriesFallBackToAPotion) {
  // Row 2 (crossbow) has chance 0 at tier 0: no acceptance draw, ten times.
  const struct {
    float pick;
    int32_t category, unitType;
  } cases[] = {{0.3f, 21, 71}, {0.6f, 23, 72}, {0.9f, 22, 73}};
  for (const auto& c : cases) {
    // 0.07 of 30 rows is 2.1, so each try lands on row 2.
    std::vector<float> u(10, 0.07f);
    // After ten refusals one draw picks the potion, two go to the level spread and the last to the
    // size. The spread is drawn even though a potion's level then becomes 1.
    u.insert(u.end(), {c.pick, 0.0f, 0.9f, 0.5f});
    script(u);
    LootSpec spec;
    g.rollLoot(3, 3, 4, spec, false);
    EXPECT_EQ(spec.category, c.category);
    EXPECT_EQ(spec.unitType, c.unitType);
    EXPECT_EQ(spec.level, 1u) << "potions are level 1";
    EXPECT_EQ(affixes(spec), (std::vector<int32_t>{-1, -1, -1, -1, 238, -1, -1}));
    expectScriptUsed();
  }
}

TEST_F(ScriptedLoot, CrossbowDrawsGiveAHealthPotionAndPoleArmsAHammer) {
  // Level 15 is tier 2, where a crossbow row has 0.1.
  script({0.07f, 0.05f, 0.0f, 0.9f, 0.05f});
  LootSpec bow;
  g.rollLoot(15, 15, 4, bow, false);
  EXPECT_EQ(bow.unitType, 71);
  EXPECT_EQ(bow.level, 1u);
  EXPECT_EQ(bow.affixes[4], -1) << "0.05 falls in the none row of tier 0";
  expectScriptUsed();

  // Row 5; type draw 1 of 59..60; seven optional affixes refused at 0.1.
  script({5.5f / 30.0f, 0.1f, 0.0f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {1});
  LootSpec pole;
  g.rollLoot(15, 15, 4, pole, false);
  EXPECT_EQ(pole.category, 5);
  EXPECT_EQ(pole.unitType, 60);
  EXPECT_EQ(pole.level, 15u);
  EXPECT_EQ(affixes(pole), std::vector<int32_t>(7, -1));
  expectScriptUsed();
}

TEST_F(ScriptedLoot, TypeDrawsFallBackToTheFirstOfTheRange) {
  // 104 has chance 0 at tier 0; ten refusals give 99. Affixes optional, refused.
  script(std::vector<float>(7, 0.1f), std::vector<int32_t>(10, 5));
  LootSpec spec;
  // A type set beforehand is not kept: the weapon is drawn anew from the given range.
  spec.unitType = 103;
  g.generateWeapon(1, spec, false, 99, 107);
  EXPECT_EQ(spec.unitType, 99);
  expectScriptUsed();
}

TEST_F(ScriptedLoot, PickAffixMandatoryAndOptional) {
  using G = units::AffixGroupId;
  // A try draws a row and then, if that row has any chance at this tier, an acceptance. After five
  // failed tries a mandatory affix falls back to 147 and an optional one stays -1. An optional
  // affix also makes one draw before the first try, which explains the leading 0.5: it is not
  // below 0.3, so the tries begin.
  const struct {
    const char* what;
    bool mandatory;
    uint32_t tier;
    std::vector<float> u;
    std::vector<int32_t> rows;
    int32_t id;
  } cases[] = {
      {"mandatory, none row refused 5 times", true, 0, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0, 0}, 147},
      {"mandatory, zero-chance rows draw no acceptance", true, 0, {}, {2, 2, 2, 2, 2}, 147},
      {"optional, below 0.3 ends at once", false, 0, {0.2f}, {}, -1},
      {"optional, the none row accepted", false, 0, {0.5f, 0.5f}, {0}, -1},
      {"optional, a P1 row at tier 0", false, 0, {0.5f, 0.05f}, {1}, 147},
      {"optional, a P row at tier 7", false, 7, {0.5f, 0.15f}, {2}, 148},
      {"optional, a P row refused at 0.2 then 5 fails",
       false,
       7,
       {0.5f, 0.2f, 0.9f, 0.9f, 0.9f, 0.9f},
       {2, 2, 2, 2, 2},
       -1},
  };
  for (const auto& c : cases) {
    script(c.u, c.rows);
    EXPECT_EQ(g.pickAffix(G::kG1, c.mandatory, c.tier), c.id) << c.what;
    expectScriptUsed();
  }
}

TEST_F(ScriptedLoot, WeaponAffixesInOrderWithTheLastAfterTheSixth) {
  script({0.2f, 0.05f, 0.5f, 0.4f, 0.4f, 0.1f, 0.1f, 0.5f, 0.2f, 0.5f, 0.05f}, {0, 1, 1, 1, 2, 1, 0, 2, 1});
  LootSpec spec;
  spec.category = 0;
  g.generateWeapon(1, spec, true, 99, 107);
  EXPECT_EQ(spec.unitType, 99);
  // Even with mandatory affixes a slot can stay empty, here the third.
  EXPECT_EQ(affixes(spec), (std::vector<int32_t>{147, 171, -1, 177, 240, 243, 211}));
  expectScriptUsed();
  // The script is used up by now, so any draw made while spawning would fail the test.
  g.spawnLootItem(0, 2, {1.0f, 0.0f, 1.0f}, spec);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].unidentified, 1) << "affix 1 makes it unidentified without a draw";
  // The item was asked for at height 0 and starts 1 above it, moving upward.
  EXPECT_FLOAT_EQ(made[0].position.y, 1.0f);
  EXPECT_EQ(made[0].firstNoUpdate, 1);
  EXPECT_EQ(made[0].holderId, -1);
  EXPECT_NEAR(made[0].velocity.y, 2.5f, 1e-5f);
  expectScriptUsed();
}

TEST_F(ScriptedLoot, SizeWalksTheRowsCumulatively) {
  // The chances add up from row to row, and the first sum above the draw wins. At level 61, 0.19
  // still falls to 238 and 0.21 to the next row, 239. A draw beyond the last sum falls back to 238
  // instead of leaving the slot empty.
  const struct {
    bool rejuvenation;
    uint32_t level;
    float u;
    int32_t id;
  } cases[] = {
      {false, 1, 0.05f, -1},   {false, 1, 0.5f, 238}, {false, 61, 0.19f, 238},
      {false, 61, 0.21f, 239}, {false, 1, 1.5f, 238},  // past every row
      {true, 11, 0.0f, 238},                           // tier 2 has no none chance
      {true, 31, 0.95f, 239},
  };
  for (const auto& c : cases) {
    script({c.u});
    LootSpec spec;
    if (c.rejuvenation) g.rejuvenationSize(c.level, spec);
    else g.potionSize(c.level, spec);
    EXPECT_EQ(spec.affixes[4], c.id) << c.level << " " << c.u;
    expectScriptUsed();
  }
}

TEST_F(ScriptedLoot, GoldBySourceLevelAndItsDoubling) {
  // The first draw gives the direction, down below 0.5. The second is the share of the base amount
  // to add or take, at most 0.5. The third doubles the result at 0.99 but not at 0.98. At level 10
  // the base is 20, so 0.4 and 0.25 give 20 - 5 = 15.
  const struct {
    uint32_t a, b, kind;
    std::vector<float> u;
    uint32_t gold;
  } cases[] = {
      {10, 10, 9, {0.4f, 0.25f, 0.5f}, 15},   // 20 - 5
      {10, 10, 9, {0.4f, 0.25f, 0.99f}, 30},  // doubled
      {10, 10, 9, {0.6f, 0.7f, 0.98f}, 30},   // r2 capped at 0.5: 20 + 10
      {10, 3, 9, {0.4f, 0.0f, 0.5f}, 6},      // kind 9 takes the lower level
      {2, 2, 12, {0.6f, 0.1f, 0.5f}, 28},     // 26 + 2.6
      {10, 10, 1, {}, 0},
      {10, 10, 6, {}, 0},
      {10, 10, 14, {}, 0},
  };
  for (const auto& c : cases) {
    script(c.u);
    EXPECT_EQ(g.goldAmount(c.a, c.b, c.kind), c.gold) << c.a << " " << c.b << " kind " << c.kind;
    expectScriptUsed();
  }
}

TEST_F(ScriptedLoot, EmptyDeathsAndTheHadGoldRuleAcrossCalls) {
  script({0.1f});
  g.dropLoot(0, 1, 10, 10, {}, 9);
  EXPECT_TRUE(made.empty()) << "a fifth of deaths drop nothing";
  expectScriptUsed();

  // No item, no pile drawn: the first drop of the kind still gives one.
  const std::vector<float> noItem{0.5f, 0.5f};
  std::vector<float> withGold = noItem;
  // The three gold draws of the 15-gold case: 20 - 5, not doubled.
  withGold.insert(withGold.end(), {0.4f, 0.25f, 0.5f});
  script(withGold, {0, 0});
  g.dropLoot(0, 1, 10, 10, {2.0f, 0.0f, 3.0f}, 9);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].spec.unitType, units::kGoldUnitType);
  EXPECT_EQ(made[0].spec.stackCount, 15u);
  EXPECT_EQ(made[0].spec.level, 1u);
  EXPECT_EQ(made[0].room, 1);
  EXPECT_TRUE(g.hadGold(9));
  expectScriptUsed();

  script(noItem, {0, 0});
  g.dropLoot(0, 1, 10, 10, {}, 9);
  EXPECT_EQ(made.size(), 1u) << "after a drop with gold a zero draw gives none";
  // Giving no gold clears the flag again, which is why the next call with the same zeros does make
  // a pile.
  EXPECT_FALSE(g.hadGold(9));
  script(withGold, {0, 0});
  g.dropLoot(0, 1, 10, 10, {}, 9);
  EXPECT_EQ(made.size(), 2u) << "after a gold-less drop there is a pile again";
  EXPECT_FALSE(g.hadGold(3)) << "each kind has its own flag";
  expectScriptUsed();
}

TEST_F(ScriptedLoot, BonusPotionsComeHealthStaminaManaAtTheDroppersLevel) {
  // Three items (0.01 < c3), one pile; each bonus then its size at tier 7.
  script({0.01f, 0.1f, 0.55f, 0.05f, 0.9f, 0.05f, 0.1f, 0.4f, 0.0f, 0.5f}, {3, 0});
  g.dropLoot(0, 0, 40, 40, {}, 4);
  ASSERT_EQ(made.size(), 4u);
  const struct { int32_t type, size; } want[] = {{71, 238}, {72, 239}, {73, -1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(made[i].spec.unitType, want[i].type) << i;
    EXPECT_EQ(made[i].spec.level, 40u) << i;
    EXPECT_EQ(made[i].spec.affixes[4], want[i].size) << i;
    EXPECT_EQ(made[i].unidentified, 0);
  }
  // The pile is made after the items. Its spread draw is 0, so it holds exactly the base amount, 2
  // x 40.
  EXPECT_EQ(made[3].spec.stackCount, 80u);
  expectScriptUsed();

  // Before a health bonus, even a low draw offers no stamina one: the first
  // item is a key, the second the health potion.
  made.clear();
  // The first item fails the health bonus at 0.5 and goes through the category draw, where 28.5 /
  // 30 lands on the key row. The second passes at 0.05 and takes 0.5 for its size.
  script({0.1f, 0.5f, 28.5f / 30.0f, 0.1f, 0.0f, 0.9f, 0.05f, 0.5f}, {2, 0});
  g.dropLoot(0, 0, 40, 40, {}, 4);
  ASSERT_EQ(made.size(), 2u) << "a zero pile draw after a drop with gold";
  EXPECT_EQ(made[0].spec.unitType, 65);
  EXPECT_EQ(made[1].spec.unitType, 71);
  expectScriptUsed();
}

TEST_F(ScriptedLoot, IdentificationByCategoryAndAffixes) {
  // For weapons and armour, affix 1, 3 or 7 settles it without a draw. Other affixes leave it to
  // one draw, where 0.69 still hides the item and 0.8 does not. Categories 13, 21 and 27 come out
  // identified without a draw even with an affix, as does an item that has none.
  const struct {
    int32_t category, affix;  // affix number 1..7 set, 0 none
    std::vector<float> u;
    uint8_t unidentified;
  } cases[] = {
      {0, 1, {}, 1},  {0, 3, {}, 1},  {16, 7, {}, 1},     {0, 2, {0.6f}, 1},   {0, 2, {0.8f}, 0}, {0, 0, {}, 0},
      {21, 5, {}, 0}, {27, 2, {}, 0}, {29, 4, {0.1f}, 1}, {25, 2, {0.69f}, 1}, {13, 1, {}, 0},
  };
  for (const auto& c : cases) {
    script(c.u);
    // Only the first record is read, so those of earlier cases have to go.
    made.clear();
    LootSpec spec;
    spec.category = c.category;
    spec.unitType = 1;
    if (c.affix) spec.affixes[c.affix - 1] = 200;
    g.spawnLootItem(0, 0, {}, spec);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].unidentified, c.unidentified) << c.category << " affix " << c.affix;
    expectScriptUsed();
  }
}

TEST_F(ScriptedLoot, SpawnItemOfTypeByCategoryIdOrNamedType) {
  // 435: a mastery scroll of level 1 with no affix, whatever the level.
  script({0.3f, 0.2f});
  g.spawnItemOfType(0, 0, 9, 7, {}, 435);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].spec.unitType, 83);
  EXPECT_EQ(made[0].spec.level, 1u);
  EXPECT_EQ(affixes(made[0].spec), std::vector<int32_t>(7, -1));
  expectScriptUsed();

  // A named sword is redrawn from the sword range, with mandatory affixes.
  script({0.0f, 0.9f, 0.1f, 0.05f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {0, 1, 1, 1});
  g.spawnItemOfType(0, 0, 5, 0, {}, 100);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].spec.unitType, 99);
  EXPECT_EQ(made[1].spec.level, 5u);
  EXPECT_EQ(affixes(made[1].spec), (std::vector<int32_t>{147, 171, -1, 176, -1, -1, -1}));
  EXPECT_EQ(made[1].unidentified, 1);
  expectScriptUsed();

  // With an empty script a draw would fail, so an unknown id must be turned away before the roll
  // begins.
  script({});
  EXPECT_EQ(g.spawnItemOfType(0, 0, 5, 0, {}, 399), -1) << "an id without a record makes nothing";
  EXPECT_EQ(made.size(), 2u);
}

TEST_F(ScriptedLoot, MerchantWaresAreIdentifiedAndHeldByTheCabinet) {
  // Two spread draws and one for the size; the level of 8 that was asked for does not survive,
  // since potions are level 1.
  script({0.0f, 0.9f, 0.5f});
  g.stockMerchantItem(42, 8, 71);
  ASSERT_EQ(made.size(), 1u);
  const LootCreation& ware = made[0];
  EXPECT_EQ(ware.spec.unitType, 71);
  EXPECT_EQ(ware.spec.level, 1u);
  EXPECT_EQ(ware.spec.affixes[4], 238);
  EXPECT_EQ(ware.holderId, 42);
  EXPECT_EQ(ware.reason, units::kStockCreationReason);
  EXPECT_EQ(ware.unidentified, 0);
  EXPECT_EQ(ware.dungeon, -1);
  expectScriptUsed();
  // These groups are refused before any draw, as the script is already empty, and the -1 stands
  // for no ware.
  for (int32_t group : {431, 435, 436, 500}) {
    EXPECT_EQ(g.stockMerchantItem(42, 8, group), -1) << group;
  }
  EXPECT_EQ(made.size(), 1u);
}

TEST(LootSeededRun, TenThousandDropsKeepTheirRules) {
  core::RandomChannels& rc = core::gRandomChannels();
  // Fixed seeds make the run repeatable. Only item creation is replaced on this generator, so its
  // draws come from these channels.
  rc.initRandomChannel(core::kRandomItems, 12345, 0, 0);
  rc.initRandomChannel(core::kRandomUnit, 12345, 0, 0);
  units::LootGenerator g;
  std::vector<LootCreation> made;
  g.create = [&made](const LootCreation& c) {
    made.push_back(c);
    return 0;
  };
  constexpr uint32_t kA = 30;  // bonus potions are of this level, others of level 1
  uint32_t piles = 0;
  uint32_t items = 0;
  for (int call = 0; call < 10000; ++call) {
    // Cleared for each drop, because the limit of one bonus potion of each sort applies to a
    // single drop.
    made.clear();
    g.dropLoot(0, 0, kA, kA, {}, 9);
    int health = 0, stamina = 0, mana = 0;
    for (const LootCreation& c : made) {
      const LootSpec& s = c.spec;
      ASSERT_GE(s.unitType, 0);
      ASSERT_LE(s.unitType, units::kGoldUnitType);
      ASSERT_GE(s.level, 1u);
      const bool potion = s.unitType >= 71 && s.unitType <= 74;
      // The level tells the two sources apart: a bonus potion keeps the dropper's level 30, a
      // rolled one is set to 1.
      if (potion && s.level == kA) {
        if (s.unitType == 71) ++health;
        if (s.unitType == 72) {
          ++stamina;
          EXPECT_EQ(health, 1) << "stamina only after health";
        }
        if (s.unitType == 73) {
          ++mana;
          EXPECT_EQ(stamina, 1) << "mana only after stamina";
        }
      } else if (potion) {
        EXPECT_EQ(s.level, 1u);
        EXPECT_NE(s.affixes[4], 239) << "rolled potions are sized at tier 0";
      }
      // Affix 1 on these categories makes an item unidentified whatever the draw would have been.
      if (s.category >= 0 && s.category <= 12 && s.affixes[0] != -1) {
        EXPECT_EQ(c.unidentified, 1);
      }
      ++(s.unitType == units::kGoldUnitType ? piles : items);
    }
    ASSERT_LE(health, 1);
    ASSERT_LE(stamina, 1);
    ASSERT_LE(mana, 1);
  }
  // Without these two checks the test would pass even if nothing had ever dropped.
  EXPECT_GT(piles, 0u);
  EXPECT_GT(items, 0u);

  made.clear();
  // The groups run from 432 to 440 and the levels from 1 to 40. Groups 435 and 436 are refused, so
  // fewer than 1000 wares are made.
  for (int i = 0; i < 1000; ++i) g.stockMerchantItem(7, 1 + i % 40, 432 + i % 9);
  ASSERT_FALSE(made.empty());
  for (const LootCreation& c : made) EXPECT_EQ(c.unidentified, 0);
}

}  // namespace

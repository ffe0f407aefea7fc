// The debug screens' lines of a unit: its stat sheet and status flags.
#include "units/stat_displays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/units/stats_world.h"
#include "units/effect_kinds.h"
#include "units/unit_predicates.h"

namespace {

using namespace units;

class StatDisplays : public units_testing::StatsWorld {};

// Turns the UTF-16 lines into UTF-8 one for one, so the tests can compare them with plain literals
// and index them by row.
std::vector<std::string> narrow(const std::vector<std::u16string>& lines) {
  std::vector<std::string> out;
  for (const std::u16string& line : lines) out.push_back(platform::utf16ToUtf8(line.c_str()));
  return out;
}

TEST_F(StatDisplays, TheSheetReadsBaseAndCurrentInItsColumns) {
  Unit& u = make(1, kMonsterKind);
  u.spawn.level = 3;
  u.current.level = 5;
  u.stats.experience = 1234;
  u.gold = 77;  // no inventory: shown as 0
  u.stats.attributes[0] = 12.0f;
  // 14.25 is exact in binary, so printing one decimal is a tie. The expected text rounds it to the
  // even digit, 14.2.
  u.current.attributes[0] = 14.25f;
  // The base attack follows the spawn level 3, not the current level 5: 10 + 2 * (3 - 1) = 14. The
  // spread of 0.25 then gives 14 * 0.75 = 10.5 for the minimum and 14 * 1.25 = 17.5 for the
  // maximum.
  u.stats.attack = {10.0f, 2.0f, 0.25f};  // 14 at level 3
  u.current.primaryMin = 9.5f;
  u.stats.defaultDamageType = kDamageEdged;
  u.current.damageType = kDamageFire;
  u.stats.recastDelay = 1.5f;
  u.current.recastDelay = 1.25f;
  u.current.resistances[kResistMagic] = 33.0f;
  const std::vector<std::string> lines = narrow(statSheetLines(u));
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "Stat             Base   Current");
  EXPECT_EQ(lines[1], "Level:             3        5");
  char xp[64];
  // The threshold is asked for at the current level 5, and taking it from xpForLevel keeps this
  // check valid if the experience table changes.
  std::snprintf(xp, sizeof xp, "XP:             1234/%d", static_cast<int>(xpForLevel(5)));
  EXPECT_EQ(lines[2], xp);
  EXPECT_EQ(lines[3], "Gold:              0");
  EXPECT_EQ(lines[4], "Str:              12.0     14.2");
  EXPECT_EQ(lines[20], "Min Attack:       10.5      9.5");
  EXPECT_EQ(lines[21], "Max Attack:       17.5      0.0");
  EXPECT_EQ(lines[22], "Damage Type:     Edged     Fire");
  EXPECT_EQ(lines[25], "Recast Delay:    1.500    1.250");
  EXPECT_EQ(lines[30], "Resist Magic:         33.0");
  // Only the flag changes here. The gold was 77 all along, so the line depends on both fields.
  u.flags.hasInventory = 1;
  EXPECT_EQ(narrow(statSheetLines(u))[3], "Gold:             77");
}

TEST_F(StatDisplays, StatusFlagsListOnlyTheSetOnesInOrder) {
  Unit& u = make(1, kMonsterKind);
  EXPECT_TRUE(statusFlagLines(u).empty());
  // The flags are set in a different order from the one expected below, which shows that the lines
  // follow a fixed order and not the order of setting.
  u.current.statusFlags[kHeld] = 1;
  u.current.statusFlags[kPoisoned] = 1;
  u.current.statusFlags[kLevitating] = 1;
  EXPECT_EQ(narrow(statusFlagLines(u)), (std::vector<std::string>{"Poisoned", "Levitating", "Held"}));
}

}  // namespace

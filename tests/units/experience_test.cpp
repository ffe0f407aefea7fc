// Experience: the level-up rule, the shrine bonus, the cap at 7 and
// spending the points.
#include "units/experience.h"

#include <gtest/gtest.h>

#include "tests/units/inventory_world.h"

namespace {

using units::Unit;
using units_testing::InventoryWorld;

// Runs experience gains and point spending on the inventory world's player and checks the level,
// points, refilled values and messages that result. atLevel() sets the starting level and
// experience, and gives maximum values that differ from one another, so a refill of health, mana
// or stamina can be told apart. A gain is added first, then at most one level is raised, and
// reaching a threshold refills the player even when the level is already at its cap.
class Experience : public InventoryWorld {
 protected:
  Unit& atLevel(int32_t level, uint32_t experience) {
    player_->spawn.level = level;
    player_->stats.experience = experience;
    player_->current.healthMax = 80.0f;
    player_->current.manaMax = 30.0f;
    player_->current.staminaMax = 40.0f;
    return *player_;
  }
};

TEST_F(Experience, ReachingTheThresholdRaisesOneLevelAndRefills) {
  // One short of the first threshold of 500, so the smallest possible gain raises the level.
  Unit& p = atLevel(1, 499);
  p.current.health = 5.0f;
  units::addExperience(p, 1);
  EXPECT_EQ(p.spawn.level, 2);
  EXPECT_EQ(p.stats.attributePoints, 4);
  EXPECT_EQ(p.skills.talentPoints, 1u);
  EXPECT_EQ(p.skills.masteryPoints, 0u);
  EXPECT_FLOAT_EQ(p.current.health, 80.0f);
  // The refill is written to the stored stats as well as to the current values.
  EXPECT_FLOAT_EQ(p.stats.health, 80.0f);
  EXPECT_FLOAT_EQ(p.current.mana, 30.0f);
  EXPECT_FLOAT_EQ(p.stats.stamina, 40.0f);
  EXPECT_EQ(services_.announcements, std::vector<std::string>{"Congratulations! You have reached level 2"});
  EXPECT_EQ(services_.messages, std::vector<std::string>{"You are rejuvenated!"});
  EXPECT_EQ(services_.forgotten, 1);
  // Below the next threshold nothing more happens.
  units::addExperience(p, 999);
  // 500 + 999 = 1499, one short of the next threshold at 1500.
  EXPECT_EQ(p.spawn.level, 2);
  EXPECT_EQ(services_.announcements.size(), 1u);
}

TEST_F(Experience, MasteryPointsComeEveryThirdLevel) {
  const uint32_t ends[] = {500, 1500, 3750, 7875, 14175, 22680};
  uint32_t mastery[7] = {};
  Unit& p = atLevel(1, 0);
  for (int32_t level = 1; level < 7; ++level) {
    // Gains just the difference to the next threshold, 500 and then 1000 and so on, so each call
    // raises one level. The result is filed under the level before the raise, which is why
    // mastery[2] belongs to level 3.
    units::addExperience(p, static_cast<int32_t>(ends[level - 1] - p.stats.experience));
    mastery[level] = p.skills.masteryPoints;
  }
  EXPECT_EQ(p.spawn.level, 7);
  EXPECT_EQ(mastery[1], 0u);  // at level 2
  EXPECT_EQ(mastery[2], 1u);  // level 3
  EXPECT_EQ(mastery[4], 1u);  // level 5
  EXPECT_EQ(mastery[5], 2u);  // level 6
  // Six raises from level 1 to 7 at four attribute points each; talent points come at one per
  // raise.
  EXPECT_EQ(p.stats.attributePoints, 24);
  EXPECT_EQ(p.skills.talentPoints, 6u);
}

TEST_F(Experience, AGainAcrossTwoThresholdsRaisesOneLevel) {
  Unit& p = atLevel(1, 0);
  // 2000 is past both 500 and 1500, yet a call raises one level at most. The experience is kept
  // whole, not cut back to the threshold.
  units::addExperience(p, 2000);
  EXPECT_EQ(p.spawn.level, 2);
  EXPECT_EQ(p.stats.experience, 2000u);
}

TEST_F(Experience, TheShrineBonusRaisesTheGain) {
  Unit& p = atLevel(1, 0);
  // 50 is a percentage: a gain of 10 becomes 15.
  p.effects.special[4] = effect(units::kExperienceBonusKind, 50.0f);
  units::addExperience(p, 10);
  EXPECT_EQ(p.stats.experience, 15u);
  // Another kind of buff gives no bonus; halves round up.
  p.effects.special[4] = effect(4, 50.0f);
  units::addExperience(p, 10);
  EXPECT_EQ(p.stats.experience, 25u);
  // The percentage is rounded before it is used: 4.6 becomes 5, 10 x 1.05 = 10.5 rounds to 11, and
  // 25 + 11 = 36. With 4.6 itself the gain would be 10.46 and round to 10.
  p.effects.special[4] = effect(units::kExperienceBonusKind, 4.6f);  // 5 %
  units::addExperience(p, 10);
  EXPECT_EQ(p.stats.experience, 36u);  // 10.5 rounds to 11
}

TEST_F(Experience, AtTheCapEveryGainRefillsWithoutARaise) {
  Unit& p = atLevel(7, 32886);
  for (int gain = 0; gain < 2; ++gain) {
    // Drained before each gain, so the second pass proves that the refill happens again and is not
    // left over from the first.
    p.current.mana = 1.0f;
    units::addExperience(p, 5);
    EXPECT_EQ(p.spawn.level, 7);
    EXPECT_FLOAT_EQ(p.current.mana, 30.0f);
  }
  EXPECT_EQ(p.stats.attributePoints, 0);
  EXPECT_EQ(services_.announcements.size(), 2u);
  EXPECT_EQ(services_.announcements.back(), "Congratulations! You have reached level 7");
}

TEST_F(Experience, SpendingAttributePoints) {
  struct Case {
    int32_t stat;
    int index;  // -1: none raised
  };
  // Valid stats run from 16 to 36 in steps of 4 and map to index (stat - 16) / 4, so 28 raises
  // attribute 3. A value between steps, as 17, or outside the range, as 12, 40 or -4, changes
  // nothing and keeps the point.
  const Case cases[] = {{16, 0}, {20, 1}, {24, 2}, {28, 3}, {32, 4}, {36, 5}, {17, -1}, {40, -1}, {12, -1}, {-4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stat);
    Unit& p = *player_;
    p.stats.attributePoints = 1;
    for (float& a : p.stats.attributes) a = 10.0f;
    units::spendAttributePoint(p, c.stat);
    EXPECT_EQ(p.stats.attributePoints, c.index < 0 ? 1 : 0);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p.stats.attributes[i], i == c.index ? 11.0f : 10.0f);
  }
  // Without points even a valid stat leaves the attribute alone.
  player_->stats.attributePoints = 0;
  units::spendAttributePoint(*player_, 16);
  EXPECT_FLOAT_EQ(player_->stats.attributes[0], 10.0f);
}

TEST_F(Experience, TalentsAndMasteriesNeedPointsAndTheLevel) {
  addSpell(4).minimumLevel = 3;
  Unit& p = *player_;
  // The level compared with the spell's minimum is the current one, so that is what this test
  // changes.
  p.current.level = 2;
  p.skills.talentPoints = 1;
  p.skills.masteryPoints = 1;
  units::spendTalentPoint(p, 4);
  units::spendMasteryPoint(p, 4);
  EXPECT_EQ(p.skills.levels[4], 0u);
  EXPECT_EQ(p.skills.talentPoints, 1u);
  p.current.level = 3;
  units::spendTalentPoint(p, 4);
  units::spendMasteryPoint(p, 4);
  // Talents and masteries raise the same spell level, which makes 2. This third call finds no
  // talent point left and does nothing.
  units::spendTalentPoint(p, 4);
  EXPECT_EQ(p.skills.levels[4], 2u);
  EXPECT_EQ(p.skills.talentPoints, 0u);
  EXPECT_EQ(p.skills.masteryPoints, 0u);
  units::spendTalentPoint(p, 200);  // no such spell
}

}  // namespace

// Attack skills: the messages a use sends, reach and arc by skill, the
// tired player's delay, the weapon-skill table and the attack arc.
#include "units/attack_skills.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/units/inventory_world.h"
#include "tests/units/support/combat_client.h"

namespace {

using units::Unit;
using units_testing::InventoryWorld;

// Puts a command sent without parameters into the same list as the rest, with zeros for its two
// parameters. The 313 case below reads 4 in the first one, so that message must reach the list by
// another call of the base client.
struct SkillClient : units_testing::CombatClient {
  int32_t sendCommand(uint32_t type) override {
    commands.push_back({type, 0, 0});
    return 1;
  }
};

class AttackSkills : public InventoryWorld {
 protected:
  void SetUp() override {
    InventoryWorld::SetUp();
    // The slot holds the address of a fixture member, so TearDown has to clear it before the
    // fixture is destroyed.
    units::setUnitClientSlots(&client_);
  }
  void TearDown() override {
    units::setUnitClientSlots(nullptr);
    InventoryWorld::TearDown();
  }
  // Fills in the fields that decide reach and arc. The range grows by its rate for each level
  // above the first: range 2.0 with rate 1.0 gives 5.0 at level 4. The angle's own rate is left as
  // addSpell set it.
  static database::SpellRecord& spell(int32_t id, int32_t spellType, float range, float rangeRate, float angle) {
    database::SpellRecord& s = addSpell(id);
    s.spellType = spellType;
    s.rangeAndRate[0] = range;
    s.rangeAndRate[1] = rangeRate;
    s.angleAndRate[0] = angle;
    return s;
  }
  SkillClient client_;
};

TEST_F(AttackSkills, EachSkillSendsItsMessage) {
  struct Case {
    int32_t skill;
    uint32_t type;
  };
  for (const Case c : {Case{311, 48}, Case{312, 50}, Case{5, 52}, Case{88, 52}}) {
    // Emptied for each case, so the count of one below speaks for this use alone.
    client_.commands.clear();
    units::requestSkillUse(*player_, c.skill);
    ASSERT_EQ(client_.commands.size(), 1u);
    EXPECT_EQ(client_.commands[0].type, c.type) << c.skill;
  }
  client_.commands.clear();
  // Before a quick slot is chosen, 313 sends nothing and plays interface sound 3 instead.
  units::requestSkillUse(*player_, 313);
  EXPECT_TRUE(client_.commands.empty());
  EXPECT_EQ(count("playUiSound 3"), 1);
  // With a slot chosen the same skill sends message 49, and the slot number travels as its first
  // parameter.
  services_.quick = 4;
  units::requestSkillUse(*player_, 313);
  ASSERT_EQ(client_.commands.size(), 1u);
  EXPECT_EQ(client_.commands[0].type, 49u);
  EXPECT_EQ(client_.commands[0].a, 4);
}

TEST_F(AttackSkills, ReachAndArcBySkill) {
  // These two values come back unchanged for skills 311 and 27, which take the unit's own reach
  // and arc. Skill 312 ignores them and gives a fixed 10.0 and 0.25.
  player_->current.attackReach = 1.5f;
  player_->current.attackArc = 0.8f;
  player_->current.level = 4;
  player_->skills.levels[3] = 2;
  spell(3, 0, 2.0f, 1.0f, 0.5f);  // a talent: by its own level
  spell(4, 2, 2.0f, 1.0f, 0.5f);  // a spell: by the unit's level
  spell(6, 1, 2.0f, 1.0f, 0.5f);  // a mastery has no reach
  // Without a range the spell is unusable, yet its arc is still reported: the table expects false,
  // 0.0 and 0.5.
  spell(7, 2, 0.0f, 0.0f, 0.5f);
  struct Case {
    int32_t skill;
    bool usable;
    float reach;
    float arc;
  };
  // Skill 3 stands at level 2, so it reaches 2.0 + 1.0 x (2 - 1) = 3.0. Skill 4 goes by the unit's
  // level 4 and reaches 2.0 + 1.0 x (4 - 1) = 5.0.
  const Case cases[] = {{311, true, 1.5f, 0.8f}, {27, true, 1.5f, 0.8f},  {312, true, 10.0f, 0.25f},
                        {3, true, 3.0f, 0.5f},   {4, true, 5.0f, 0.5f},   {6, false, 0.0f, 0.0f},
                        {7, false, 0.0f, 0.5f},  {31, false, 0.0f, 0.0f}, {313, false, 0.0f, 0.0f},
                        {50, false, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    // Both start at -1, a value no case expects, so the call has to write them even when it
    // returns false.
    float reach = -1.0f;
    float arc = -1.0f;
    EXPECT_EQ(units::skillRangeAndArc(*player_, c.skill, reach, arc), c.usable);
    EXPECT_FLOAT_EQ(reach, c.reach);
    EXPECT_FLOAT_EQ(arc, c.arc);
  }
}

TEST_F(AttackSkills, TheQuickItemReachesAsFarAsItsShortestSpell) {
  // At unit level 2 these reach 6.0, 3.0 + 1.0 x (2 - 1) = 4.0, and nothing. The shortest usable
  // reach is the second spell's 4.0, while the arc of 0.4 is the first one's: neither the second's
  // zero arc nor the 0.9 of the spell without reach is taken.
  spell(8, 2, 6.0f, 0.0f, 0.4f);
  spell(9, 2, 3.0f, 1.0f, 0.0f);
  spell(10, 2, 0.0f, 0.0f, 0.9f);
  database::UnitTypeRecord& wand = addType(90, 27);
  wand.spell[0] = 8;
  wand.spell[1] = 9;
  wand.spell[2] = 10;
  database::UnitTypeRecord& potion = addType(91, 21);
  potion.spell[0] = 10;
  // The item lies in container 12 and is found as quick slot 0; the potion in container 13 is slot
  // 1.
  Unit& item = carried(20, 27, *player_, 12);
  item.spawn.unitTypeId = 90;
  item.current.level = -1;  // the unit's level counts
  player_->current.level = 2;
  carried(21, 21, *player_, 13).spawn.unitTypeId = 91;
  float reach = 0.0f;
  float arc = 0.0f;
  services_.quick = 0;
  EXPECT_TRUE(units::skillRangeAndArc(*player_, 313, reach, arc));
  EXPECT_FLOAT_EQ(reach, 4.0f);
  EXPECT_FLOAT_EQ(arc, 0.4f);
  services_.quick = 1;
  // The potion's one spell has no range, so no reach is left to choose from.
  EXPECT_FALSE(units::skillRangeAndArc(*player_, 313, reach, arc));
  services_.quick = 2;  // an empty slot
  EXPECT_FALSE(units::skillRangeAndArc(*player_, 313, reach, arc));
}

TEST_F(AttackSkills, ATiredPlayerAttacksSlower) {
  struct Case {
    float stamina;
    float staminaMax;
    bool player;
    float expected;
  };
  // The results fit a straight line from the plain delay at 30 % stamina to three times the delay
  // at none, so 15 % gives twice. A maximum of zero or less brings no penalty, which also keeps it
  // from being used as a divisor.
  const Case cases[] = {{15.0f, 100.0f, true, 2.0f}, {30.0f, 100.0f, true, 1.0f},  {0.0f, 100.0f, true, 3.0f},
                        {80.0f, 100.0f, true, 1.0f}, {15.0f, 100.0f, false, 1.0f}, {5.0f, 0.0f, true, 1.0f},
                        {5.0f, -2.0f, true, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamina / c.staminaMax);
    // With -1 as the player's id the same unit counts as somebody else's, and the penalty falls
    // away.
    services_.player = c.player ? kPlayerId : -1;
    player_->current.attackDelay = 1.0f;
    player_->current.stamina = c.stamina;
    player_->current.staminaMax = c.staminaMax;
    EXPECT_NEAR(units::attackDelay(*player_), c.expected, 1e-5f);
  }
}

TEST_F(AttackSkills, DelaysFollowTheirRates) {
  player_->stats.itemUseDelay = 2.0f;
  // The sum is a percentage taken off: 2.0 x (1 - 0.25) = 1.5. The result is also kept in the
  // unit's current values.
  player_->current.modifierSums[55] = 25.0f;
  EXPECT_FLOAT_EQ(units::itemUseDelay(*player_), 1.5f);
  EXPECT_FLOAT_EQ(player_->current.itemUseDelay, 1.5f);
  addSpell(12).repeatDelay = 4.0f;
  player_->skills.selectedSkill = 12;
  // Half of the spell's 4.0 is taken off here, while stats.recastDelay keeps the full 4.0.
  player_->current.modifierSums[54] = 50.0f;
  EXPECT_FLOAT_EQ(units::recastDelay(*player_), 2.0f);
  EXPECT_FLOAT_EQ(player_->stats.recastDelay, 4.0f);
  // No selected skill, and the three special ones, have no recast delay of their own.
  for (int32_t skill : {-1, 311, 312, 313}) {
    player_->skills.selectedSkill = skill;
    EXPECT_FLOAT_EQ(units::baseRecastDelay(*player_), 0.0f) << skill;
  }
  player_->stats.attackSpeedDelay = 0.25f;
  EXPECT_FLOAT_EQ(units::baseAttackDelay(*player_), 0.25f);
}

TEST_F(AttackSkills, TheWeaponInHandAllowsWeaponSkills) {
  // Rows: skills 9..13 allowed (1) or not (0); skills 0..8 always, 14 never.
  struct Case {
    int32_t weapon;  // a base kind, -1 empty hands
    int32_t damage;
    const char* allowed;
  };
  const Case cases[] = {
      {-1, 1, "00000"}, {-1, 2, "11100"}, {0, 1, "11110"},  {11, 1, "11111"}, {7, 1, "10000"},
      {7, 2, "11100"},  {1, 1, "11000"},  {12, 1, "00000"}, {12, 2, "11100"},
  };
  int32_t id = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.weapon) + "/" + std::to_string(c.damage));
    // Empties the hand, or the weapon of the case before would still count. The new one gets a
    // fresh id because the old unit was not removed.
    player_->containers[6].count = 0;
    if (c.weapon >= 0) carried(id++, c.weapon, *player_, 6);
    player_->current.damageType = c.damage;
    for (int32_t skill = 0; skill <= 8; ++skill) EXPECT_TRUE(units::canUseWeaponSkill(*player_, skill));
    for (int32_t skill = 9; skill <= 13; ++skill) {
      // The first character stands for skill 9, so "11000" allows 9 and 10 and refuses 11 to 13.
      EXPECT_EQ(units::canUseWeaponSkill(*player_, skill), c.allowed[skill - 9] == '1') << skill;
    }
    EXPECT_FALSE(units::canUseWeaponSkill(*player_, 14));
  }
}

TEST_F(AttackSkills, PointsWithinTheArc) {
  Unit& u = make(30, kMonsterKind);
  for (int i = 0; i < 4; ++i) u.worldMatrix.m[i][i] = 1.0f;  // facing +z
  u.spawn.position = {1.0f, 0.0f, 1.0f};
  u.current.attackArc = 1.0f;
  struct Case {
    core::Vector3 point;
    bool within;
  };
  // The angles are measured from spawn.position at x 1, z 1: the second point lies 1 aside and 2
  // ahead, 27 degrees, and the third 2 aside and 1 ahead, 63 degrees. The arc of 1.0 radian is
  // about 57 degrees. The last point is behind the unit, but so near that its direction is not
  // judged.
  const Case cases[] = {{{1.0f, 5.0f, 4.0f}, true},     // ahead, height aside
                        {{2.0f, 0.0f, 3.0f}, true},     // 27 degrees off
                        {{3.0f, 0.0f, 2.0f}, false},    // 63 degrees off
                        {{1.0f, 0.0f, -3.0f}, false},   // behind
                        {{1.05f, 0.0f, 0.95f}, true}};  // too close to tell
  for (const Case& c : cases) EXPECT_EQ(units::withinAttackArc(u, c.point), c.within) << c.point.x << "," << c.point.z;
  // Just short of pi, the arc counts as a full turn and takes in even the point straight behind.
  u.current.attackArc = 3.05f;
  EXPECT_TRUE(units::withinAttackArc(u, {1.0f, 0.0f, -3.0f}));
}

TEST_F(AttackSkills, OnlyAThrowableWeaponFires) {
  EXPECT_FALSE(units::canFireActiveWeapon(*player_));
  Unit& dagger = carried(30, 12, *player_, 6);
  EXPECT_FALSE(units::canFireActiveWeapon(*player_));
  // The weapon's kind is not enough: the same dagger was refused until it had a thrown attack.
  dagger.stats.thrownAttack = {3.0f, 0.0f, 0.0f};
  EXPECT_TRUE(units::canFireActiveWeapon(*player_));
}

}  // namespace

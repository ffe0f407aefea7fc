// The texts of one effect, of an item's effect list and of a spell at a
// level, as tooltips show them.
#include "units/effect_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/utf8.h"
#include "tests/units/stats_world.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/skill_effects.h"

namespace {

using namespace units;

// Builds spell and effect records, asks the unit code for their tooltip text and compares it
// character by character, spaces and line breaks included. SetUp makes spell 50, delivered as a
// bolt with a fire effect and a mana price, and spell 51, delivered on the caster; the cast cases
// refer to both by number. Single effects go through text(), which also checks the returned
// length, while the list and spell-at-a-level tests call their functions directly with buffers of
// their own.
class EffectTexts : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    database::SpellRecord& bolt = addSpell(50);
    bolt.name.assign(u"Firebolt");
    bolt.spellProp = kDeliverBolt;
    database::EffectDefinition fire = definition(kStatLife, -5.0f);
    fire.damageType = kDamageFire;
    bolt.effects.push_back(fire);
    // The price sits beside the fire effect so that the cast cases can show it being left out:
    // their expected text has the fire line and no mana line.
    database::EffectDefinition cost = definition(kStatMana, -3.0f);
    cost.price = true;
    bolt.effects.push_back(cost);
    database::SpellRecord& self = addSpell(51);
    self.name.assign(u"Might");
    self.spellProp = kDeliverSelf;
    self.effects.push_back(definition(kStatStrength, 2.0f));
  }
  static std::string text(int32_t kind, int32_t damage, int32_t spell, float duration, float chance, float magnitude,
                          bool percent) {
    char16_t buffer[512];
    const size_t n = describeEffect(kind, damage, spell, duration, chance, magnitude, percent, buffer, 512);
    // The returned count must equal the length up to the first terminator, so it leaves the
    // terminator out and the text has to be terminated. A mismatch fails the test but still
    // returns the text for comparison.
    EXPECT_EQ(n, std::u16string(buffer).size());
    return platform::utf16ToUtf8(buffer);
  }
};

TEST_F(EffectTexts, EachRuleReadsAsItsFormatGives) {
  // A damage or spell of -1 means the case has none. Regeneration with a duration is shown as its
  // total, 2 x 10 s = 20, and without one as the bare 2. A life change of -12 with a damage kind
  // reads as +12 damage, while kStatDamage keeps its sign, so -4 stays -4.
  const struct {
    const char* name;
    int32_t kind;
    int32_t damage;
    int32_t spell;
    float duration;
    float chance;
    float magnitude;
    bool percent;
    const char* text;
  } cases[] = {
      {"life regeneration over time is a heal", kStatLifeRegen, -1, -1, 10.0f, 1.0f, 2.0f, false, "Heals 20 Life\n"},
      {"stamina regeneration is its total", kStatStaminaRegen, -1, -1, 10.0f, 1.0f, 2.0f, false, "+20  Stamina\n"},
      {"regeneration without a duration stays", kStatLifeRegen, -1, -1, 0.0f, 1.0f, 2.0f, false,
       "+2  Health Regeneration\n"},
      {"heal", kStatLife, -1, -1, 0.0f, 1.0f, 30.0f, false, "Heals 30 Life\n"},
      {"damage names its kind", kStatLife, kDamageFire, -1, 0.0f, 1.0f, -12.0f, false, "+12 Fire Damage \n"},
      {"cast by chance", kStatCast, -1, 50, 0.0f, 0.25f, 0.0f, false,
       "25% chance to cast \nLevel 1 Firebolt\n+5 Fire Damage \n"},
      {"cast for sure", kStatCast, -1, 50, 0.0f, 1.0f, 0.0f, false, "Casts Level 1 Firebolt\n+5 Fire Damage \n"},
      {"a self spell shows only its effects", kStatCast, -1, 51, 0.0f, 0.25f, 0.0f, false, "+2  Strength\n"},
      {"percent", kStatDefensePct, -1, -1, 0.0f, 1.0f, 15.0f, true, "+15% to  Defense\n"},
      {"elemental takes a plural", kStatDamage, kDamageElemental, -1, 0.0f, 1.0f, 4.0f, false,
       "+4 Elemental Damages\n"},
      {"all takes a plural", kStatDamage, kDamageAll, -1, 0.0f, 1.0f, 4.0f, false, "+4 All Damages\n"},
      {"a single kind does not", kStatDamage, kDamageCold, -1, 0.0f, 1.0f, -4.0f, false, "-4 Cold Damage\n"},
      {"magnitude 0 is the name alone", kStatStrength, -1, -1, 0.0f, 1.0f, 0.0f, false, "Strength\n"},
      {"duration in two digits", kStatStrength, -1, -1, 2.5f, 1.0f, 3.0f, false, "+3  Strength for 2.5sec\n"},
      {"a short duration", kStatStrength, -1, -1, 0.25f, 1.0f, 3.0f, false, "+3  Strength for 0.25sec\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(c.kind, c.damage, c.spell, c.duration, c.chance, c.magnitude, c.percent), c.text) << c.name;
  }
}

TEST_F(EffectTexts, ASpellCastingItselfStopsExpanding) {
  database::SpellRecord& loop = addSpell(52);
  loop.name.assign(u"Echo");
  loop.spellProp = kDeliverBolt;
  database::EffectDefinition cast = definition(kStatCast, 0.0f);
  // The spell's only effect casts the spell itself, so the description would never end without a
  // limit on nesting.
  cast.spell = 52;
  loop.effects.push_back(cast);
  const std::string shown = text(kStatCast, -1, 52, 0.0f, 1.0f, 0.0f, false);
  std::string expected;
  // Five lines in all: the effect passed in writes the first and the nested casts write four more
  // before expansion stops.
  for (int i = 0; i < 5; ++i) expected += "Casts Level 1 Echo\n";
  EXPECT_EQ(shown, expected);
}

TEST_F(EffectTexts, AListShowsPercentKindsAsPercentages) {
  core::IdArray list{16};
  // Both effects have magnitude 10 and the list call takes no percent argument, so the percent
  // sign on the first line can come only from the effect's kind.
  int32_t defense = effect(kStatDefensePct, 10.0f);
  int32_t strength = effect(kStatStrength, 10.0f);
  core::appendToIdArray(list, defense);
  core::appendToIdArray(list, strength);
  char16_t buffer[256];
  describeEffectList(list, buffer, 256);
  EXPECT_EQ(platform::utf16ToUtf8(buffer), "+10% to  Defense\n+10  Strength\n");
  // The array's storage is released by hand; it holds effect handles, not the effects themselves.
  core::freeArrayStorage(list);
}

TEST_F(EffectTexts, ASpellAtALevelLeavesOutItsPricesAndFitsTheBuffer) {
  database::SpellRecord& spell = addSpell(53);
  // The third argument is the growth per level above the first: at level 3 this gives 2 + 1.5 x 2
  // = 5, the value expected below.
  spell.effects.push_back(definition(kStatStrength, 2.0f, 1.5f));
  database::EffectDefinition cost = definition(kStatMana, -3.0f);
  cost.price = true;
  spell.effects.push_back(cost);
  spell.effects.push_back(definition(0, 4.0f));  // no kind: nothing shown
  char16_t buffer[64];
  describeSkillEffects(53, 3, buffer, 64);
  EXPECT_EQ(platform::utf16ToUtf8(buffer), "+5  Strength\n");

  // Room for five characters and the terminator. The text is cut in the middle of the word, and
  // the count is of what was written, not of the full length.
  char16_t small[6];
  EXPECT_EQ(describeSkillEffects(53, 3, small, 6), 5u);
  EXPECT_EQ(platform::utf16ToUtf8(small), "+5  S");
  // The buffer still holds the text of the earlier call, so the check after this one proves that
  // an unknown spell empties it and doesn't merely return 0.
  EXPECT_EQ(describeSkillEffects(99, 1, buffer, 64), 0u) << "no spell record";
  EXPECT_EQ(buffer[0], u'\0');
}

}  // namespace

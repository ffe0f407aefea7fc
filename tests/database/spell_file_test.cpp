// Spell files: spell and effect statements, the template with its effects,
// the end-of-spell rules, value-and-rate forms, misplaced effect keywords,
// names of no spell, and syntax errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/dbase.h"
#include "tests/database/database_fixture.h"
#include "tests/database/log_capture.h"

using namespace database;
using database_testing::text;

namespace {

// Feeds small spell files to the database and checks the stored records together with the error
// lines written on the way. loadFile empties the database, writes s.txt and loads it; loadFireBall
// wraps a few statements into one block and hands back its record. The two table-driven tests for
// block contents pair a text with a check on the record and the error lines expected. Mistakes
// inside a block are reported while the load still succeeds, whereas mistakes between blocks fail
// the file, and the tests are divided along that line.
constexpr int32_t kFireBall = 38;
constexpr int32_t kIceBolt = 107;

// Copies three floats into a vector so that a whole triple compares and prints at once; the
// pointer must have at least three floats behind it.
std::vector<float> triple(const float* v) { return {v[0], v[1], v[2]}; }

class SpellFileTest : public database_testing::DatabaseTest {
 protected:
  // The database is freed before the output is cleared, so whatever freeing may write is not
  // counted as part of the load. Records from an earlier load are gone after this call, and
  // pointers to them must not be used again.
  bool loadFile(const std::string& content) {
    db_.freeDatabase();
    clearOutput();
    write("s.txt", content);
    return db_.loadSpellFile(u"s.txt");
  }
  // `body` as the statements of one kFireBall block; null when the file failed.
  const SpellRecord* loadFireBall(const std::string& body) {
    if (!loadFile("spell kFireBall\n{\n" + body + "\n}\n")) return nullptr;
    return db_.spellById(kFireBall);
  }
};

// One body of statements, the check to run on the record it gives, and the number of database
// error lines it should write.
struct SpellCase {
  const char* body;
  std::function<void(const SpellRecord&)> check;
  size_t errorLines;
};

TEST_F(SpellFileTest, SpellStatementsAndTheirValues) {
  const SpellCase cases[] = {
      {"spellType = kTalent; playerClass = kwizard; minimumLevel = 3; spawnCount = 4;",
       [](auto& r) {
         // The class words give unit type ids: kwizard is 137, the id that the unit file gives
         // kPlayerWizard. The unlisted kPaladin in a case below falls back to 136, the warrior,
         // and writes a line.
         EXPECT_EQ(r.spellType, 0);
         EXPECT_EQ(r.playerClass, 137);
         EXPECT_EQ(r.minimumLevel, 3);
         EXPECT_EQ(r.spawnCount, 4);
       },
       0},
      {"spellType = kSpecial;", [](auto& r) { EXPECT_EQ(r.spellType, -1); }, 1},
      {"playerClass = kPaladin;", [](auto& r) { EXPECT_EQ(r.playerClass, 136); }, 1},
      {"name = \"Fire Ball\"; description = Burns;",
       [](auto& r) {
         EXPECT_EQ(text(r.name), "Fire Ball");
         EXPECT_EQ(text(r.description), "Burns");
       },
       0},
      // an exact copy: a leading 0 stays, an empty token leaves none
      {"name = \"0 Ball\"; description = First; description = \"\";",
       [](auto& r) {
         EXPECT_EQ(text(r.name), "0 Ball");
         // The second description does not leave "First" standing: an empty token removes the text
         // that was set before it.
         EXPECT_EQ(r.description.get(), nullptr);
       },
       0},
      {"visualID = kProjectileFireBolt; spellTrigger = kUse; spellProp = kSelf;",
       [](auto& r) {
         EXPECT_EQ(r.visualID, 129);
         EXPECT_EQ(r.spellTrigger, 4);
         EXPECT_EQ(r.spellProp, 0);
       },
       0},
      {"spellTrigger = kSometimes; spellProp = kLob; visualID = kNothing;",
       [](auto& r) {
         // Each of the three unlisted words gives -1 and writes a line of its own, hence three
         // lines.
         EXPECT_EQ(r.spellTrigger, -1);
         EXPECT_EQ(r.spellProp, -1);
         EXPECT_EQ(r.visualID, -1);
       },
       3},
      {"costAndRate = ( 5, 0.5 ); rangeAndRate = ( 20, 1, 2 ); angleAndRate = [ 60, 0 ); durationAndRate = ( 3, 1 );",
       [](auto& r) {
         // The third number is optional and stays 0 when left out. Two is the least: a later test
         // shows that ( 5 ) is a syntax error.
         EXPECT_EQ(triple(r.costAndRate), (std::vector<float>{5, 0.5f, 0}));
         EXPECT_EQ(triple(r.rangeAndRate), (std::vector<float>{20, 1, 2}));
         EXPECT_EQ(triple(r.angleAndRate), (std::vector<float>{60, 0, 0})) << "the opening is not examined";
         EXPECT_EQ(triple(r.durationAndRate), (std::vector<float>{3, 1, 0}));
       },
       0},
      {"castingTime = 0.6; repeatDelay = 2; attackRating = 15.5; pricemodpercent = 1.25;",
       [](auto& r) {
         EXPECT_FLOAT_EQ(r.castingTime, 0.6f);
         EXPECT_EQ(r.repeatDelay, 2.0f);
         EXPECT_EQ(r.attackRating, 15.5f);
         EXPECT_EQ(r.pricemodpercent, 1.25f);
       },
       0},
      // the end-of-spell rules
      {"spellProp = kBolt;",
       [](auto& r) {
         // A kBolt spell with no range and no class is given ( 5, 0.5, 0 ) when its block closes,
         // and a line reports it.
         EXPECT_EQ(triple(r.rangeAndRate), (std::vector<float>{5, 0.5f, 0}));
       },
       1},
      {"spellProp = kBoltCloud; rangeAndRate = ( 0, 1 );",
       [](auto& r) {
         // A first number of 0 is not enough to count as missing: the 1 in second place keeps ( 0,
         // 1 ) as it was written.
         EXPECT_EQ(triple(r.rangeAndRate), (std::vector<float>{0, 1, 0}));
       },
       0},
      {"spellProp = kBoltFlash; playerClass = krogue;",
       [](auto& r) {
         EXPECT_EQ(triple(r.rangeAndRate), (std::vector<float>{0, 0, 0}));
       },
       0},
      {"spellProp = kBolt; playerClass = kcleric;",
       [](auto& r) {
         // The same spellProp as in the case that was given a range, but with a player class the
         // zeros stay and no line is written. The class is named after spellProp, so the rule
         // cannot be applied while spellProp is being read; it has to wait for the end of the
         // block.
         EXPECT_EQ(triple(r.rangeAndRate), (std::vector<float>{0, 0, 0}));
       },
       0},
      {"spellProp = kCloud;",
       [](auto& r) {
         // kCloud is held to a duration, not to a range: only the duration is filled in, and the
         // range stays at zeros without a second line.
         EXPECT_EQ(triple(r.durationAndRate), (std::vector<float>{5, 0.5f, 0}));
         EXPECT_EQ(triple(r.rangeAndRate), (std::vector<float>{0, 0, 0}));
       },
       1},
      {"spellProp = kMine; durationAndRate = ( 0, 0, 7 );",
       [](auto& r) {
         // The third number does not count towards having a duration: ( 0, 0, 7 ) is still taken
         // as missing, and the 7 is overwritten too.
         EXPECT_EQ(triple(r.durationAndRate), (std::vector<float>{5, 0.5f, 0}));
       },
       1},
      {"spellProp = kBomb; playerClass = kwizard; durationAndRate = ( 2, 0 );",
       [](auto& r) {
         EXPECT_EQ(triple(r.durationAndRate), (std::vector<float>{2, 0, 0}));
       },
       0},
  };
  for (const SpellCase& c : cases) {
    SCOPED_TRACE(c.body);
    const SpellRecord* r = loadFireBall(c.body);
    // The check below dereferences the record, so a null has to stop here. This also ends the
    // whole test, and the cases after it do not run.
    ASSERT_NE(r, nullptr) << testing::PrintToString(errorLines());
    EXPECT_EQ(r->id, kFireBall);
    c.check(*r);
    const std::vector<std::string> errors = errorLines();
    EXPECT_EQ(errors.size(), c.errorLines) << testing::PrintToString(errors);
    // The number in brackets is not pinned down for these lines; only their shape and count are.
    for (const std::string& line : errors) EXPECT_TRUE(database_testing::isDatabaseErrorLine(line)) << line;
  }
}

TEST_F(SpellFileTest, EffectBlocksStartFromTheirDefaultsAndAppendInOrder) {
  const SpellRecord* r = loadFireBall(
      "effect { effectType = kDamage; }\n"
      "effect\n{\n effectUsage = kWeHit; damageType = kFire; spell = kIceBolt;\n"
      " valueAndRate = ( 10, 3, 1 ); durationAndRate = ( 2, 0.5 ); chance = 0.25; permanent = true; price = TRUE;\n}\n"
      "effect { effectType = kNothing; effectUsage = kNever; damageType = kAcid; permanent = yes; spell = kNoSpell; "
      "}\n");
  ASSERT_NE(r, nullptr) << testing::PrintToString(errorLines());
  ASSERT_EQ(r->effects.size(), 3u);
  const EffectDefinition& only = r->effects[0];
  EXPECT_EQ(only.effectType, 37);
  EXPECT_EQ(only.effectUsage, 0);
  EXPECT_EQ(only.damageType, -1);
  EXPECT_EQ(only.spell, -1);
  EXPECT_EQ(only.chance, 1.0f);
  EXPECT_FALSE(only.permanent);
  const EffectDefinition& full = r->effects[1];
  // This block names no effectType and has -1, although the block before it set 37: each effect
  // starts from the defaults, not from its predecessor.
  EXPECT_EQ(full.effectType, -1);
  EXPECT_EQ(full.effectUsage, 4);
  EXPECT_EQ(full.damageType, 7);
  EXPECT_EQ(full.spell, kIceBolt);
  EXPECT_EQ(triple(full.valueAndRate), (std::vector<float>{10, 3, 1}));
  EXPECT_EQ(triple(full.durationAndRate), (std::vector<float>{2, 0.5f, 0}));
  EXPECT_EQ(full.chance, 0.25f);
  EXPECT_TRUE(full.permanent);
  EXPECT_TRUE(full.price);
  // Unlisted words: the stat kind and spell id quietly give -1; usage -1,
  // damage kind 0 and a malformed boolean false, each with a line.
  const EffectDefinition& unlisted = r->effects[2];
  EXPECT_EQ(unlisted.effectType, -1);
  EXPECT_EQ(unlisted.effectUsage, -1);
  // Neither this 0 nor the usage of -1 above is the field's default, which are -1 and 0. The
  // values therefore come from converting the unlisted words and not from statements that were
  // passed over.
  EXPECT_EQ(unlisted.damageType, 0);
  EXPECT_FALSE(unlisted.permanent);
  EXPECT_EQ(unlisted.spell, -1);
  EXPECT_EQ(errorLines().size(), 3u) << testing::PrintToString(errorLines());
}

TEST_F(SpellFileTest, TheTemplateGivesEverySpellItsFieldsAndEffectsFirst) {
  ASSERT_TRUE(
      loadFile("base { minimumLevel = 3; name = Base; effect { effectType = kLife; } }\n"
               "spell kFireBall { effect { effectType = kDamage; } }\n"
               "spell kIceBolt { name = \"Ice Bolt\"; }\n"
               "base { playerClass = kwizard; }\n"
               "spell kIceCloud { }\n"));
  const SpellRecord* fire = db_.spellById(kFireBall);
  const SpellRecord* ice = db_.spellById(kIceBolt);
  // 109 is the id of kIceCloud.
  const SpellRecord* cloud = db_.spellById(109);
  ASSERT_TRUE(fire && ice && cloud);
  EXPECT_EQ(fire->minimumLevel, 3);
  // The record starts as a copy of the template, effects included, and the block's own effect is
  // appended: one and one make two.
  ASSERT_EQ(fire->effects.size(), 2u);
  EXPECT_EQ(fire->effects[0].effectType, 18) << "the template's effect comes first";
  EXPECT_EQ(fire->effects[1].effectType, 37);
  EXPECT_EQ(text(fire->name), "Base");
  EXPECT_NE(fire->name.get(), cloud->name.get()) << "texts are copies";
  EXPECT_EQ(text(ice->name), "Ice Bolt");
  EXPECT_EQ(ice->effects.size(), 1u);
  // The second base block comes after kIceBolt in the file, so its class reaches only kIceCloud.
  EXPECT_EQ(ice->playerClass, -1);
  EXPECT_EQ(cloud->playerClass, 137);
  // The second base block adds to the template and does not restart it, so the effect from the
  // first one is still there.
  EXPECT_EQ(cloud->effects.size(), 1u);
  // A second file starts from the defaults.
  write("t.txt", "spell kInferno { }\n");
  // Called directly, because loadFile would free the database and with it the spells of the first
  // file.
  ASSERT_TRUE(db_.loadSpellFile(u"t.txt"));
  // 40 is kInferno. Its level is 0 and not 3, so the template of the first file was not carried
  // over.
  EXPECT_EQ(db_.spellById(40)->minimumLevel, 0);
  EXPECT_TRUE(db_.spellById(40)->effects.empty());
  EXPECT_NE(db_.spellById(kFireBall), nullptr) << "loading a file adds to the table";
}

TEST_F(SpellFileTest, ASecondBlockOfTheSameNameReplacesTheFirst) {
  // Names compare without regard to case, so both blocks lead to the same id. The effect of the
  // first block must not survive, which shows a replacement and not a merge.
  ASSERT_TRUE(loadFile("spell kFireBall { name = First; effect { } }\nspell KFIREBALL { name = Second; }\n"));
  EXPECT_EQ(text(db_.spellById(kFireBall)->name), "Second");
  EXPECT_TRUE(db_.spellById(kFireBall)->effects.empty());
}

TEST_F(SpellFileTest, ABlockNamingNoSpellIsReportedAndSkipped) {
  // The lost block holds an effect with braces of its own. Skipping has to pair the braces:
  // stopping at the first "}" would leave the outer one between blocks, where a stray token fails
  // the file.
  ASSERT_TRUE(
      loadFile("spell kNoSuchSpell\n{ name = Lost; effect { effectType = kDamage; } }\n"
               "spell kNone { name = Nothing; }\n"
               "spell kFireBall { name = Kept; }\n"));
  EXPECT_EQ(errorLines(), (std::vector<std::string>{"Dbase(2207): error - s.txt(1) 'kNoSuchSpell'",
                                                    "Dbase(2207): error - s.txt(3) 'kNone'"}));
  uint32_t stored = 0;
  // The table can have null slots, so count alone would not do; each comparison adds 1 for a slot
  // that holds a record.
  for (uint32_t i = 0; i < db_.spells.count; ++i) stored += db_.spells.items[i] != nullptr;
  EXPECT_EQ(stored, 1u);
  EXPECT_EQ(text(db_.spellById(kFireBall)->name), "Kept");
  // The ids on either side of the range give null.
  EXPECT_EQ(db_.spellById(-1), nullptr);
  EXPECT_EQ(db_.spellById(kSpellIdCount), nullptr);
}

TEST_F(SpellFileTest, AnEffectKeywordOutsideItsBlockIsReportedAndSkippedToItsSemicolon) {
  ASSERT_TRUE(
      loadFile("spell kFireBall\n{\n chance = 0.5 0.6;\n name = After;\n"
               " effect { effect = { nested }; effectType = kDamage; }\n}\n"
               "spell kIceBolt { name = Later; }\n"));
  // The second report shows that effect counts as misplaced inside an effect block too. Skipping
  // runs to the semicolon, so the "}" in { nested } does not close the effect, and the effectType
  // after it is still read.
  EXPECT_EQ(errorLines(), (std::vector<std::string>{"Dbase(2204): error - s.txt(3) 'chance'",
                                                    "Dbase(2204): error - s.txt(5) 'effect'"}));
  const SpellRecord* fire = db_.spellById(kFireBall);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(text(fire->name), "After");
  ASSERT_EQ(fire->effects.size(), 1u);
  EXPECT_EQ(fire->effects[0].effectType, 37);
  // The skipped 0.5 was not kept for a later effect; chance still has its default.
  EXPECT_EQ(fire->effects[0].chance, 1.0f);
  ASSERT_NE(db_.spellById(kIceBolt), nullptr) << "the spells after it still load";
  EXPECT_EQ(text(db_.spellById(kIceBolt)->name), "Later");
}

TEST_F(SpellFileTest, TheEndOfTheFileInsideABlockKeepsWhatWasSet) {
  ASSERT_TRUE(loadFile("spell kFireBall { spellProp = kBolt; name = Cut; effect { effectType = kDamage;"));
  const SpellRecord* fire = db_.spellById(kFireBall);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(text(fire->name), "Cut");
  // An effect joins the spell's list only when its "}" is read.
  EXPECT_TRUE(fire->effects.empty()) << "an effect cut off adds nothing";
  // With the closing "}" this kBolt spell would have been given ( 5, 0.5, 0 ).
  EXPECT_EQ(triple(fire->rangeAndRate), (std::vector<float>{0, 0, 0})) << "no end-of-spell rules";
  EXPECT_TRUE(errorLines().empty());
  // This load frees the record that fire points to, so the next line looks the spell up again. The
  // 4 is there although the list never closed, because each number is stored as it is read.
  EXPECT_TRUE(loadFile("spell kFireBall { costAndRate = ( 4, "));
  EXPECT_EQ(db_.spellById(kFireBall)->costAndRate[0], 4.0f);
  EXPECT_TRUE(loadFile("spell kFireBall { effect"));
}

TEST_F(SpellFileTest, SyntaxErrorsInsideABlockAreReportedAndTheRestOfTheFileLoads) {
  // Each block sits between two good spells (line 1 and the last line).
  struct Case {
    const char* block;
    // The complete lines in order. One mistake can give several, since the spell block reports
    // each token that cannot start a statement: colour = red; gives one line each for colour, =
    // and red, while ";" passes quietly as an empty statement. In ( 5, 1, 2, 3 ) the comma after
    // the third number is reported where ")" was due, then the 3 and the ")" in turn.
    std::vector<std::string> lines;
    std::function<void(const SpellRecord&)> check;
  } cases[] = {
      {"spell kFireBall {\n costAndRate = ( 5 );\n name = Kept;\n}\n",
       {"Dbase(2203): error - s.txt(3) ')'"},
       [](auto& r) {
         // The number before the error stays stored, and reading goes on with the statement after
         // it.
         EXPECT_EQ(r.costAndRate[0], 5.0f);
         EXPECT_EQ(text(r.name), "Kept");
       }},
      {"spell kFireBall {\n effect { effectType = kLife; }\n effect { effectType = kDamage }\n"
       " effect { effectType = kMana; }\n name = Kept;\n}\n",
       {"Dbase(2202): error - s.txt(4) '}'"},
       [](auto& r) {
         // Three effects are written and two remain. The "}" reported for the missing semicolon
         // also closes the failed effect, so the kMana effect after it is read as usual.
         ASSERT_EQ(r.effects.size(), 2u) << "the failed effect is dropped";
         EXPECT_EQ(r.effects[0].effectType, 18);
         EXPECT_EQ(r.effects[1].effectType, 28);
         EXPECT_EQ(text(r.name), "Kept");
       }},
      // a statement the effect block does not know drops the effect up to its "}"
      {"spell kFireBall {\n effect { name = A; chance = 0.5; }\n name = Kept;\n}\n",
       {"Dbase(2202): error - s.txt(3) 'name'"},
       [](auto& r) {
         EXPECT_TRUE(r.effects.empty());
         EXPECT_EQ(text(r.name), "Kept");
       }},
      // a forgotten ";" before the "}": the block still ends there
      {"spell kFireBall {\n spellProp = kBolt;\n name = A\n}\n",
       {"Dbase(2201): error - s.txt(5) '}'", "Dbase(2205): error - "},
       [](auto& r) {
         // The name is stored before its semicolon is asked for, so A is kept although the
         // statement is incomplete.
         EXPECT_EQ(text(r.name), "A");
         EXPECT_EQ(r.rangeAndRate[0], 5.0f) << "the end-of-spell rules ran";
       }},
      // the spell block goes on at the token after the error
      {"spell kFireBall {\n colour = red;\n name A;\n description = Kept;\n}\n",
       {"Dbase(2201): error - s.txt(3) 'colour'", "Dbase(2201): error - s.txt(3) '='",
        "Dbase(2201): error - s.txt(3) 'red'", "Dbase(2201): error - s.txt(4) 'A'"},
       [](auto& r) { EXPECT_EQ(text(r.description), "Kept"); }},
      {"spell kFireBall {\n costAndRate = ( 5, 1, 2, 3 );\n name = Kept;\n}\n",
       {"Dbase(2203): error - s.txt(3) ','", "Dbase(2201): error - s.txt(3) '3'", "Dbase(2201): error - s.txt(3) ')'"},
       [](auto& r) { EXPECT_EQ(text(r.name), "Kept"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_TRUE(
        loadFile(std::string("spell kIceBolt { name = Before; }\n") + c.block + "spell kInferno { name = After; }\n"));
    EXPECT_EQ(errorLines(), c.lines);
    const SpellRecord* fire = db_.spellById(kFireBall);
    ASSERT_NE(fire, nullptr);
    c.check(*fire);
    ASSERT_TRUE(db_.spellById(kIceBolt) && db_.spellById(40));
    EXPECT_EQ(text(db_.spellById(kIceBolt)->name), "Before");
    EXPECT_EQ(text(db_.spellById(40)->name), "After");
  }

  // A block cut off after such an error at the end of the file.
  EXPECT_TRUE(loadFile("spell kIceBolt { name = Before; }\nspell kFireBall {\n name = A }"));
  // One line only: reaching the end of the file right after the reported "}" adds no line of its
  // own.
  EXPECT_EQ(errorLines(), std::vector<std::string>{"Dbase(2201): error - s.txt(3) '}'"});
  ASSERT_NE(db_.spellById(kFireBall), nullptr);
  EXPECT_EQ(text(db_.spellById(kFireBall)->name), "A");
  EXPECT_EQ(text(db_.spellById(kIceBolt)->name), "Before");
}

TEST_F(SpellFileTest, SyntaxErrorsBetweenBlocksWriteTheParseLineAndFailTheFile) {
  struct Case {
    const char* content;
    const char* line;
  } cases[] = {
      {"spell {\n}\n", "Dbase(2200): error - s.txt(1) '{'"},
      {"spell kFireBall name = A;\n", "Dbase(2200): error - s.txt(1) 'name'"},
      {"unit kPlayerWarrior { }\n", "Dbase(2200): error - s.txt(1) 'unit'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Between blocks there is nothing to resume from, so the load returns false. The line names
    // the token found where something else was due, such as "{" in place of a spell's name.
    EXPECT_FALSE(loadFile(c.content));
    EXPECT_EQ(errorLines(), std::vector<std::string>{c.line});
  }
}

TEST_F(SpellFileTest, KeywordTableHoldsThirtyFiveWordsInItsOrder) {
  const auto table = spellFileKeywords();
  ASSERT_EQ(table.size(), 35u);
  EXPECT_EQ(platform::utf16ToUtf8(table[9].word), "spell");
  EXPECT_EQ(platform::utf16ToUtf8(table[20].word), "attackRating");
  // The position in the table and the id are not the same thing: entry 20 carries id 22, while
  // entry 34 carries 34 again. Code that needs the id must read it from the entry.
  EXPECT_EQ(table[20].id, 22u);
  EXPECT_EQ(platform::utf16ToUtf8(table[34].word), "pricemodpercent");
  EXPECT_EQ(table[34].id, 34u);
}

}  // namespace

namespace {

TEST_F(SpellFileTest, EffectDefinitionsAreCheckedAndKeptMended) {
  const SpellRecord* r = loadFireBall(
      "effect { effectType = kDamage; valueAndRate = ( 4, 0, 0 ); }\n"
      "effect { effectType = kDamage; chance = -0.5; }\n"
      "effect { effectType = kDamagePct; valueAndRate = ( 0.5, 0, 0 ); }\n");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->effects.size(), 3u);
  // A chance below 0 is replaced, -0.5 becoming 0.05. The plain kDamage effect before it passes
  // without a line.
  EXPECT_FLOAT_EQ(r->effects[1].chance, 0.05f);
  // This one is reported but left alone: a percentage of 0.5 is below 1, yet the record keeps the
  // 0.5.
  EXPECT_FLOAT_EQ(r->effects[2].valueAndRate[0], 0.5f);
  // Effects are counted from 0 in these lines, so "effect 1" is the second block of the spell.
  EXPECT_EQ(errorLines(),
            (std::vector<std::string>{"Dbase(2209): error - spell 38 effect 1: chance below 0, set to 0.05",
                                      "Dbase(2209): error - spell 38 effect 2: percentage below 1"}));
}

}  // namespace

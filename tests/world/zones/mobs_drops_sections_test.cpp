// The mobs and drops sections: checked word by word, read past their
// errors to the next ";", and nothing of them kept.
#include "world/zones/mobs_drops_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/zones/zone_world.h"

namespace {

using Lines = std::vector<std::string>;

// Each section sits on one line, so the messages expected here begin with "1:". An empty errors
// list means the section must be read in silence.
struct Case {
  const char* section;  // on line 1; a room section follows on line 2
  Lines errors;
};

class MobsAndDrops : public world_testing::ZoneStatementTest {
 protected:
  // Each section is read to its end: the room after it is read by the top level.
  void expectSections(const Case* cases, size_t count) {
    // restart() comes before each load because errors() is compared whole, and a message left from
    // the case before would break the match.
    for (size_t k = 0; k < count; ++k) {
      SCOPED_TRACE(cases[k].section);
      restart();
      world::DungeonDefinition& zone = load(std::string(cases[k].section) + "\nroom \"hall\" house GENERAL { }\n");
      EXPECT_EQ(errors(), cases[k].errors);
      EXPECT_EQ(zone.roomDefinitions.count, 1u);
    }
  }
};

TEST_F(MobsAndDrops, MobsEntriesAreCheckedAndReadPastTheirErrors) {
  // A token that breaks an entry gets its own message, then each token up to the ";" gets
  // "expected ';'". With the "(" missing, "kSkeleton" takes the first message and ",", "0.5" and
  // ")" the other three. Where the ";" itself is the wrong token, as after leader, it also ends
  // the skipping, so one message is all. Unit names match without regard to case, and a lone ";"
  // is accepted.
  const Case cases[] = {
      {"mobs { grunt ( \"kSkeleton\" , 0.5 ) ; boss ( \"KGOLEM\" , 1 ) ; ; }", {}},
      {"mobs { grunt ( \"kSkeleton\" , 1.5 ) ; insect ( \"kGolem\" , 0 ) ; }",
       {"1: 1.500000 is outside range [0,1]", "1: 0.000000 is outside range [0,1]"}},
      {"mobs grunt ( \"kSkeleton\" , 0.5 ) ; }", {"1: expected '{' to open mobs section"}},
      {"mobs { grunt \"kSkeleton\" , 0.5 ) ; vermin ( \"kSkeleton\" , 0.5 ) ; }",
       {"1: expected '('", "1: expected ';'", "1: expected ';'", "1: expected ';'"}},
      {"mobs { leader ( \"kSkeleton\" , 0.5 ; sergeant ( \"kSkeleton\" , 0.5 ) ; }", {"1: expected ')'"}},
      {"mobs { AnkleBiter ( 5 , 0.5 ) ; }",
       {"1: expected unit name", "1: expected ';'", "1: expected ';'", "1: expected ';'"}},
      {"mobs { grunt ( \"kSkeleton\" 0.5 ) ; }", {"1: expected ','", "1: expected ';'"}},
      {"mobs { grunt ( \"kSkeleton\" , heavy ) ; }", {"1: expected number", "1: expected ';'"}},
      {"mobs { captain ( \"kSkeleton\" ) ; }",
       {"1: invalid line", "1: expected ';'", "1: expected ';'", "1: expected ';'"}},
      {"mobs { grunt ( \"kSkeleton\" , 0.5 ) grunt ; }", {"1: expected ';'"}},
  };
  expectSections(cases, std::size(cases));
}

TEST_F(MobsAndDrops, AnUnknownUnitEndsTheMobsSection) {
  // expectSections would not fit here, since the section does not reach its own end. An unknown
  // name gives up the whole section, while a token that is no name at all costs just its entry.
  load("mobs { grunt ( \"kDragon\" , 0.5 ) ; }\nroom \"hall\" house GENERAL { }\n");
  const Lines all = errors();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0], "1: invalid unit 'kDragon'");
  EXPECT_EQ(all[1], "1: invalid line") << "the rest of the section is read by the top level";
}

TEST_F(MobsAndDrops, DropTablesCheckTheirPercentAndLevels) {
  // A plain level must lie in 1 to 100, and an offset after "playerlevel +" in 1 to 10000, so 100
  // passes while 101, 10001 and both zeros are reported. An unknown word such as depth takes
  // "invalid line", and its "=" and "2" take "expected ';'" each.
  const Case cases[] = {
      {"drops { weapons { percent = 0.3 ; maxlevel = playerlevel + 20 ; minlevel = 5 ; ; } coin { } ; }", {}},
      {"drops { magic { minlevel = 101 ; maxlevel = 0 ; minlevel = 100 ; } }",
       {"1: level is more than 100", "1: level is less than 1"}},
      {"drops { potions { maxlevel = playerlevel + 10001 ; minlevel = playerlevel + 0 ; } }",
       {"1: level is more than 10000", "1: level is less than 1"}},
      {"drops { treasure { percent = 1.5 ; percent = 0 ; percent = 1 ; } }",
       {"1: '1.5' must be between (0, 1]", "1: '0' must be between (0, 1]"}},
      {"drops { traps { minlevel = playerlevel 5 ; } }", {"1: expected '+'"}},
      {"drops { shrines { percent 0.5 ; depth = 2 ; maxlevel = high ; } }",
       {"1: invalid line", "1: invalid line", "1: expected ';'", "1: expected ';'", "1: invalid line"}},
      {"drops { clothing { percent = 0.5 minlevel ; } }", {"1: expected ';'"}},
      {"drops weapons { percent = 1 ; } }", {"1: expected '{' to open mobs section"}},
      {"drops { gems { } ; coin { } }", {"1: invalid line", "1: expected ';'", "1: expected ';'"}},
      {"drops { coin percent ; weapons { } }", {"1: expected '{'"}},
  };
  expectSections(cases, std::size(cases));
}

TEST_F(MobsAndDrops, TheEndOfTheFileInsideASectionEndsItAndTheFileLoads) {
  // The texts stop after a keyword, an open brace, a comma, an "=" and a "+". Each loop that waits
  // for a ";" or "}" has to stop at the end of the file too, or the load would never return.
  expectCutFilesLoad({"mobs { grunt ( \"kSkeleton\" ,", "mobs",
                      "drops { coin { percent =", "drops { weapons { maxlevel = playerlevel +", "drops {"});
}

}  // namespace

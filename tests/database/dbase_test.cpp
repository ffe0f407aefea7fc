// The database as a whole: the two list files and their line rules, loose
// and packed, the failure texts, the lookups by id, name and category, and
// the sample data set of the game folder.
#include "database/dbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "tests/database/database_fixture.h"
#include "tests/database/log_capture.h"
#include "tests/support/child_process.h"
#include "tools/tmbpack/tmb_writer.h"

using namespace database;
using database_testing::text;

namespace {

// Builds small list and data files in the test's own game folder, runs a whole load over them and
// checks the stored records, the log lines and the message boxes. A load starts from
// directory.txt, which names the unit files, goes on to spells.txt, which names the spell files,
// and stops at the first failure. Records are then read through the lookups, or straight from the
// id tables and the lists by category. Log lines and boxes pile up during a test, so clearOutput
// must come before a step whose output is compared exactly.
class DbaseTest : public database_testing::DatabaseTest {
 protected:
  // A database of three unit types and one spell, loaded.
  void loadSmallDatabase() {
    // The two list files have fixed names, while the files they name are free: the spell data here
    // is called spells.txt.data only because spells.txt is already the list.
    write("directory.txt", "units.txt\n");
    // The tests lean on the gaps and the order of these records. kGold has no engine name, so name
    // lookups must pass it over, and kPotionStamina repeats the name of kPotionHealth in another
    // case. The potions stand in the order 71, 73, 72, which keeps load order and id order apart.
    write("units.txt",
          "unit kPlayerWarrior { baseunittype = kPlayer; sorttype = kSortPlayer; engineName = Warrior;"
          " visual = \"warrior.vis\"; brokenvisual = \"warrior-dead.vis\"; }\n"
          "unit kPotionHealth { baseunittype = kPotionHealth; sorttype = kSortPotion; engineName = \"Red Potion\"; }\n"
          "unit kPotionMana { sorttype = kSortPotion; engineName = \"Blue Potion\"; }\n"
          "unit kGold { sorttype = kSortCoin; }\n"
          "unit kPotionStamina { baseunittype = kPotionStamina; sorttype = kSortPotion; engineName = \"red potion\"; "
          "}\n");
    write("spells.txt", "spells.txt.data\n");
    write("spells.txt.data", "spell kFireBall { name = \"Fire Ball\"; rangeAndRate = ( 10, 1 ); }\n");
    ASSERT_TRUE(db_.loadDatabase()) << testing::PrintToString(errorLines()) << testing::PrintToString(boxes());
    // A successful load logs a summary line of its own; dropping the output here lets a test look
    // at what its own calls produce.
    clearOutput();
  }
};

TEST_F(DbaseTest, ListFilesSkipBlankAndCommentLinesAndTrimNames) {
  // The list holds a comment at the line start, a comment after blanks, a line of blanks, an empty
  // line, a name with blanks on both sides and a carriage return, and a name ended by the end of
  // the file. Only the last two may count as files.
  write("directory.txt",
        "// unit files\n"
        "   // a comment after blanks\n"
        " \t \n"
        "\n"
        "  units one.txt \t\r\n"
        "units-two.txt");  // the last line has no line end
  write("units one.txt", "unit kPlayerWarrior { }\n");
  write("units-two.txt", "unit kPlayerWizard { }\n");
  write("spells.txt", "\t// none yet\n");
  ASSERT_TRUE(db_.loadDatabase()) << testing::PrintToString(boxes());
  // Id 136 is kPlayerWarrior, which only "units one.txt" defines, so finding it proves that the
  // name was trimmed at its ends and not split at the inner blank.
  EXPECT_NE(db_.unitTypeById(136), nullptr) << "inner blanks belong to the name";
  EXPECT_NE(db_.unitTypeById(137), nullptr);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  // The counts in the summary line show that skipped lines are not taken for files: six lines in
  // directory.txt give 2 files, and the lone comment in spells.txt gives 0.
  const std::vector<std::string> log = lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Database loaded: 2 unit types from 2 files, 0 spells from 0 files"),
            log.end())
      << testing::PrintToString(log);
}

TEST_F(DbaseTest, ListsAndFilesLoadFromTheArchiveWithTheirCarriageReturns) {
  std::string error;
  // Lines end in carriage return and line feed in the lists and inside the blocks alike, so both
  // the list reader and the block parser have to treat the carriage return as a blank. A name that
  // kept it would match no archive entry.
  ASSERT_TRUE(tmbpack::writeArchive(gameFolder + "/database.tmb",
                                    {{u"directory.txt", "// packed\r\nunits.txt \r\n\r\n"},
                                     {u"units.txt", "unit kGold\r\n{\r\n  count = 5;\r\n}\r\n"},
                                     {u"spells.txt", "spells-a.txt\t\r\n"},
                                     {u"spells-a.txt", "spell kFireBall\r\n{\r\n name = \"Fire\";\r\n}\r\n"}},
                                    tmbpack::kDefaultEpoch, &error))
      << error;
  write("directory.txt", "no-such-file.txt\n");  // passed over: only the archive is read
  // The archive has to be written before this call, which opens it. The loose directory.txt names
  // a file that exists nowhere, so reading it in place of the packed one would make the load fail.
  ASSERT_TRUE(files().openArchives());
  core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
  ASSERT_TRUE(db_.loadDatabase()) << testing::PrintToString(boxes());
  // Id 119 is kGold. Its count of 5 comes from a line inside the block that itself ends in a
  // carriage return.
  EXPECT_EQ(db_.unitTypeById(119)->count, 5);
  EXPECT_EQ(text(db_.spellById(38)->name), "Fire");
}

TEST_F(DbaseTest, AnEmptyDirectoryLoadsNoUnitTypesAndGoesOnToTheSpells) {
  // An empty list is a valid one, in contrast to a missing directory.txt, which ends the load with
  // error 2001.
  write("directory.txt", "");
  write("spells.txt", "spells-a.txt\n");
  write("spells-a.txt", "spell kFireBall { }\n");
  ASSERT_TRUE(db_.loadDatabase());
  // Slots may exist without records, so the test looks for null in each slot and does not expect a
  // count of 0.
  for (uint32_t i = 0; i < db_.unitTypes.count; ++i) EXPECT_EQ(db_.unitTypes.items[i], nullptr);
  EXPECT_NE(db_.spellById(38), nullptr);
}

// Boxes and error lines are compared whole and in order, inner cause first. A syntax error in
// units.txt logs 2101 with file, line and word, and then the loader adds 2002 for the file it gave
// up. The loader's own numbers tell the stage: 2001 for directory.txt, 2002 for a listed unit
// file, 2003 for spells.txt and 2004 for a listed spell file.
TEST_F(DbaseTest, EveryFailureEndsTheLoadWithItsText) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> boxes;
    std::vector<std::string> errors;
  } cases[] = {
      {"no directory.txt",
       {},
       {"Error - unable to open database file <GAME/database/directory.txt>",
        "Error - missing database directory file"},
       {"Dbase(2001): error - "}},
      {"a listed unit file missing",
       {{"directory.txt", "units.txt\nmore.txt\n"}, {"units.txt", "unit kGold { }\n"}, {"spells.txt", ""}},
       {"Error - unable to open database file <GAME/database/more.txt>", "Failed to load database file 'more.txt"},
       {"Dbase(2002): error - "}},
      {"a unit file with a syntax error",
       {{"directory.txt", "units.txt\n"}, {"units.txt", "unit kGold { count 5; }\n"}, {"spells.txt", ""}},
       {"Failed to load database file 'units.txt"},
       {"Dbase(2101): error - units.txt(1) '5'", "Dbase(2002): error - "}},
      {"a unit name outside the list",
       {{"directory.txt", "units.txt\n"}, {"units.txt", "unit kGoldBar { }\n"}, {"spells.txt", ""}},
       {"Error - failed to load database file 'units.txt'", "Failed to load database file 'units.txt"},
       {"Dbase(1101): error - ", "invalid dbid", "Dbase(2100): error - units.txt(1) 'kGoldBar'",
        "Dbase(2002): error - "}},
      {"no spells.txt: a line, and only the opener's box",
       {{"directory.txt", "units.txt\n"}, {"units.txt", "unit kGold { }\n"}},
       {"Error - unable to open database file <GAME/database/spells.txt>"},
       {"Dbase(2003): error - "}},
      {"a listed spell file missing",
       {{"directory.txt", ""}, {"spells.txt", "magic.txt\n"}},
       {"Error - unable to open database file <GAME/database/magic.txt>", "Failed to load spell file 'magic.txt"},
       {"Dbase(2004): error - "}},
      {"a spell file with a syntax error between its blocks",
       {{"directory.txt", ""}, {"spells.txt", "magic.txt\n"}, {"magic.txt", "spell kFireBall { } oops\n"}},
       {"Failed to load spell file 'magic.txt"},
       {"Dbase(2200): error - magic.txt(1) 'oops'", "Dbase(2004): error - "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder keeps one case's files out of the next. A units.txt left
    // behind, for example, would turn a missing file into a present one.
    std::filesystem::remove_all(gameFolder + "/database");
    std::filesystem::create_directories(gameFolder + "/database");
    for (const auto& [name, content] : c.files) write(name, content);
    clearOutput();
    EXPECT_FALSE(db_.loadDatabase());
    EXPECT_EQ(boxesInGame(), c.boxes);
    std::vector<std::string> errors = errorLines();
    for (std::string& line : errors) {
      // Only the start of this line is pinned; whatever follows "invalid dbid" is cut off before
      // the comparison.
      if (line.rfind("invalid dbid", 0) == 0) line = "invalid dbid";
    }
    EXPECT_EQ(errors, c.errors);
  }
  // The first failure ends the load: the file after a failed one is never read.
  std::filesystem::remove_all(gameFolder + "/database");
  std::filesystem::create_directories(gameFolder + "/database");
  // bad.txt stands first on purpose: had the load gone on to good.txt, slot 119 would hold kGold.
  write("directory.txt", "bad.txt\ngood.txt\n");
  write("bad.txt", "oops\n");
  write("good.txt", "unit kGold { }\n");
  write("spells.txt", "");
  EXPECT_FALSE(db_.loadDatabase());
  // The slot is read directly, because unitTypeById would log error 2010 for an empty one.
  EXPECT_EQ(core::ptrArrayAt(db_.unitTypes, 119), nullptr);
}

TEST_F(DbaseTest, LookupsById) {
  loadSmallDatabase();
  const UnitTypeRecord* warrior = db_.unitTypeById(136);
  ASSERT_NE(warrior, nullptr);
  EXPECT_EQ(warrior->id, 136);
  EXPECT_EQ(text(db_.unitTypeNameById(136)), "Warrior");
  EXPECT_EQ(text(db_.visualNameById(136)), "warrior.vis");
  EXPECT_EQ(text(db_.brokenVisualNameById(136)), "warrior-dead.vis");
  // The variable starts with a kind that the warrior does not have, so a lookup that failed to
  // write it would show. The lookup fills the caller's variable and returns a reference to that
  // same variable, which the address comparison checks.
  UnitKind kind = UnitKind::kSword;
  EXPECT_EQ(&db_.unitKindById(kind, 136), &kind);
  EXPECT_EQ(kind, UnitKind::kPlayer);
  EXPECT_EQ(text(db_.unitKindNameById(136)), "Player");
  EXPECT_EQ(text(db_.unitKindNameById(71)), "Health Potion");
  // A record without the text answers null and says nothing.
  EXPECT_EQ(db_.unitTypeNameById(119), nullptr);
  // A record that lacks a text is no error, while an id that lacks a record is one. Callers see
  // null in both cases and can tell them apart only by the log.
  EXPECT_EQ(db_.brokenVisualNameById(71), nullptr);
  EXPECT_TRUE(errorLines().empty()) << testing::PrintToString(errorLines());

  // Ids without a record: an empty slot, below 0, past every stored id, far out.
  for (int32_t id : {0, -1, 444, 445, 1000000, INT32_MIN}) {
    SCOPED_TRACE(id);
    clearOutput();
    EXPECT_EQ(db_.unitTypeById(id), nullptr);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Dbase(2010): error - "});
    clearOutput();
    EXPECT_EQ(db_.unitTypeNameById(id), nullptr);
    EXPECT_EQ(db_.visualNameById(id), nullptr);
    EXPECT_EQ(db_.brokenVisualNameById(id), nullptr);
    EXPECT_EQ(db_.unitKindNameById(id), nullptr);
    EXPECT_EQ(db_.unitKindById(kind, id), UnitKind::kNone);
    // Each of the five calls logs two lines: 2010 from the failed record lookup, then a number of
    // its own. The order follows the calls above: 2011 for the name, 2013 for the visual, 2014 for
    // the broken visual, 2015 for the kind's name and 2012 for the kind.
    EXPECT_EQ(errorLines(),
              (std::vector<std::string>{"Dbase(2010): error - ", "Dbase(2011): error - ", "Dbase(2010): error - ",
                                        "Dbase(2013): error - ", "Dbase(2010): error - ", "Dbase(2014): error - ",
                                        "Dbase(2010): error - ", "Dbase(2015): error - ", "Dbase(2010): error - ",
                                        "Dbase(2012): error - "}));
  }
  // Both tables hold every valid id, so readers may index them directly.
  EXPECT_GE(db_.unitTypes.count, static_cast<uint32_t>(kUnitTypeIdCount));
  EXPECT_GE(db_.spells.count, static_cast<uint32_t>(kSpellIdCount));
  EXPECT_EQ(db_.spells.items[38], db_.spellById(38));
  // The slot of the last valid id exists although this small database has no spell for it, so
  // direct readers still have to test for null.
  EXPECT_EQ(db_.spells.items[kSpellIdCount - 1], nullptr);
}

TEST_F(DbaseTest, LookupByNameIgnoresCaseAndTakesTheLowestId) {
  loadSmallDatabase();
  EXPECT_EQ(db_.unitTypeByName(u"WARRIOR"), db_.unitTypeById(136));
  // kPotionHealth (71) and kPotionStamina (72) are both "red potion".
  EXPECT_EQ(db_.unitTypeByName(u"Red Potion"), db_.unitTypeById(71));
  // This spelling matches kPotionStamina letter for letter, yet the answer is still 71: an exact
  // match has no priority over the lower id.
  EXPECT_EQ(db_.unitTypeByName(u"red potion"), db_.unitTypeById(71));
  EXPECT_EQ(db_.unitTypeByName(u"Gold"), nullptr) << "records without an engine name are passed over";
  // An empty name must not match kGold, whose engine name is absent. Empty and null names simply
  // find nothing.
  EXPECT_EQ(db_.unitTypeByName(u""), nullptr);
  EXPECT_EQ(db_.unitTypeByName(nullptr), nullptr);
  // A miss by name stays silent, unlike a miss by id, which logs an error.
  EXPECT_TRUE(errorLines().empty());
}

TEST_F(DbaseTest, CategoriesByListAndByIds) {
  loadSmallDatabase();
  // The lists are indexed by the number of the sort type and hold pointers to records in the order
  // in which the files defined them.
  const auto& potions = db_.categories[static_cast<int>(SortType::kSortPotion)];
  ASSERT_EQ(potions.count, 3u);
  EXPECT_EQ(potions.items[0]->id, 71);
  EXPECT_EQ(potions.items[1]->id, 73) << "in load order";
  EXPECT_EQ(potions.items[2]->id, 72);

  int32_t* ids = nullptr;
  // The 99 is there to be overwritten, here with 3 and further down with 0.
  uint32_t count = 99;
  // The call allocates the id array and the caller has to release it with freeAndClear, which also
  // sets the variable to null. The ids come out ascending, so the load order 71, 73, 72 becomes
  // 71, 72, 73.
  db_.unitTypeIdsInCategory(SortType::kSortPotion, ids, count);
  ASSERT_EQ(count, 3u);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(std::vector<int32_t>(ids, ids + count), (std::vector<int32_t>{71, 72, 73})) << "in id order";
  freeAndClear(ids);
  EXPECT_EQ(ids, nullptr);
  freeAndClear(ids);  // a null variable stays null

  int32_t sentinel = 0;
  // For a category without records only the count is written and the pointer keeps its old value.
  // Callers therefore have to check the count before they read or free the array; here the pointer
  // still leads to a local variable.
  int32_t* untouched = &sentinel;
  count = 99;
  db_.unitTypeIdsInCategory(SortType::kSortDoor, untouched, count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(untouched, &sentinel);
  db_.unitTypeIdsInCategory(SortType::kNone, untouched, count);
  EXPECT_EQ(count, 0u);
}

TEST_F(DbaseTest, FreeDatabaseEmptiesEveryTableAndALaterLoadStartsAfresh) {
  loadSmallDatabase();
  db_.freeDatabase();
  EXPECT_EQ(db_.unitTypes.count, 0u);
  EXPECT_EQ(db_.unitTypes.items, nullptr);
  EXPECT_EQ(db_.spells.count, 0u);
  for (const auto& list : db_.categories) EXPECT_EQ(list.items, nullptr);
  // A lookup in a freed database finds no table at all and still answers null.
  EXPECT_EQ(db_.unitTypeById(136), nullptr);
  // A second load over a loaded database frees the first one's records.
  loadSmallDatabase();
  loadSmallDatabase();
  // Three potions and not six: records or list entries surviving from the earlier load would raise
  // the count.
  EXPECT_EQ(db_.categories[static_cast<int>(SortType::kSortPotion)].count, 3u);
}

TEST_F(DbaseTest, TheSampleDataSetLoadsEveryWordConverted) {
  // This turns from the test's own folder to the built sample game, and must happen before the
  // load, which reads from the folder set at that time.
  useGameFolder(testing_support::builtGameFolder());
  ASSERT_TRUE(db_.loadDatabase()) << testing::PrintToString(boxes());
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_TRUE(errorLines().empty()) << "no unlisted word, no syntax error: " << testing::PrintToString(errorLines());

  for (int32_t id = 136; id <= 139; ++id) {
    const UnitTypeRecord* player = db_.unitTypeById(id);
    ASSERT_NE(player, nullptr) << id;
    EXPECT_EQ(player->baseunittype, UnitKind::kPlayer);
    EXPECT_EQ(player->sorttype, SortType::kSortPlayer);
    EXPECT_NE(player->visual.get(), nullptr);
    EXPECT_FALSE(player->sharedvisual) << "animated";
  }
  // Together with the loop above this shows that the player category holds ids 136 to 139 and no
  // others.
  EXPECT_EQ(db_.categories[static_cast<int>(SortType::kSortPlayer)].count, 4u);
  // The warrior's and the wizard's starting equipment.
  for (const char16_t* name :
       {u"Short Sword", u"Round Shield", u"Quilted Armor", u"Long Staff", u"Health Potion", u"Mana Potion"}) {
    EXPECT_NE(db_.unitTypeByName(name), nullptr) << platform::utf16ToUtf8(name);
  }
  EXPECT_EQ(db_.unitTypeById(137)->spell[0], 38) << "the wizard's fire ball";
  EXPECT_GE(db_.categories[static_cast<int>(SortType::kSortMonsters)].count, 3u);
  // Every stored record's texts and spells.
  std::set<int32_t> classes;
  for (uint32_t i = 0; i < db_.spells.count; ++i) {
    const SpellRecord* spell = db_.spells.items[i];
    // Spell ids have gaps, and a gap is a null slot. For a filled slot the index equals the id of
    // the record, which is what lets readers index the table directly.
    if (!spell) continue;
    EXPECT_EQ(spell->id, static_cast<int32_t>(i));
    EXPECT_NE(spell->name.get(), nullptr) << i;
    EXPECT_GE(spell->spellType, 0) << i;
    EXPECT_FALSE(spell->effects.empty()) << i;
    classes.insert(spell->playerClass);
  }
  // A spell's class is the id of a player unit type. Spells for 136, the warrior, and 137, the
  // wizard, must both occur, and -1 is the only other value allowed.
  EXPECT_EQ(classes, (std::set<int32_t>{-1, 136, 137}));
  const SpellRecord* fireBall = db_.spellById(38);
  ASSERT_NE(fireBall, nullptr);
  EXPECT_EQ(fireBall->spellProp, 5);
  EXPECT_EQ(fireBall->rangeAndRate[0], 20.0f);
  ASSERT_NE(db_.spellById(172), nullptr) << "the prefix kOld";
  EXPECT_EQ(db_.spellById(172)->spellType, 3);
  // Every staff is made with spell 303..305 and every wand with 306..308; a
  // save holding an affix the database lacks is refused when it is loaded.
  for (int32_t id = 303; id <= 308; ++id) EXPECT_NE(db_.spellById(id), nullptr) << "the made-with spell " << id;
}

}  // namespace

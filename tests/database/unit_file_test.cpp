// Unit database files: every value form with its normalisation and error
// lines, the template, word and number lists, the loader's failures and the
// table and category lists it fills.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "database/dbase.h"
#include "tests/database/database_fixture.h"
#include "tests/database/log_capture.h"

using namespace database;
using database_testing::text;

namespace {

// Feeds unit files to the database and checks what is stored for each kind of statement, how the
// template works and when a load fails. loadWarrior wraps statements into one block and returns
// its record, while loadFile takes a whole file; both empty the database first. Records are
// reached in two ways, through the table by id and through the category lists by sort type, and
// the later tests compare the two. In contrast to spell files, a syntax error inside a block fails
// the load here.
constexpr int32_t kWarrior = 136;

class UnitFileTest : public database_testing::DatabaseTest {
 protected:
  // `body` as the statements of one kPlayerWarrior block, loaded from a
  // fresh database; null when the file failed.
  const UnitTypeRecord* loadWarrior(const std::string& body) {
    // Frees the record returned by the previous call, so a caller must be done with one record
    // before it loads the next. The output is cleared after the freeing, so only lines of the new
    // load are counted.
    db_.freeDatabase();
    clearOutput();
    write("u.txt", "unit kPlayerWarrior\n{\n" + body + "\n}\n");
    if (!db_.loadUnitFile(u"u.txt")) return nullptr;
    return core::ptrArrayAt(db_.unitTypes, kWarrior);
  }
  // For files with several blocks or with mistakes outside a block. It starts from an empty
  // database like loadWarrior, so a test that needs two files together has to call loadUnitFile
  // itself.
  bool loadFile(const std::string& content) {
    db_.freeDatabase();
    clearOutput();
    write("u.txt", content);
    return db_.loadUnitFile(u"u.txt");
  }
  const UnitTypeRecord* at(int32_t id) const { return core::ptrArrayAt(db_.unitTypes, id); }
};

// One body of statements with the check for the record it gives; each case runs against a database
// of its own, so the order of the cases does not matter.
struct StatementCase {
  const char* body;
  std::function<void(const UnitTypeRecord&)> check;
  size_t errorLines;  // database error lines the statements write
};

TEST_F(UnitFileTest, StatementsConvertNormaliseAndReport) {
  const UnitTypeRecord d;  // the defaults
  // An unlisted word gets the fallback of its converter, which need not be the record's default:
  // kDragonfly gives kFurniture, though a new record holds kNone. Word lists are joined bit by
  // bit: GENERAL is 1 and STORAGE 2, so both give 3, and STORAGE with CORRIDOR gives 2 | 29, which
  // is 31. With floor, wall the comma is looked up as a word as well and adds 0x1 and an error
  // line.
  const StatementCase cases[] = {
      // words through their converters; an unlisted word gives the default and a line
      {"baseunittype = kPlayer;", [](auto& r) { EXPECT_EQ(r.baseunittype, UnitKind::kPlayer); }, 0},
      {"baseunittype = kDragonfly;", [](auto& r) { EXPECT_EQ(r.baseunittype, UnitKind::kFurniture); }, 1},
      {"sorttype = KSORTPOTION;", [](auto& r) { EXPECT_EQ(r.sorttype, SortType::kSortPotion); }, 0},
      {"sorttype = nothing;", [](auto& r) { EXPECT_EQ(r.sorttype, SortType::kSortEngine); }, 1},
      {"lightPosition = above;", [](auto& r) { EXPECT_EQ(r.lightPosition, 3); }, 0},
      {"attackspeed = slow;", [](auto& r) { EXPECT_EQ(r.attackspeed, 1); }, 0},
      {"attackspeed = sluggish;", [](auto& r) { EXPECT_EQ(r.attackspeed, 3); }, 1},
      {"damageType = fire;", [](auto& r) { EXPECT_EQ(r.damageType, 7); }, 0},
      {"damageType = acid;", [](auto& r) { EXPECT_EQ(r.damageType, 0); }, 1},
      {"contactType = flying;", [](auto& r) { EXPECT_EQ(r.contactType, 3); }, 0},
      {"faction = villains;", [](auto& r) { EXPECT_EQ(r.faction, 2); }, 1},
      {"defaultAIBehavior = patrol;", [](auto& r) { EXPECT_EQ(r.defaultAIBehavior, 11); }, 0},
      {"spawnedUnit = kGold;", [](auto& r) { EXPECT_EQ(r.spawnedUnit, 119); }, 0},
      {"spawnedUnit = kNothing;", [](auto& r) { EXPECT_EQ(r.spawnedUnit, -1); }, 1},
      // texts: a quoted or bare token; empty or led by 0 stores none; script texts are exact
      {"engineName = \"Short Sword\";", [](auto& r) { EXPECT_EQ(text(r.engineName), "Short Sword"); }, 0},
      {"visual = warrior; visual = \"0warrior.vis\";", [](auto& r) { EXPECT_EQ(r.visual.get(), nullptr); }, 0},
      {"icon = \"\";", [](auto& r) { EXPECT_EQ(r.icon.get(), nullptr); }, 0},
      {"worldscript = \"0\";", [](auto& r) { EXPECT_EQ(text(r.worldscript), "0"); }, 0},
      // word lists: the first statement of a block starts from 0, a second ORs into it
      {"roomtype = GENERAL STORAGE;", [](auto& r) { EXPECT_EQ(r.roomtype, 3u); }, 0},
      {"roomtype = ;", [](auto& r) { EXPECT_EQ(r.roomtype, 0u); }, 0},
      {"roomtype = STORAGE; roomtype = CORRIDOR;", [](auto& r) { EXPECT_EQ(r.roomtype, 2u | 29u); }, 0},
      {"areatype = cave mine;", [](auto& r) { EXPECT_EQ(r.areatype, 0xC000u); }, 0},
      {"areatype = nowhere;", [](auto& r) { EXPECT_EQ(r.areatype, 0x400000u); }, 1},
      // a comma is a word of the list too: unlisted, it adds the default 0x1
      {"roomplacement = floor, wall;", [](auto& r) { EXPECT_EQ(r.roomplacement, 0x23u); }, 1},
      {"roomorientation = WallAligned WallPerpendicular;", [](auto& r) { EXPECT_EQ(r.roomorientation, 0x18u); }, 0},
      {"roomposition = Corner;", [](auto& r) { EXPECT_EQ(r.roomposition, 0x10u); }, 0},
      // integers in their widths, with their ranges
      {"level = 0;", [](auto& r) { EXPECT_EQ(r.level, 1); }, 0},
      {"level = 101;", [](auto& r) { EXPECT_EQ(r.level, 1); }, 0},
      {"level = 100;", [](auto& r) { EXPECT_EQ(r.level, 100); }, 0},
      {"maxmeshcount = 0; maxmodelcount = 3;",
       [](auto& r) {
         // A count of 0 becomes 1. The level cases above go back to 1 on both sides and not to the
         // nearest bound: 0 and 101 both give 1, while 100 is kept.
         EXPECT_EQ(r.maxmeshcount, 1);
         EXPECT_EQ(r.maxmodelcount, 3);
       },
       0},
      {"count = 70000;", [](auto& r) { EXPECT_EQ(r.count, 70000 - 65536); }, 0},
      {"openDirection = -1; statWisdom = 12;",
       [](auto& r) {
         // Negative numbers are kept here. In the case above, count keeps only the low 16 bits, so
         // 70000 is stored as 4464, and no line is written about it.
         EXPECT_EQ(r.openDirection, -1);
         EXPECT_EQ(r.statWisdom, 12);
       },
       0},
      {"sockets = 3;", [](auto& r) { EXPECT_EQ(r.sockets, 0); }, 0},
      // booleans: "true"/"false" prefixes in any case; anything else is false with a line
      {"sharedvisual = 1;", [](auto& r) { EXPECT_FALSE(r.sharedvisual); }, 1},
      {"nodrop = Truely; tumble = TRUE; hasashadow = FALSE;",
       [](auto& r) {
         // Matching by prefix is why Truely counts as true. In the case above, sharedvisual starts
         // as true, so its false was written by the malformed value and is not a leftover.
         EXPECT_TRUE(r.nodrop);
         EXPECT_TRUE(r.tumble);
         EXPECT_FALSE(r.hasashadow);
       },
       0},
      {"sharedvisual = true; animated = true;",
       [](auto& r) {
         // Setting animated turns sharedvisual off, although the file had just set it.
         EXPECT_FALSE(r.sharedvisual);
         EXPECT_TRUE(r.animated);
       },
       0},
      {"animated = true; sharedvisual = true;",
       [](auto& r) {
         // The same two statements the other way round leave both set. The flag is therefore
         // cleared at the moment animated is read and not when the block ends, which makes the
         // order of statements matter.
         EXPECT_TRUE(r.sharedvisual);
         EXPECT_TRUE(r.animated);
       },
       0},
      {"lightcaster = true; diffuselightcaster = true;",
       [](auto& r) {
         // These two exclude each other and the later statement wins; the next case reverses them
         // and gets the opposite result.
         EXPECT_FALSE(r.lightcaster);
         EXPECT_TRUE(r.diffuselightcaster);
       },
       0},
      {"diffuselightcaster = true; lightcaster = true;",
       [](auto& r) {
         EXPECT_TRUE(r.lightcaster);
         EXPECT_FALSE(r.diffuselightcaster);
       },
       0},
      {"lightcaster = true; ambientLightcaster = true;",
       [](auto& r) {
         // ambientLightcaster clears an earlier lightcaster in the same way.
         EXPECT_FALSE(r.lightcaster);
         EXPECT_TRUE(r.ambientLightcaster);
       },
       0},
      // floats and their ranges
      {"hdrIntensity = 0.05; emissiveSourceRadius = 0;",
       [](auto& r) {
         // Values that are too low are raised: 0.05 becomes 0.1, and a radius of 0 becomes 0.1524.
         EXPECT_FLOAT_EQ(r.hdrIntensity, 0.1f);
         EXPECT_FLOAT_EQ(r.emissiveSourceRadius, 0.1524f);
       },
       0},
      {"cdair = 0; cdwater = 0.5; flytopspeed = 0; legacceldist = 3;",
       [](auto& r) {
         // A 0 is replaced and a small positive value such as 0.5 is kept. The replacement is not
         // always the default: flytopspeed starts at 2 but becomes 1 here.
         EXPECT_FLOAT_EQ(r.cdair, 1.0f);
         EXPECT_FLOAT_EQ(r.cdwater, 0.5f);
         EXPECT_FLOAT_EQ(r.flytopspeed, 1.0f);
         EXPECT_FLOAT_EQ(r.legacceldist, 3.0f);
       },
       0},
      {"dodgedelay = -1; aggroradius = -3; duration = -1; preferedheight = -2; visualperceptionRadius = 0.5;",
       [](auto& r) {
         // Negative values become 0 for the first four, while visualperceptionRadius has a lower
         // bound of 1, to which 0.5 is raised.
         EXPECT_EQ(r.dodgedelay, 0.0f);
         EXPECT_EQ(r.aggroradius, 0.0f);
         EXPECT_EQ(r.duration, 0.0f);
         EXPECT_EQ(r.preferedheight, 0.0f);
         EXPECT_EQ(r.visualperceptionRadius, 1.0f);
       },
       0},
      {"health = 0.5; stamina = 150; mana = 50; healthRegen = 0;",
       [](auto& r) {
         // Both sides of the range lead to 100: a health of 0.5 is not raised to the lower bound
         // but set to 100, just as a stamina of 150 is.
         EXPECT_EQ(r.health, 100.0f);
         EXPECT_EQ(r.stamina, 100.0f);
         EXPECT_EQ(r.mana, 50.0f);
         EXPECT_FLOAT_EQ(r.healthRegen, 0.1f);
       },
       0},
      {"fillvolume = 0.01; density = 50;",
       [](auto& r) {
         // fillvolume falls back to 0.9, which is not its default of 0.1; density falls back to
         // 1000, which is.
         EXPECT_FLOAT_EQ(r.fillvolume, 0.9f);
         EXPECT_EQ(r.density, 1000.0f);
       },
       0},
      {"fillvolume = 1; density = 40000; overlap = 0.5;",
       [](auto& r) {
         // These values are still inside their ranges and are kept. An overlap of 1.5 in the next
         // case is outside and becomes 0, not 1.
         EXPECT_EQ(r.fillvolume, 1.0f);
         EXPECT_EQ(r.density, 40000.0f);
         EXPECT_EQ(r.overlap, 0.5f);
       },
       0},
      {"overlap = 1.5;", [](auto& r) { EXPECT_EQ(r.overlap, 0.0f); }, 0},
      {"tipangle = 90;", [](auto& r) { EXPECT_NEAR(r.tipangle, 3.14159265f / 2, 1e-6f); }, 0},
      // the block's rules: a magical item is not lootable, a lootable one lies flat
      {"lootable = true; tipangle = 45;",
       [](auto& r) {
         EXPECT_TRUE(r.lootable);
         // Angles are written in degrees and stored in radians, so 45 would be about 0.785. A
         // lootable item loses the angle when the block's rules are applied.
         EXPECT_EQ(r.tipangle, 0.0f);
       },
       0},
      {"lootable = true; magical = true; tipangle = 45;",
       [](auto& r) {
         // The rule for magical has to come first: it clears lootable, so the rule that lays
         // lootable items flat no longer applies and the 45 degrees survive.
         EXPECT_FALSE(r.lootable);
         EXPECT_NEAR(r.tipangle, 3.14159265f / 4, 1e-6f);
       },
       0},
      // number lists
      {"light = ( 1.0, 0.5, 0.25 );",
       [](auto& r) {
         // Three numbers fill the first three places, and the fourth keeps its default of 1.
         EXPECT_EQ(std::vector<float>(r.light, r.light + 4), (std::vector<float>{1.0f, 0.5f, 0.25f, 1.0f}));
       },
       0},
      {"hitpoints = ( 10, -5, 3 ); attackrating = ( -2 );",
       [](auto& r) {
         // A negative number in these two lists becomes 1, not 0; places that the list does not
         // reach keep their default of 0.
         EXPECT_EQ(std::vector<float>(r.hitpoints, r.hitpoints + 3), (std::vector<float>{10, 1, 3}));
         EXPECT_EQ(std::vector<float>(r.attackrating, r.attackrating + 3), (std::vector<float>{1, 0, 0}));
       },
       0},
      {"attack = ( 1, 2, 3, 4 ); armor = ( 1 , , 3 );",
       [](auto& r) {
         // The fourth number is dropped without a line. An empty place still moves the position
         // on, so in ( 1 , , 3 ) the 3 lands in the third place and the second stays 0.
         EXPECT_EQ(std::vector<float>(r.attack, r.attack + 3), (std::vector<float>{1, 2, 3}));
         EXPECT_EQ(std::vector<float>(r.armor, r.armor + 3), (std::vector<float>{1, 0, 3}));
       },
       0},
      {"shelfheights = ( 1, 2, 3, 4, 5, 6 );",
       [](auto& r) {
         // There are five shelf heights, and the sixth number must be dropped: storing it would
         // write past the end of the array.
         EXPECT_EQ(std::vector<float>(r.shelfheights, r.shelfheights + 5), (std::vector<float>{1, 2, 3, 4, 5}));
       },
       0},
      // without "(" a list stores at its counter and swallows up to the next ")"
      {"scale = 2; visual = \"x.vis\"; );",
       [](auto& r) {
         // The 2 is stored in the first place, and then the list reads on to the next ")". The
         // visual statement lies in between and is swallowed, so no text is stored and no line is
         // written.
         EXPECT_EQ(std::vector<float>(r.scale, r.scale + 3), (std::vector<float>{2, 1, 1}));
         EXPECT_EQ(r.visual.get(), nullptr);
       },
       0},
      {"hitpoints = ( 1, 2 ); attack = 7 );",
       [](auto& r) {
         // The hitpoints list leaves the counter at 1 after its comma, and without a "(" nothing
         // sets it back, so the 7 goes to the second place.
         EXPECT_EQ(std::vector<float>(r.attack, r.attack + 3), (std::vector<float>{0, 7, 0}));
       },
       0},
      // spells fill the first free of five slots
      {"spell = FireBall; spell = IceBolt;",
       [](auto& r) {
         EXPECT_EQ(std::vector<int32_t>(r.spell, r.spell + 5), (std::vector<int32_t>{38, 107, -1, -1, -1}));
       },
       0},
      {"spell = FireBall; spell = IceBolt; spell = Cold1; spell = Cold2; spell = Cold3; spell = Inferno;",
       [](auto& r) {
         // The sixth spell, Inferno, finds no free slot and is dropped without a line; the five
         // before it stay as they were.
         EXPECT_EQ(std::vector<int32_t>(r.spell, r.spell + 5), (std::vector<int32_t>{38, 107, 43, 44, 45}));
       },
       0},
      {"spell = Meteor;", [](auto& r) { EXPECT_EQ(r.spell[0], -1); }, 1},
      // empty statements and comments
      {"; ; /* level = 9; */ level = 4; // level = 8;\n;", [](auto& r) { EXPECT_EQ(r.level, 4); }, 0},
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.body);
    const UnitTypeRecord* r = loadWarrior(c.body);
    // The check dereferences the record, so a failed load ends the test here and prints the lines
    // that were written.
    ASSERT_NE(r, nullptr) << testing::PrintToString(errorLines());
    c.check(*r);
    const std::vector<std::string> errors = errorLines();
    EXPECT_EQ(errors.size(), c.errorLines) << testing::PrintToString(errors);
    for (const std::string& line : errors) EXPECT_TRUE(database_testing::isDatabaseErrorLine(line)) << line;
  }
  // A field no statement named keeps its default.
  const UnitTypeRecord* r = loadWarrior("level = 2;");
  ASSERT_NE(r, nullptr);
  // Compared with a freshly built record, so the test follows the default if it changes; the 30 on
  // the next line is fixed.
  EXPECT_EQ(r->xpmultiplier, d.xpmultiplier);
  EXPECT_EQ(r->attackangle[0], 30.0f);
  EXPECT_EQ(r->id, kWarrior);
}

TEST_F(UnitFileTest, SyntaxErrorsWriteTheParseLineAndFailTheFile) {
  struct Case {
    const char* content;
    const char* line;  // the one error line written
  } cases[] = {
      {"unit kPlayerWarrior {\n level = 5\n}\n", "Dbase(2101): error - u.txt(3) '}'"},
      {"unit kPlayerWarrior {\n level 5;\n}\n", "Dbase(2101): error - u.txt(2) '5'"},
      {"unit kPlayerWarrior {\n colour = red;\n}\n", "Dbase(2101): error - u.txt(2) 'colour'"},
      {"unit kPlayerWarrior {\n vector = 1;\n}\n", "Dbase(2101): error - u.txt(2) 'vector'"},
      {"unit kPlayerWarrior {\n = 1;\n}\n", "Dbase(2101): error - u.txt(2) '='"},
      {"unit kPlayerWarrior { level = 5 unit kGold { }\n", "Dbase(2101): error - u.txt(1) 'unit'"},
      {"unit kPlayerWarrior {\n}\nstray\n", "Dbase(2100): error - u.txt(3) 'stray'"},
      {"unit {\n}\n", "Dbase(2100): error - u.txt(1) '{'"},
      {"unit kPlayerWarrior level = 5;\n", "Dbase(2100): error - u.txt(1) 'level'"},
      {"base ( }\n", "Dbase(2100): error - u.txt(1) '('"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_FALSE(loadFile(c.content));
    EXPECT_EQ(errorLines(), std::vector<std::string>{c.line});
    EXPECT_TRUE(boxes().empty()) << "the database list reports the failed file";
  }
}

TEST_F(UnitFileTest, AUnitNameOutsideTheListFailsTheFileWithItsId) {
  EXPECT_FALSE(loadFile("unit kPlayerWarrior { }\nunit kNoSuchThing { level = 3; }\n"));
  const std::vector<std::string> errors = errorLines();
  // The converter's line, the id with the record's address, the parse line.
  ASSERT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
  EXPECT_TRUE(database_testing::isDatabaseErrorLine(errors[0])) << errors[0];
  // rfind with position 0 tests only the start of the line. The address after the prefix differs
  // from run to run and cannot be compared.
  EXPECT_EQ(errors[1].rfind("invalid dbid:-1, 0x", 0), 0u) << errors[1];
  EXPECT_GT(errors[1].size(), std::string("invalid dbid:-1, 0x").size()) << "the record's address follows";
  EXPECT_EQ(errors[2], "Dbase(2100): error - u.txt(2) 'kNoSuchThing'");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error - failed to load database file 'u.txt'"});
  // The block before it is stored; the table never holds an id outside 0 to 444.
  EXPECT_NE(at(kWarrior), nullptr);
  // The table may be longer than the number of ids, so the slots past the last id have to be
  // looked at too. The file failed, yet the warrior read before the mistake stays in the table: a
  // failed load is not undone.
  for (uint32_t i = kUnitTypeIdCount; i < db_.unitTypes.count; ++i) EXPECT_EQ(db_.unitTypes.items[i], nullptr);
  // "kInvalidID" is a listed name, but names no type.
  EXPECT_FALSE(loadFile("unit kInvalidID { }\n"));
  // The word is listed, so the converter writes no line, and the line with the id is the first one
  // here, not the second as above.
  EXPECT_EQ(errorLines().front().rfind("invalid dbid:-1, 0x", 0), 0u);
}

TEST_F(UnitFileTest, BaseBlocksFormTheTemplateOfTheirFileOnly) {
  write("first.txt",
        "base { level = 5; visual = \"base.vis\"; roomtype = GENERAL; }\n"
        "unit kPlayerWarrior { }\n"
        "base { sorttype = kSortPlayer; }\n"  // accumulates
        "unit kPlayerWizard { roomtype = STORAGE; visual = \"wizard.vis\"; }\n"
        "unit \"kPlayerRogue\" { }\n");
  write("second.txt", "unit kPlayerCleric { }\n");
  // The two files are loaded without freeing the database in between, so the records of the first
  // are still there when the cleric of the second is checked.
  ASSERT_TRUE(db_.loadUnitFile(u"first.txt"));
  ASSERT_TRUE(db_.loadUnitFile(u"second.txt"));
  EXPECT_TRUE(errorLines().empty()) << testing::PrintToString(errorLines());

  const UnitTypeRecord defaults;
  const UnitTypeRecord* warrior = at(136);
  const UnitTypeRecord* wizard = at(137);
  const UnitTypeRecord* rogue = at(138);
  const UnitTypeRecord* cleric = at(139);
  ASSERT_TRUE(warrior && wizard && rogue && cleric);
  EXPECT_EQ(warrior->level, 5);
  EXPECT_EQ(text(warrior->visual), "base.vis");
  EXPECT_EQ(warrior->roomtype, 1u);
  EXPECT_EQ(warrior->sorttype, SortType::kNone) << "a later base block changes only later units";
  EXPECT_EQ(warrior->hitpoints[0], defaults.hitpoints[0]);
  EXPECT_EQ(wizard->level, 5);
  EXPECT_EQ(wizard->sorttype, SortType::kSortPlayer);
  // 2 and not 3: the 1 from the template's GENERAL is dropped before STORAGE is added. Joining
  // happens only between statements of the same block.
  EXPECT_EQ(wizard->roomtype, 2u) << "the block's first roomtype replaces the template's";
  EXPECT_EQ(text(wizard->visual), "wizard.vis");
  EXPECT_EQ(rogue->id, 138) << "a quoted name";
  EXPECT_NE(rogue->visual.get(), warrior->visual.get()) << "every record has texts of its own";
  EXPECT_EQ(cleric->level, 1) << "every file starts from the defaults";
  EXPECT_EQ(cleric->visual.get(), nullptr);
  // Only unit blocks with a sort type join a category list, in load order.
  const auto& players = db_.categories[static_cast<int>(SortType::kSortPlayer)];
  // The wizard and the rogue get their sort type from the second base block. That block is not
  // listed itself, which is why the count is 2.
  ASSERT_EQ(players.count, 2u);
  EXPECT_EQ(players.items[0], wizard);
  EXPECT_EQ(players.items[1], rogue);
  for (const auto& list : db_.categories) {
    // The warrior was read before any sort type was set, so it has kNone and must not turn up in a
    // list.
    for (uint32_t i = 0; i < list.count; ++i) EXPECT_NE(list.items[i], warrior);
  }
}

TEST_F(UnitFileTest, AFileEndingInsideABlockKeepsWhatTheBlockSet) {
  ASSERT_TRUE(
      loadFile("unit kGold { sorttype = kSortCoin; level = 3; lootable = true; tipangle = 30; attack = ( 4, 5"));
  const UnitTypeRecord* gold = at(119);
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->level, 3);
  // The list never closed, yet both numbers are there, because each is stored as it is read.
  EXPECT_EQ(gold->attack[0], 4.0f);
  EXPECT_EQ(gold->attack[1], 5.0f);
  EXPECT_EQ(gold->tipangle, 0.0f) << "the block's rules hold at the end of the file too";
  // The record also joins its category at the end of the file, not only at a closing "}".
  EXPECT_EQ(db_.categories[static_cast<int>(SortType::kSortCoin)].count, 1u);
  EXPECT_TRUE(errorLines().empty());
  // Ending after the name or before the "{" stores no block's statements and fails nothing.
  EXPECT_TRUE(loadFile("unit kGold"));
  EXPECT_TRUE(loadFile("unit kGold { level = 2; }\nunit kChest"));
  // 255 is kChest. The file ends right after its name, and a record is stored all the same, with
  // the default level and not the 2 of the block before it.
  EXPECT_EQ(at(255)->level, 1);
}

TEST_F(UnitFileTest, ASecondBlockOfTheSameNameReplacesTheFirstAndBothStayListed) {
  ASSERT_TRUE(
      loadFile("unit kGold { sorttype = kSortCoin; engineName = \"Old Gold\"; }\n"
               "unit kGold { sorttype = kSortCoin; engineName = \"Gold\"; }\n"
               "unit kGold { sorttype = kSortTreasure; engineName = \"Treasure\"; }\n"));
  // The table has one slot for each id, and the last block wins it.
  EXPECT_EQ(text(at(119)->engineName), "Treasure");
  const auto& coins = db_.categories[static_cast<int>(SortType::kSortCoin)];
  // The third block has another sort type, so it goes to the treasure list. The two coins stay
  // listed although the table no longer leads to them.
  ASSERT_EQ(coins.count, 2u);
  // The replaced records are still alive: reading them is safe (the
  // sanitizer build checks), and freeDatabase frees them.
  EXPECT_EQ(text(coins.items[0]->engineName), "Old Gold");
  EXPECT_EQ(text(coins.items[1]->engineName), "Gold");
  EXPECT_EQ(db_.categories[static_cast<int>(SortType::kSortTreasure)].items[0], at(119));
  EXPECT_EQ(db_.unitTypeByName(u"old gold"), nullptr) << "lookups see only the table";
  db_.freeDatabase();
  // The lists hold pointers to records that have just been freed, so they must be emptied together
  // with the table.
  for (const auto& list : db_.categories) EXPECT_EQ(list.count, 0u);
}

TEST_F(UnitFileTest, KeywordTableHoldsTheSymbolsBlockWordsAndEveryStatement) {
  const auto table = unitFileKeywords();
  ASSERT_EQ(table.size(), 144u);
  const char* heads[] = {";", ",", "=", "(", ")", "{", "}", "+", "base", "unit", "vector", "baseunittype"};
  for (uint32_t i = 0; i < std::size(heads); ++i) {
    EXPECT_EQ(platform::utf16ToUtf8(table[i].word), heads[i]);
    // For these words the id equals the position in the table, and the last entry agrees as well;
    // the spell file's table does not keep to this throughout.
    EXPECT_EQ(table[i].id, i);
  }
  EXPECT_EQ(platform::utf16ToUtf8(table[143].word), "questParticles");
  EXPECT_EQ(table[143].id, 143u);
  // Keywords compare without regard to case.
  const UnitTypeRecord* r = loadWarrior("LEVEL = 9; EngineName = W;");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->level, 9);
  EXPECT_EQ(text(r->engineName), "W");
}

}  // namespace

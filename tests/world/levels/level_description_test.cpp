// Level description files: the three kinds of block in any order, the
// startup values and their errors, and the skips after a bad token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/levels/recording_generator.h"
#include "tests/world/support/game_folder.h"
#include "world/effects/room_ambience.h"
#include "world/levels/level_description.h"

namespace {

// Loads short level texts from a game folder and compares the resulting generator fields, style
// codes and reported lines with what the reader should give. The fixture's load() writes the text,
// makes a fresh generator and reads the file into it. Room styles land in the generator itself,
// which is a style block, and portal styles in its portalStyles member. Music names go through the
// recording sound service, which the fixture installs for the length of a test. Reported lines
// gather over several loads, so looping tests clear them first.
struct RecordingSounds : world::RoomSoundServices {
  std::vector<std::u16string> names;
  int32_t findOrAddSoundSet(const char16_t* name) override {
    names.push_back(name);
    // The name is added before the id is formed, so the first sound set gets 71 and the second 72,
    // even if the names are equal.
    return 70 + static_cast<int32_t>(names.size());
  }
};

class LevelDescription : public world_testing::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    world::setRoomSoundServices(&sounds);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so the pointer to the sounds member is gone before the
    // folder fixture closes down.
    world::setRoomSoundServices(nullptr);
    GameFolderTest::TearDown();
  }
  // Writes the text as crypt.lvl and reads it into a fresh generator.
  levels_testing::RecordingGenerator& load(const std::string& text) {
    write("dungeon", "crypt.lvl", text);
    // Replaces the generator of the previous load, so a reference returned by an earlier call must
    // not be used after this.
    generator = std::make_unique<levels_testing::RecordingGenerator>();
    world::loadLevelDescription(*generator, u"crypt.lvl");
    return *generator;
  }
  static std::vector<uint32_t> codes(const world::StyleBlock& block) {
    std::vector<uint32_t> out;
    // Keeps the order of the block's list, so comparing the codes also checks the order of the
    // statements.
    for (uint32_t k = 0; k < block.params.count; ++k) out.push_back(block.params.items[k]->code);
    return out;
  }

  RecordingSounds sounds;
  std::unique_ptr<levels_testing::RecordingGenerator> generator;
};

TEST_F(LevelDescription, BlocksComeInAnyOrderAndEachStatementGoesToItsBlock) {
  auto& g = load(
      "portals { ceilingstyle = Barrel ; }\n"
      "startup { metersX = 40 ; metersZ = -12 ; levels = 3 ; entryText = \"A cold wind\" ; music = crypt_theme ; }\n"
      "rooms { ceilingstyle = Barrel ; panelwidth = 3.0 ; }\n"
      "rooms { }\n");
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(g.loaded());
  // The ceiling style has code 2 in both kinds of block; the panel width's 19 appears here alone
  // because it was given for rooms. The second, empty rooms block leaves the earlier styles in
  // place.
  EXPECT_EQ(codes(g), (std::vector<uint32_t>{2, 19}));
  EXPECT_EQ(codes(g.portalStyles), (std::vector<uint32_t>{2}));
  EXPECT_EQ(g.metersX, 40);
  EXPECT_EQ(g.metersZ, -12);
  EXPECT_EQ(g.levelCount, 3);
  ASSERT_TRUE(g.entryText.has_value());
  EXPECT_EQ(*g.entryText, u"A cold wind");
  EXPECT_EQ(sounds.names, (std::vector<std::u16string>{u"crypt_theme"}));
  EXPECT_EQ(g.musicSoundSet, 71);
}

TEST_F(LevelDescription, AnEmptyFileLoadsWithTheInitialValues) {
  auto& g = load("");
  // An empty file still counts as loaded, which is what sets it apart from a missing one.
  EXPECT_TRUE(g.loaded());
  EXPECT_EQ(g.params.count, 0u);
  EXPECT_EQ(g.portalStyles.params.count, 0u);
  EXPECT_EQ(g.levelCount, 0);
  EXPECT_EQ(g.metersX, -1);
  EXPECT_EQ(g.metersZ, -1);
  EXPECT_FALSE(g.entryText.has_value());
  EXPECT_EQ(g.musicSoundSet, -1);
  EXPECT_EQ(g.merchantLevel, -1);
  EXPECT_EQ(g.currentLevel, 0);
  EXPECT_EQ(g.cultureIndex, -1);
  EXPECT_EQ(g.returnInstance, -1);
  EXPECT_TRUE(lines().empty());
}

TEST_F(LevelDescription, StartupErrorsAreReportedAndTheValueLeftAlone) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"startup { levels = 3.0 ; }", {"crypt.lvl(1): error - expected number of levels: '3.0'"}},
      {"startup { metersX = 40 50 ; }", {"crypt.lvl(1): error - expected ';': '50'"}},
      {"startup { metersX 40 ; }", {"crypt.lvl(1): error - expected x meters: '40'"}},
      {"startup { metersZ = wide ; }", {"crypt.lvl(1): error - expected z meters: 'wide'"}},
      {"startup { entryText = 5 ; }", {"crypt.lvl(1): error - expected text: '5'"}},
      {"startup { music = ; }",
       {"crypt.lvl(1): error - expected music: ';'", "crypt.lvl(1): error - expected ';': '}'"}},
      // A missing "{" abandons the block; the rest is read at the top level.
      {"startup levels = 3 ; }",
       {"crypt.lvl(1): error - expected '{' - 'levels'", "crypt.lvl(1): error - '='",
        "crypt.lvl(1): error - expected ';': '3'", "crypt.lvl(1): error - '}'"}},
      // So does an unknown keyword; the top level skips on to the ";".
      {"startup {\n walls = 3 ; levels = 2 ; }",
       {"crypt.lvl(2): error - 'walls'", "crypt.lvl(2): error - '='", "crypt.lvl(2): error - expected ';': '3'",
        "crypt.lvl(2): error - 'levels'", "crypt.lvl(2): error - expected ';': '='",
        "crypt.lvl(2): error - expected ';': '2'", "crypt.lvl(2): error - '}'"}},
  };
  // After a block is abandoned the rest is read as top-level text. In the "walls" case the later
  // "levels = 2" is therefore reported as unknown and not stored, so the level count stays 0. In
  // the music case the ";" is taken as the bad name, and the "}" then stands where a ";" is
  // expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clearLines();
    auto& g = load(c.text);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(g.levelCount, 0);
    EXPECT_EQ(g.metersZ, -1);
    EXPECT_FALSE(g.entryText.has_value());
    EXPECT_TRUE(g.loaded()) << "errors never stop the read";
  }
  clearLines();
  // The value is stored before the ";" is looked for, so the error about '50' comes too late to
  // undo it.
  EXPECT_EQ(load("startup { metersX = 40 50 ; }").metersX, 40) << "the first value stands";
}

TEST_F(LevelDescription, BadTokensAtTheTopAndInBlocksSkipToTheSemicolonAndReadOn) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    std::vector<uint32_t> portals;
  } cases[] = {
      {"walls ;\nportals { archwidth = 2.0 ; }", {"crypt.lvl(1): error - 'walls'"}, {23}},
      {"rooms ( ; portals { archwidth = 2.0 ; }", {"crypt.lvl(1): error - '('"}, {23}},
      // After the skip the reader is at the top level again.
      {"rooms { 5 ; portals { archwidth = 2.0 ; }", {"crypt.lvl(1): error - '5'"}, {23}},
      {"portals {\n ; }", {"crypt.lvl(2): error - ';'", "crypt.lvl(2): error - expected ';': '}'"}, {}},
      {"portals ;", {"crypt.lvl(1): error - ';'"}, {}},
  };
  // The bad token is used up before the skip begins. For "walls ;" the next token is the ";" and
  // the skip ends quietly. For "portals { ; }" the ";" is itself the bad token, so the skip meets
  // "}" and reports that too. In "portals ;" nothing follows, and one line is all there is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clearLines();
    auto& g = load(c.text);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(codes(g.portalStyles), c.portals);
    EXPECT_EQ(g.params.count, 0u);
    EXPECT_TRUE(g.loaded());
  }
}

TEST_F(LevelDescription, AMissingFileIsTriedAgainAndALoadedOneIsNotReadTwice) {
  // One generator is kept through all three loads, because load() would make a new one and lose
  // the loaded state under test.
  levels_testing::RecordingGenerator g;
  world::loadLevelDescription(g, u"nowhere.lvl");
  EXPECT_FALSE(g.loaded());
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back(), "Unable to find file 'nowhere.lvl'");
  write("dungeon", "nowhere.lvl", "startup { levels = 4 ; }");
  world::loadLevelDescription(g, u"nowhere.lvl");
  EXPECT_TRUE(g.loaded());
  EXPECT_EQ(g.levelCount, 4);
  write("dungeon", "nowhere.lvl", "startup { levels = 9 ; }");
  // The file now says 9, but a generator that is already loaded does not read it again.
  world::loadLevelDescription(g, u"nowhere.lvl");
  EXPECT_EQ(g.levelCount, 4) << "read once";
}

TEST_F(LevelDescription, StartupIntegersSaturateAndTheLastEntryTextStands) {
  auto& g =
      load("startup { metersX = 99999999999 ; metersZ = -99999999999 ; entryText = first ; entryText = \"%s%n\" ; }");
  EXPECT_TRUE(lines().empty());
  // Numbers past the 32-bit range are held at its ends without an error line: 99999999999 becomes
  // 2147483647.
  EXPECT_EQ(g.metersX, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
  // plain literal.
  EXPECT_EQ(g.metersZ, -2147483647 - 1);
  // The second entryText replaces the first, and its percent signs come through unchanged, not
  // taken as format codes.
  EXPECT_EQ(*g.entryText, u"%s%n") << "kept as text";
}

}  // namespace

// Saving and loading a game: the parts in order, the failure texts, and the
// old save kept whole whenever a save fails.
#include "app/save_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "tests/app/app_world.h"
#include "tests/support/child_process.h"
#include "ui/journal_screen.h"
#include "ui/screen_manager.h"
#include "units/unit.h"

namespace {

// Parts that write and read one line each, failing when told to.
struct FakeParts {
  // The parts are plain function pointers and can carry no state, so the switches and logs are
  // static. They outlive a test, and reset must clear them before each use.
  static inline bool failWritePlayer = false, failWriteJournal = false;
  static inline bool failReadPlayer = false, failReadJournal = false;
  static inline std::vector<std::u16string> questLog;
  // Notes which readers were called, in order, including one that then reports failure.
  static inline std::vector<std::string> readLines;

  static bool writePlayer(units::Unit& unit, core::FileStream& s) {
    if (failWritePlayer) return false;
    return s.printFileStream(u"player %ld\n", unit.unitId);
  }
  // Only reads the quest log and leaves it filled, so a second save can write the same entries
  // again.
  static bool writeJournal(core::FileStream& s) {
    if (failWriteJournal) return false;
    for (const std::u16string& q : questLog) {
      if (!s.printFileStream(u"quest %s\n", q.c_str())) return false;
    }
    return true;
  }
  // Does not touch the stream, so the file's contents don't matter to the loading tests; only its
  // presence does.
  static bool readPlayer(units::Unit&, core::FileStream&) {
    readLines.push_back("player");
    return !failReadPlayer;
  }
  static bool readJournal(core::FileStream&) {
    readLines.push_back("journal");
    return !failReadJournal;
  }
  static void reset() {
    failWritePlayer = failWriteJournal = failReadPlayer = failReadJournal = false;
    questLog.clear();
    readLines.clear();
  }
};

// The order is fixed by position. The two player functions have the same signature, as do the two
// journal ones, so swapping a writer with its reader would still compile.
const app::SaveGameParts kFake = {FakeParts::writePlayer, FakeParts::readPlayer, FakeParts::writeJournal,
                                  FakeParts::readJournal};

// Each test gets a new AppWorld, which supplies the user folder, the recorded boxes and the system
// used below.
class SaveGameTest : public testing::Test, public app_test::AppWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
    FakeParts::reset();
    app::setSaveGameParts(&kFake);
    player.unitId = 4;
    // Taken as a baseline, so TearDown checks that the test left no more streams open than it
    // found.
    streams = files().openStreamCount();
  }
  void TearDown() override {
    // Null brings back the owners' own operations, so the fakes don't stay set for later tests.
    app::setSaveGameParts(nullptr);
    EXPECT_EQ(files().openStreamCount(), streams) << "every stream was closed";
  }
  static core::GameFileSystem& files() { return core::gGameFileSystem(); }
  // Lists everything in the folder, so a leftover temporary file shows up under whatever name.
  // Directory order is unspecified, hence the sort.
  std::vector<std::string> userFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(userFolder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string saved(const std::string& name) const { return testing_support::readWholeFile(userFolder + name); }

  units::Unit player;
  uint32_t streams = 0;
};

TEST_F(SaveGameTest, WritesThePartsAndKeepsTheQuestLogForTheNextSave) {
  FakeParts::questLog = {u"Find the ring"};
  EXPECT_TRUE(app::saveGame(u"Bob", &player));
  EXPECT_EQ(saved("Bob.velmorrow"), "player 4\nquest Find the ring\n");
  FakeParts::questLog.push_back(u"Slay the rat");
  EXPECT_TRUE(app::saveGame(u"Bob", &player));
  // The player line appears once: the second save replaces the file and does not append to it.
  EXPECT_EQ(saved("Bob.velmorrow"), "player 4\nquest Find the ring\nquest Slay the rat\n");
  EXPECT_TRUE(boxTexts().empty());

  // The owners' operations: the player's record leads the file, the journal
  // section ends it, and a save leaves the quest log for the next one.
  app::setSaveGameParts(nullptr);
  // This unit type is saved as the Warrior class, as the expected header shows.
  player.spawn.unitTypeId = 136;
  player.setUnitDisplayName(u"Bo");
  ASSERT_TRUE(ui::gScreenManager().createScreens());
  ui::addJournalEntry(u"Find the ring\n");
  EXPECT_TRUE(app::saveGame(u"Bob", &player));
  EXPECT_TRUE(app::saveGame(u"Bob", &player));
  const std::string file = saved("Bob.velmorrow");
  // Searching backwards from position 0 can match only at the start, so 0 means the file begins
  // with this text. The name is stored as character codes: 66 and 111 for "Bo".
  EXPECT_EQ(file.rfind("version=2\nplayerName=<66,111,>\nplayerClass=Warrior\n", 0), 0u) << file;
  EXPECT_TRUE(file.ends_with("JournalLength=0\nFind the ring\n")) << file;
  EXPECT_EQ(userFiles(), std::vector<std::string>{"Bob.velmorrow"});
  ui::gScreenManager().destroyScreens();
}

// Covers two ways for a save to stop early: the player part refuses, or the process ends in the
// middle. In both, the earlier file must remain untouched.
TEST_F(SaveGameTest, ARefusedClassOrAKilledSaveLeavesTheOldSaveWhole) {
  const std::string old = "version=2\nold save\n";
  std::ofstream(userFolder + "Bob.velmorrow", std::ios::binary) << old;
  app::setSaveGameParts(nullptr);
  player.spawn.unitTypeId = 35;  // no player class
  EXPECT_FALSE(app::saveGame(u"Bob", &player));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error - Failed to save player data to save game 'Bob'"});
  EXPECT_EQ(saved("Bob.velmorrow"), old);
  EXPECT_EQ(userFiles(), std::vector<std::string>{"Bob.velmorrow"});

  // The process dies after the record, while the journal is being written.
  static const app::SaveGameParts kDying = {FakeParts::writePlayer, FakeParts::readPlayer,
                                            [](core::FileStream& s) {
                                              s.printFileStream(u"quest half");
                                              // Pushes the half-written line out of the stream's
                                              // buffer before the kill, so the interruption comes
                                              // after real output, not before any.
                                              s.flushFileStream();
                                              // SIGKILL can't be caught, so no destructor or
                                              // cleanup code gets to run.
                                              std::raise(SIGKILL);
                                              return true;
                                            },
                                            FakeParts::readJournal};
  // The kill must end a child, not the test program.
  const testing_support::ChildResult child = testing_support::runInChild([] {
    app::setSaveGameParts(&kDying);
    units::Unit someone;
    app::saveGame(u"Bob", &someone);
    return 0;
  });
  // Proves that the child got as far as the journal writer; a save that stopped earlier would have
  // exited normally.
  EXPECT_EQ(child.signal, SIGKILL);
  EXPECT_EQ(saved("Bob.velmorrow"), old) << "the killed save replaced nothing";
}

TEST_F(SaveGameTest, AFailedPartLeavesTheOldSaveByteForByte) {
  // The last two bytes are not plain text, so a save that was read and written back as text could
  // show a difference.
  const std::string old = "player 4\nquest old\n\x01\xff";
  struct Case {
    const char* what;
    // Points at the switch for this row, so one loop can make either part fail.
    bool* fail;
    const char* message;
  };
  const Case cases[] = {
      {"player", &FakeParts::failWritePlayer, "Error - Failed to save player data to save game 'Bob'"},
      {"journal", &FakeParts::failWriteJournal, "Error - Failed to save player UI data to save game 'Bob'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each row, so damage from one failure can't carry over to the next check.
    std::ofstream(userFolder + "Bob.velmorrow", std::ios::binary) << old;
    // Clears the previous row's switch; otherwise the journal row would already fail at the player
    // part and show the wrong message.
    FakeParts::reset();
    FakeParts::questLog = {u"new"};
    *c.fail = true;
    system.boxes.clear();
    EXPECT_FALSE(app::saveGame(u"Bob", &player));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(saved("Bob.velmorrow"), old);
    EXPECT_EQ(userFiles(), std::vector<std::string>{"Bob.velmorrow"}) << "no temporary file is left";
  }
}

TEST_F(SaveGameTest, CreateAndCommitFailuresAndRefusedNames) {
  // A folder where the save should go: the new file cannot replace it.
  std::filesystem::create_directory(userFolder + "Ann.velmorrow");
  // A regular file can't be renamed over a folder, so the save fails at its last step. The listing
  // then shows that the new file was cleaned up too.
  EXPECT_FALSE(app::saveGame(u"Ann", &player));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error - Failed to create save game 'Ann'"});
  EXPECT_EQ(userFiles(), std::vector<std::string>{"Ann.velmorrow"});

  system.boxes.clear();
  // If the name were joined to the user folder as it is, the file would land one level up, which
  // is where the last check of this step looks.
  EXPECT_FALSE(app::saveGame(u"../escaped", &player));
  const auto boxes = boxTexts();
  // Stops the test here if the count is wrong, because the next check reads the first box.
  ASSERT_EQ(boxes.size(), 1u) << "only the file system's refusal";
  EXPECT_EQ(boxes[0].rfind("Error - the name <", 0), 0u) << boxes[0];
  EXPECT_EQ(userFiles(), std::vector<std::string>{"Ann.velmorrow"});
  EXPECT_FALSE(std::filesystem::exists(documentsFolder + "/escaped.velmorrow"));

  system.boxes.clear();
  EXPECT_FALSE(app::saveGame(u"Bob", nullptr));
  EXPECT_TRUE(boxTexts().empty()) << "no player, no save";
  EXPECT_EQ(userFiles(), std::vector<std::string>{"Ann.velmorrow"});
}

TEST_F(SaveGameTest, LoadingReportsEachFailure) {
  std::ofstream(userFolder + "Bob.velmorrow") << "player 4\n";
  EXPECT_TRUE(app::loadGame(u"Bob", &player));
  // The player is restored before the journal, the same order in which a save writes them.
  EXPECT_EQ(FakeParts::readLines, (std::vector<std::string>{"player", "journal"}));
  EXPECT_TRUE(boxTexts().empty());

  struct Case {
    const char16_t* name;
    bool* fail;
    const char* message;
  };
  // The loop sets a switch for every row; the missing file needs none, so its row points at this
  // unused one.
  bool none = false;
  const Case cases[] = {
      {u"Cid", &none, "Error - Failed to open save game 'Cid'"},
      {u"Bob", &FakeParts::failReadPlayer, "Error - Failed to restore player data from save game 'Bob'"},
      {u"Bob", &FakeParts::failReadJournal, "Error - Failed to restore player UI data from save game 'Bob'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeParts::reset();
    *c.fail = true;
    system.boxes.clear();
    EXPECT_FALSE(app::loadGame(c.name, &player));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
  }
}

}  // namespace

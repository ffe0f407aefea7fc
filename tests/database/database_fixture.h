#pragma once
// A game folder of its own for database tests: files written into its
// database folder load through the game file system, and the error lines
// and boxes of the load are at hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace database_testing {

class DatabaseTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    useGameFolder(gameFolder);
    std::filesystem::create_directories(gameFolder + "/database");
  }
  void TearDown() override {
    db_.freeDatabase();
    EXPECT_EQ(files().openStreamCount(), 0u) << "every file was closed";
  }

  static core::GameFileSystem& files() { return core::gGameFileSystem(); }
  void useGameFolder(const std::string& folder) {
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
  }
  void write(const std::string& name, const std::string& text) { writeGameFile("database/" + name, text); }

  // Everything logged while no log file is open, one entry a line.
  std::vector<std::string> lines() const { return testing_support::debugLines(system); }
  // The database's own lines: its two error forms and the invalid id line.
  std::vector<std::string> errorLines() const {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      if (line.rfind("Dbase(", 0) == 0 || line.rfind("invalid dbid:", 0) == 0) out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> boxes() const { return testing_support::boxTexts(system); }
  void clearOutput() {
    system.debugOutput.clear();
    system.boxes.clear();
  }
  // Box texts with the game folder written as GAME.
  std::vector<std::string> boxesInGame() const {
    std::vector<std::string> out = boxes();
    for (std::string& box : out) {
      if (const size_t at = box.find(gameFolder); at != std::string::npos) box.replace(at, gameFolder.size(), "GAME");
    }
    return out;
  }

  database::Dbase db_;
};

inline std::string text(const database::OwnedText& t) {
  return t.get() ? platform::utf16ToUtf8(t.get()) : std::string("(none)");
}
inline std::string text(const char16_t* t) { return t ? platform::utf16ToUtf8(t) : std::string("(none)"); }

}  // namespace database_testing

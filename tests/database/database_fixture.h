#pragma once
// A game folder of its own for database tests: files written into its
// database folder load through the game file system, and the error lines
// and boxes of the load are at hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

namespace database_testing {

class DatabaseTest : public testing::Test {
 protected:
  void SetUp() override {
    game_ = testing_support::makeTempFolder("dbgame");
    docs_ = testing_support::makeTempFolder("dbdocs");
    useGameFolder(game_);
    std::filesystem::create_directories(game_ + "/database");
  }
  void TearDown() override {
    db_.freeDatabase();
    EXPECT_EQ(files().openStreamCount(), 0u) << "every file was closed";
    core::gConfig().resetConfigToDefault(cfg::kArchiveOnly);
    files().closeArchives();
    testing_support::removeFolder(game_);
    testing_support::removeFolder(docs_);
  }

  static core::GameFileSystem& files() { return core::gGameFileSystem(); }
  void useGameFolder(const std::string& folder) {
    system_.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system_.documentsFolder = platform::utf8ToUtf16(docs_);
    system_.install();
    ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
  }
  void write(const std::string& name, const std::string& text) {
    testing_support::writeWholeFile(game_ + "/database/" + name, text);
  }

  // Everything logged while no log file is open, one entry a line.
  std::vector<std::string> lines() const {
    std::string text = platform::utf16ToUtf8(system_.debugOutput);
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
  // The database's own lines: its two error forms and the invalid id line.
  std::vector<std::string> errorLines() const {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      if (line.rfind("Dbase(", 0) == 0 || line.rfind("invalid dbid:", 0) == 0) out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& box : system_.boxes) out.push_back(platform::utf16ToUtf8(box.text));
    return out;
  }
  void clearOutput() {
    system_.debugOutput.clear();
    system_.boxes.clear();
  }
  // Box texts with the game folder written as GAME.
  std::vector<std::string> boxesInGame() const {
    std::vector<std::string> out = boxes();
    for (std::string& box : out) {
      if (const size_t at = box.find(game_); at != std::string::npos) box.replace(at, game_.size(), "GAME");
    }
    return out;
  }

  platform::HeadlessSystem system_;
  std::string game_, docs_;
  database::Dbase db_;
};

inline std::string text(const database::OwnedText& t) {
  return t.get() ? platform::utf16ToUtf8(t.get()) : std::string("(none)");
}
inline std::string text(const char16_t* t) { return t ? platform::utf16ToUtf8(t) : std::string("(none)"); }

}  // namespace database_testing

#pragma once
// A game folder of its own for the world's file readers: files written into
// its data folders load through the game file system, and every line
// reported while they load is at hand, verbatim, with the folder written as
// GAME.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

namespace world_testing {

class GameFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    game_ = testing_support::makeTempFolder("worldgame");
    docs_ = testing_support::makeTempFolder("worlddocs");
    for (const char* folder : {"dungeon", "database", "mesh"})
      std::filesystem::create_directories(game_ + "/" + folder);
    system_.moduleFileName = platform::utf8ToUtf16(game_ + "/velmorrow");
    system_.documentsFolder = platform::utf8ToUtf16(docs_);
    system_.install();
    ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
  }
  void TearDown() override {
    EXPECT_EQ(files().openStreamCount(), 0u) << "every file was closed";
    files().closeArchives();
    testing_support::removeFolder(game_);
    testing_support::removeFolder(docs_);
  }

  static core::GameFileSystem& files() { return core::gGameFileSystem(); }
  // folder: "dungeon", "database" or "mesh".
  void write(const std::string& folder, const std::string& name, const std::string& text) {
    testing_support::writeWholeFile(game_ + "/" + folder + "/" + name, text);
  }
  void remove(const std::string& folder, const std::string& name) {
    std::filesystem::remove(game_ + "/" + folder + "/" + name);
  }

  // The reports shown since the last clear, verbatim but for the folder.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& box : system_.boxes) {
      std::string text = platform::utf16ToUtf8(box.text);
      if (const size_t at = text.find(game_); at != std::string::npos) text.replace(at, game_.size(), "GAME");
      out.push_back(text);
    }
    return out;
  }
  // What went to the debugger output: the converters' database lines among it.
  std::string logText() const { return platform::utf16ToUtf8(system_.debugOutput); }
  void clearLines() {
    system_.boxes.clear();
    system_.debugOutput.clear();
  }

  platform::HeadlessSystem system_;
  std::string game_, docs_;
};

}  // namespace world_testing

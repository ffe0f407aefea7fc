// Starts the real program from the game folder, headless, and checks what it
// logged on its way through start-up and shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {
std::string programPath() {
  const char* p = std::getenv("VELMORROW_GAME_DIR");
  return std::string(p ? p : ".") + "/velmorrow";
}
}  // namespace

TEST(ProgramSmoke, StartsRunsAndShutsDownCleanly) {
  const std::string program = programPath();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  const std::string docs = testing_support::makeTempFolder("smoke");
  const auto r = testing_support::runProgram(
      program, {"Window=1"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"});
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  // Once the log is open its lines go to the user folder, one a line, LF ends.
  const std::string logFile = docs + "/Velmorrow/system0.txt";
  ASSERT_TRUE(std::filesystem::exists(logFile)) << r.errorOutput;
  const std::string log = testing_support::readWholeFile(logFile);
  const char* lines[] = {"Velmorrow startup", "version Version 0.1.1.0", "Creating renderer", "Initializing database",
                         "Initialization complete.  Entering main game loop", "Shutting down"};
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = log.find(std::string(line) + "\n", at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(log.rfind("Velmorrow startup\n", 0), 0u) << "the first line written after the log opened\n" << log;
  EXPECT_EQ(log.find('\r'), std::string::npos);
  EXPECT_EQ(r.errorOutput.find("Velmorrow startup"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << r.errorOutput;
  EXPECT_TRUE(std::filesystem::is_directory(docs + "/Velmorrow")) << "the user folder is created";
  testing_support::removeFolder(docs);
}

TEST(ProgramSmoke, TheCommandLineWinsAndTheUsersSettingsAreKept) {
  const std::string docs = testing_support::makeTempFolder("smoke");
  const std::vector<std::string> environment = {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1",
                                                "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"};
  const std::string settings = docs + "/Velmorrow/game.cfg";
  auto guidOf = [](const std::string& text) {
    const size_t at = text.find("\nGameGuid=");
    return at == std::string::npos ? std::string() : text.substr(at + 10, text.find('\n', at + 1) - at - 10);
  };

  auto r = testing_support::runProgram(programPath(), {"Width=800"}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string first = testing_support::readWholeFile(settings);
  // The game folder's file says 1024: the command line won, and the first
  // run wrote the persistent keys with a new id.
  EXPECT_NE(first.find("\nWidth=800\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\nHeight=768\n"), std::string::npos) << first;
  EXPECT_EQ(first.rfind("PerfInitialized=2\n", 0), 0u) << first;
  const std::string guid = guidOf(first);
  EXPECT_EQ(guid.size(), 36u) << first;

  r = testing_support::runProgram(programPath(), {}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << r.errorOutput;
  const std::string second = testing_support::readWholeFile(settings);
  EXPECT_EQ(guidOf(second), guid) << "a later run keeps the id";
  EXPECT_NE(second.find("\nWidth=800\n"), std::string::npos) << "nothing overwrote the user's settings";
  EXPECT_FALSE(std::filesystem::exists(settings + ".tmp"));
  testing_support::removeFolder(docs);
}

TEST(ProgramSmoke, AFailedCheckEndsWithItsTextAndExitCode) {
  const std::string docs = testing_support::makeTempFolder("smoke");
  const auto r = testing_support::runProgram(programPath(), {"Software3D=1", "NoSuchKey=1"},
                                             {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1"});
  EXPECT_EQ(r.exitCode, 255) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("message box \"Velmorrow\": Create renderer failed [ok]"), std::string::npos)
      << r.errorOutput;
  // The configuration is read before the log opens: its error is on standard
  // error only; the renderer's failure comes after and is in the log as well.
  const std::string configError = "Error - config <NoSuchKey> not found in table\n";
  EXPECT_NE(r.errorOutput.find(configError), std::string::npos) << r.errorOutput;
  const std::string log = testing_support::readWholeFile(docs + "/Velmorrow/system0.txt");
  EXPECT_EQ(log.find(configError), std::string::npos) << log;
  EXPECT_NE(log.find("Creating renderer\nCreate renderer failed\n"), std::string::npos) << log;
  testing_support::removeFolder(docs);
}

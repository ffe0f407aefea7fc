// The log: the file in the user folder, the debugger output before it opens,
// the line rules, the slots, and the assertion and message boxes.
#include "core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"

using core::Log;
using platform::HeadlessSystem;

namespace {

// Finds the user folder before each test, since log files are created in it and cannot be created
// while it is unknown. The folder path and the recording system come from the base class.
class LogTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override { ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow")); }

  // Reads the file from disk, so a line counts only once it has really been written out, even
  // while the log is still open.
  std::string logText(const std::string& name = "system0") const {
    return testing_support::readWholeFile(userFolder + name + ".txt");
  }
  // The debugger output piles up over a whole test, so expected strings include the lines of
  // earlier steps.
  std::string debugText() const { return platform::utf16ToUtf8(system.debugOutput); }
};

// Follows one log through its three phases: before opening, open and closed. Lines end in \r\n in
// the debugger output and in \n in the file.
TEST_F(LogTest, LinesGoToTheDebuggerOutputUntilTheSystemLogOpens) {
  Log log;
  log.selectLog(0);
  log.logWrite(u"early %ld", 1);
  EXPECT_EQ(debugText(), "early 1\r\n");
  EXPECT_FALSE(std::filesystem::exists(userFolder + "system0.txt"));

  ASSERT_TRUE(log.openSystemLog());
  EXPECT_TRUE(log.enabled());
  log.selectLog(0);
  log.logWrite(u"%s startup", core::kProductName);
  log.logWrite(u"%s", u"100%d done %s");  // text from elsewhere is never a format
  log.logWrite(u"rate %ld%%", 50);
  EXPECT_EQ(logText(), "Velmorrow startup\n100%d done %s\nrate 50%\n");
  EXPECT_EQ(debugText(), "early 1\r\n");

  // The slot's stream is counted even while its file is closed between lines, so closing the logs
  // lowers the count by one.
  const size_t streams = core::gGameFileSystem().openStreamCount();
  log.closeLogs();
  EXPECT_FALSE(log.enabled());
  EXPECT_EQ(core::gGameFileSystem().openStreamCount(), streams - 1);
  // After closing, lines go to the debugger output again and the file keeps what it had.
  log.logWrite(u"late");
  EXPECT_EQ(debugText(), "early 1\r\nlate\r\n");
  EXPECT_EQ(logText(), "Velmorrow startup\n100%d done %s\nrate 50%\n");
}

// The newline is added after the cut, so the 3000 characters end up as a line of 2048 including
// it.
TEST_F(LogTest, LongLinesAreCutAt2047Characters) {
  Log log;
  ASSERT_TRUE(log.openSystemLog());
  const std::u16string text(3000, u'x');
  log.logWrite(u"%s", text.c_str());
  EXPECT_EQ(logText(), std::string(2047, 'x') + "\n");
}

// The setting is on by default here: the slot keeps its stream, but the file behind it is opened
// for one line and closed again.
TEST_F(LogTest, ForceLogWriteReopensTheFileForEveryLine) {
  Log log;
  ASSERT_TRUE(log.openSystemLog());
  EXPECT_EQ(log.stream(0)->file, nullptr) << "closed between lines";
  log.logWrite(u"one");
  EXPECT_EQ(log.stream(0)->file, nullptr);
  EXPECT_EQ(logText(), "one\n");
  // A log file deleted while running starts again with the next line.
  std::filesystem::remove(userFolder + "system0.txt");
  log.logWrite(u"two");
  EXPECT_EQ(logText(), "two\n");

  // Without it the file stays open, and each line is flushed.
  core::gConfig().setConfigInt(cfg::kForceLogWrite, 0);
  // Opening starts the file afresh: the line "two" from the first log is gone when "three" is read
  // back.
  Log kept;
  ASSERT_TRUE(kept.openSystemLog());
  ASSERT_NE(kept.stream(0)->file, nullptr);
  kept.logWrite(u"three");
  EXPECT_EQ(logText(), "three\n");
}

// Slot 0 belongs to the system log, and extra logs take slots 1 to 15 in the order they are
// opened.
TEST_F(LogTest, SixteenSlotsAndTheSeventeenthLogFails) {
  Log log;
  // Selecting a slot without a log is refused and leaves the current id at 0.
  log.selectLog(1);
  EXPECT_EQ(log.currentId(), 0u);
  ASSERT_TRUE(log.openSystemLog());
  for (int i = 1; i < 16; ++i) {
    const std::u16string name = u"extra" + platform::utf8ToUtf16(std::to_string(i));
    ASSERT_EQ(log.openLog(name.c_str()), i);
  }
  const size_t streams = core::gGameFileSystem().openStreamCount();
  // The stream is opened before a slot is looked for, so running out of slots has to close it
  // again, or the count would grow.
  EXPECT_EQ(log.openLog(u"extra16"), -1);
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(system.boxes[0].text, u"Failed to open log file. bad log id 'extra16'");
  EXPECT_EQ(core::gGameFileSystem().openStreamCount(), streams) << "the refused stream is closed";

  log.logWriteTo(5, u"five %ld", 5);
  EXPECT_EQ(logText("extra5"), "five 5\n");
  // An id outside the slots drops the line entirely, while a line for the closed slot 5 below
  // falls back to the debugger output.
  log.logWriteTo(16, u"nowhere");
  log.closeLog(5);
  EXPECT_EQ(log.stream(5), nullptr);
  log.logWriteTo(5, u"after close");
  EXPECT_EQ(logText("extra5"), "five 5\n");
  EXPECT_EQ(debugText().find("nowhere"), std::string::npos);
  EXPECT_NE(debugText().find("after close\r\n"), std::string::npos);
  // None of the lines aimed at other slots may end up in the system log.
  EXPECT_EQ(logText(), "");
}

// With the folder removed the file cannot be created. The log stays disabled, but its lines still
// reach the debugger output.
TEST_F(LogTest, AFileThatCannotBeCreatedFailsWithItsBox) {
  std::filesystem::remove_all(userFolder);
  Log log;
  EXPECT_FALSE(log.openSystemLog());
  EXPECT_FALSE(log.enabled());
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(system.boxes[0].text, u"Failed to open log file 'system0'");
  log.logWrite(u"still here");
  EXPECT_NE(debugText().find("still here\r\n"), std::string::npos);
}

TEST_F(LogTest, DirectXErrorsAddTheNameOfTheResultCode) {
  // The code has its top bit set, so it is negative as an int32_t, yet it has to print as unsigned
  // hex.
  const int32_t code = static_cast<int32_t>(0x88760868u);
  const std::string nameText = " D3DERR_DEVICELOST: 0x88760868";

  Log log;
  // In the debugger output the name follows on the same line. In the file, below, it gets a line
  // of its own.
  log.debugPrintDirectXError(code, u"reset failed %ld", 3);
  EXPECT_EQ(debugText(), "reset failed 3" + nameText + "\r\n");
  ASSERT_TRUE(log.openSystemLog());
  log.logDirectXError(code, u"d3d error. %s(%ld) Error 0x%X", u"Reset", 12, 0x88760868u);
  log.logDirectXErrorTo(16, code, u"nowhere");
  EXPECT_EQ(logText(), "d3d error. Reset(12) Error 0x88760868\n" + nameText + "\n");
}

// No log is opened here: these calls write straight to the debugger output, one taking wide and
// one narrow text.
TEST_F(LogTest, DebugPrintsEndTheirLines) {
  Log log;
  log.debugPrint(u"wide %s %ld", u"text", 7);
  log.debugPrintNarrow("narrow %d", 8);
  EXPECT_EQ(debugText(), "wide text 7\r\nnarrow 8\r\n");
}

TEST_F(LogTest, SystemMessageBoxIsLoggedAndAsked) {
  Log log;
  ASSERT_TRUE(log.openSystemLog());
  // Only the address matters: it stands in for a window handle, to be compared with the owner of
  // the box.
  int window = 0;
  core::gMainWindow = &window;
  // Answers are used up in order, so the first box is cancelled and gives false, the second
  // confirmed and gives true.
  system.boxAnswers = {platform::IDCANCEL, platform::IDOK};
  EXPECT_FALSE(log.showSystemMessageBox(u"Disk %s full", u"C:"));
  EXPECT_TRUE(log.showSystemMessageBox(u"again"));
  // Reset before the ASSERT below can leave the test early, or the global would keep the address
  // of a local.
  core::gMainWindow = nullptr;
  ASSERT_EQ(system.boxes.size(), 2u);
  const platform::BoxRecord& box = system.boxes[0];
  EXPECT_EQ(box.owner, &window);
  EXPECT_EQ(box.text, u"Disk C: full");
  EXPECT_EQ(box.caption, u"Velmorrow");
  EXPECT_EQ(box.type, platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION);
  // A box message goes to both places even with the system log open, unlike an ordinary line.
  EXPECT_EQ(debugText(), "Disk C: full\r\nagain\r\n");
  EXPECT_EQ(logText(), "Disk C: full\nagain\n");
}

// The last argument decides whether a box appears. Ignore carries on, retry breaks into the
// debugger, and abort ends the process.
TEST_F(LogTest, AssertionBoxIgnoresRetriesOrAborts) {
  Log log;
  log.assertionFailed("src/unit.cpp", 42, u"count > 0", false);
  EXPECT_TRUE(system.boxes.empty());

  system.boxAnswers = {platform::IDIGNORE, platform::IDRETRY};
  log.assertionFailed("src/unit.cpp", 42, u"count > 0", true);
  EXPECT_EQ(system.debugBreaks, 0);
  log.assertionFailed("src/unit.cpp", 43, u"count > 0", true);
  EXPECT_EQ(system.debugBreaks, 1);
  ASSERT_EQ(system.boxes.size(), 2u);
  EXPECT_EQ(system.boxes[0].text, u"Assertion failed:\nsrc/unit.cpp(42)\nExpression: count > 0");
  EXPECT_EQ(system.boxes[0].caption, u"ERROR");
  EXPECT_EQ(system.boxes[0].type, platform::MB_ABORTRETRYIGNORE | platform::MB_ICONINFORMATION);

  // Abort would take the test run down with it, so it happens in a child process. The lambda
  // returns 0 if the call comes back, so exit code 1 shows that it did not.
  const auto aborted = testing_support::runInChild([] {
    HeadlessSystem s;
    s.install();
    s.boxAnswers = {platform::IDABORT};
    Log child;
    child.assertionFailed("a.cpp", 1, u"false", true);
    return 0;
  });
  EXPECT_EQ(aborted.exitCode, 1);
}

// The box has no owner even though a main window is set, and the break comes without regard to an
// answer.
TEST_F(LogTest, FatalDebugBoxShowsThenBreaks) {
  Log log;
  int window = 0;
  core::gMainWindow = &window;
  log.fatalDebugBox(u"fatal %ld", 9);
  core::gMainWindow = nullptr;
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(system.boxes[0].owner, nullptr);
  EXPECT_EQ(system.boxes[0].text, u"fatal 9");
  EXPECT_EQ(system.boxes[0].caption, u"Error");
  EXPECT_EQ(system.boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(system.debugBreaks, 1);
}

// Without a known folder the call returns null, rather than falling back to the working directory.
TEST(UserTextFile, IsRefusedBeforeTheUserFolderIsKnown) {
  core::GameFileSystem files;
  const std::string cwdFile = std::filesystem::current_path().string() + "/early-log.txt";
  EXPECT_EQ(files.createUserTextFile(u"early-log"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(cwdFile));
}

// Months count from 1, and 0, 13 and -1 check just outside both ends and below zero.
TEST(MonthName, ShortNamesAndUfo) {
  const struct {
    int32_t month;
    const char16_t* name;
  } cases[] = {{1, u"Jan"}, {2, u"Feb"}, {7, u"Jul"}, {12, u"Dec"}, {0, u"UFO"}, {13, u"UFO"}, {-1, u"UFO"}};
  for (const auto& c : cases) EXPECT_EQ(std::u16string(core::monthName(c.month)), c.name) << c.month;
}

}  // namespace

// Error reports: the debugger output and the log always, then the box the
// platform shows until a reporter is installed, and the reporter after.
#include "core/error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/process_globals.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

namespace {

// Copies each text into its own string, so a test can compare the reports after the call that made
// them has returned.
struct KeptReports final : core::ErrorReporter {
  std::vector<std::u16string> texts;
  void showReport(const char16_t* text) override { texts.emplace_back(text); }
};

// The reporter is process-wide, so it is removed before and after each test; otherwise a report
// could reach a reporter left by another test. The headless system collects the boxes and the
// debugger output that the tests read.
class ErrorReportTest : public testing::Test {
 protected:
  void SetUp() override {
    system_.install();
    core::setErrorReporter(nullptr);
  }
  void TearDown() override { core::setErrorReporter(nullptr); }
  std::string debugText() const { return platform::utf16ToUtf8(system_.debugOutput); }

  platform::HeadlessSystem system_;
};

TEST_F(ErrorReportTest, BeforeAReporterIsInstalledTheReportIsAPlatformBox) {
  // Only the address matters: it serves as a window handle that the box must carry as its owner.
  // It is taken back before the local goes out of scope.
  int window = 0;
  core::gMainWindow = &window;
  core::showErrorBox(u"Failed to open '%s' (%ld)", u"a.txt", 3);
  core::gMainWindow = nullptr;
  // Once on the debugger output, once as the log's line (no log file is open).
  EXPECT_EQ(debugText(), "Failed to open 'a.txt' (3)\r\nFailed to open 'a.txt' (3)\r\n");
  ASSERT_EQ(system_.boxes.size(), 1u);
  EXPECT_EQ(system_.boxes[0].text, u"Failed to open 'a.txt' (3)");
  EXPECT_EQ(system_.boxes[0].caption, u"Velmorrow");
  EXPECT_EQ(system_.boxes[0].owner, &window);
  EXPECT_EQ(system_.boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

TEST_F(ErrorReportTest, ADirectXReportNamesTheResultAndSkipsTheDebuggerCopy) {
  // The top bit of the code is set, so the literal is unsigned and is cast to the signed
  // parameter; the report prints the same bits in hex.
  core::showDxErrorBox(static_cast<int32_t>(0x88760868u), u"Reset failed");
  EXPECT_EQ(debugText(), "Reset failed D3DERR_DEVICELOST: 0x88760868\r\n");
  ASSERT_EQ(system_.boxes.size(), 1u);
  EXPECT_EQ(system_.boxes[0].text, u"Reset failed D3DERR_DEVICELOST: 0x88760868");
}

TEST_F(ErrorReportTest, AnInstalledReporterShowsInsteadOfTheBoxUntilRemoved) {
  KeptReports kept;
  // The call returns the reporter it replaces, not the new one; removing it further down gives
  // back &kept.
  EXPECT_NE(core::setErrorReporter(&kept), &kept);
  core::showErrorBox(u"first %d", 1);
  core::showDxErrorBox(static_cast<int32_t>(0x80004005u), u"second");
  EXPECT_EQ(kept.texts, (std::vector<std::u16string>{u"first 1", u"second E_FAIL: 0x80004005"}));
  EXPECT_TRUE(system_.boxes.empty());
  EXPECT_NE(debugText().find("first 1\r\n"), std::string::npos) << "still logged";

  // kept is a local, so it is removed here: TearDown runs only after the test body has ended and
  // kept is gone.
  EXPECT_EQ(core::setErrorReporter(nullptr), &kept);
  core::showErrorBox(u"third");
  EXPECT_EQ(kept.texts.size(), 2u);
  ASSERT_EQ(system_.boxes.size(), 1u);
  EXPECT_EQ(system_.boxes[0].text, u"third");
}

}  // namespace

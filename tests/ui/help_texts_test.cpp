// The help file's four-state reading: entries, second texts, and every
// error shown with its line while reading goes on.
#include "ui/help_texts.h"

#include <gtest/gtest.h>

#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace {

// Each test but the one for a missing file writes its own help file into the game folder, loads
// it, and compares the resulting table and the boxes the headless system collected. The table is a
// global, so TearDown clears it to keep entries from reaching the next test, and checks there that
// no stream stayed open.
class HelpTextsTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    system.moduleFileName = platform::utf8ToUtf16(gameFolder + "/velmorrow");
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
  }
  void TearDown() override {
    ui::clearHelpTexts();
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), 0u) << "the file is closed";
  }
  void load(const std::string& text) {
    writeGameFile("Help/_help.txt", text);
    ui::loadHelpFile();
  }
  std::vector<std::string> boxes() const { return testing_support::boxTexts(system); }
  static std::string text(const std::u16string& t) { return platform::utf16ToUtf8(t); }
};

TEST_F(HelpTextsTest, TheSameNameInAnotherCaseFillsTheSecondTextThenReplacesIt) {
  load(
      "// hints\n\"Door\" = \"Walk into a door to open it.\" ;\n"
      "/* the chest */ \"chest\" = \"Click it.\" ;\n"
      "\"DOOR\" = \"Some are locked.\" ;\n\"door\" = \"Levers open the rest.\" ;\n");
  EXPECT_TRUE(boxes().empty());
  const auto& table = ui::gHelpTexts();
  // Four statements make two entries, since the three spellings of door share one. The second of
  // them sets the second text and the third overwrites it.
  ASSERT_EQ(table.count, 2u);
  EXPECT_EQ(text(table.items[0]->name), "Door") << "the first statement's spelling";
  EXPECT_EQ(text(table.items[0]->text), "Walk into a door to open it.");
  EXPECT_EQ(text(table.items[0]->secondText), "Levers open the rest.");
  EXPECT_EQ(table.items[1]->hasSecondText, 0);
  // The result is a zero-based index, so 0 is a match and -1 means none. The search is by name:
  // "lever" fails although a text mentions levers.
  EXPECT_EQ(ui::findHelpEntry(u"CHEST"), 1);
  EXPECT_EQ(ui::findHelpEntry(u"lever"), -1);
}

TEST_F(HelpTextsTest, ErrorsAreShownWithTheirLineAndReadingGoesOn) {
  struct Case {
    const char* file;
    std::vector<std::string> boxes;
    uint32_t entries;
  };
  // There is one box per rejected token. In the first file "b", "=" and "two" give three, and "b"
  // makes no entry. In the third, a quoted name at the start of a statement is enough for an
  // entry, so both names count although neither gets a valid text.
  const Case cases[] = {
      // A missing ";": every token up to the next one is an invalid line.
      {"\"a\" = \"one\"\n\"b\" = \"two\" ;\n\"c\" = \"three\" ;\n",
       {"Error parsing _help.txt file.  Invalid line 2", "Error parsing _help.txt file.  Invalid line 2",
        "Error parsing _help.txt file.  Invalid line 2"},
       2},
      // An unquoted name creates nothing.
      {"plain = \"x\" ;\n\"ok\" = \"y\" ;\n",
       {"Error parsing _help.txt file.  Invalid line 1", "Error parsing _help.txt file.  Invalid line 1",
        "Error parsing _help.txt file.  Invalid line 1"},
       1},
      // A symbol other than "=", and a word where it belongs.
      {"\"a\" : \"x\" ;\n\"b\" \"x\" ;\n",
       {"Error parsing _help.txt file expected '='.  Invalid line 1", "Error parsing _help.txt file.  Invalid line 1",
        "Error parsing _help.txt file.  Invalid line 2"},
       2},
  };
  for (const Case& c : cases) {
    system.boxes.clear();
    // Boxes and entries would otherwise carry over from the previous case and spoil both
    // comparisons.
    ui::clearHelpTexts();
    load(c.file);
    EXPECT_EQ(boxes(), c.boxes) << c.file;
    EXPECT_EQ(ui::gHelpTexts().count, c.entries) << c.file;
  }
}

TEST_F(HelpTextsTest, AMissingFileIsReportedOnceAndLeavesAnEmptyTable) {
  ui::loadHelpFile();
  const auto shown = boxes();
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Unable to find help file");
  EXPECT_EQ(ui::gHelpTexts().count, 0u);
  EXPECT_EQ(ui::findHelpEntry(u"anything"), -1);
  ui::clearHelpTexts();
  // Clearing gives up the storage as well as the entries, and it must work on a table that is
  // already empty, since TearDown clears once more.
  EXPECT_EQ(ui::gHelpTexts().capacity, 0u);
}

}  // namespace

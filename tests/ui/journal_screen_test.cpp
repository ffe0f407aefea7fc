// The quest log and the calendar page: paging by measured height, the
// Previous, Next and Close presses, and the journal section of a save.
#include "ui/journal_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"
#include "tests/support/child_process.h"
#include "tests/ui/ui_fixture.h"
#include "ui/character_panel.h"
#include "ui/screen_manager.h"

namespace {

using namespace ui;

// Keeps the glyph atlas in memory so that texts can be measured.
struct AtlasRenderer : render::D3D9Renderer {
  // One 32-bit value for each pixel of a 512 by 512 atlas. lockFontTexture hands out this memory,
  // so it must live until the fonts are released in TearDown.
  std::vector<uint32_t> atlas = std::vector<uint32_t>(512 * 512);
  bool createFontTexture(render::DeviceTextureId* out) override {
    *out = 1;
    return true;
  }
  void* lockFontTexture(render::DeviceTextureId, bool) override { return atlas.data(); }
  void unlockFontTexture(render::DeviceTextureId) override {}
};

// The fake glyphs are 10 pixels high; the quest page's text area is
// 670 - 2 x 20 = 630 high. A wrapped text of n lines ending in a newline
// measures 10 x (n + 1).
constexpr int32_t kRow = 10;

// Makes n one-letter lines, each ending in a newline: lines('a', 2) is "a\na\n" and measures 30
// pixels, since the empty row after the last newline counts too.
std::u16string lines(char16_t c, int32_t n) {
  std::u16string text;
  for (int32_t i = 0; i < n; ++i) text += std::u16string(1, c) + u"\n";
  return text;
}
// 29 lines, 300 pixels: two fit on a page (300 + 300 < 630; then 590 + 300 does not).
std::u16string entry(char16_t c) { return lines(c, 29); }

struct Journal : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  AtlasRenderer renderer;

  // The renderer and the fonts come before the screens, because adding journal text measures it
  // with those fonts.
  void SetUp() override {
    UiFixture::SetUp();
    render::gRenderer = &renderer;
    render::gFontCache().createFonts(&renderer);
    // The expected heights in these tests rest on rows of 10 pixels, so a font with another height
    // stops the test here and not in a puzzling page count later.
    ASSERT_EQ(render::gFontCache().slots[1].metrics.height >> 1, kRow);
    m.createScreens();
    tick(1.0f);
  }
  // Undoes the setup in reverse. The renderer is a member of the fixture, so the global pointer to
  // it must be cleared before the fixture goes away.
  void TearDown() override {
    m.destroyScreens();
    render::gFontCache().releaseFonts();
    render::gRenderer = nullptr;
    UiFixture::TearDown();
  }
  CharacterPanel& open(int32_t id) {
    m.pushScreen(id);
    CharacterPanel& p = *characterPanel(id);
    p.update();
    return p;
  }
  // Clicks the middle of the control and then updates, so that the effect can be read at once. The
  // result tells whether the panel took the click, which is also true for Previous and Next when
  // there is no page to turn to.
  bool press(CharacterPanel& p, uint16_t id) {
    tick(0.5f);  // past the click guard
    const Control* c = p.findControl(id);
    const bool hit = p.onMouse(0, {(c->left + c->right) / 2, (c->top + c->bottom) / 2});
    p.update();
    return hit;
  }
  // The text of a control after a frame's refresh.
  static std::u16string shown(CharacterPanel& p, uint16_t id) {
    p.update();
    return p.findControl(id)->text;
  }
  static std::vector<std::u16string> pageTexts(const CharacterPanel& p) {
    std::vector<std::u16string> out;
    for (const auto& page : p.questPages) out.push_back(page->text);
    return out;
  }
  std::string path(const char* name) const { return gameFolder + "/" + name; }
  // A loose stream over a C file; closeFileStream deletes it.
  static core::FileStream* stream(const std::string& file, const char* mode) {
    auto* s = new core::FileStream();
    s->initLooseFileStream(std::fopen(file.c_str(), mode));
    return s;
  }
};

TEST_F(Journal, TextsFillPagesByMeasuredHeightAndThePageShownStaysPut) {
  CharacterPanel& log = open(kQuestLogScreen);
  // The label shows the page index plus one and the number of pages, so an empty log reads "Page 1
  // of 0".
  EXPECT_EQ(shown(log, 174), u"Page 1 of 0");
  EXPECT_TRUE(press(log, 172));
  EXPECT_TRUE(press(log, 173));
  EXPECT_EQ(log.questPageIndex, 0u) << "no pages: Previous and Next do nothing";
  EXPECT_EQ(shown(log, 174), u"Page 1 of 0");

  addJournalEntry(u"");
  addJournalEntry(static_cast<const char16_t*>(nullptr));
  EXPECT_TRUE(log.questPages.empty());
  EXPECT_EQ(log.questNewText, 0) << "an empty text is ignored";

  // Five entries of 300 pixels make three pages: a and b share one, c and d the next, and e stands
  // alone with room for one more.
  for (char16_t c : std::u16string(u"abcde")) addJournalEntry(entry(c).c_str());
  EXPECT_EQ(pageTexts(log),
            (std::vector<std::u16string>{entry('a') + entry('b'), entry('c') + entry('d'), entry('e')}));
  // Page 1 was marked full when c did not fit. Its height is 590 and not 600, because the empty
  // row after a is taken up by b once the texts are joined.
  EXPECT_EQ(log.questPages[0]->full, 1u);
  EXPECT_EQ(log.questPages[0]->usedHeight, static_cast<uint32_t>(59 * kRow));
  EXPECT_EQ(log.questPages[2]->full, 0u);
  EXPECT_EQ(log.questNewText, 1);
  EXPECT_EQ(shown(log, 170), entry('a') + entry('b')) << "page 1 is still shown";
  EXPECT_EQ(shown(log, 174), u"Page 1 of 3");

  press(log, 173);
  EXPECT_EQ(shown(log, 174), u"Page 2 of 3");
  addJournalEntry(entry('f').c_str());
  EXPECT_EQ(shown(log, 170), entry('c') + entry('d'));
  EXPECT_EQ(shown(log, 174), u"Page 2 of 3") << "f joins page 3";
  // Page 3 holds e and f at 590 pixels, so g would bring it to 890 and opens page 4.
  addJournalEntry(entry('g').c_str());
  EXPECT_EQ(shown(log, 174), u"Page 2 of 4");

  // The ends: Next stops on the last page, Previous on the first.
  for (int i = 0; i < 4; ++i) press(log, 173);
  EXPECT_EQ(shown(log, 174), u"Page 4 of 4");
  EXPECT_EQ(shown(log, 170), entry('g'));
  addJournalEntry(u"h\n");
  EXPECT_EQ(shown(log, 170), entry('g') + u"h\n") << "the last page shows what is added to it at once";
  for (int i = 0; i < 5; ++i) press(log, 172);
  EXPECT_EQ(shown(log, 174), u"Page 1 of 4");
  EXPECT_EQ(shown(log, 170), entry('a') + entry('b'));
}

TEST_F(Journal, APageIsFullOnceTheNextTextWouldReachItsHeight) {
  CharacterPanel& log = open(kQuestLogScreen);
  struct Case {
    int32_t first, second;
    size_t pages;
  } cases[] = {{30, 30, 1}, {30, 31, 2}};  // 310 + 310 < 630; 310 + 320 = 630
  // The fit test adds the new text's own height to the page's. With 30 and 31 lines that gives 310
  // + 320 = 630, which is refused, although the joined text would measure 620.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    clearJournal();
    addJournalEntry(lines('a', c.first).c_str());
    addJournalEntry(lines('b', c.second).c_str());
    EXPECT_EQ(log.questPages.size(), c.pages);
  }
}

TEST_F(Journal, APagesUsedHeightIsItsWholeTextMeasured) {
  CharacterPanel& log = open(kQuestLogScreen);
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"word ";
  // These are texts whose height changes when they are joined: one that ends without a newline,
  // one that continues it, and a colour tag split over two entries. Adding up the heights of the
  // parts would give wrong results, so the page is measured as a whole.
  const std::u16string texts[] = {u"short\n", words + u"\n", u"no newline", u" joined\n", u"<color:1,0,0>red</color>\n",
                                  u"\n\n",    u"<color:1,",  u"1,0>x\n",    words};
  for (const std::u16string& t : texts) {
    addJournalEntry(t.c_str());
    const PanelPage& last = *log.questPages.back();
    render::TextRect out{};
    // Measures the page text again in a box 478 wide and 630 high, to compare the stored height
    // with a fresh result.
    ASSERT_TRUE(render::gFontCache().measureText({0, 0, 478, 630}, 4, 1, last.text.c_str(), &out, true));
    EXPECT_EQ(last.usedHeight, static_cast<uint32_t>(out.bottom - out.top)) << std::string(t.begin(), t.end());
  }
  // Everything stayed on one page, so the checks above measured a text that grew with each entry.
  EXPECT_EQ(log.questPages.size(), 1u);
}

TEST_F(Journal, ATextTallerThanAPageGoesOnANewPageOfItsOwn) {
  CharacterPanel& log = open(kQuestLogScreen);
  const std::u16string tall = lines('t', 80);  // 810 pixels
  addJournalEntry(u"first\n");
  // At 810 pixels the text is taller than the 630 of a page. It is not split but put whole on a
  // new page, and "after" then opens another because that page has no room left.
  addJournalEntry(tall.c_str());
  addJournalEntry(u"after\n");
  EXPECT_EQ(pageTexts(log), (std::vector<std::u16string>{u"first\n", tall, u"after\n"}));
  EXPECT_EQ(log.questPages[1]->usedHeight, static_cast<uint32_t>(81 * kRow));

  clearJournal();
  // On an empty log the tall text becomes page 1, with no empty page in front of it.
  addJournalEntry(tall.c_str());
  addJournalEntry(u"after\n");
  EXPECT_EQ(pageTexts(log), (std::vector<std::u16string>{tall, u"after\n"})) << "first on an empty log";
}

TEST_F(Journal, TheCalendarPagesItsOwnListAndClosePressesCloseTheView) {
  CharacterPanel& calendar = open(kCalendarScreen);
  addJournalDateText(u"Morning, first day");
  EXPECT_EQ(shown(calendar, 177), u"Morning, first day");
  EXPECT_EQ(calendar.calendarNewText, 1);
  EXPECT_TRUE(characterPanel(kQuestLogScreen)->questPages.empty());
  // Clearing removes the first day's text, so the second replaces it and the calendar still has
  // one page.
  clearJournalDateText();
  addJournalDateText(u"Evening, second day");
  ASSERT_EQ(calendar.calendarPages.size(), 1u);
  EXPECT_EQ(shown(calendar, 177), u"Evening, second day");
  EXPECT_EQ(shown(calendar, 181), u"Page 1 of 1");

  EXPECT_TRUE(press(calendar, 178));
  EXPECT_EQ(calendar.state, kScreenClosing);

  CharacterPanel& log = open(kQuestLogScreen);
  addJournalEntry(u"news\n");
  addQuestToPanel(7);
  EXPECT_EQ(log.questIds.count, 1u);
  EXPECT_EQ(log.questIds.items[0], 7);
  // Closes and reopens the view to show that opening it resets the new-text flag, which the "news"
  // entry had set.
  m.popScreen(kQuestLogScreen, true);
  open(kQuestLogScreen);
  EXPECT_EQ(log.questNewText, 0) << "opening the view has read the news";
  // A changed quest list raises the flag again without adding any text to the log.
  markQuestListChanged(7);
  EXPECT_EQ(log.questNewText, 1);
  EXPECT_EQ(pageTexts(log), std::vector<std::u16string>{u"news\n"}) << "the log outlives the view";
}

TEST_F(Journal, TheSectionRoundTripsAsLinesAndAFailedWriteIsReported) {
  // The quest log is not opened in this test: entries are added, written and read while its view
  // is closed.
  CharacterPanel& log = *characterPanel(kQuestLogScreen);
  const std::u16string intro = u"The Deep\nGo down.\n<color:1,1,0>Reward : A ring</color>";
  addJournalEntry(intro.c_str());
  // The leading newline ends the last line of the intro, and the percent signs would be changed or
  // misread if the text were used as a format.
  addJournalEntry(u"\nQuest 100% completed %s\n\n");
  core::FileStream* out = stream(path("save.txt"), "wb");
  EXPECT_TRUE(writeJournal(*out));
  // Closing comes first so that the written text has reached the file before it is read back.
  out->closeFileStream();
  EXPECT_EQ(testing_support::readWholeFile(path("save.txt")),
            "JournalLength=0\nThe Deep\nGo down.\n<color:1,1,0>Reward : A ring</color>\nQuest 100% completed %s\n\n")
      << "texts are written as they are, never as a format";
  EXPECT_EQ(pageTexts(log), (std::vector<std::u16string>{intro + u"\nQuest 100% completed %s\n\n"}))
      << "writing keeps the log";

  // Empties the log, so that the text compared after reading can have come just from the file.
  clearJournal();
  EXPECT_EQ(log.questNewText, 0);
  core::FileStream* in = stream(path("save.txt"), "rb");
  EXPECT_TRUE(readJournal(*in));
  in->closeFileStream();
  EXPECT_EQ(pageTexts(log), (std::vector<std::u16string>{intro + u"\nQuest 100% completed %s\n\n"}))
      << "the lines come back one by one and make the same text";

  struct Case {
    const char* what;
    std::string file;
  } cases[] = {{"the first line alone", "JournalLength=0\n"}, {"no section", ""}};
  // A section without text and a file without a section both read as success and leave the log
  // empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearJournal();
    testing_support::writeWholeFile(path("short.txt"), c.file);
    core::FileStream* s = stream(path("short.txt"), "rb");
    EXPECT_TRUE(readJournal(*s));
    s->closeFileStream();
    EXPECT_TRUE(log.questPages.empty());
  }

  testing_support::writeWholeFile(path("readonly.txt"), "");
  // The file is opened for reading, so the write fails and writeJournal must pass that on as
  // false.
  core::FileStream* bad = stream(path("readonly.txt"), "rb");
  EXPECT_FALSE(writeJournal(*bad)) << "a stream that cannot be written";
  bad->closeFileStream();
}

}  // namespace

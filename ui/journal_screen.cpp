/*
 * Splits running text into pages that fit a page control and lets the player leaf through them,
 * for the quest log and the calendar alike. A PagedView gathers the control ids and the panel
 * fields of one of the two, so the same helpers serve both. New text passes through addPagedText,
 * which measures it, picks or opens a page and refreshes the control if that page is being read.
 * Saving writes the page texts of the quest log, and loading feeds the lines back through the same
 * path, so page breaks are worked out afresh. The overloads without a panel look up the screen and
 * forward to the others.
 */
#include "ui/journal_screen.h"

#include <memory>
#include <string>
#include <vector>

#include "audio/ui_sound_table.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "render/font_cache.h"
#include "ui/button.h"
#include "ui/character_panel.h"
#include "ui/picture_control.h"

namespace ui {

namespace {

// Longest piece read at once, in char16_t units without the terminator; the buffer in readJournal
// is one unit longer for it.
constexpr uint32_t kJournalLineUnits = 1024;

// The controls of one paged view and the list it pages.
struct PagedView {
  // The five control ids come first, in the order in which the two view functions list them. The
  // pointers lead into the panel, so a view must not outlive it.
  uint16_t page, close, previous, next, label;
  std::vector<std::unique_ptr<PanelPage>>* pages;
  uint32_t* index;
  uint8_t* newText;
};

PagedView questLogView(CharacterPanel& p) {
  return {170, 171, 172, 173, 174, &p.questPages, &p.questPageIndex, &p.questNewText};
}
PagedView calendarView(CharacterPanel& p) {
  return {177, 178, 179, 180, 181, &p.calendarPages, &p.calendarPageIndex, &p.calendarNewText};
}

// An index past the last page leaves the shown text alone, which also covers a log with no pages
// yet.
void showPage(CharacterPanel& panel, const PagedView& view, uint32_t index) {
  Control* page = panel.findControl(view.page);
  if (!page || index >= view.pages->size()) return;
  page->text = (*view.pages)[index]->text;
}

// Height of the text laid out as the page control draws it, within its area.
int32_t measuredHeight(const Control& page, int32_t width, int32_t height, const std::u16string& text) {
  const render::TextRect area{0, 0, width, height};
  render::TextRect out = area;
  // A failed measurement counts as no height, which addPagedText takes as a text without glyphs.
  if (!render::gFontCache().measureText(area, static_cast<int32_t>(page.style), static_cast<int32_t>(page.font),
                                        text.c_str(), &out, true))
    return 0;
  return out.bottom - out.top;
}

// A text whose last character is a newline outside any tag.
bool endsWithLineBreak(const std::u16string& text) {
  if (text.empty() || text.back() != u'\n') return false;
  const size_t open = text.rfind(u'<');
  return open == std::u16string::npos || text.find(u'>', open) != std::u16string::npos;
}

void addPagedText(CharacterPanel& panel, const PagedView& view, const char16_t* text) {
  if (!text || !*text) return;
  // The page control must exist before anything can be measured, as its size, style and font
  // decide the layout. An entry that arrives early therefore creates the panel.
  if (!panel.create()) return;
  *view.newText = 1;
  Control* page = panel.findControl(view.page);
  if (!page) return;
  // The text area is the control less its inset on both sides: 400 wide with an inset of 20 leaves
  // 360.
  const int32_t inset = asPicture(page) ? asPicture(page)->textInset : 0;
  const int32_t width = (page->right - page->left) - 2 * inset;
  const int32_t height = (page->bottom - page->top) - 2 * inset;
  const std::u16string added(text);
  const int32_t h = measuredHeight(*page, width, height, added);
  auto& pages = *view.pages;
  // Reaching the height exactly already closes the page: with a height of 300, 270 used and 30 new
  // give 300, so a new page is opened. A full page takes no more text, even a shorter one. A text
  // is never split, so one taller than the area still goes whole onto a single page.
  if (!pages.empty() && !pages.back()->full && static_cast<int64_t>(pages.back()->usedHeight) + h >= height)
    pages.back()->full = 1;
  if (pages.empty() || pages.back()->full) pages.push_back(std::make_unique<PanelPage>());
  PanelPage& last = *pages.back();
  // Must be asked before the new text is appended, since it concerns the old end of the page.
  const bool endsLine = endsWithLineBreak(last.text);
  last.text += added;
  int32_t used = 0;
  // After a line break the layout starts afresh, so the page grows by the
  // new text's lines: its height less the one row both measures count (a
  // text with no glyph measures nothing and is measured with its page). Long
  // logs would otherwise measure every page again with each entry.
  const int32_t row = endsLine && h > 0 ? measuredHeight(*page, width, height, u"x") : 0;
  // With rows of 20, "a\nb\n" measures 60 and "c\n" measures 40, if the empty row after the last
  // break counts; joined they take 60 + 40 - 20 = 80.
  if (row > 0) used = static_cast<int32_t>(last.usedHeight) + h - row;
  else used = measuredHeight(*page, width, height, last.text);
  last.usedHeight = static_cast<uint32_t>(used > 0 ? used : 0);
  // Only a reader on the last page sees the text at once. If a page was just added, the index
  // still names an older one and the view does not jump.
  if (*view.index == pages.size() - 1) page->text = last.text;
}

// With the index back at 0, the next text added becomes page 0 and is shown straight away. The
// quest ids of the panel are not touched.
void clearPaged(CharacterPanel& panel, const PagedView& view) {
  if (!panel.create()) return;
  *view.newText = 0;
  if (Control* page = panel.findControl(view.page)) page->clearText();
  *view.index = 0;
  view.pages->clear();
}

// Any panel other than the calendar is handled as the quest log.
bool isCalendar(const CharacterPanel& panel) { return panel.ownScreenId == kCalendarScreen; }

}  // namespace

void setUpJournalControls(CharacterPanel& panel) {
  // The ids of both views are tried on whichever panel is given; those it does not have are
  // skipped.
  for (uint16_t id : {170, 177, 174, 181})
    if (Control* c = panel.findControl(id)) c->font = 1;
  for (uint16_t id : {172, 179})
    if (Button* b = asButton(panel.findControl(id))) b->setButtonTextures(u"ui-buttonleft.tex", u"ui-buttonleft.tex");
  for (uint16_t id : {173, 180})
    if (Button* b = asButton(panel.findControl(id))) b->setButtonTextures(u"ui-buttonright.tex", u"ui-buttonright.tex");
}

// On the first or last page the button still clicks and the press counts as taken; only the index
// stays within the pages.
bool journalPress(CharacterPanel& panel, ControlPoint position) {
  const PagedView view = isCalendar(panel) ? calendarView(panel) : questLogView(panel);
  auto hit = [&](uint16_t id) {
    Control* c = panel.findControl(id);
    return c && c->clickTest(position, false);
  };
  if (hit(view.close)) {
    audio::playUiSound(audio::kUiButtonPush);
    panel.closeView();
    return true;
  }
  if (hit(view.previous)) {
    audio::playUiSound(audio::kUiButtonPush);
    if (*view.index > 0) showPage(panel, view, --*view.index);
    return true;
  }
  if (hit(view.next)) {
    audio::playUiSound(audio::kUiButtonPush);
    if (*view.index + 1 < view.pages->size()) showPage(panel, view, ++*view.index);
    return true;
  }
  return false;
}

void refreshJournalLabel(CharacterPanel& panel) {
  const PagedView view = isCalendar(panel) ? calendarView(panel) : questLogView(panel);
  Control* label = panel.findControl(view.label);
  if (!label) return;
  char16_t text[64];
  // The index counts from 0 and the label from 1: index 2 of five pages reads "Page 3 of 5".
  core::formatString(text, 64, u"Page %ld of %ld", static_cast<long>(*view.index) + 1,
                     static_cast<long>(view.pages->size()));
  label->setText(text, -1);
}

void addJournalEntry(CharacterPanel& questLog, const char16_t* text) {
  addPagedText(questLog, questLogView(questLog), text);
}
void addJournalDateText(CharacterPanel& calendar, const char16_t* text) {
  addPagedText(calendar, calendarView(calendar), text);
}
void clearJournal(CharacterPanel& questLog) { clearPaged(questLog, questLogView(questLog)); }
void clearJournalDateText(CharacterPanel& calendar) { clearPaged(calendar, calendarView(calendar)); }

// Raises the same flag as new text does, so a new quest is announced even without a journal entry.
void addQuestToPanel(CharacterPanel& questLog, int32_t questId) {
  core::appendToIdArray(questLog.questIds, questId);
  questLog.questNewText = 1;
}

void markQuestListChanged(CharacterPanel& questLog, int32_t) { questLog.questNewText = 1; }

bool writeJournal(CharacterPanel& questLog, core::FileStream& stream) {
  if (!questLog.create()) return false;
  bool ok = stream.writeFileStreamText(u"JournalLength=0\n");
  // The texts go out unchanged: they are never a format.
  for (const auto& page : questLog.questPages)
    if (!page->text.empty()) ok = stream.writeFileStreamText(page->text.c_str()) && ok;
  return ok && !stream.fileStreamWriteFailed();
}

// Lines are added to the pages the log already holds; nothing is cleared first. An empty line or a
// failed read ends the section, and that still counts as success.
bool readJournal(CharacterPanel& questLog, core::FileStream& stream) {
  if (!questLog.create()) return false;
  char16_t line[kJournalLineUnits + 1];
  // "JournalLength=%ld": the count is always 0 and not used.
  if (!stream.readFileStreamLine(line, kJournalLineUnits)) return true;
  while (!stream.fileStreamAtEnd()) {
    if (!stream.readFileStreamLine(line, kJournalLineUnits) || !line[0]) break;
    addJournalEntry(questLog, line);
  }
  return true;
}

void addJournalEntry(const char16_t* text) {
  if (CharacterPanel* p = characterPanel(kQuestLogScreen)) addJournalEntry(*p, text);
}
void addJournalDateText(const char16_t* text) {
  if (CharacterPanel* p = characterPanel(kCalendarScreen)) addJournalDateText(*p, text);
}
void clearJournal() {
  if (CharacterPanel* p = characterPanel(kQuestLogScreen)) clearJournal(*p);
}
void clearJournalDateText() {
  if (CharacterPanel* p = characterPanel(kCalendarScreen)) clearJournalDateText(*p);
}
void addQuestToPanel(int32_t questId) {
  if (CharacterPanel* p = characterPanel(kQuestLogScreen)) addQuestToPanel(*p, questId);
}
void markQuestListChanged(int32_t questId) {
  if (CharacterPanel* p = characterPanel(kQuestLogScreen)) markQuestListChanged(*p, questId);
}

bool writeJournal(core::FileStream& stream) {
  if (CharacterPanel* p = characterPanel(kQuestLogScreen)) return writeJournal(*p, stream);
  // The header line is written even without a panel, because readJournal takes the first line it
  // reads as the header and drops it.
  return stream.writeFileStreamText(u"JournalLength=0\n") && !stream.fileStreamWriteFailed();
}

bool readJournal(core::FileStream& stream) {
  if (CharacterPanel* p = characterPanel(kQuestLogScreen)) return readJournal(*p, stream);
  return true;
}

}  // namespace ui

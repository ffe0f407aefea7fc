#include "ui/journal_screen.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace ui {

// The journal lands with the interface; its operations are only recorded.
void addJournalEntry(const char16_t* text) {
  core::recordCall("addJournalEntry " + platform::utf16ToUtf8(text ? text : u""));
}

bool writeJournal(core::FileStream&) {
  core::recordCall("writeJournal");
  return true;
}

bool readJournal(core::FileStream&) {
  core::recordCall("readJournal");
  return true;
}

void clearJournal() { core::recordCall("clearJournal"); }

}  // namespace ui

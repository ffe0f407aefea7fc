#include "ui/journal_screen.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace ui {

// The journal lands with the interface; an entry is only recorded.
void addJournalEntry(const char16_t* text) {
  core::recordCall("addJournalEntry " + platform::utf16ToUtf8(text ? text : u""));
}

}  // namespace ui

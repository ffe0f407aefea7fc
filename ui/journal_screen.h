#pragma once
// The quests and journal data screen (screen 15).

namespace ui {

void addJournalEntry(const char16_t* text);

}  // namespace ui

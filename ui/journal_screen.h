#pragma once
// The quests and journal data screen (screen 15).
namespace core {
class FileStream;
}

namespace ui {

void addJournalEntry(const char16_t* text);

// The quest log's part of a save game. False when the stream failed.
bool writeJournal(core::FileStream& stream);
bool readJournal(core::FileStream& stream);
// Empties the quest log.
void clearJournal();

}  // namespace ui

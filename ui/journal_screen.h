#pragma once
// The quest log (view 15 of the character panel) and the calendar page
// (view 19): texts split into pages by measured height, paged with Previous
// and Next, and the quest log's section of a save game.
#include <cstdint>

#include "ui/control.h"

namespace core {
class FileStream;
}

namespace ui {

class CharacterPanel;

// Fonts and button textures of the two views' controls.
void setUpJournalControls(CharacterPanel& panel);
// A left press on Close, Previous or Next of the panel's own view; false
// when it hit none.
bool journalPress(CharacterPanel& panel, ControlPoint position);
// "Page %ld of %ld" of the panel's own view.
void refreshJournalLabel(CharacterPanel& panel);

// On the given view: 15 for the quest log, 19 for the calendar page.
void addJournalEntry(CharacterPanel& questLog, const char16_t* text);
void addJournalDateText(CharacterPanel& calendar, const char16_t* text);
void clearJournal(CharacterPanel& questLog);
void clearJournalDateText(CharacterPanel& calendar);
void addQuestToPanel(CharacterPanel& questLog, int32_t questId);
void markQuestListChanged(CharacterPanel& questLog, int32_t questId);
// False when a write failed.
bool writeJournal(CharacterPanel& questLog, core::FileStream& stream);
bool readJournal(CharacterPanel& questLog, core::FileStream& stream);

// The same on screens 15 and 19; before the screens exist nothing is kept,
// the journal section is written empty and reading it reads nothing.
void addJournalEntry(const char16_t* text);
void addJournalDateText(const char16_t* text);
void clearJournal();
void clearJournalDateText();
void addQuestToPanel(int32_t questId);
void markQuestListChanged(int32_t questId);
bool writeJournal(core::FileStream& stream);
bool readJournal(core::FileStream& stream);

}  // namespace ui

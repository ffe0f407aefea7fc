#pragma once
// The hint texts of the help file, read at game start. Level descriptions
// name an entry; its index stays valid until the next reset.
#include <cstdint>
#include <string>

#include "core/ptr_array.h"

namespace ui {

struct HelpEntry {
  std::u16string name;
  std::u16string text;        // empty with hasText 0
  std::u16string secondText;  // empty with hasSecondText 0
  uint8_t hasText = 0;
  uint8_t hasSecondText = 0;
};

// The table, in the order of each name's first statement.
core::PtrArray<HelpEntry>& gHelpTexts();

// Reads "_help.txt" from the Help folder; every error is shown with its
// line and reading goes on.
void loadHelpFile();
// The index of the first entry of that name without regard to case; -1 none.
int32_t findHelpEntry(const char16_t* name);
// Game reset: frees every entry and the table's storage.
void clearHelpTexts();

}  // namespace ui

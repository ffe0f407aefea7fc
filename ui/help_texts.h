#pragma once
// The help texts shown by the interface, read from the help file at game start.

namespace ui {

void loadHelpFile();
// Game reset: frees the help table.
void clearHelpTexts();

}  // namespace ui

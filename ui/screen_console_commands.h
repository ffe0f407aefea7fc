#pragma once
// The console commands that open and close the interface's screens, bind
// keys, switch the interface mode and mouse look, and the map test.
#include <cstdint>

namespace ui {

void registerScreenConsoleCommands();

// Closes screen `id` when open, else opens it.
void toggleScreen(int32_t id);
// Opens screen 24 when it is not open, else marks its item selection.
void selectInventoryItem(int32_t value);

}  // namespace ui

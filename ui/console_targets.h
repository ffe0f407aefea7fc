#pragma once
// Interface operations the console commands reach whose owners land later
// (the input map's bindings, the tray's item selection, the world map's
// picture, the heads-up display's run/walk button). Until then each call is only recorded.
#include <cstdint>

namespace ui {

// Binds the key of the context to the command text; held: runs while down.
bool bindKey(const char16_t* contextName, const char16_t* keySpec, const char16_t* commandText, bool held);
// Marks the item selection of the tray (screen 24).
void markInventorySelection(int32_t value);
// The world map screen (7) draws a new map picture (ui/world_map_screen.cpp).
void refreshWorldMapTexture();
// The heads-up display's run/walk button shows playerRun again.
void refreshRunWalkButton();
// Leaves the game for the main menu with the world map next (the exit
// screen's own operation lands later; until then only recorded).
void exitToMainMenu();

}  // namespace ui

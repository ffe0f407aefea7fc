#pragma once
// Console commands other parts run directly.

namespace core {

// The commands "saveGame" and "loadGame" with a save name.
void saveGame(const char16_t* name);
void loadGame(const char16_t* name);

}  // namespace core

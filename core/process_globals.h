#pragma once
// Process-wide values set during start-up and read across subsystems.
#include <cstdint>

namespace core {

// Set when the operating system reports a platform other than the NT family:
// files open by narrow paths and the user folder lies in the game folder.
extern uint8_t isWin9x;
// 0 opens the web page, 1 the feedback e-mail, 2 nothing (set by the exit screen).
extern int32_t ExitAction;
// World transform for geometry already in world space.
extern float IdentityMatrix[4][4];

inline constexpr char16_t kProductName[] = u"Velmorrow";
inline constexpr char16_t kVersionText[] = u"Version 0.1.1.0";

}  // namespace core

namespace core {
// The main window once it exists (owner of the game's message boxes).
extern void* gMainWindow;
}  // namespace core

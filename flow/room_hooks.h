#pragma once
// The named room hooks: a room definition's "trigger" statements name them,
// and each hook's builder runs at most once per game when the player enters
// such a room.
#include <cstdint>

namespace flow {

inline constexpr int32_t kRoomHookCount = 4;

// The index 0..3 of the hook of that name (letter case ignored); -1 when unknown.
int32_t findRoomHook(const char16_t* name);
// Runs the hook's builder unless it already ran; other indices do nothing.
void runRoomHook(int32_t index);
// Game reset: every hook may run again.
void clearRoomHookFlags();

}  // namespace flow

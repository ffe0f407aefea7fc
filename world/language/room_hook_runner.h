#pragma once
// The named room hooks belong to the game-flow layer above the world, and
// the help entries to the interface; a room definition only lists them by
// index. The layers above install their runner and their lookups at start.
#include <cstdint>

namespace world {

using RoomHookRunner = void (*)(int32_t index);
// The index of a name, -1 when unknown.
using NameLookup = int32_t (*)(const char16_t* name);

// Null uninstalls: listed hooks then run nothing.
void setRoomHookRunner(RoomHookRunner runner);
void runRoomHook(int32_t index);

// Null uninstalls: every name is then unknown.
void setRoomHookLookup(NameLookup lookup);
int32_t findRoomHook(const char16_t* name);
void setHelpEntryLookup(NameLookup lookup);
int32_t findHelpEntry(const char16_t* name);

}  // namespace world

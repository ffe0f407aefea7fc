/*
 * Three function pointers, null until a higher layer installs them, stand behind plain calls: with
 * none installed a hook runs nothing and a name resolves to -1, as a null name does at any time.
 */
#include "world/language/room_hook_runner.h"

namespace world {

namespace {
RoomHookRunner gRunner = nullptr;
NameLookup gHookLookup = nullptr;
NameLookup gHelpLookup = nullptr;
}  // namespace

void setRoomHookRunner(RoomHookRunner runner) { gRunner = runner; }

void runRoomHook(int32_t index) {
  if (gRunner) gRunner(index);
}

void setRoomHookLookup(NameLookup lookup) { gHookLookup = lookup; }
int32_t findRoomHook(const char16_t* name) { return gHookLookup && name ? gHookLookup(name) : -1; }
void setHelpEntryLookup(NameLookup lookup) { gHelpLookup = lookup; }
int32_t findHelpEntry(const char16_t* name) { return gHelpLookup && name ? gHelpLookup(name) : -1; }

}  // namespace world

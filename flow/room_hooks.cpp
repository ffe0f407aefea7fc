#include "flow/room_hooks.h"

#include "core/call_trace.h"
#include "core/text_helpers.h"

namespace flow {

namespace {

const char16_t* const kHookNames[kRoomHookCount] = {u"AncientTomb", u"secretBonus", u"secretBonus2", u"closeGate"};
bool hookRan[kRoomHookCount] = {};

}  // namespace

int32_t findRoomHook(const char16_t* name) {
  if (!name) return -1;
  for (int32_t k = 0; k < kRoomHookCount; ++k) {
    if (core::equalNoCase(kHookNames[k], name)) return k;
  }
  return -1;
}

// The builders queue trigger lists, which land with game flow; until then
// a hook that runs is recorded.
void runRoomHook(int32_t index) {
  if (index < 0 || index >= kRoomHookCount || hookRan[index]) return;
  hookRan[index] = true;
  core::recordCallf("runRoomHook %d", index);
}

void clearRoomHookFlags() {
  for (bool& ran : hookRan) ran = false;
}

}  // namespace flow

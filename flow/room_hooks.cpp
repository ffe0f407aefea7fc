/*
 * Finds a hook by name and queues its trigger list once per game. The arrays of names, kinds and
 * flags share one index.
 */
#include "flow/room_hooks.h"

#include "core/text_helpers.h"
#include "flow/trigger_lists.h"

namespace flow {

namespace {

const char16_t* const kHookNames[kRoomHookCount] = {u"AncientTomb", u"secretBonus", u"secretBonus2", u"closeGate"};
// Rows 1 and 2 queue the same kind but have separate flags, so each can run once.
const int32_t kHookKinds[kRoomHookCount] = {kTriggerAncientTomb, kTriggerSecretArea, kTriggerSecretArea,
                                            kTriggerCloseGate};
bool hookRan[kRoomHookCount] = {};

}  // namespace

int32_t findRoomHook(const char16_t* name) {
  if (!name) return -1;
  for (int32_t k = 0; k < kRoomHookCount; ++k) {
    if (core::equalNoCase(kHookNames[k], name)) return k;
  }
  return -1;
}

// Each builder queues a list of one trigger of its kind.
void runRoomHook(int32_t index) {
  if (index < 0 || index >= kRoomHookCount || hookRan[index]) return;
  // Marked before queuing, so the hook already counts as run during the call.
  hookRan[index] = true;
  queueTriggerList(kHookKinds[index]);
}

void clearRoomHookFlags() {
  for (bool& ran : hookRan) ran = false;
}

}  // namespace flow

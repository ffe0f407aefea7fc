#include "flow/trigger_lists.h"

#include "core/call_trace.h"
#include "flow/room_hooks.h"

namespace flow {

// Trigger lists land with game flow; until then there are none.
void updateTriggerLists() { core::recordCall("updateTriggerLists"); }
void startTriggerLists() { core::recordCall("startTriggerLists"); }
void resetTriggerLists() {
  core::recordCall("resetTriggerLists");
  clearRoomHookFlags();
}

}  // namespace flow

#include "ui/message_list.h"

#include "core/call_trace.h"

namespace ui {

void tickMessages() { core::recordCall("tickMessages"); }  // empty in this program
// The message list lands with the interface.
void updateMessages() { core::recordCall("updateMessages"); }
void clearMessages() { core::recordCall("clearMessages"); }

}  // namespace ui

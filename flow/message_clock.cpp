/*
 * Keeps one process-wide set of pointers and reads through them on each call, so every stamp has
 * the value of that moment.
 */
#include "flow/message_clock.h"

namespace flow {

namespace {
MessageClock gClock;
}

void setMessageClock(MessageClock clock) { gClock = clock; }
const MessageClock& messageClock() { return gClock; }
uint32_t messageSender() { return gClock.playerUnit ? static_cast<uint32_t>(*gClock.playerUnit) : 0xFFFFFFFFu; }
float messageTime() { return gClock.gameTime ? *gClock.gameTime : 0.0f; }
uint32_t messageFrame() { return gClock.frame ? *gClock.frame : 0; }

}  // namespace flow

#pragma once
// What the message layer stamps on each record it builds, read from the game
// client: the unit in its first player slot (the sender of client messages),
// its game time, and its frame count (for the message trace). The client
// points these at its own fields while it lives; unset, the sender is none
// and the time and frame read 0.
#include <cstdint>

namespace flow {

struct MessageClock {
  const int32_t* playerUnit = nullptr;
  const float* gameTime = nullptr;
  const uint32_t* frame = nullptr;
};

void setMessageClock(MessageClock clock);
const MessageClock& messageClock();
uint32_t messageSender();
float messageTime();
uint32_t messageFrame();

}  // namespace flow

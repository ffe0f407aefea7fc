#pragma once
// The message list of the heads-up display.

namespace ui {

void tickMessages();
// Fades and draws the newest messages.
void updateMessages();
// Game reset: frees every message.
void clearMessages();

}  // namespace ui

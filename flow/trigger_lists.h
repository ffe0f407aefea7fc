#pragma once
// Trigger lists: delayed actions of the game flow.

namespace flow {

// Counts every trigger list down by the frame time and performs those due.
void updateTriggerLists();
// Game start hook.
void startTriggerLists();
// Game reset: deletes every trigger list and clears the ran-flags of the named room hooks.
void resetTriggerLists();

}  // namespace flow

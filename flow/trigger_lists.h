#pragma once
// Trigger lists: delayed actions of the game flow.

namespace flow {

// Counts every trigger list down by the frame time and performs those due.
void updateTriggerLists();

}  // namespace flow

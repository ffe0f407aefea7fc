#pragma once
// Game start and reset hooks of the scripts.

namespace flow {

void startScripts();
void resetScripts();

}  // namespace flow

#pragma once
// Game start and reset hooks of the scripts and of the client/server layer.

namespace flow {

void startScripts();
void resetScripts();
void startClientServerLayer();

}  // namespace flow

#pragma once
// Fills the console command table from every owner, and points the console's
// deferred actions at the world map and the renderer.
namespace app {

void installConsoleCommands();
void removeConsoleCommands();

}  // namespace app

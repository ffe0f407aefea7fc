#pragma once
// The console commands that only send a client message through the local
// client; none is sent before a game has made that client.
namespace flow {

void registerMessageConsoleCommands();
// Message 52; no command or key calls it.
void castSelectedSkillCommand();

}  // namespace flow

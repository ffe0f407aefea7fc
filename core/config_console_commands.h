#pragma once
// The console commands that set or step configuration keys, the debug
// statistics page, the two fixed reports and the commands with no effect.
namespace core {

void registerConfigConsoleCommands();

// value + step, wrapped into 0..count-1 the short way: count or more gives
// 0, below 0 gives count - 1.
int stepWrapped(int value, int step, int count);

}  // namespace core

#pragma once
// The console interpreter's start-up script and its deferred actions.

namespace core {

bool runConsoleFile(const char16_t* fileName);
// Runs the deferred console actions that are due; once per frame.
void runDeferredActions();

}  // namespace core

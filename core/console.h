#pragma once
// The console interpreter's start-up script.

namespace core {

bool runConsoleFile(const char16_t* fileName);

}  // namespace core

#pragma once
// The entry function: start-up in its fixed order, the message loop, shutdown
// and the exit action.
#include <cstddef>
#include <cstdint>

namespace app {

// The program instance the entry function received; resources load from it.
extern void* gProgramInstance;

// Returns the process exit code: -1 when start-up fails, 0 when COM cannot
// start, otherwise the exit code of the message loop.
int winMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

bool checkWindowsVersion();
bool checkDirectX();
bool refuseDebugRuntime();
void readCpuSpeed();
void measureCounterRate();
bool loadUnicodeLayer();
bool loadStringTable();
bool initGlobalDefaults();
void createGameGuid();
void initMainLoop();
void buildCrashDumpPath();
void performExitAction();

// The command line of the program's arguments: joined by single blanks and
// cut at 1023 bytes.
void buildCommandLine(int argc, char** argv, char* out, size_t size);

}  // namespace app

#pragma once
// The recording backing of the system layer: clocks a test advances, boxes
// answered from a script and kept, shell opens and debugger output kept, the
// debugger check injected. Files, folders and UUIDs stay real.
#include <deque>
#include <string>
#include <vector>

#include "platform/system/system_layer.h"

namespace platform {

class HeadlessSystem : public SystemLayer {
 public:
  HeadlessSystem();
  ~HeadlessSystem() override;

  // Installs itself as the layer in use for its lifetime.
  void install();

  bool queryPerformanceFrequency(int64_t* frequency) override;
  bool queryPerformanceCounter(int64_t* counter) override;
  uint32_t getTickCount() override;
  uint64_t readTimeStampCounter() override;
  void sleep(uint32_t milliseconds) override;
  uint32_t getModuleFileName(char16_t* out, uint32_t size) override;
  std::u16string personalFolder() override;
  bool isDebuggerPresent() override;
  void debugBreak() override;  // counted, never trapped
  HResult coInitializeEx() override;
  HResult coInitialize() override;
  void coUninitialize() override;
  int messageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type) override;
  // From boxAnswers, like the boxes.
  int nextScriptedAnswer(uint32_t type) override;
  intptr_t shellExecute(const char16_t* verb, const char16_t* file, int showCommand) override;
  void outputDebugString(const char16_t* text) override;
  ModuleHandle loadLibrary(const char16_t* path) override;

  // Script and records.
  int64_t frequency = 1000000;
  bool frequencyFails = false;
  int64_t counter = 0;
  uint32_t tickCount = 0;
  uint64_t timeStampCounter = 0;
  uint64_t timeStampTicksPerMillisecond = 0;  // how far a sleep moves the counter
  bool debuggerPresent = false;
  std::u16string moduleFileName = u"/opt/velmorrow/velmorrow";
  std::u16string documentsFolder;  // empty: the environment's
  std::deque<int> boxAnswers;      // empty: each box (and scripted dialog) takes its default
  std::vector<BoxRecord> boxes;
  struct ShellOpen {
    std::u16string verb, file;
    int showCommand;
  };
  std::vector<ShellOpen> shellOpens;
  std::u16string debugOutput;
  std::vector<std::u16string> librariesLoaded;
  int debugBreaks = 0;
  int coInitializeCalls = 0;
  int coUninitializeCalls = 0;
  uint32_t sleptMilliseconds = 0;

 private:
  bool installed_ = false;
};

}  // namespace platform

/*
 * Answers system calls from public fields that a test sets beforehand and keeps what was asked in
 * other public fields for it to check afterwards. Once installed, the object sits behind sys(), so
 * code calling through there reaches these overrides. Calls not overridden here run the base
 * class. The clocks stand still until sleep moves them or the test changes their fields.
 */
#include "platform/system/headless_system.h"

#include <algorithm>

namespace platform {

HeadlessSystem::HeadlessSystem() = default;

HeadlessSystem::~HeadlessSystem() {
  // An object that was never installed leaves the layer in use alone.
  if (installed_) installSystemLayer(nullptr);
}

void HeadlessSystem::install() {
  installSystemLayer(this);
  installed_ = true;
}

bool HeadlessSystem::queryPerformanceFrequency(int64_t* f) {
  if (frequencyFails || !f) return false;
  *f = frequency;
  return true;
}

bool HeadlessSystem::queryPerformanceCounter(int64_t* c) {
  if (!c) return false;
  *c = counter;
  return true;
}

uint32_t HeadlessSystem::getTickCount() { return tickCount; }
uint64_t HeadlessSystem::readTimeStampCounter() { return timeStampCounter; }

// Returns at once but moves the clocks together, so a measured wait seems to have passed. At the
// default frequency, sleep(5) adds 5 to tickCount and 5 * 1000000 / 1000 = 5000 to counter.
void HeadlessSystem::sleep(uint32_t milliseconds) {
  sleptMilliseconds += milliseconds;
  tickCount += milliseconds;
  timeStampCounter += timeStampTicksPerMillisecond * milliseconds;
  counter += static_cast<int64_t>(milliseconds) * frequency / 1000;
}

uint32_t HeadlessSystem::getModuleFileName(char16_t* out, uint32_t size) {
  if (!out || size == 0) return 0;
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(moduleFileName.size(), size - 1));
  std::copy_n(moduleFileName.data(), n, out);
  out[n] = 0;
  return n;
}

std::u16string HeadlessSystem::personalFolder() {
  return documentsFolder.empty() ? SystemLayer::personalFolder() : documentsFolder;
}

bool HeadlessSystem::isDebuggerPresent() { return debuggerPresent; }
void HeadlessSystem::debugBreak() { ++debugBreaks; }

HResult HeadlessSystem::coInitializeEx() {
  ++coInitializeCalls;
  return answers_.coInitializeResult;
}

HResult HeadlessSystem::coInitialize() {
  ++coInitializeCalls;
  return answers_.coInitializeResult;
}

void HeadlessSystem::coUninitialize() { ++coUninitializeCalls; }

// Each scripted answer serves once and is returned as it stands, even if the box type has no such
// button.
int HeadlessSystem::nextScriptedAnswer(uint32_t type) {
  if (boxAnswers.empty()) return defaultAnswer(type);
  const int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

int HeadlessSystem::messageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type) {
  const int answer = nextScriptedAnswer(type);
  boxes.push_back(BoxRecord{owner, text ? text : u"", caption ? caption : u"", type, answer});
  return answer;
}

intptr_t HeadlessSystem::shellExecute(const char16_t* verb, const char16_t* file, int showCommand) {
  shellOpens.push_back(ShellOpen{verb ? verb : u"", file ? file : u"", showCommand});
  return 42;
}

void HeadlessSystem::outputDebugString(const char16_t* text) {
  if (text) debugOutput += text;
}

// The path is recorded before the lookup, so failed loads are listed too.
ModuleHandle HeadlessSystem::loadLibrary(const char16_t* path) {
  if (path) librariesLoaded.emplace_back(path);
  return SystemLayer::loadLibrary(path);
}

}  // namespace platform

// Console lines against a command table of every parameter shape, each line
// validated (with a short error buffer) and run (errors to the box), then
// the whole input as the game folder's start-up script.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/console.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

using core::kConsoleEnd;
using core::kConsoleFloat;
using core::kConsoleInteger;
using core::kConsoleNone;
using core::kConsoleString;

// A handler sees exactly the declared types, and strings within the line.
void checkParams(core::ConsoleParam* params, uint32_t count) {
  if (!params) {
    if (count != 0) std::abort();
    return;
  }
  if (count > core::kConsoleMaxParams) std::abort();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t type = params[i].type;
    if (type != kConsoleInteger && type != kConsoleFloat && type != kConsoleString) std::abort();
    if (type == kConsoleString && params[i].text.size() > 4096) std::abort();
  }
}

const core::ConsoleCommand kCommands[] = {
    {u"none", checkParams, {kConsoleNone}},
    {u"int", checkParams, {kConsoleInteger, kConsoleEnd}},
    {u"float", checkParams, {kConsoleFloat, kConsoleEnd}},
    {u"string", checkParams, {kConsoleString, kConsoleEnd}},
    {u"mixed", checkParams, {kConsoleInteger, kConsoleFloat, kConsoleString, kConsoleEnd}},
    {u"empty", checkParams, {kConsoleEnd}},
    {u"sixteen",
     checkParams,
     {kConsoleString, kConsoleInteger, kConsoleFloat, kConsoleString, kConsoleInteger, kConsoleFloat, kConsoleString,
      kConsoleInteger, kConsoleFloat, kConsoleString, kConsoleInteger, kConsoleFloat, kConsoleString, kConsoleInteger,
      kConsoleFloat, kConsoleString}},
    {u"voidInside", checkParams, {kConsoleInteger, kConsoleNone, kConsoleEnd}},
    {u"noHandler", nullptr, {kConsoleString, kConsoleInteger, kConsoleEnd}},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  core::setConsoleCommandTable(kCommands);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at <= bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::u16string line = fuzz::widenBytes(bytes.substr(at, end - at));
    line = line.c_str();  // a line ends at its first zero
    char16_t error[16];
    const core::ConsoleCommand* command = nullptr;
    uint32_t count = 0;
    core::ConsoleParam params[core::kConsoleMaxParams];
    if (core::executeConsoleLine(line.c_str(), error, 16, &command, true, &count, params)) {
      if (!command) std::abort();
      checkParams(count ? params : nullptr, count);
    }
    core::executeConsoleLine(line.c_str(), nullptr, 0, nullptr, false, nullptr);
    at = end + 1;
  }
  fuzz::writeGameFile("config/game.con", bytes);
  core::runConsoleFile(u"game.con");
  return 0;
}

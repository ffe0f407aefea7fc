// The help file: the input as "Help/_help.txt" read as every game start
// reads it, then each entry looked up by its name.
#include <cstdint>
#include <string_view>

#include "tests/fuzz/support/fuzz_support.h"
#include "ui/help_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  fuzz::writeGameFile("Help/_help.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  ui::loadHelpFile();
  const auto& table = ui::gHelpTexts();
  for (uint32_t i = 0; i < table.count; ++i) {
    // The first entry of a name is the one found.
    if (ui::findHelpEntry(table.items[i]->name.c_str()) > static_cast<int32_t>(i)) __builtin_trap();
  }
  ui::clearHelpTexts();
  return 0;
}

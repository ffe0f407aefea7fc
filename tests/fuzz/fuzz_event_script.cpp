// The VELMORROW_EVENTS script: parsed from text, then taken frame by frame
// up to the last event's frame.
#include <cstdint>
#include <string_view>

#include "platform/window/event_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::EventScript script;
  // Bad lines are reported on standard error, which the runs close.
  script.parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  uint32_t frame = 0;
  for (int step = 0; step < 40 && !script.empty(); ++step) {
    for (const auto& e : script.take(frame)) {
      if (e.frame > frame) __builtin_trap();  // taken before it was due
    }
    frame = frame > UINT32_MAX / 2 ? UINT32_MAX : frame * 2 + 1;
  }
  if (!script.empty()) __builtin_trap();  // by the last frame every event is due
  return 0;
}

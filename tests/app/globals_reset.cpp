// app's globals as a fresh process has them.
#include "app/frame_clock.h"
#include "app/game_client.h"
#include "app/main_window.h"
#include "app/object_lists.h"
#include "platform/window/window_types.h"
#include "tests/support/headless_world.h"

namespace {
// Registers a callback that deletes the game client and clears its pointer, then frees the object
// lists, and last overwrites both clocks, the window record and the HID class GUID.
const testing_support::GlobalReset reset([] {
  delete app::gGameClient;
  app::gGameClient = nullptr;
  app::gObjectLists().freeObjectLists();
  app::gGameClock() = app::FrameClock();
  app::gRealTimeClock() = app::FrameClock();
  app::mainWindowRecord() = app::MainWindowRecord();
  app::gHidClassGuid = platform::kHidClassGuid;
});
}  // namespace

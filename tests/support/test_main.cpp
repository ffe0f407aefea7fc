// Test entry: the headless environment every test runs in (no display, no
// sound card, no user at the keyboard), unless the caller set it otherwise.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/d3d9/gl_d3d9.h"
#include "platform/window/window_layer.h"

int main(int argc, char** argv) {
  setenv("VELMORROW_NONINTERACTIVE", "1", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("VELMORROW_GAME_DIR", VELMORROW_GAME_DIR_DEFAULT, 0);
  // The same joins as the program's: d3d9.dll's export, and device windows
  // as the window layer's SDL windows.
  platform::d3d9::provideDirect3DExport();
  platform::d3d9::setNativeWindowResolver(
      [](platform::WindowHandle window) { return static_cast<SDL_Window*>(platform::win().nativeWindow(window)); });
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

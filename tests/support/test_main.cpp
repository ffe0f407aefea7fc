// Test entry: the headless environment every test runs in (no display, no
// sound card, no user at the keyboard), unless the caller set it otherwise.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/platform_links.h"

int main(int argc, char** argv) {
  setenv("VELMORROW_NONINTERACTIVE", "1", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("VELMORROW_GAME_DIR", VELMORROW_GAME_DIR_DEFAULT, 0);
  app::linkPlatformLayers();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

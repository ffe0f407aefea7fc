// The real program in the keep with the network screens and the editor
// screens pushed through the open-screen hook, since nothing in play opens
// the network ones: each draws its own controls over the game.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

struct Shot {
  int screen;
  const char* what;
  smoke::Region region;  // where the screen draws a button or a box of its own
  bool button;           // a brown button or title box; else the editor's grey buttons
};

struct Frames {
  testing_support::ChildResult run;
  std::string before, after;
};

Frames capture(int screen) {
  const std::string docs = testing_support::makeTempFolder("screen-" + std::to_string(screen) + "-smoke");
  testing_support::writeWholeFile(docs + "/events.txt", "60 close\n61 key Escape down\n");
  Frames f;
  f.before = docs + "/before.png";
  f.after = docs + "/after.png";
  f.run = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_OPEN_SCREEN=20:" + std::to_string(screen), "VELMORROW_CAPTURE=15:" + f.before + ",45:" + f.after});
  return f;
}

bool brown(const smoke::Rgb& c) { return c[0] > c[2] + 12.0 && smoke::luminance(c) > 20.0; }

void expectShots(const std::vector<Shot>& shots) {
  smoke::Rgb debugButton{};
  std::string error;
  ASSERT_TRUE(smoke::materialTextureMean(testing_support::builtGameFolder(), "debugbutton.tex", &debugButton, &error))
      << error;
  // Two runs at a time: more at once overran the child's limit on a loaded
  // machine under the sanitizers.
  std::vector<std::future<Frames>> runs(shots.size());
  for (size_t i = 0; i < shots.size() && i < 2; ++i) runs[i] = std::async(std::launch::async, capture, shots[i].screen);
  for (size_t i = 0; i < shots.size(); ++i) {
    const Shot& s = shots[i];
    SCOPED_TRACE(s.what);
    const Frames f = runs[i].get();
    if (i + 2 < shots.size()) runs[i + 2] = std::async(std::launch::async, capture, shots[i + 2].screen);
    ASSERT_EQ(f.run.exitCode, 0) << f.run.errorOutput;
    const smoke::FramePixels before(f.before), after(f.after);
    ASSERT_EQ(after.width(), 1024) << f.run.errorOutput;
    const smoke::Rgb was = before.regionMean(s.region), shown = after.regionMean(s.region);
    if (s.button) {
      EXPECT_FALSE(brown(was)) << was[0] << " " << was[1] << " " << was[2];
      EXPECT_TRUE(brown(shown)) << shown[0] << " " << shown[1] << " " << shown[2];
    } else {
      // The buttons' labels and the gaps between them are part of the column.
      // Opening brought the region to the button's hue from the scene's.
      EXPECT_GT(smoke::chromaticityDistance(was, debugButton), smoke::chromaticityDistance(shown, debugButton) + 0.02);
      EXPECT_LT(smoke::chromaticityDistance(shown, debugButton), 0.08);
    }
  }
}

TEST(DeveloperScreensSmoke, TheNetworkScreensDrawThroughTheHook) {
  expectShots({
      {8, "multiplayer menu: its title box", {0.1, 0.06, 0.9, 0.25}, true},
      {9, "game name: Ok", {0.85, 0.85, 0.96, 0.95}, true},
      {10, "server list: Join", {0.85, 0.85, 0.96, 0.95}, true},
      {12, "connecting: its status box", {0.1, 0.06, 0.9, 0.25}, true},
      {26, "IP address: Ok", {0.3, 0.65, 0.46, 0.74}, true},
  });
}

TEST(DeveloperScreensSmoke, ThePlacementListAndTheUnitEditorDrawThroughTheHook) {
  expectShots({
      {29, "placement list: the category column", {0.505, 0.01, 0.595, 0.97}, false},
      {30, "unit editor: Broken", {0.82, 0.015, 0.91, 0.045}, true},
  });
}

}  // namespace

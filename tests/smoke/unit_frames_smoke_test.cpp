// The units seen in the rooms' frames: the same seeded, stepped run captured
// with and without VELMORROW_HIDE_UNITS, compared pixel by pixel where the
// player and the gate hall's monster stand.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Frame {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  explicit Frame(const std::string& file) {
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!data) return;
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
  }
};

// Pixels of the region whose colour differs between the frames by more than
// a few steps in some channel.
int64_t differingPixels(const Frame& a, const Frame& b, const smoke::Region& r) {
  int64_t n = 0;
  for (int y = static_cast<int>(r.top * a.height); y < static_cast<int>(r.bottom * a.height); ++y) {
    for (int x = static_cast<int>(r.left * a.width); x < static_cast<int>(r.right * a.width); ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 8) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

struct Capture {
  std::string docs = testing_support::makeTempFolder("unitframes");
  ~Capture() { testing_support::removeFolder(docs); }
  std::string log() const { return testing_support::readWholeFile(docs + "/Velmorrow/system0.txt"); }
};

// One seeded, stepped run of the arguments captured at frame 150.
testing_support::ChildResult capture(const Capture& run, const std::vector<std::string>& arguments, bool hidden,
                                     const std::string& file) {
  const std::string script = run.docs + "/events.txt";
  testing_support::writeWholeFile(script, "200 close\n201 key Escape down\n");
  std::vector<std::string> environment = {"XDG_DOCUMENTS_DIR=" + run.docs,
                                          "VELMORROW_NONINTERACTIVE=1",
                                          "SDL_VIDEODRIVER=offscreen",
                                          "ALSOFT_DRIVERS=null",
                                          "VELMORROW_EVENTS=" + script,
                                          "VELMORROW_FRAME_STEP=0.0625",
                                          "VELMORROW_SEED=1",
                                          "VELMORROW_CAPTURE=150:" + file};
  if (hidden) environment.push_back("VELMORROW_HIDE_UNITS=1");
  return testing_support::runProgram(testing_support::builtGameFolder() + "/velmorrow", arguments, environment);
}

// The gate hall in the third-person view: the camera looks at the player in
// the middle of the frame, and the rock golem placed ahead and to the left
// of the start projects above and left of it.
TEST(UnitFramesSmoke, TheGateHallShowsThePlayerAndTheMonsterOnlyWithUnitsDrawn) {
  const std::vector<std::string> arguments = {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024",
                                              "Height=768",        "3rdPersonCamera=1"};
  Capture shown, hidden;
  const std::string withUnits = shown.docs + "/units.png", without = hidden.docs + "/rooms.png";
  const auto a = capture(shown, arguments, false, withUnits);
  ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
  const std::string log = shown.log();
  EXPECT_EQ(log.find("rror"), std::string::npos) << log;
  EXPECT_EQ(log.find("ailed"), std::string::npos) << log;
  const auto b = capture(hidden, arguments, true, without);
  ASSERT_EQ(b.exitCode, 0) << b.errorOutput;
  const Frame units(withUnits), rooms(without);
  ASSERT_EQ(units.width, kWidth);
  ASSERT_EQ(rooms.width, kWidth);
  ASSERT_EQ(units.height, kHeight);

  const smoke::Region player{0.46, 0.43, 0.54, 0.53};
  const smoke::Region monster{0.37, 0.28, 0.45, 0.38};
  const smoke::Region corner{0.0, 0.0, 0.08, 0.1};  // walls and the dark beyond: no unit there
  EXPECT_GT(differingPixels(units, rooms, player), 500) << "the player's model at the centre";
  EXPECT_GT(differingPixels(units, rooms, monster), 500) << "the golem where it projects";
  EXPECT_EQ(differingPixels(units, rooms, corner), 0) << "the hook hides units, not rooms";
}

// While the main menu is open the player's unit stays in its room but is not
// drawn: the attract start's frame is the same with the hook as without
// around the centre, but for a stray edge of the room's own props (the
// player's model would change thousands).
TEST(UnitFramesSmoke, TheMainMenuHidesThePlayersUnit) {
  const std::vector<std::string> arguments = {"Window=1", "Width=1024", "Height=768"};
  Capture shown, hidden;
  const std::string withUnits = shown.docs + "/menu.png", without = hidden.docs + "/menu.png";
  ASSERT_EQ(capture(shown, arguments, false, withUnits).exitCode, 0);
  ASSERT_EQ(capture(hidden, arguments, true, without).exitCode, 0);
  const Frame units(withUnits), rooms(without);
  ASSERT_EQ(units.width, kWidth);
  ASSERT_EQ(rooms.width, kWidth);
  EXPECT_LT(differingPixels(units, rooms, {0.4, 0.35, 0.6, 0.65}), 50);
}

}  // namespace

// The real program in play: Escape opens the pause overlay and a second
// Escape closes it; closing the window opens the exit screen, which ends
// the program after its 20 s when nothing is pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

// Writes the event script and runs the program in the keep until it ends, so the captures can be
// read as soon as this returns. The captures are a comma-separated list of frame:file pairs, and
// openScreens is a frame:number pair such as "20:31". The script is rewritten at each call, so
// each test brings its own folder.
testing_support::ChildResult runKeep(const std::string& docs, const std::string& events, const std::string& captures,
                                     const std::string& openScreens = "") {
  testing_support::writeWholeFile(docs + "/events.txt", events);
  return testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_CAPTURE=" + captures, "VELMORROW_OPEN_SCREEN=" + openScreens});
}

TEST(PauseExitSmoke, EscapeOpensThePauseOverlayAndASecondEscapeClosesIt) {
  const std::string docs = testing_support::makeTempFolder("pause-smoke");
  // Each capture lies between two events: frame 15 before the first Escape, 30 between the two,
  // and 50 after the second. The close at 60 opens the exit screen, and the Escape at 61 ends it
  // without waiting for its countdown.
  const std::string before = docs + "/before.png", paused = docs + "/paused.png", after = docs + "/after.png";
  const auto r = runKeep(docs,
                         "20 key escape down\n21 key escape up\n"
                         "40 key escape down\n41 key escape up\n"
                         "60 close\n61 key Escape down\n",
                         "15:" + before + ",30:" + paused + ",50:" + after);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(before), b(paused), c(after);
  ASSERT_EQ(b.width(), 1024) << r.errorOutput;
  // The Save & Exit button's gold frame shows only while the overlay is open.
  const smoke::Region saveAndExit{372 / 1024.0, 280 / 768.0, 652 / 1024.0, 330 / 768.0};
  // The count is of exact matches, so this value must equal the colour of the frame in the
  // texture, drawn without tint or blending.
  constexpr uint32_t kButtonFrame = 0xB08840;
  EXPECT_EQ(a.pixelsOf(kButtonFrame, saveAndExit), 0);
  EXPECT_GT(b.pixelsOf(kButtonFrame, saveAndExit), 400) << "the overlay after the first Escape";
  EXPECT_EQ(c.pixelsOf(kButtonFrame, saveAndExit), 0) << "the second Escape closed it";
  // A failed ASSERT returns from the test before this call, so the folder with its captures then
  // stays on disk.
  testing_support::removeFolder(docs);
}

TEST(PauseExitSmoke, TheExitScreenEndsTheProgramAfterItsTwentySeconds) {
  const std::string docs = testing_support::makeTempFolder("exit-smoke");
  const std::string before = docs + "/before.png", exiting = docs + "/exit.png";
  // These two are judged only by whether their files exist, which tells whether the program
  // reached their frames. The close comes at frame 30, so the countdown runs out near frame 350.
  // Frame 340 is 310 frames, or about 19.4 s, after the close, and frame 400 would be about 23.1 s
  // after it. A change of the frame step or of the countdown moves both numbers.
  const std::string late = docs + "/late.png", gone = docs + "/gone.png";
  // No key after the close: at 1/16 s a frame the countdown takes 320 frames.
  const auto r = runKeep(docs, "30 close\n", "25:" + before + ",40:" + exiting + ",340:" + late + ",400:" + gone);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(before), b(exiting);
  ASSERT_EQ(b.width(), 1024) << r.errorOutput;
  // The exit picture's gold frame shows once the close has opened the screen.
  const smoke::Region picture{256 / 1024.0, 128 / 768.0, 768 / 1024.0, 640 / 768.0};
  constexpr uint32_t kPictureFrame = 0xC8A050;
  EXPECT_EQ(a.pixelsOf(kPictureFrame, picture), 0);
  // The picture's area is about 512 x 512 pixels, some 262,000 in all, so the bound asks for a
  // small share of them, as a frame around the edge gives.
  EXPECT_GT(b.pixelsOf(kPictureFrame, picture), 10000);
  EXPECT_TRUE(std::filesystem::exists(late)) << "still running 19 s after the close";
  EXPECT_FALSE(std::filesystem::exists(gone)) << "ended soon after 20 s";
  testing_support::removeFolder(docs);
}

TEST(PauseExitSmoke, TheOpenScreenHookPushesTheExitScreenAtItsFrame) {
  const std::string docs = testing_support::makeTempFolder("open-screen-smoke");
  const std::string opened = docs + "/opened.png", ended = docs + "/ended.png";
  // The script holds no close event: the hook opens screen 31 at frame 20, the capture at 25 sees
  // it, and the Escape at 30 answers it. Left to its countdown, the screen would keep the run
  // going well past frame 40, so a missing capture there shows that the Escape ended it.
  const auto r = runKeep(docs, "30 key Escape down\n", "25:" + opened + ",40:" + ended, "20:31");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels b(opened);
  ASSERT_EQ(b.width(), 1024) << r.errorOutput;
  const smoke::Region picture{256 / 1024.0, 128 / 768.0, 768 / 1024.0, 640 / 768.0};
  EXPECT_GT(b.pixelsOf(0xC8A050, picture), 10000) << "the exit screen opened at frame 20";
  EXPECT_FALSE(std::filesystem::exists(ended)) << "its Escape ended the run";
  testing_support::removeFolder(docs);
}

TEST(PauseExitSmoke, TheParchmentMessageReachedByTheHookShowsAndEscapeClosesIt) {
  const std::string docs = testing_support::makeTempFolder("parchment-smoke");
  const std::string opened = docs + "/opened.png", closed = docs + "/closed.png";
  // The first Escape goes to the parchment and leaves the game running, so the capture at 35 is
  // taken in play. The run then needs its own close and a second Escape to end.
  const auto r = runKeep(docs, "30 key Escape down\n31 key Escape up\n40 close\n41 key Escape down\n",
                         "25:" + opened + ",35:" + closed, "20:21");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(opened), b(closed);
  ASSERT_EQ(a.width(), 1024) << r.errorOutput;
  // The parchment's light inside at (0,0)-(512,570) in 1024 x 768 units.
  const smoke::Region parchment{0.05, 0.05, 0.45, 0.65};
  constexpr uint32_t kParchmentInside = 0xE8D8A8;
  // The region is about 409 x 461 pixels, some 188,000, so a little over a quarter of it must have
  // the parchment's colour.
  EXPECT_GT(a.pixelsOf(kParchmentInside, parchment), 50000);
  EXPECT_EQ(b.pixelsOf(kParchmentInside, parchment), 0) << "Escape closed it";
  testing_support::removeFolder(docs);
}

TEST(PauseExitSmoke, ThePetChoiceReachedByTheHookClosesOnTheReleaseAfterAChoice) {
  const std::string docs = testing_support::makeTempFolder("pet-smoke");
  const std::string opened = docs + "/opened.png", chosen = docs + "/chosen.png";
  // Its fades take 24 frames each; the fire button's middle is at (370, 275).
  const auto r = runKeep(docs,
                         "55 mouse 370 275 left down\n56 mouse 370 275 left up\n"
                         "120 close\n121 key Escape down\n",
                         "50:" + opened + ",100:" + chosen, "20:22");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(opened), b(chosen);
  ASSERT_EQ(a.width(), 1024) << r.errorOutput;
  const smoke::Region cold{50 / 1024.0, 30 / 768.0, 250 / 1024.0, 230 / 768.0};
  const smoke::Region fire{270 / 1024.0, 30 / 768.0, 470 / 1024.0, 230 / 768.0};
  constexpr uint32_t kColdPet = 0x60A0E0, kFirePet = 0xE06020;
  // Each picture covers about 200 x 200 pixels, so the bound is half of its 40,000.
  EXPECT_GT(a.pixelsOf(kColdPet, cold), 20000) << "the cold companion's picture";
  EXPECT_GT(a.pixelsOf(kFirePet, fire), 20000) << "the fire companion's picture";
  EXPECT_EQ(b.pixelsOf(kFirePet, fire), 0) << "closed by the release after the choice";
  testing_support::removeFolder(docs);
}

TEST(PauseExitSmoke, TheOptionsScreenReachedByTheHookWritesTheUsersSettings) {
  const std::string docs = testing_support::makeTempFolder("options-smoke");
  const std::string opened = docs + "/opened.png", applied = docs + "/applied.png";
  // Music off (the radio at (660, 130)), then Apply Changes at (913, 728).
  const auto r = runKeep(docs,
                         "30 mouse 660 130 left down\n31 mouse 660 130 left up\n"
                         "40 mouse 913 728 left down\n41 mouse 913 728 left up\n"
                         "60 close\n61 key Escape down\n",
                         "25:" + opened + ",50:" + applied, "20:2");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(opened), b(applied);
  ASSERT_EQ(a.width(), 1024) << r.errorOutput;
  // The brightest brightness step, the last of the row of squares.
  const smoke::Region brightest{544 / 1024.0, 510 / 768.0, 576 / 1024.0, 542 / 768.0};
  constexpr uint32_t kBrightestStep = 0xDFDFDF;
  // The square is about 32 x 32 pixels, 1,024 in all, so roughly half of it must have the exact
  // colour.
  EXPECT_GT(a.pixelsOf(kBrightestStep, brightest), 500);
  EXPECT_EQ(b.pixelsOf(kBrightestStep, brightest), 0) << "Apply closed the screen";
  const std::string cfg = testing_support::readWholeFile(docs + "/Velmorrow/game.cfg");
  // The line end is part of the search, so a value that only begins with 0, such as 0.5, does not
  // pass.
  EXPECT_NE(cfg.find("MusicVolume=0\n"), std::string::npos) << cfg;
  testing_support::removeFolder(docs);
}

}  // namespace

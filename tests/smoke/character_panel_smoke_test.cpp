// The real program in the keep: c and i open the character sheet and the
// inventory as the two pages of the book, space closes the newer page and
// Escape the other.
#include <gtest/gtest.h>

#include <string>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

// The pages' sample textures: the sheet brown, the inventory blue.
bool brownish(const smoke::Rgb& c) { return c[0] > c[2] + 40; }
// Both tests ask for a gap of 40 between red and blue in opposite directions, so a grey region
// passes neither and no colour passes both.
bool bluish(const smoke::Rgb& c) { return c[2] > c[0] + 40; }

TEST(CharacterPanelSmoke, CAndIOpenBothPagesSpaceClosesTheNewerAndEscapeTheOther) {
  const std::string docs = testing_support::makeTempFolder("panel-smoke");
  // A typed key is sent as the keyboard does it, key down and then its character, 32 being the
  // space. The sheet opens at 20 and the inventory at 24, which makes the inventory the newer
  // page.
  testing_support::writeWholeFile(docs + "/events.txt",
                                  "20 key C down\n20 char c\n21 key C up\n"
                                  "24 key I down\n24 char i\n25 key I up\n"
                                  "70 key SPACE down\n70 char 32\n71 key SPACE up\n"
                                  "110 key ESCAPE down\n111 key ESCAPE up\n"
                                  "160 close\n161 key Escape down\n");
  // The captures at 15, 65, 105 and 150 fall between the key presses, with at least 35 frames
  // after a press for the page to settle, and the last comes before the close at 160.
  const std::string before = docs + "/before.png", both = docs + "/both.png", sheet = docs + "/sheet.png",
                    none = docs + "/none.png";
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_CAPTURE=15:" + before + ",65:" + both + ",105:" + sheet + ",150:" + none});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels f0(before), f1(both), f2(sheet), f3(none);
  ASSERT_EQ(f1.width(), 1024) << r.errorOutput;
  // Regions are fractions of the frame: left, top, right, bottom. At 1024 by 768 the left one
  // spans about x 31 to 358 and y 230 to 538.
  const smoke::Region left{0.03, 0.3, 0.35, 0.7}, right{0.55, 0.02, 0.98, 0.18};
  // Only both colours together count as an open book, so a scene that is brown or blue on one side
  // alone does not fail here.
  EXPECT_FALSE(brownish(f0.regionMean(left)) && bluish(f0.regionMean(right))) << "no book before the keys";
  EXPECT_TRUE(brownish(f1.regionMean(left))) << "the sheet on the left page";
  EXPECT_TRUE(bluish(f1.regionMean(right))) << "the inventory on the right page";
  EXPECT_TRUE(brownish(f2.regionMean(left))) << "space leaves the older page";
  EXPECT_FALSE(bluish(f2.regionMean(right))) << "space closes the newer page";
  // The right page was already seen closed in the capture before, so the left one is enough.
  EXPECT_FALSE(brownish(f3.regionMean(left))) << "Escape closes the other";
  testing_support::removeFolder(docs);
}

// The script's test aid pushes the shop over the keep: its page on the left.
TEST(CharacterPanelSmoke, ScreenLineShowsTheShop) {
  const std::string docs = testing_support::makeTempFolder("shop-smoke");
  // The shop is pushed at 20, between the captures at 15 and 40, and the close waits until 60.
  testing_support::writeWholeFile(docs + "/events.txt", "20 screen 23\n60 close\n61 key Escape down\n");
  const std::string before = docs + "/before.png", shop = docs + "/shop.png";
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_CAPTURE=15:" + before + ",40:" + shop});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels f0(before), f1(shop);
  ASSERT_EQ(f1.width(), 1024) << r.errorOutput;
  // Green must lead both red and blue by 20, so neither a grey nor a yellow region passes.
  const auto greenish = [](const smoke::Rgb& c) { return c[1] > c[0] + 20 && c[1] > c[2] + 20; };
  const smoke::Region page{0.03, 0.05, 0.45, 0.18};  // above the stock's rows
  EXPECT_FALSE(greenish(f0.regionMean(page)));
  EXPECT_TRUE(greenish(f1.regionMean(page))) << "the shop's page";
  testing_support::removeFolder(docs);
}

}  // namespace

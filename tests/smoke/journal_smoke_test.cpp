// The real program in the keep: the quest log opens on the left page and
// the calendar page on the right, which shows the day's sentence.
#include <gtest/gtest.h>

#include <string>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

TEST(JournalSmoke, TheQuestLogAndTheCalendarPageOpenAsTheBooksTwoPages) {
  const std::string game = testing_support::builtGameFolder();
  smoke::Rgb questTexture{}, calendarTexture{}, nextTexture{};
  std::string error;
  ASSERT_TRUE(smoke::materialTextureMean(game, "ui-quests.tex", &questTexture, &error)) << error;
  ASSERT_TRUE(smoke::materialTextureMean(game, "ui-right.tex", &calendarTexture, &error)) << error;
  ASSERT_TRUE(smoke::materialTextureMean(game, "ui-buttonright.tex", &nextTexture, &error)) << error;

  const std::string docs = testing_support::makeTempFolder("journal-smoke");
  testing_support::writeWholeFile(docs + "/console.txt", "20 doDisplayQuests()\n50 doDisplayJournal()\n");
  testing_support::writeWholeFile(docs + "/events.txt", "90 close\n91 key Escape down\n");
  const std::string before = docs + "/before.png", quests = docs + "/quests.png", both = docs + "/both.png";
  const auto r = testing_support::runProgram(
      game + "/velmorrow", {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      // The seed walks the keep's monster to where the software rasterizer
      // once spun forever on an anisotropic fetch.
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_SEED=33625940", "VELMORROW_NONINTERACTIVE=1",
       "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "VELMORROW_FRAME_STEP=0.0625",
       "VELMORROW_EVENTS=" + docs + "/events.txt", "VELMORROW_CONSOLE=" + docs + "/console.txt",
       "VELMORROW_CAPTURE=15:" + before + ",40:" + quests + ",80:" + both});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels f0(before), f1(quests), f2(both);
  ASSERT_EQ(f2.width(), 1024) << r.errorOutput;

  const smoke::Region left{0.05, 0.3, 0.4, 0.7}, right{0.6, 0.3, 0.95, 0.7};
  const auto near = [](const smoke::Rgb& shown, const smoke::Rgb& texture) {
    return smoke::chromaticityDistance(shown, texture) < 0.05;
  };
  EXPECT_FALSE(near(f0.regionMean(left), questTexture)) << "no quest log before the command";
  EXPECT_TRUE(near(f1.regionMean(left), questTexture)) << "the quest log on the left page";
  EXPECT_FALSE(near(f1.regionMean(right), calendarTexture));
  EXPECT_TRUE(near(f2.regionMean(left), questTexture)) << "the quest log stays open";
  EXPECT_TRUE(near(f2.regionMean(right), calendarTexture)) << "the calendar page on the right";
  EXPECT_TRUE(near(f2.regionMean({0.95, 0.825, 0.975, 0.84}), nextTexture)) << "its Next Page arrow";
  // The calendar sentence sits in the page's text area; below it the page is bare.
  const double text = smoke::luminance(f2.regionMean({0.575, 0.115, 0.91, 0.175}));
  const double bare = smoke::luminance(f2.regionMean({0.575, 0.4, 0.91, 0.46}));
  EXPECT_GT(text, bare + 10.0) << "the day's sentence is written on the calendar page";
  testing_support::removeFolder(docs);
}

}  // namespace

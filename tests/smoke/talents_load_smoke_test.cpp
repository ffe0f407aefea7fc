// The real program: in the keep t, m, q and j open the talents, masteries,
// quest log and calendar pages; the load screen, pushed by the script's test aid, lists the
// hand-written saves of the user folder and reports the damaged ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

// The pages' sample textures: the warrior's tree red, the masteries green.
bool reddish(const smoke::Rgb& c) { return c[0] > c[1] + 40 && c[0] > c[2] + 40; }
// The margin over blue is only 10, against 30 over red, so a bluish green still counts: (40, 80,
// 65) passes, while (60, 80, 65) fails on red.
bool greenish(const smoke::Rgb& c) { return c[1] > c[0] + 30 && c[1] > c[2] + 10; }

// Writes the event script into docs and blocks until the game has ended, so the pictures named in
// captures can be read once it returns. Captures are frame:path pairs joined by commas. Each
// script here ends with a close and an Escape press; a run that does not end is killed at
// runProgram's default 300 seconds and leaves exitCode at -1000.
testing_support::ChildResult runInKeep(const std::string& docs, const std::string& events,
                                       const std::string& captures) {
  testing_support::writeWholeFile(docs + "/events.txt", events);
  return testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_EVENTS=" + docs + "/events.txt", "VELMORROW_CAPTURE=" + captures});
}

TEST(TalentsLoadSmoke, TAndMOpenTheTalentsAndMasteriesPages) {
  const std::string docs = testing_support::makeTempFolder("talents-smoke");
  const std::string before = docs + "/before.png", talents = docs + "/talents.png", mastery = docs + "/mastery.png";
  // The captures sit between the key presses: frame 15 comes before T at 20, frame 50 before M at
  // 60, and frame 90 before the close at 100. Moving an event means moving the capture that
  // depends on it.
  const auto r = runInKeep(docs,
                           "20 key T down\n20 char t\n21 key T up\n"
                           "60 key M down\n60 char m\n61 key M up\n"
                           "100 close\n101 key Escape down\n",
                           "15:" + before + ",50:" + talents + ",90:" + mastery);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels f0(before), f1(talents), f2(mastery);
  ASSERT_EQ(f1.width(), 1024) << r.errorOutput;
  // Regions are fractions of the frame, so at 1024 x 768 this one spans about x 563 to 1003 and y
  // 15 to 92.
  const smoke::Region page{0.55, 0.02, 0.98, 0.12};  // above the icons
  EXPECT_FALSE(reddish(f0.regionMean(page)) || greenish(f0.regionMean(page))) << "no page before the keys";
  EXPECT_TRUE(reddish(f1.regionMean(page))) << "the warrior's talents";
  EXPECT_TRUE(greenish(f2.regionMean(page))) << "m replaces the talents with the masteries";
  // The grey overlay over the warrior's second icon, which is not offered.
  const smoke::Rgb grey = f1.regionMean({560.0 / 1024, 250.0 / 768, 600.0 / 1024, 280.0 / 768});
  const smoke::Rgb red = f1.regionMean(page);
  // Compares the excess of red over blue, not the brightness: if the page's mean has red 140 and
  // blue 60, the gap is 80 and the icon's must stay under 40.
  EXPECT_LT(grey[0] - grey[2], (red[0] - red[2]) / 2) << "the grey overlay dulls the page's red";
  testing_support::removeFolder(docs);
}

// The quest log's sample page is tan on the left, the calendar's teal on the right.
TEST(TalentsLoadSmoke, QAndJOpenTheQuestLogAndTheCalendar) {
  const std::string docs = testing_support::makeTempFolder("quests-smoke");
  const std::string quests = docs + "/quests.png", calendar = docs + "/calendar.png";
  const auto r = runInKeep(docs,
                           "10 key Q down\n10 char q\n11 key Q up\n"
                           "40 key J down\n40 char j\n41 key J up\n"
                           "70 close\n71 key Escape down\n",
                           "35:" + quests + ",65:" + calendar);  // past each page's fade
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels f1(quests), f2(calendar);
  ASSERT_EQ(f1.width(), 1024) << r.errorOutput;
  // The two pages are sampled on opposite sides because both are open in the second picture. The
  // right side must not be teal in the first, which ties the later teal to the J press.
  const smoke::Region left{0.03, 0.3, 0.35, 0.7}, right{0.55, 0.02, 0.98, 0.12};
  const auto tan = [](const smoke::Rgb& c) { return c[0] > c[2] + 40 && c[1] > c[2] + 20; };
  const auto teal = [](const smoke::Rgb& c) { return c[2] > c[0] + 40 && c[1] > c[0] + 30; };
  EXPECT_TRUE(tan(f1.regionMean(left))) << "q: the quest log";
  EXPECT_FALSE(teal(f1.regionMean(right)));
  EXPECT_TRUE(teal(f2.regionMean(right))) << "j: the calendar";
  EXPECT_TRUE(tan(f2.regionMean(left))) << "the quest log stays beside it";
  testing_support::removeFolder(docs);
}

// Six saves go in and three entries are expected. Broken has no equals sign in its name line,
// Future has a version above 2, and Paul has a class the game does not know; the first two must be
// reported and the third must not.
TEST(TalentsLoadSmoke, TheLoadScreenListsTheSavesAndReportsTheDamagedOnes) {
  const std::string docs = testing_support::makeTempFolder("load-smoke");
  const std::string saves = docs + "/Velmorrow/";
  std::filesystem::create_directories(saves);
  const auto save = [&](const std::string& file, const std::string& text) {
    testing_support::writeWholeFile(saves + file, text);
  };
  save("Aldric.velmorrow", "version=2\nplayerName=Aldric\nplayerClass=warrior\nlevelBase=4\n");
  save("Bob.velmorrow", "version=1\nplayerName=Bob Smith\nplayerClass=rogue\nlevelBase=7\n");
  save("Broken.velmorrow", "version=2\nplayerName Broken\nplayerClass=warrior\nlevelBase=1\n");
  save("Future.velmorrow", "version=3\nplayerName=Future\nplayerClass=warrior\nlevelBase=1\n");
  // A name given as numbers in angle brackets and a class in capitals must still load, since this
  // save is needed to reach three entries.
  save("Hi.velmorrow", "version=2\nplayerName=<72,105,>\nplayerClass=WIZARD\nlevelBase=2\n");
  save("Paul.velmorrow", "version=2\nplayerName=Paul\nplayerClass=paladin\nlevelBase=9\n");
  const std::string shown = docs + "/load.png";
  const auto r = runInKeep(docs, "20 screen 6\n60 close\n61 key Escape down\n", "40:" + shown);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The message must quote the full path and the offending line as written, so this text has to
  // change together with the save above.
  EXPECT_NE(r.errorOutput.find("Bad user name in save game '" + saves + "Broken.velmorrow' 'playerName Broken'"),
            std::string::npos)
      << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("Unknown save game version '" + saves + "Future.velmorrow'"), std::string::npos);
  EXPECT_EQ(r.errorOutput.find("Paul"), std::string::npos) << "an unknown class is left out silently";
  const smoke::FramePixels f(shown);
  ASSERT_EQ(f.width(), 1024) << r.errorOutput;
  // The right part of each entry's text picture: the backing where an entry
  // shows, the cloudy backdrop where none does. Three saves read well.
  const auto entry = [&](int k) {
    // Entries fill two columns of four, the rows 160 pixels apart. Entry 5 gives x = 712 and y =
    // 160 * 1 + 120 = 280, so its sample covers 712 to 862 by 280 to 300.
    const double x = k < 4 ? 300.0 : 712.0, y = 160.0 * (k % 4) + 120.0;
    return f.regionMean({x / 1024, y / 768, (x + 150.0) / 1024, (y + 20.0) / 768});
  };
  // Taken from the same picture, below the lowest entry sample, which ends at y = 620, so the
  // thresholds follow the backdrop as drawn.
  const smoke::Rgb backdrop = f.regionMean({0.3, 0.9, 0.7, 0.98});
  EXPECT_GT(backdrop[2], backdrop[0] + 30) << "the cloudy backdrop is blue-grey";
  for (int k = 0; k < 8; ++k) {
    const smoke::Rgb c = entry(k);
    // With a backdrop blue of 120, a shown entry must be below 90 and a hidden one within 110 to
    // 130; a value between the two bands fails either way.
    if (k < 3) EXPECT_LT(c[2], backdrop[2] - 30) << "entry " << k << " shows its backing";
    else EXPECT_NEAR(c[2], backdrop[2], 10.0) << "entry " << k << " stays hidden";
  }
  testing_support::removeFolder(docs);
}

}  // namespace

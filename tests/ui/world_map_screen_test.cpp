// Screen 7: dagger boxes and which site a point names, the tooltip text, a
// new world on every visit, the pick (asked of the frame driver, never run
// in the handler) and the Options button.
#include "ui/world_map_screen.h"

#include <gtest/gtest.h>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/random_channels.h"
#include "tests/ui/ui_fixture.h"
#include "ui/input_map.h"
#include "ui/pause_screen.h"
#include "ui/screen_manager.h"
#include "world/worldmap/world_map_data.h"

using namespace ui;

namespace {

// Counts what the screens ask of the game and keeps the last restart's argument. toWorldMap starts
// true so that a pick, which must pass false, visibly changes it.
struct GameState : PauseSeams {
  int saves = 0, restarts = 0;
  bool toWorldMap = true;
  void saveCurrentGame() override { ++saves; }
  void requestRestart(bool worldMap) override {
    ++restarts;
    toWorldMap = worldMap;
  }
};

// Mouse position as one word: x in the low 16 bits, y in the high 16, so (700, 767) becomes 767 *
// 65536 + 700. Both must lie in 0 to 65535; a negative x would fill y's half with ones.
uint32_t packed(int32_t x, int32_t y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

std::unique_ptr<world::WorldSite> siteAt(float u, float v, const char16_t* place) {
  auto s = std::make_unique<world::WorldSite>();
  s->u = u;
  s->v = v;
  s->placeName = place;
  s->locationText = u"Location : A dungeon";
  s->storyText = u"Undead have been raiding the countryside.\nThey stole riches.";
  s->goalText = u"A legendary ring";
  return s;
}

struct WorldMapScreenTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  world::WorldMapData& data = world::gWorldMapData();
  GameState game;

  void SetUp() override {
    UiFixture::SetUp();
    setPauseSeams(&game);
    // An all-white mask: every site stands where it is first drawn.
    data.pickMask.width = 256;
    data.pickMask.height = 512;
    data.pickMask.pixels = std::make_unique<uint32_t[]>(256 * 512);
    std::fill_n(data.pickMask.pixels.get(), 256 * 512, world::kPickWhite);
    data.usableHeight = 342;
    // Seeding the quest channel afresh gives each test the same run of draws, whatever ran before
    // it in this process.
    core::gRandomChannels().clearRandomChannel(core::kRandomQuests);
    core::gRandomChannels().initRandomChannel(core::kRandomQuests, 5, 0, 0);
    m.createScreens();
    tick(1.0f);
  }
  // The screens go before the base class destroys the textures. The seams pointer is cleared
  // because game is a member and dies with the fixture; context and attract mode are put back
  // because the pick changes them.
  void TearDown() override {
    m.destroyScreens();
    setPauseSeams(nullptr);
    gInputMap().currentContext = 0;
    core::gConfig().resetConfigToDefault(cfg::kAttractMode);
    UiFixture::TearDown();
  }
  WorldMapScreen& screen() { return *static_cast<WorldMapScreen*>(m.screenById(kWorldMapScreenId)); }
  // Twenty drawn frames of 0.1 s give the screen two seconds of interface clock before a test
  // presses anything.
  void openAndSettle() {
    m.pushScreen(kWorldMapScreenId);
    for (int i = 0; i < 20; ++i) {
      tick(0.1f);
      m.drawScreens();
    }
  }
  bool press(int32_t x, int32_t y) {
    tick(0.2f);  // past the click guard
    return m.dispatchMouseToScreens(0, packed(x, y));
  }
};

TEST_F(WorldMapScreenTest, DaggerBoxesIncludeBothEndsAndTheFirstSiteWins) {
  data.sites.push_back(siteAt(0.5f, 0.5f, u"First"));
  // Eight pixels to the right at width 1024: this box spans x 520 to 536 and shares 520 to 528
  // with the first.
  data.sites.push_back(siteAt(0.5f + 8.0f / 1024.0f, 0.5f, u"Second"));
  // The site's point, 0.5 * 1024 = 512 and 0.5 * 768 = 384, is the box's bottom left corner; the
  // dagger reaches 16 pixels right and 32 up.
  const ControlRect box = siteDaggerBox(*data.sites[0], 1024, 768);
  EXPECT_EQ(box.left, 512);
  EXPECT_EQ(box.right, 528);
  EXPECT_EQ(box.top, 384 - 32);
  EXPECT_EQ(box.bottom, 384);
  struct Case {
    int32_t x, y, site;
  };
  // (528, 352) is the first box's far corner and also inside the second, so it names site 0. One
  // pixel further, 529, only the second is left; 537, 511, 351 and 385 each lie one pixel outside.
  for (const Case& c : {Case{512, 384, 0}, Case{528, 352, 0}, Case{520, 370, 0}, Case{529, 370, 1}, Case{536, 384, 1},
                        Case{537, 384, -1}, Case{511, 370, -1}, Case{515, 351, -1}, Case{515, 385, -1}})
    EXPECT_EQ(siteAtPoint({c.x, c.y}, 1024, 768), c.site) << c.x << "," << c.y;
  // Another resolution scales the position, not the dagger.
  const ControlRect wide = siteDaggerBox(*data.sites[0], 1600, 1200);
  EXPECT_EQ(wide.left, 800);
  EXPECT_EQ(wide.right, 816);
  EXPECT_EQ(wide.bottom, 600);

  // The story's own line break is kept, and the goal comes last behind a reward label in a colour
  // tag.
  EXPECT_EQ(siteTooltipText(*data.sites[1]),
            u"Second\nLocation : A dungeon\nUndead have been raiding the countryside.\nThey stole riches.\n"
            u"<color:1,1,0>Reward : A legendary ring</color>");
}

TEST_F(WorldMapScreenTest, EveryVisitMakesANewWorld) {
  data.sites.push_back(siteAt(0.1f, 0.1f, u"Left over"));
  // Pushing the screen is enough to replace the sites; no frame has to be drawn first.
  m.pushScreen(kWorldMapScreenId);
  ASSERT_GE(data.sites.size(), 8u);
  ASSERT_LE(data.sites.size(), 12u);
  for (const auto& s : data.sites) EXPECT_NE(s->placeName, u"Left over");
  std::vector<std::u16string> first;
  for (const auto& s : data.sites) first.push_back(s->placeName);
  m.popScreen(kWorldMapScreenId, true);
  m.pushScreen(kWorldMapScreenId);
  std::vector<std::u16string> second;
  for (const auto& s : data.sites) second.push_back(s->placeName);
  ASSERT_GE(second.size(), 8u);
  // The channel is not seeded again between the visits, so the second world draws on from where
  // the first stopped.
  EXPECT_NE(first, second);
}

TEST_F(WorldMapScreenTest, APressOnADaggerPicksItsSiteAndAsksForTheGame) {
  openAndSettle();
  ASSERT_GE(data.sites.size(), 2u);
  const ControlRect box = siteDaggerBox(*data.sites[1], 1024, 768);
  // Only when no earlier dagger covers the same point is site 1 the one pressed.
  ASSERT_EQ(siteAtPoint({box.right, box.bottom}, 1024, 768), 1) << "fixture: site 0 overlaps site 1";
  // Attract mode and the input context start at 1 so that the pick's reset of both to 0 can be
  // seen.
  core::gConfig().setConfigInt(cfg::kAttractMode, 1);
  gInputMap().currentContext = 1;
  EXPECT_TRUE(press(box.right, box.bottom));
  EXPECT_EQ(data.chosenSite, 1);
  ASSERT_NE(data.chosen(), nullptr);
  EXPECT_EQ(game.saves, 1);
  EXPECT_EQ(game.restarts, 1) << "the game starts between frames, not in the handler";
  EXPECT_FALSE(game.toWorldMap);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kAttractMode), 0);
  EXPECT_EQ(gInputMap().currentContext, 0u) << "the game's bindings, not the editor's";
  EXPECT_EQ(screen().fadeMode, static_cast<uint32_t>(kFadingOut));

  // While it fades out a second press does nothing.
  press(box.right, box.bottom);
  EXPECT_EQ(game.restarts, 1);
  // Two more seconds of frames let the fade run out, and only then does the screen close.
  for (int i = 0; i < 20; ++i) {
    tick(0.1f);
    m.drawScreens();
  }
  EXPECT_FALSE(m.isScreenOpen(kWorldMapScreenId));
  EXPECT_EQ(data.chosenSite, 1) << "the sites stay for the game to read";
}

TEST_F(WorldMapScreenTest, APressBesideEveryDaggerChoosesNothing) {
  openAndSettle();
  // Sites stand at most 20 rows above the usable height: the lowest rows hold no dagger.
  EXPECT_EQ(siteAtPoint({700, 767}, 1024, 768), -1);
  press(700, 767);
  EXPECT_EQ(data.chosenSite, -1);
  EXPECT_EQ(game.restarts, 0);
  EXPECT_TRUE(m.isScreenOpen(kWorldMapScreenId));
}

TEST_F(WorldMapScreenTest, OptionsOpensThePauseScreenOverTheMap) {
  openAndSettle();
  // The point is 16 pixels in from the right and bottom edges of the 1024 x 768 screen.
  EXPECT_TRUE(press(1008, 752));
  EXPECT_TRUE(m.isScreenOpen(kPauseScreenId));
  EXPECT_TRUE(m.isScreenOpen(kWorldMapScreenId));
  EXPECT_EQ(game.restarts, 0);
  EXPECT_EQ(data.chosenSite, -1);
}

}  // namespace

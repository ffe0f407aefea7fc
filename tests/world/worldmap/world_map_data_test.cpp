// The random world: where sites stand on the pick mask, the kinds and
// rewards the draws give at their bounds, the texts' tables, and what a
// black or missing mask and a second visit leave.
#include "world/worldmap/world_map_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/random_channels.h"
#include "platform/system/utf8.h"
#include "tests/support/headless_world.h"

namespace {

using world::WorldSite;

// Paints pick masks in code, draws random worlds from fixed seeds and checks what a site carries
// against the pixel under it. Mask, sites and chosen site live in one global record, which the
// tests fill through setMask() and generate(). A mask already set outlives the load inside
// generate(), so setMask() has to come first, and the missing-mask test depends on none being left
// in the record. The bounds of the draws are tested apart from this, by handing draws straight to
// the two lookup functions.
struct WorldMapDataTest : testing_support::HeadlessTest {
  world::WorldMapData& data = world::gWorldMapData();

  // A mask whose colour at (x, y) the function gives, with its usable height.
  void setMask(uint16_t w, uint16_t h, const std::function<uint32_t(int, int)>& colour) {
    data.pickMask.width = w;
    data.pickMask.height = h;
    // Pixels lie row by row, (x, y) at y * w + x. Widening w first keeps the product out of int,
    // which two 16-bit sides could overflow.
    data.pickMask.pixels = std::make_unique<uint32_t[]>(size_t{w} * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) data.pickMask.pixels[size_t(y) * w + x] = colour(x, y);
    // 0.66796875 is 171/256, so the heights used here lose nothing in the cast: 512 rows leave 342
    // usable ones, 256 leave 171.
    data.usableHeight = static_cast<int32_t>(h * 0.66796875f);
  }
  // A seeded channel keeps its seed: it is cleared first.
  static void seed(uint32_t s) {
    core::gRandomChannels().clearRandomChannel(core::kRandomQuests);
    core::gRandomChannels().initRandomChannel(core::kRandomQuests, s, 0, 0);
  }
  void generate(uint32_t s) {
    seed(s);
    // The load empties the site list and unsets the chosen site, so it runs before the draw. It
    // looks for the mask file only when no mask is set.
    world::loadWorldMapPickMask(data);
    world::generateRandomWorld(data);
  }
  static bool inTable(world::WordTableId id, const std::u16string& word) {
    const world::WordTable t = world::wordTable(id);
    return std::find(t.words, t.words + t.count, word) != t.words + t.count;
  }
  // The place name split as adjective, noun and "of" phrase.
  static void expectPlaceFrom(const WorldSite& s, world::WordTableId nouns) {
    // In "Old Tower of Doom" the first space is at 3 and " of " at 9, which gives "Old", "Tower"
    // and "of Doom". The adjective must be one word, while the noun may hold spaces.
    const std::u16string& p = s.placeName;
    const size_t first = p.find(u' ');
    const size_t of = p.find(u" of ");
    // These two keep npos out of the substr arithmetic below. They leave only this helper, so the
    // calling test goes on.
    ASSERT_NE(first, std::u16string::npos);
    ASSERT_NE(of, std::u16string::npos);
    EXPECT_TRUE(inTable(world::kAdjectives, p.substr(0, first))) << platform::utf16ToUtf8(p.c_str());
    EXPECT_TRUE(inTable(nouns, p.substr(first + 1, of - first - 1))) << platform::utf16ToUtf8(p.c_str());
    EXPECT_TRUE(inTable(world::kOfPhrases, p.substr(of + 1))) << platform::utf16ToUtf8(p.c_str());
  }
};

// White left, green right above the middle row; yellow below it on the
// left, black on the right.
uint32_t quadrants(int x, int y, int w, int h) {
  // For the 256 x 512 mask the split is at row 256. Sites stand on rows 65 to 322, so the lower
  // colours are met on rows 256 to 322 only.
  if (y < h / 2) return x < w / 2 ? world::kPickWhite : world::kPickGreen;
  return x < w / 2 ? world::kPickYellow : 0xFF000000u;
}

TEST(WorldMapDraws, KindsAndRewardsAtTheirBounds) {
  struct KindCase {
    uint32_t pixel;
    float r;
    int32_t kind;
    const char16_t* zone;
  };
  // A range takes in its lower bound and not its upper: white gives 7 at 0.3299, 10 at 0.33 and 11
  // from 0.66. The pixel must match in its alpha too: 0xFEFFFFFF has full colour bytes, yet gives
  // -1 and an empty zone.
  const KindCase kinds[] = {
      {world::kPickWhite, 0.0f, 7, u"raskodungeon"},
      {world::kPickWhite, 0.3299f, 7, u"raskodungeon"},
      {world::kPickWhite, 0.33f, 10, u"raskoforest"},
      {world::kPickWhite, 0.6599f, 10, u"raskoforest"},
      {world::kPickWhite, 0.66f, 11, u"raskoforest"},
      {world::kPickGreen, 0.2f, 0, u"raskodungeon"},
      {world::kPickGreen, 0.66f, 3, u"raskoforest"},
      {world::kPickGreen, 0.67f, 4, u"raskoforest"},
      {world::kPickYellow, 0.1f, 14, u"raskodungeon"},
      {world::kPickYellow, 0.669f, 17, u"raskoforest"},
      {world::kPickYellow, 0.99f, 18, u"raskoforest"},
      {0xFF000000u, 0.5f, -1, u""},
      {0xFFFF0000u, 0.1f, -1, u""},
      {0xFEFFFFFFu, 0.1f, -1, u""},
  };
  for (const KindCase& c : kinds) {
    const world::SiteKindChoice got = world::siteKindForDraw(c.pixel, c.r);
    EXPECT_EQ(got.kind, c.kind) << std::hex << c.pixel << " r " << c.r;
    // c.zone is a bare pointer. Building a u16string on the other side makes EXPECT_EQ compare
    // characters, not addresses.
    EXPECT_EQ(std::u16string(got.zone), c.zone) << std::hex << c.pixel << " r " << c.r;
  }
  struct RewardCase {
    float r;
    int32_t group;
    const char16_t* goal;
  };
  // The groups start at 0, 0.3, 0.5, 0.75, 0.9 and 0.95. The last one has no upper bound, so a
  // draw of exactly 1.0 still gives 436.
  const RewardCase rewards[] = {
      {0.0f, 431, u"A great treasure"},
      {0.2999f, 431, u"A great treasure"},
      {0.3f, 432, u"A legendary ring"},
      {0.4999f, 432, u"A legendary ring"},
      {0.5f, 433, u"A weapon of great power"},
      {0.75f, 434, u"A powerful book of magic"},
      {0.8999f, 434, u"A powerful book of magic"},
      {0.9f, 435, u"The gift of self mastery"},
      {0.95f, 436, u"The prowess of great talent"},
      {1.0f, 436, u"The prowess of great talent"},
  };
  for (const RewardCase& c : rewards) {
    EXPECT_EQ(world::rewardForDraw(c.r).group, c.group) << c.r;
    EXPECT_EQ(std::u16string(world::rewardForDraw(c.r).goal), c.goal) << c.r;
  }
}

TEST_F(WorldMapDataTest, SitesStandOnLandWithTheirPixelsKindsAndTexts) {
  const uint16_t w = 256, h = 512;
  setMask(w, h, [&](int x, int y) { return quadrants(x, y, w, h); });
  for (uint32_t s : {1u, 2u, 3u, 17u, 99u, 12345u}) {
    SCOPED_TRACE(s);
    generate(s);
    // A world holds 8 to 12 sites. The lower bound also guards the reads of sites[0] and sites[1]
    // after the loop.
    ASSERT_GE(data.sites.size(), 8u);
    ASSERT_LE(data.sites.size(), 12u);
    for (const auto& site : data.sites) {
      // The margins leave x from 20 to 223 and, with 342 usable rows, y from 65 to 322.
      EXPECT_GE(site->x, 20);
      EXPECT_LE(site->x, w - 33);
      EXPECT_GE(site->y, 65);
      EXPECT_LE(site->y, data.usableHeight - 20);
      EXPECT_FLOAT_EQ(site->u, static_cast<float>(site->x) / w);
      // v is a share of the usable height, not of the mask's: row 171 gives 171 / 342 = 0.5,
      // though the mask has 512 rows.
      EXPECT_FLOAT_EQ(site->v, static_cast<float>(site->y) / data.usableHeight);
      EXPECT_EQ(site->state, 2);
      // The pixel comes from the function that painted the mask, so a kind picked at some other
      // place than the stored x and y shows up here.
      const uint32_t pixel = quadrants(site->x, site->y, w, h);
      // Black only where 100 tries all missed; the quarter of black makes that unlikely.
      ASSERT_NE(pixel, 0xFF000000u);
      const std::set<int32_t> allowed = pixel == world::kPickWhite   ? std::set<int32_t>{7, 10, 11}
                                        : pixel == world::kPickGreen ? std::set<int32_t>{0, 3, 4}
                                                                     : std::set<int32_t>{14, 17, 18};
      EXPECT_TRUE(allowed.count(site->siteKind)) << site->siteKind;
      // The lowest draws on green, white and yellow give 0, 7 and 14, and these three kinds belong
      // to the dungeon zone.
      const bool dungeon = site->siteKind == 0 || site->siteKind == 7 || site->siteKind == 14;
      EXPECT_EQ(site->zoneKind, dungeon ? u"raskodungeon" : u"raskoforest");
      EXPECT_GE(site->rewardGroup, 431);
      EXPECT_LE(site->rewardGroup, 436);
      // The site keeps the group but not its draw, so the group is turned back into the draw that
      // starts its range: 433 becomes 0.5, which gives "A weapon of great power".
      EXPECT_EQ(site->goalText, world::rewardForDraw(site->rewardGroup == 431   ? 0.0f
                                                     : site->rewardGroup == 432 ? 0.3f
                                                     : site->rewardGroup == 433 ? 0.5f
                                                     : site->rewardGroup == 434 ? 0.75f
                                                     : site->rewardGroup == 435 ? 0.9f
                                                                                : 0.95f)
                                    .goal);
      expectPlaceFrom(*site, dungeon                                        ? world::kDungeonNouns
                             : site->siteKind == 17 || site->siteKind == 18 ? world::kDesertNouns
                                                                            : world::kForestNouns);
      EXPECT_EQ(site->locationText, std::u16string(u"Location : ") + world::siteKindDescription(site->siteKind));
      // "<villain> <tense> <deed> <victim>.\nThey <theft> <prize>."
      const size_t newline = site->storyText.find(u".\nThey ");
      ASSERT_NE(newline, std::u16string::npos);
      EXPECT_EQ(site->storyText.back(), u'.');
      EXPECT_TRUE(site->storyText.find(u" have been ") != std::u16string::npos ||
                  site->storyText.find(u" were seen ") != std::u16string::npos);
    }
    // Nine kinds and six rewards: the first sites find kinds and rewards
    // not yet listed within their retries (the first needs none).
    EXPECT_NE(data.sites[0]->siteKind, data.sites[1]->siteKind);
    EXPECT_NE(data.sites[0]->rewardGroup, data.sites[1]->rewardGroup);
  }
}

TEST_F(WorldMapDataTest, AYellowMaskNamesDesertsAndUndergroundDungeons) {
  setMask(128, 256, [](int, int) { return world::kPickYellow; });
  std::set<int32_t> kinds;
  for (uint32_t s = 1; s <= 5; ++s) {
    generate(s);
    for (const auto& site : data.sites) {
      kinds.insert(site->siteKind);
      expectPlaceFrom(*site, site->siteKind == 14 ? world::kDungeonNouns : world::kDesertNouns);
    }
  }
  // Equality works both ways: no kind of another colour appears, and the five seeds together bring
  // up each of the three.
  EXPECT_EQ(kinds, (std::set<int32_t>{14, 17, 18}));
}

TEST_F(WorldMapDataTest, AnAllBlackMaskStillGivesItsSitesWithoutAKind) {
  setMask(128, 256, [](int, int) { return 0xFF000000u; });
  generate(4);
  ASSERT_GE(data.sites.size(), 8u);
  for (const auto& site : data.sites) {
    // With no pick colour to be found, a site is kept and not dropped. It has kind -1 and no zone,
    // and its texts fall back to the forest ones.
    EXPECT_EQ(site->siteKind, -1);
    EXPECT_TRUE(site->zoneKind.empty());
    EXPECT_EQ(site->locationText, u"Location : A old forest");
    expectPlaceFrom(*site, world::kForestNouns);
    EXPECT_GE(site->x, 20);
    EXPECT_LE(site->x, 128 - 33);
  }
}

TEST_F(WorldMapDataTest, AMissingMaskDropsTheSitesDrawnLeftOfIt) {
  // No worldmap_pick.tga in the test's game folder.
  generate(6);
  // The load would keep a mask that was already set, so a width of 0 also shows that the test
  // began without one.
  EXPECT_EQ(data.pickMask.width, 0);
  EXPECT_EQ(data.usableHeight, 0);
  EXPECT_FALSE(system.boxes.empty()) << "the loader reports the missing file";
  EXPECT_LE(data.sites.size(), 12u);
  for (const auto& site : data.sites) {
    // The usual right limit, width - 33, is -33 here and lies below the left limit of 20. The
    // sites that remain are those from 0 to 20.
    EXPECT_GE(site->x, 0);
    EXPECT_LE(site->x, 20);
    EXPECT_EQ(site->siteKind, -1);
  }
  // Over many seeds both fates occur: some sites are dropped, some made.
  size_t made = 0, runs = 0;
  for (uint32_t s = 1; s <= 20; ++s, ++runs) {
    generate(s);
    made += data.sites.size();
  }
  EXPECT_GT(made, 0u);
  // A run that drops nothing gives at least 8 sites, so 20 runs without a loss would reach 160 or
  // more.
  EXPECT_LT(made, runs * 8);
}

TEST_F(WorldMapDataTest, ASecondVisitReplacesTheSites) {
  setMask(256, 512, [](int x, int y) { return quadrants(x, y, 256, 512); });
  generate(11);
  std::vector<std::pair<int32_t, int32_t>> first;
  // The positions are copied out because the next load empties the list.
  for (const auto& s : data.sites) first.emplace_back(s->x, s->y);
  // The channel goes on: the next visit draws a new world in place of the old.
  data.chosenSite = 3;
  // Calling generate(11) here would reseed the channel and draw the same places again, and the
  // comparison of first and second would fail.
  world::loadWorldMapPickMask(data);
  EXPECT_TRUE(data.sites.empty());
  EXPECT_EQ(data.chosenSite, -1) << "no site of the old world stays chosen";
  world::generateRandomWorld(data);
  ASSERT_GE(data.sites.size(), 8u);
  ASSERT_LE(data.sites.size(), 12u);
  std::vector<std::pair<int32_t, int32_t>> second;
  for (const auto& s : data.sites) second.emplace_back(s->x, s->y);
  EXPECT_NE(first, second);
  EXPECT_EQ(data.pickMask.width, 256) << "the mask is kept, not read again";
}

}  // namespace

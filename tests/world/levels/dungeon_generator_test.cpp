// The dungeon generator: the room grid, a level's build and furnishing by
// site kind, the level count, and the moves between levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/crypt_furnishing.h"
#include "world/levels/dungeon_furnishing.h"
#include "world/levels/dungeon_generator.h"
#include "world/levels/level_placement.h"
#include "world/registry/dungeon_registry.h"

namespace {

using world::DungeonGenerator;

// Builds dungeon levels against seams and units that record what the generator asks for, so a test
// can read its effects from plain lists. The fixture installs both recorders, and fresh() gives a
// new instance and generator with emptied lists. enter() seeds the terrain random channel before
// it builds the level, so a layout can be repeated from its seed. Tests then compare lastRecords,
// which describes the level built last, with the instance's rooms and the recorded requests. The
// grid and monster table tests need no fixture and call the code directly.
struct DungeonSeams : world_testing::RecordingSeams {
  std::vector<std::string> messages;
  bool hasSite = false;
  WorldMapSite site;
  int32_t recorded = 1;
  int questNotes = 0;
  void addMessage(const char16_t* text) override { messages.push_back(platform::utf16ToUtf8(text)); }
  // Without a site the out argument keeps whatever the caller put there, so the return value
  // decides whether it may be read.
  bool chosenWorldMapSite(WorldMapSite& out) const override {
    if (hasSite) out = site;
    return hasSite;
  }
  int32_t resumeLevel() const override { return recorded; }
  void noteQuestChanged() override { ++questNotes; }
};

struct DungeonUnits : world_testing::RecordedRequests {
  std::vector<std::pair<int32_t, int32_t>> held;  // holder, type
  // The id follows the count of items already added: 900 for the first, 901 after one addHeldItem.
  // Two calls with no add between them return the same id.
  int32_t nextHeldItemId() override { return 900 + static_cast<int32_t>(held.size()); }
  void addHeldItem(int32_t holder, int32_t type, int32_t, int32_t) override { held.push_back({holder, type}); }
};

class DungeonGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    world::setWorldSeams(&seams);
    world::setWorldUnits(&units);
    fresh();
  }
  void TearDown() override { world::setWorldSeams(nullptr); }
  // The instance owns the generator and gen is a borrowed pointer into it, so gen must be set
  // again whenever the generator is replaced. questNotes is not reset here; a test that counts
  // notes has to take the earlier value first.
  void fresh() {
    instance = &w.addInstance();
    instance->levelGenerator = std::make_unique<DungeonGenerator>();
    gen = static_cast<DungeonGenerator*>(instance->levelGenerator.get());
    units.requests.clear();
    units.held.clear();
    seams.messages.clear();
    seams.acquired.clear();
  }
  int32_t enter(uint32_t state) {
    world_testing::setTerrainState(state);
    // Starts at -1 so that a build which sets no room shows up as a negative id.
    int32_t room = -1;
    gen->buildRoom(room, nullptr, nullptr, -1, -1);
    return room;
  }
  // Counts over the level built last, so the result changes after a move that builds another
  // level.
  int32_t reachable() const {
    return static_cast<int32_t>(std::count_if(gen->lastRecords.begin(), gen->lastRecords.end(),
                                              [](const world::RegionRecord& r) { return r.reachable; }));
  }
  std::set<std::u16string> textures() const {
    std::set<std::u16string> names;
    for (const auto& [texture, flags] : seams.acquired) names.insert(texture);
    return names;
  }
  // Every request of the level lies in its room's box.
  void checkInBoxes(size_t from) {
    // Starting at an index lets a caller skip the requests of earlier levels. Only x and z are
    // compared, with a millimetre of slack for float rounding. The ASSERT leaves this helper, not
    // the test that called it.
    for (size_t k = from; k < units.requests.size(); ++k) {
      const world::UnitRequest& r = units.requests[k];
      const world::Room* room = instance->roomAt(r.roomId);
      ASSERT_NE(room, nullptr);
      const core::BoundingBox& b = room->plan.box;
      EXPECT_GE(r.position.x, b.min.x - 1e-3f) << world_testing::describe(r);
      EXPECT_LE(r.position.x, b.max.x + 1e-3f) << world_testing::describe(r);
      EXPECT_GE(r.position.z, b.min.z - 1e-3f) << world_testing::describe(r);
      EXPECT_LE(r.position.z, b.max.z + 1e-3f) << world_testing::describe(r);
    }
  }

  world_testing::RoomWorld w;
  DungeonSeams seams;
  DungeonUnits units;
  world::DungeonInstance* instance = nullptr;
  DungeonGenerator* gen = nullptr;
};

TEST(DungeonGrid, ClaimLargestRectTakesTheRowRunThenTheRowsBelow) {
  // A 6 x 4 grid with a block at (3, 0) and one at (1, 2).
  struct Case {
    int32_t x, y, w, h;
  } cases[] = {{0, 0, 3, 2}, {4, 0, 2, 4}, {2, 2, 4, 2}, {0, 3, 6, 1}};
  // From (0, 0) the row run stops at the block in column 3, giving width 3. Row 1 is free over
  // that width, but row 2 has the block at (1, 2), so the height is 2. From (4, 0) the run ends at
  // the grid edge after 2 cells and all 4 rows are free.
  for (const Case& c : cases) {
    DungeonGenerator g;
    g.resetGrid(6, 4);
    g.setGridCell(3, 0, 9);
    g.setGridCell(1, 2, 8);
    int32_t w = -1, h = -1;
    g.claimLargestRect(c.x, c.y, w, h, 5);
    EXPECT_EQ(w, c.w) << c.x << "," << c.y;
    EXPECT_EQ(h, c.h) << c.x << "," << c.y;
    EXPECT_FALSE(g.isGridFree(c.x, c.y, 1, 1));
    EXPECT_EQ(g.gridCell(c.x + c.w - 1, c.y + c.h - 1), 5);
    // Cells past the claimed run stay as they were.
    EXPECT_NE(g.gridCell(c.x + c.w, c.y), 5);
    // Clearing works by id: the claimed cells become free again while the block with id 9 stays.
    g.clearGridId(5);
    EXPECT_TRUE(g.isGridFree(c.x, c.y, c.w, c.h));
    EXPECT_EQ(g.gridCell(3, 0), 9);
  }
  DungeonGenerator g;
  g.resetGrid(3, 3);
  // With the whole grid taken the start cell itself is not free, so the claim reports 0 x 0. The
  // -1 start values show that both sizes are written even then.
  g.fillGridRect(2, 0, 0, 3, 3);
  int32_t w = -1, h = -1;
  g.claimLargestRect(0, 0, w, h, 4);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(g.isGridFree(2, 2, 2, 1)) << "off the grid is not free";
  EXPECT_EQ(g.gridCell(-1, 0), 0);
}

TEST_F(DungeonGeneratorTest, ALevelCoversItsGridAndIsBuiltWhole) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    fresh();
    const int32_t entry = enter(seed * 104729u);
    ASSERT_GE(entry, 0);
    EXPECT_GE(gen->gridWidth, 12);
    EXPECT_LE(gen->gridWidth, 15);
    for (int32_t y = 0; y < gen->gridHeight; ++y) {
      // A zero would be a cell that no region claimed.
      for (int32_t x = 0; x < gen->gridWidth; ++x) EXPECT_NE(gen->gridCell(x, y), 0) << x << "," << y;
    }
    int entries = 0, exits = 0, shrines = 0;
    for (const world::RegionRecord& r : gen->lastRecords) {
      // The flags add as 0 or 1, so the sums count regions, reachable or not.
      entries += r.isEntry;
      exits += r.isExit;
      shrines += r.isShrine;
      // Reachable regions must have a room. Nothing is asked of the room id of an unreachable one.
      if (r.reachable) {
        EXPECT_GE(r.roomId, 0);
      }
      if (r.isEntry) {
        EXPECT_EQ(r.roomId, entry);
      }
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(shrines, 1);
    // The message counts levels from 1, while currentLevel counts from 0.
    EXPECT_EQ(seams.messages.back(), "Entering DUNGEON TEST level 1");
    checkInBoxes(0);
    const world::Room* room = instance->roomAt(entry);
    ASSERT_NE(room, nullptr);
    EXPECT_FLOAT_EQ(room->plan.globalAmbient[0], 0.01f);
    EXPECT_FLOAT_EQ(room->plan.globalAmbient[3], 1.0f);
  }
}

TEST_F(DungeonGeneratorTest, ANewCharacterGetsOneLevelUnlessFewRoomsAreReachable) {
  seams.recorded = 1;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    fresh();
    enter(seed * 7919u);
    // A recorded level of 1 gives one level, and a first level with fewer than 6 reachable regions
    // adds one: 5 reachable gives 2 levels, 6 gives 1.
    EXPECT_EQ(gen->levelCount, reachable() < 6 ? 2 : 1) << seed;
  }
}

TEST_F(DungeonGeneratorTest, RemappedKindsGiveTheirLookWithoutTheExtraLevel) {
  seams.recorded = 5;
  seams.hasSite = true;
  struct Case {
    int32_t site, kind;
    const char16_t* wall;
    const char16_t* ceiling;
  } cases[] = {{11, 7, u"dungeonwallsnow.tex", u"dungeonceilingsnow.tex"},
               {7, 7, u"dungeonwallsnow.tex", u"dungeonceilingsnow.tex"},
               {18, 14, u"dungeonwallsand.tex", u"dungeonceilingsand.tex"},
               {4, 0, u"dungeonwall.tex", u"dungeonceiling.tex"}};
  std::vector<int32_t> counts;
  for (const Case& c : cases) {
    fresh();
    seams.site = {u"Deep Hold", c.site, 431};
    // The seed is the same for each case, so differences in the level count come from the site and
    // not from the draws.
    enter(31337);
    EXPECT_EQ(gen->siteKind, c.kind);
    EXPECT_EQ(gen->areaName, u"Deep Hold");
    const auto names = textures();
    EXPECT_TRUE(names.count(c.wall)) << c.site;
    EXPECT_TRUE(names.count(c.ceiling)) << c.site;
    EXPECT_TRUE(names.count(u"dungeontrim.tex"));
    // Takes out the level added for a small layout, which leaves the part that depends on the
    // site. A count of 3 with 5 reachable regions is stored as 2.
    counts.push_back(gen->levelCount - (reachable() < 6 ? 1 : 0));
  }
  // The same draws: kind 7 has one level more than kind 11.
  EXPECT_EQ(counts[1], counts[0] + 1);
  EXPECT_GE(counts[0], 1);
  EXPECT_LE(counts[0], 3);
  // Site 18 is remapped to kind 14 and, like site 11, gets no extra level. Site 7 is kind 7 by
  // itself and does get one.
  EXPECT_EQ(counts[2], counts[0]);
}

TEST_F(DungeonGeneratorTest, NoSiteGuardsAChestOfTheCategoryWithChampions) {
  seams.recorded = 1;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    fresh();
    const int notes = seams.questNotes;
    enter(seed * 15485863u);
    // One note per entry, measured as a difference because the counter runs on over the seeds.
    EXPECT_EQ(seams.questNotes, notes + 1);
    EXPECT_EQ(gen->siteKind, 0);
    // Walk down to the last level.
    while (gen->currentLevel < gen->levelCount - 1) {
      int32_t room = -1;
      gen->goDown(room);
      // Stops the walk if a move down yields no room. With a single level the loop body does not
      // run at all.
      ASSERT_GE(room, 0);
    }
    int32_t exitRoom = -1, entryRoom = -1;
    for (const world::RegionRecord& r : gen->lastRecords) {
      if (r.isExit) exitRoom = r.roomId;
      if (r.isEntry) entryRoom = r.roomId;
    }
    ASSERT_GE(exitRoom, 0);
    bool category = false;
    // The held list has gathered items from all levels built since fresh(), so this looks for the
    // category anywhere in the dungeon.
    for (const auto& [holder, type] : units.held) category = category || type == world::kCryptRewardCategory;
    EXPECT_TRUE(category);
    int zone = 0, roaming = 0, chest = 0, stairsDown = 0;
    for (const auto& r : units.requests) {
      // Requests of the upper levels are still in the list; the exit room's id narrows them to the
      // last level.
      if (r.roomId != exitRoom) continue;
      zone += r.affixes[1] == world::kMobBossZone;
      roaming += r.affixes[1] == world::kMobBossRoaming;
      chest += r.unitTypeId == world::kChestTreasure;
      stairsDown += r.unitTypeId == world::kDungeonNextLevel;
    }
    EXPECT_EQ(zone, 1);
    // Two to five, and at most one more from the room's own monsters.
    EXPECT_GE(roaming, 2);
    EXPECT_LE(roaming, 6);
    EXPECT_GE(chest, 1);
    // The last level has no level below it, so its exit room must not ask for stairs down.
    EXPECT_EQ(stairsDown, 0);
    const world::Room* entry = instance->roomAt(entryRoom);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->plan.entryText), u"The treasure you seek lies somewhere on this level ...");
    EXPECT_EQ(entry->plan.entryTextShown, 1);
  }
}

TEST_F(DungeonGeneratorTest, GoingDownResetsTheCachedValuesAndGoingUpReturns) {
  seams.recorded = 5;
  enter(2024);
  ASSERT_GE(gen->levelCount, 2);
  // The value 3 cannot be mistaken for the reset value -1, so the check after the move proves that
  // the move itself wrote the table.
  std::fill(std::begin(instance->levelTable), std::end(instance->levelTable), 3.0f);
  // Marks where the second level's requests begin, so the box check covers those alone.
  const size_t requests = units.requests.size();
  int32_t second = -1;
  gen->goDown(second);
  ASSERT_GE(second, 0);
  EXPECT_GE(gen->gridWidth, 10);
  EXPECT_LE(gen->gridWidth, 20);
  EXPECT_EQ(seams.messages.back(), "Entering DUNGEON TEST level 2");
  for (float v : instance->levelTable) EXPECT_FLOAT_EQ(v, -1.0f);
  checkInBoxes(requests);
  std::fill(std::begin(instance->levelTable), std::end(instance->levelTable), 3.0f);
  int32_t back = 5;
  gen->goUp(back);
  EXPECT_EQ(gen->currentLevel, 0);
  for (float v : instance->levelTable) EXPECT_FLOAT_EQ(v, -1.0f);
  const size_t rooms = instance->rooms.size();
  int32_t again = -1;
  gen->goDown(again);
  // The second level is kept after going up: going down again gives the same room and adds none to
  // the instance.
  EXPECT_EQ(again, second);
  EXPECT_EQ(instance->rooms.size(), rooms);
}

TEST_F(DungeonGeneratorTest, SmallRoomsGetOneTorchSpidersAndNoTrapShrineOrPool) {
  world::Room& room = *instance->createRoom();
  room.plan.box = {{0.0f, 0.0f, 0.0f}, {6.0f, 3.0f, 6.0f}};
  // The furnishing works on the room itself, so the larger box set further down takes effect
  // without making a new one.
  world::DungeonFurnishing f{room, 0};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    world_testing::setTerrainState(seed * 2654435761u);
    units.requests.clear();
    EXPECT_FALSE(f.trap());
    f.shrineOrPool();
    EXPECT_TRUE(units.requests.empty());
    f.torches();
    EXPECT_LE(units.requests.size(), 1u);
    f.critters();
    // The list still holds the torch request, if there was one, along with the critters; neither
    // may be a bat in a 6 m room.
    for (const auto& r : units.requests) EXPECT_NE(r.unitTypeId, world::kVerminBat);
  }
  // A 12 m room has bats and traps over enough draws.
  room.plan.box = {{0.0f, 0.0f, 0.0f}, {12.0f, 3.0f, 12.0f}};
  bool bat = false, trap = false, twoTorches = false;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    world_testing::setTerrainState(seed * 2654435761u);
    units.requests.clear();
    // trap() stands on the left of the || so that it runs for each seed. The other way round it
    // would be skipped after the first success, and the later calls would see different draws.
    trap = f.trap() || trap;
    // Drops what the trap asked for, so that the size after torches() counts torches alone.
    units.requests.clear();
    f.torches();
    twoTorches = twoTorches || units.requests.size() == 2;
    f.critters();
    for (const auto& r : units.requests) bat = bat || r.unitTypeId == world::kVerminBat;
  }
  EXPECT_TRUE(bat);
  EXPECT_TRUE(trap);
  EXPECT_TRUE(twoTorches);
}

TEST(DungeonFurnishing, MonstersBySiteKind) {
  struct Case {
    float draw;
    int32_t plain, snow, sand;
  } cases[] = {{0.05f, 163, 165, 166}, {0.15f, 160, 162, 161}, {0.25f, 168, 169, 168}, {0.35f, 150, 148, 149},
               {0.42f, 151, 152, 153}, {0.47f, 209, 209, 209}, {0.52f, 211, 211, 211}, {0.58f, 213, 213, 213},
               {0.7f, 171, 171, 146},  {0.8f, 171, 183, 177},  {0.95f, 167, 183, 177}};
  // Each draw falls in one band of the table. At 0.7 plain and snow both give 171 and sand gives
  // 146; at 0.8 snow has moved on to 183 while plain stays at 171. Kind 2 has no monsters of its
  // own and gives -1 for these draws.
  for (const Case& c : cases) {
    EXPECT_EQ(world::dungeonMonsterType(c.draw, 0), c.plain) << c.draw;
    EXPECT_EQ(world::dungeonMonsterType(c.draw, 7), c.snow) << c.draw;
    EXPECT_EQ(world::dungeonMonsterType(c.draw, 14), c.sand) << c.draw;
    EXPECT_EQ(world::dungeonMonsterType(c.draw, 2), -1) << c.draw;
  }
  bool remapped = false;
  EXPECT_EQ(world::dungeonSiteKind(11, remapped), 7);
  EXPECT_TRUE(remapped);
  // The flag is still true from the call before, so this also proves that a kind that needs no
  // remapping writes false.
  EXPECT_EQ(world::dungeonSiteKind(7, remapped), 7);
  EXPECT_FALSE(remapped);
}

}  // namespace

// The mine generator: the grid's room count, chambers linked on every side,
// doorways, the site's look and the build's determinism.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/sound_set_registry.h"
#include "platform/system/utf8.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/mine_generator.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace {

using world::MineGenerator;

// Answers the question for the chosen site from two fields that the test sets. Without a site the
// out value is left untouched and only the false return counts.
struct MineSeams : world_testing::RecordingSeams {
  bool hasSite = false;
  WorldMapSite site;
  bool chosenWorldMapSite(WorldMapSite& out) const override {
    if (hasSite) out = site;
    return hasSite;
  }
};

class MineGeneratorTest : public testing::Test {
 protected:
  // The fakes have to be in place before a level is built, since the generator reaches them
  // through the global pointers.
  void SetUp() override {
    world::setWorldSeams(&seams);
    world::setWorldUnits(&units);
    fresh();
  }
  // The fake is a member of this fixture, so the global pointer is cleared before the object goes
  // away.
  void TearDown() override { world::setWorldSeams(nullptr); }
  // Gives the test a new instance with a new generator, so that several levels can be built in one
  // test. The instance owns the generator and gen only borrows it. The recorded textures are
  // emptied so that textures() speaks of the new level alone.
  void fresh() {
    instance = &w.addInstance();
    instance->levelGenerator = std::make_unique<MineGenerator>();
    gen = static_cast<MineGenerator*>(instance->levelGenerator.get());
    seams.acquired.clear();
  }
  int32_t enter(uint32_t state) {
    world_testing::setTerrainState(state);
    // Enters the level with neither a room nor a portal to come from. The id starts at -1, so a
    // build that never writes it reads as a failure.
    int32_t room = -1;
    gen->buildRoom(room, nullptr, nullptr, -1, -1);
    return room;
  }
  std::set<std::u16string> textures() const {
    std::set<std::u16string> names;
    for (const auto& [texture, flags] : seams.acquired) names.insert(texture);
    return names;
  }
  // Rooms in build order with their sizes.
  std::vector<std::string> roomSizes() const {
    std::vector<std::string> out;
    for (const auto& room : instance->rooms) {
      // Slots without a room are skipped. Each size becomes text such as "6.000000x6.000000", so
      // two levels can be compared as plain lists in build order.
      if (!room) continue;
      const core::BoundingBox& b = room->plan.box;
      out.push_back(std::to_string(b.max.x - b.min.x) + "x" + std::to_string(b.max.z - b.min.z));
    }
    return out;
  }

  world_testing::RoomWorld w;
  MineSeams seams;
  world_testing::RecordedRequests units;
  world::DungeonInstance* instance = nullptr;
  MineGenerator* gen = nullptr;
};

TEST_F(MineGeneratorTest, TheGridAsksForHalfItsCellsOverThirtySixRooms) {
  // Half the cells divided by 36, rounded down: 30 x 30 = 900 gives 450 / 36 = 12.5, so 12; 60 x
  // 60 gives exactly 50; 45 x 37 = 1665 gives 23.1, so 23.
  struct Case {
    int32_t w, h;
    uint32_t rooms;
  } cases[] = {{30, 30, 12}, {60, 60, 50}, {31, 30, 12}, {45, 37, 23}};
  for (const Case& c : cases) {
    fresh();
    // The size is set by hand and layOutMineLevel called directly, so that the counts rest on
    // known numbers.
    gen->gridWidth = c.w;
    gen->gridHeight = c.h;
    world_testing::setTerrainState(7919u);
    int32_t entry = -1;
    gen->layOutMineLevel(entry, -1);
    EXPECT_EQ(gen->grid.roomCount, c.rooms) << c.w << "x" << c.h;
    EXPECT_EQ(gen->grid.width, static_cast<uint32_t>(c.w));
    ASSERT_GE(entry, 0) << c.w << "x" << c.h;
    EXPECT_EQ(entry, gen->lastRecords.front().roomId) << "the first record is the way in";
  }
}

// A grid drawn with letters, '.' for rock.
world::RegionGridView gridOf(const std::vector<std::string>& rows) {
  // The rows must be non-empty and equally long, since the width is taken from the first. The
  // callback keeps its own copy of them, because the view outlives the argument. A letter stands
  // for its character code, so 'A' is region 65, and 0 is rock.
  world::RegionGridView view;
  view.width = static_cast<int32_t>(rows[0].size());
  view.height = static_cast<int32_t>(rows.size());
  view.regionAt = [rows](int32_t x, int32_t y) {
    const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
    return c == '.' ? 0 : static_cast<int32_t>(c);
  };
  return view;
}

TEST_F(MineGeneratorTest, EverySideIsScannedAndARegionMetTwiceIsLinkedOnce) {
  // B meets A below it and, past C, to its right.
  const world::RegionGridView view = gridOf({"BC", "BA", "AA"});
  world::RegionRecordList records = world::scanRegionRecords(view, world::kMineRoomType);
  ASSERT_GE(records.size(), 2u);
  // A reference and not a copy, as the two calls below fill this record in place.
  world::RegionRecord& b = records[0];
  ASSERT_EQ(b.key, 'B');
  EXPECT_EQ(b.h, 2);
  // This must come before buildRegionLinks, which turns the neighbour cells gathered here into
  // links.
  world::findNeighbourCells(view, b, world::mineRegionRules());
  std::set<int32_t> walls;
  for (const world::NeighbourCell& c : b.neighbourCells) walls.insert(c.wall);
  EXPECT_EQ(walls, (std::set<int32_t>{world::kWallLeastZ, world::kWallGreatestX})) << "below and right, both kept";
  world::buildRegionLinks(b, records);
  int32_t toA = 0, toC = 0;
  for (const world::RegionLink& l : b.links) {
    // Each comparison adds 1 when true, so the sums count the links to either region and would
    // show a doubled one as 2.
    toA += l.toKey == 'A';
    toC += l.toKey == 'C';
  }
  EXPECT_EQ(toA, 1);
  EXPECT_EQ(toC, 1);
}

TEST_F(MineGeneratorTest, AOneCellRegionIsASixMetreChamberWithWideDoorwaysInSlotZero) {
  // X is a single cell with one neighbour on each side and rock in the corners. The outer regions
  // touch X but not one another, so X is the only region with more than one neighbour.
  const world::RegionGridView view = gridOf({".A.", "BXC", ".D."});
  world_testing::setTerrainState(104729u);
  int32_t first = -1;
  gen->buildMineRegions(first, view, -1);
  ASSERT_GE(first, 0);
  ASSERT_EQ(gen->lastRecords.size(), 5u);
  const world::RegionRecord* x = nullptr;
  for (const world::RegionRecord& r : gen->lastRecords) {
    EXPECT_NE(r.roomId, -1) << "every chamber is built, region " << r.key;
    if (r.key == 'X') x = &r;
  }
  ASSERT_NE(x, nullptr);
  const world::Room* room = instance->roomAt(x->roomId);
  ASSERT_NE(room, nullptr);
  // One grid cell measures 6 m, so a region of one cell gives a 6 by 6 chamber, 3 m high.
  EXPECT_FLOAT_EQ(room->plan.box.max.x - room->plan.box.min.x, 6.0f);
  EXPECT_FLOAT_EQ(room->plan.box.max.z - room->plan.box.min.z, 6.0f);
  EXPECT_FLOAT_EQ(room->plan.box.max.y - room->plan.box.min.y, 3.0f);
  EXPECT_EQ(room->plan.roomFlags, 0x400000u);
  ASSERT_EQ(room->portalIds.size(), 4u);
  std::set<int32_t> walls;
  for (int32_t id : room->portalIds) {
    const world::Portal* p = instance->portalAt(id);
    ASSERT_NE(p, nullptr);
    // A portal has two sides, and which of them belongs to this room depends on the direction it
    // was made in. Slot and wall are therefore read from the side that names this room's id.
    const world::PortalSide* side = world::nearPortalSide(p, room->id());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->slotIndex, 0) << "portal " << id;
    walls.insert(side->wallIndex);
    EXPECT_NE(p->sides[0].roomId, -1);
    EXPECT_NE(p->sides[1].roomId, -1) << "every doorway leads to a built chamber";
    // The doorway takes up the whole edge of the cell, 6 m wide and 3 m high. The small tolerance
    // allows for rounding in the coordinates.
    EXPECT_NEAR(p->sides[0].width, 6.0f, 1e-3f);
    EXPECT_NEAR(p->sides[0].ownBox.box.max.y - p->sides[0].ownBox.box.min.y, 3.0f, 1e-3f);
    EXPECT_GE(p->sides[0].sill, 0.05f);
    EXPECT_LE(p->sides[0].sill, 0.4f);
  }
  // Four doorways on four different walls: no wall got two of them and none was left out.
  EXPECT_EQ(walls.size(), 4u);
  // The rock between the arms keeps the others apart: four doorways in all.
  size_t portals = 0;
  for (const auto& p : instance->portals) portals += p != nullptr;
  EXPECT_EQ(portals, 4u);
}

TEST_F(MineGeneratorTest, TheSiteGivesNameMusicAndRock) {
  // Without a site the mine falls back to kind 15 with sand walls and a name of its own. Kinds 1
  // and 8 choose the plain and the snow look. Kind 3 has no look of its own, but the level is
  // still built and carries the site's title.
  struct Case {
    bool site;
    int32_t kind;
    const char16_t* name;
    const char16_t* music;  // null: the styles' own
    const char16_t* wall;
  } cases[] = {
      {false, 15, u"MINE TEST", u"howlingwindambient", u"Minewallsand.tex"},
      {true, 1, u"Goldvein", u"caveambient", u"Minewall.tex"},
      {true, 8, u"Goldvein", u"howlingwindambient", u"Minewallsnow.tex"},
      {true, 3, u"Goldvein", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    fresh();
    // Set after fresh and before enter, since the generator asks for the site while it builds the
    // first room.
    seams.hasSite = c.site;
    seams.site.title = u"Goldvein";
    seams.site.siteKind = c.kind;
    const int32_t entry = enter(2024u);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(gen->siteKind, c.kind);
    char16_t name[32] = {};
    gen->displayName(name, 32);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_GE(gen->gridWidth, 30);
    EXPECT_LE(gen->gridWidth, 60);
    EXPECT_GE(gen->levelCount, 3);
    EXPECT_LE(gen->levelCount, 5);
    const world::Room* room = instance->roomAt(entry);
    ASSERT_NE(room, nullptr);
    const std::set<std::u16string> names = textures();
    if (c.music) {
      EXPECT_EQ(room->plan.musicSet, audio::findOrAddSoundSet(c.music)) << c.kind;
      EXPECT_TRUE(names.count(c.wall)) << c.kind;
      EXPECT_TRUE(names.count(u"woodVerticalOld_terrain.tex")) << c.kind;
    } else {
      // Without a look of its own the room has no music set, and no texture whose name starts with
      // "Mine" is acquired. rfind with position 0 tests just the beginning of the name.
      EXPECT_EQ(room->plan.musicSet, -1);
      for (const std::u16string& n : names) EXPECT_EQ(n.rfind(u"Mine", 0), std::u16string::npos);
    }
  }
}

TEST_F(MineGeneratorTest, TheSameStateBuildsTheSameLevelAndLaterCallsBuildNothing) {
  const int32_t entry = enter(31337u);
  ASSERT_GE(entry, 0);
  const std::vector<std::string> first = roomSizes();
  EXPECT_GT(first.size(), 1u);
  // Starts at 7 so that the -1 below proves the call wrote its answer and did not simply leave the
  // variable alone.
  int32_t again = 7;
  gen->buildRoom(again, instance->roomAt(entry), nullptr, -1, -1);
  EXPECT_EQ(again, -1);
  // The first call built the whole level, so a later one must add no rooms.
  EXPECT_EQ(roomSizes().size(), first.size());
  int32_t level = 7;
  gen->goDown(level);
  EXPECT_EQ(level, -1);
  // The second level gets its own instance and generator. Only the start state is the same, so
  // equal room sizes in equal order show that the layout depends on that state and not on anything
  // left over.
  fresh();
  ASSERT_GE(enter(31337u), 0);
  EXPECT_EQ(roomSizes(), first);
}

}  // namespace

// The region graph: neighbour cells, links, thinning and the room-by-room
// build along the links.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/region_graph.h"
#include "world/portals/portal.h"

namespace {

using world::RegionRecord;
using world::RegionRecordList;
using world_testing::setTerrainState;

// Rows of letters: 'A' is region 10, 'B' 11, ...; '.' no region.
struct TextGrid {
  // The first index is y and the second is x. The width comes from row 0, so there must be at
  // least one row and all rows need the same length.
  std::vector<std::string> rows;
  world::RegionGridView view() const {
    world::RegionGridView v;
    v.width = static_cast<int32_t>(rows[0].size());
    v.height = static_cast<int32_t>(rows.size());
    // The lambda keeps a pointer to this grid, which must outlive the view. It does no bounds
    // check, so callers must stay inside the width and height. 'C' gives 67 - 65 + 10 = 12.
    v.regionAt = [this](int32_t x, int32_t y) { return rows[y][x] == '.' ? 0 : rows[y][x] - 'A' + 10; };
    return v;
  }
};

// The key uses the same sum as TextGrid, so a letter means the same region in both. Position and
// size are in cells and must match the letters drawn in the grid.
RegionRecord rect(char key, int32_t x, int32_t y, int32_t w, int32_t h) {
  RegionRecord r;
  r.key = key - 'A' + 10;
  r.roomType = 4;
  r.x = x;
  r.y = y;
  r.w = w;
  r.h = h;
  return r;
}

// Keys come out in link order, so the comparisons below also fix the order in which links were
// added.
std::vector<int32_t> targets(const RegionRecord& r) {
  std::vector<int32_t> out;
  for (const auto& l : r.links) out.push_back(l.toKey);
  return out;
}

TEST(RegionGraph, RecordAndLinkStartValues) {
  const RegionRecord r;
  EXPECT_EQ(r.key, -1);
  EXPECT_EQ(r.roomType, -1);
  EXPECT_EQ(r.roomId, -1);
  // One sum covers all six flags, each of which is expected to start at 0.
  EXPECT_EQ(r.built + r.reachable + r.isEntry + r.isExit + r.isMerchant + r.isShrine, 0);
  const world::RegionLink l;
  EXPECT_EQ(l.portalId, -1);
  EXPECT_EQ(l.level, -1);
  EXPECT_EQ(world::NeighbourCell{}.wall, -1);
}

TEST(RegionGraph, ScansReportOffGridAndAppendRegions) {
  const TextGrid g{{"A.B", "CCD"}};
  std::vector<world::NeighbourCell> cells;
  // Rows are valid from 0 to 1 and columns from 0 to 2 here, so row -1 and column 3 lie just
  // outside.
  EXPECT_FALSE(world::scanRowForNeighbours(g.view(), -1, 0, 3, cells, 1));
  EXPECT_FALSE(world::scanColumnForNeighbours(g.view(), 3, 0, 2, cells, 2));
  EXPECT_TRUE(world::scanRowForNeighbours(g.view(), 0, 0, 3, cells, 1));
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].regionKey, 11);
  EXPECT_EQ(cells[1].x, 2);
  EXPECT_EQ(cells[1].wall, 1);
  // False therefore has two meanings: the line is off the grid, or it is on the grid but holds no
  // region.
  EXPECT_FALSE(world::scanColumnForNeighbours(g.view(), 1, 0, 1, cells, 0)) << "only a cell of no region";
}

TEST(RegionGraph, OnlyTheFirstSideWithNeighboursIsRecorded) {
  const TextGrid g{{".BB", "CAA"}};
  RegionRecordList records{rect('A', 1, 1, 2, 1), rect('B', 1, 0, 2, 1), rect('C', 0, 1, 1, 1)};
  world::RegionGraphRules rules;
  setTerrainState(1234);
  // Linking needs the whole list because a link found from one record is also written to its
  // partner. C has no region above it, so its first side with neighbours is the one facing A.
  world::linkRegions(g.view(), records, rules);
  for (const auto& c : records[0].neighbourCells) {
    EXPECT_EQ(c.regionKey, 11) << "the row above is the first side";
    EXPECT_EQ(c.wall, world::kWallGreatestZ);
  }
  EXPECT_EQ(records[0].neighbourCells.size(), 2u);
  // C links to A from its side; A gets the reverse link.
  EXPECT_EQ(targets(records[0]), (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(records[0].links[1].wall, world::kWallLeastX);
  EXPECT_EQ(targets(records[1]), (std::vector<int32_t>{10})) << "B's own cells name A, already linked";
  // With every side, A's own cells name both.
  RegionRecordList all{rect('A', 1, 1, 2, 1)};
  rules.allSides = true;
  // Neighbours are read from the grid and not from the list, so one record is enough: two cells of
  // B above and one of C to the left make three.
  world::findNeighbourCells(g.view(), all[0], rules);
  EXPECT_EQ(all[0].neighbourCells.size(), 3u);
}

// All three regions touch each other. Thinning drops the link between B and C, which still meet
// through A, and moves it to closedLinks on both sides, so it is not lost.
TEST(RegionGraph, TwoCorridorsOfOneRoomLoseTheirLink) {
  const TextGrid g{{"BBA", ".CA"}};
  RegionRecordList records{rect('A', 2, 0, 1, 2), rect('B', 0, 0, 2, 1), rect('C', 1, 1, 1, 1)};
  setTerrainState(77);
  world::linkRegions(g.view(), records, world::RegionGraphRules{});
  EXPECT_EQ(targets(records[0]), (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(targets(records[1]), (std::vector<int32_t>{10}));
  EXPECT_EQ(targets(records[2]), (std::vector<int32_t>{10}));
  ASSERT_EQ(records[1].closedLinks.size(), 1u);
  EXPECT_EQ(records[1].closedLinks[0].toKey, 12);
  EXPECT_EQ(records[2].closedLinks[0].toKey, 11);
  // Without thinning the link stays.
  RegionRecordList kept{rect('A', 2, 0, 1, 2), rect('B', 0, 0, 2, 1), rect('C', 1, 1, 1, 1)};
  world::RegionGraphRules rules;
  rules.thinLinks = false;
  world::linkRegions(g.view(), kept, rules);
  EXPECT_EQ(targets(kept[1]), (std::vector<int32_t>{10, 12}));
}

TEST(RegionGraph, LookupsAndRemoval) {
  RegionRecordList records{rect('A', 0, 0, 1, 1), rect('B', 1, 0, 1, 1)};
  EXPECT_EQ(world::findRegion(records, 11), &records[1]);
  // A caller cannot detect an unknown key from the result, since null comes back only for an empty
  // list.
  EXPECT_EQ(world::findRegion(records, 99), &records[0]) << "no such key: the first";
  RegionRecordList none;
  EXPECT_EQ(world::findRegion(none, 10), nullptr);
  world::RegionLink ab;
  ab.fromKey = 10;
  ab.toKey = 11;
  // The link is stored twice to show that removal takes every match, not just the first.
  records[0].links = {ab, ab};
  std::swap(ab.fromKey, ab.toKey);
  records[1].links = {ab};
  EXPECT_EQ(world::removeLinkTo(records[0], records, 11, false), 2);
  EXPECT_EQ(records[1].links.size(), 1u) << "no mirror";
  // Removed links were moved to closedLinks, so moving them back restores the start state for the
  // mirrored case.
  records[0].links = records[0].closedLinks;
  records[0].closedLinks.clear();
  // The result counts the links taken from the first record, 2, and leaves out the mirrored one
  // taken from the second.
  EXPECT_EQ(world::removeLinkTo(records[0], records, 11, true), 2);
  EXPECT_TRUE(records[1].links.empty());
  EXPECT_EQ(records[1].closedLinks.size(), 1u);
}

// No record has links here, so the walk can only use neighbour cells. A and B name each other, so
// it must also stop at records already marked. No cell names D.
TEST(RegionGraph, ReachabilityFollowsNeighbourCells) {
  RegionRecordList records{rect('A', 0, 0, 1, 1), rect('B', 1, 0, 1, 1), rect('C', 2, 0, 1, 1), rect('D', 3, 0, 1, 1)};
  records[0].neighbourCells.push_back({11, 1, 0, 2});
  records[1].neighbourCells.push_back({12, 2, 0, 2});
  records[1].neighbourCells.push_back({10, 0, 0, 0});
  world::markReachable(records[0], records);
  EXPECT_EQ(records[2].reachable, 1);
  EXPECT_EQ(records[3].reachable, 0);
}

// A builder that makes bare rooms and portals in the current instance and
// records what each room was given.
struct FakeBuild {
  // The instance belongs to the RoomWorld of the test, which must outlive this builder.
  world::DungeonInstance* instance;
  struct Call {
    int32_t key;
    std::vector<int32_t> entryPortals;
    std::vector<std::pair<int32_t, int32_t>> exits;  // wall, slot
    core::Vector3 size;
  };
  std::vector<Call> calls;
  world::RegionRoomBuilder builder() {
    // The lambda captures this object, so it must stay alive while rooms are built. The calls
    // vector then shows the build order.
    return [this](RegionRecord& r, world::EntryPairList& entries, world::PortalSpecList& exits, int32_t, float,
                  const core::Vector3& size, float thickness, float offset) {
      EXPECT_EQ(thickness, -1.0f);
      EXPECT_EQ(offset, 0.0f);
      world::Room* room = instance->createRoom();
      Call call{r.key, {}, {}, size};
      for (uint32_t i = 0; i < entries.count; ++i) {
        world::Portal* p = entries.items[i].portal;
        call.entryPortals.push_back(p->id);
        // An entry portal already has its first room, so the new room takes the side that is still
        // free.
        world::claimFreePortalSide(p, room->id());
      }
      for (uint32_t i = 0; i < exits.count; ++i) {
        const int32_t id = instance->createPortal();
        instance->portalAt(id)->sides[0].roomId = room->id();
        // The new ids are written back into the request, which is how the caller learns which
        // portal leads on to the next room.
        exits.items[i].portalId = id;
        exits.items[i].roomId = room->id();
        call.exits.push_back({exits.items[i].wall, exits.items[i].slot});
      }
      calls.push_back(call);
      return room->id();
    };
  }
};

TEST(RegionGraph, RoomsAreBuiltAlongLinksReusingFarPortals) {
  world_testing::RoomWorld w;
  FakeBuild fake{&w.addInstance(), {}};
  // A (3 x 2) below B; C to A's right; D touches nothing.
  const TextGrid g{{"BBB..", "AAAC.", "AAA.D"}};
  // The list order differs from the letters: index 0 is B and index 1 is A. B and C meet only at a
  // corner, so neither is the other's neighbour.
  RegionRecordList records{rect('B', 0, 0, 3, 1), rect('A', 0, 1, 3, 2), rect('C', 3, 1, 1, 1), rect('D', 4, 2, 1, 1)};
  setTerrainState(2024);
  // Links must exist before the build, which follows them from room to room.
  world::linkRegions(g.view(), records, world::RegionGraphRules{});
  int32_t first = -1;
  // The build starts at B with no previous room or portal, and this one call also builds A and
  // then C.
  world::buildRegionRoom(first, nullptr, nullptr, 0, records[0], 8.0f, records, world::RegionGraphRules{},
                         fake.builder());
  ASSERT_EQ(fake.calls.size(), 3u);
  EXPECT_EQ(first, records[0].roomId);
  EXPECT_EQ(fake.calls[0].key, 11);
  // Sizes are cells times 8 m: three cells give 24 along x and one gives 8 along z.
  EXPECT_EQ(fake.calls[0].size.x, 24.0f);
  EXPECT_EQ(fake.calls[0].size.y, 3.0f);
  EXPECT_EQ(fake.calls[0].size.z, 8.0f);
  // B's exit on its low-z wall toward A, at the slot counted from high x.
  ASSERT_EQ(fake.calls[0].exits.size(), 1u);
  // The cell is read from the link, not assumed. The facing walls count in opposite directions, so
  // cell 0 is slot 0 - 0 + 3 - 1 = 2 for B and slot 0 for A.
  const int32_t cellX = records[0].links[0].cellX;
  EXPECT_EQ(fake.calls[0].exits[0], std::make_pair(world::kWallLeastZ, (0 - cellX) + 3 - 1));
  // A takes B's portal as an entry, not a second portal, at its own slot.
  EXPECT_EQ(fake.calls[1].key, 10);
  ASSERT_EQ(fake.calls[1].entryPortals.size(), 1u);
  const world::Portal* shared = fake.instance->portalAt(fake.calls[1].entryPortals[0]);
  // B took side 0 when the portal was made, so A must be on side 1.
  EXPECT_EQ(shared->sides[1].roomId, records[1].roomId);
  EXPECT_EQ(shared->sides[1].slotIndex, cellX - 0) << "A's high-z wall counts from low x";
  EXPECT_EQ(shared->sides[1].openingKey, 0);
  EXPECT_EQ(fake.calls[1].exits.size(), 1u) << "only the exit toward C";
  EXPECT_EQ(fake.calls[2].key, 12);
  EXPECT_EQ(fake.calls[2].entryPortals.size(), 1u);
  // Every portal built on both sides; D stays unbuilt.
  for (const auto& p : fake.instance->portals) {
    // The portal list may hold empty entries, which are skipped.
    if (p) {
      EXPECT_NE(p->sides[1].roomId, -1);
    }
  }
  EXPECT_EQ(records[3].built, 0);
  EXPECT_EQ(records[3].roomId, -1);
  // A second call gives the built room again and builds nothing.
  int32_t again = -1;
  world::buildRegionRoom(again, nullptr, nullptr, 0, records[1], 8.0f, records, world::RegionGraphRules{},
                         fake.builder());
  EXPECT_EQ(again, records[1].roomId);
  EXPECT_EQ(fake.calls.size(), 3u);
}

}  // namespace

#include "world/population/room_population.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/population/population_world.h"
#include "world/zone_rooms.h"
#include "world/zones/room_definition.h"

namespace {

using population_testing::PopulationWorld;

// What the placer was handed: the block's tag and the side's portal, -1
// for the room's own list.
struct Placed {
  int32_t tag;
  int32_t portalId;
  bool operator==(const Placed&) const = default;
};
std::vector<Placed> gPlaced;
void recordPlacement(world::StyleBlock& block, world::Room&, world::PortalSide* side) {
  gPlaced.push_back({block.tag, side ? side->portalId : -1});
}

struct PopulatedRoom : PopulationWorld {
  world::RoomDefinition definition;

  PopulatedRoom() : PopulationWorld(6.0f, 4.0f) {
    gPlaced.clear();
    world::setObjectListPlacer(recordPlacement);
    definition.tag = 1000;
  }
  ~PopulatedRoom() { world::setObjectListPlacer(nullptr); }
  void addPortalDefinition(int32_t doorId) {
    auto* block = new world::StyleBlock;
    block->tag = doorId;
    core::appendToPtrArray(definition.portalDefinitions, block);
  }
  // A portal with this room on the given side and that door id.
  world::Portal& addPortal(int32_t sideIndex, int32_t doorId) {
    const int32_t id = instance.createPortal();
    room->portalIds.push_back(id);
    world::Portal& portal = *instance.portalAt(id);
    portal.sides[sideIndex].roomId = room->id();
    portal.sides[sideIndex].doorId = doorId;
    portal.sides[1 - sideIndex].roomId = room->id() + 50;
    portal.sides[1 - sideIndex].doorId = 99;
    return portal;
  }
};

TEST(RoomPopulation, DoorsPlaceTheirPortalDefinitionsAtTheirSideThenTheRoomItsOwn) {
  PopulatedRoom w;
  w.addPortalDefinition(5);
  w.addPortalDefinition(6);
  world::Portal& first = w.addPortal(0, 6);
  world::Portal& second = w.addPortal(1, 5);  // this room on the far side
  w.addPortal(0, -1);                         // no door
  w.addPortal(0, 8);                          // no portal definition for the door
  world::Portal& companion = w.addPortal(0, 5);
  companion.companion = 1;
  world::populateRoom(w.definition, *w.room);
  EXPECT_EQ(gPlaced, (std::vector<Placed>{{6, first.id}, {5, second.id}, {1000, -1}}));
  EXPECT_TRUE(w.units.requests.empty()) << "the layout is unset: no columns";
}

TEST(RoomPopulation, ColumnsComeFirstUnlessTheLayoutIsUnset) {
  PopulatedRoom w;
  w.room->plan.columnLayout = world::kLayoutOne;
  world::populateRoom(w.definition, *w.room);
  EXPECT_EQ(w.ofType(world::kPillar).size(), 1u);
  EXPECT_EQ(gPlaced, (std::vector<Placed>{{1000, -1}}));

  PopulatedRoom unset;
  unset.room->plan.columnLayout = world::kLayoutOne | 1;
  world::populateRoom(unset.definition, *unset.room);
  EXPECT_TRUE(unset.units.requests.empty());
}

TEST(RoomPopulation, TheZoneRoomBuilderPopulatesThroughIt) {
  PopulatedRoom w;
  w.room->plan.columnLayout = world::kLayoutCorners;
  world::zoneRoomBuilder().populateRoom(w.definition, *w.room);
  EXPECT_EQ(w.ofType(world::kPillar).size(), 4u);
  EXPECT_EQ(gPlaced.size(), 1u);
}

}  // namespace

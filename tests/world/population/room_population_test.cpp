#include "world/population/room_population.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/population/population_world.h"
#include "world/language/placement_entry.h"
#include "world/zones/room_definition.h"
#include "world/zones/zone_room_builder.h"

namespace {

using population_testing::PopulationWorld;

// A block placing one unit of the type at a point of its own; the type names
// the block in the requests.
void addPositionedEntry(world::StyleBlock& block, int32_t type, float x) {
  auto* entry = new world::PlacementEntry;
  entry->unitType = type;
  entry->hasPosition = 1;
  entry->position[0] = x;
  core::appendToPtrArray(block.placements, entry);
}

struct PopulatedRoom : PopulationWorld {
  world::RoomDefinition definition;

  PopulatedRoom() : PopulationWorld(6.0f, 4.0f) { addPositionedEntry(definition, 1000, 1.0f); }
  void addPortalDefinition(int32_t doorId) {
    auto* block = new world::StyleBlock;
    block->tag = doorId;
    addPositionedEntry(*block, doorId, 2.0f);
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
  std::vector<int32_t> types() const {
    std::vector<int32_t> out;
    for (const auto& r : units.requests) out.push_back(r.unitTypeId);
    return out;
  }
};

TEST(RoomPopulation, DoorsPlaceTheirPortalDefinitionsAtTheirSideThenTheRoomItsOwn) {
  PopulatedRoom w;
  w.addPortalDefinition(5);
  w.addPortalDefinition(6);
  w.addPortal(0, 6);
  w.addPortal(1, 5);   // this room on the far side
  w.addPortal(0, -1);  // no door
  w.addPortal(0, 8);   // no portal definition for the door
  world::Portal& companion = w.addPortal(0, 5);
  companion.companion = 1;
  world::populateRoom(w.definition, *w.room);
  // The layout is unset: no columns, only the lists' units.
  EXPECT_EQ(w.types(), (std::vector<int32_t>{6, 5, 1000}));
}

TEST(RoomPopulation, ColumnsComeFirstUnlessTheLayoutIsUnset) {
  struct Case {
    uint32_t layout;
    std::vector<int32_t> types;
  };
  for (const Case& c : {Case{world::kLayoutOne, {world::kColumnBase, world::kColumnCapital, world::kPillar, 1000}},
                        Case{world::kLayoutOne | 1, {1000}}}) {
    PopulatedRoom w;
    w.room->plan.columnLayout = c.layout;
    world::populateRoom(w.definition, *w.room);
    EXPECT_EQ(w.types(), c.types) << c.layout;
  }
}

TEST(RoomPopulation, TheZoneRoomBuilderPopulatesThroughIt) {
  PopulatedRoom w;
  w.room->plan.columnLayout = world::kLayoutCorners;
  world::zoneRoomBuilder().populateRoom(w.definition, *w.room);
  EXPECT_EQ(w.ofType(world::kPillar).size(), 4u);
  EXPECT_EQ(w.ofType(1000).size(), 1u);
}

}  // namespace

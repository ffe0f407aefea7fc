#pragma once
// A zone whose rooms are really built: the game folder of the dungeon-file
// readers (zones "keep" and "annex", culture "stone") with the recording
// room world around it, a current instance, and helpers that make a source
// room with a portal in one of its walls and build a plan behind it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "tests/world/support/zone_file.h"
#include "world/instances/dungeon_instance.h"
#include "world/plan/room_plan_builder.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/zones/zone_room_builder.h"

namespace world_testing {

// A channel state whose next draws lie in the given [low, high) ranges, in
// order; 0 when none was found.
inline uint32_t stateDrawing(const std::vector<std::pair<float, float>>& ranges) {
  for (uint32_t state = 1; state < 1000000; ++state) {
    const std::vector<float> draws = terrainDrawsFrom(state, static_cast<uint32_t>(ranges.size()));
    bool fits = true;
    for (size_t k = 0; k < ranges.size(); ++k)
      fits = fits && draws[k] >= ranges[k].first && draws[k] < ranges[k].second;
    if (fits) return state;
  }
  return 0;
}

class ZoneWorldTest : public ZoneFileTest {
 protected:
  void SetUp() override {
    ZoneFileTest::SetUp();
    freshZone();
  }

  // A new registry, so that keep.dun is read again, with a current instance
  // of the zone "keep"; the culture file, when given, replaces stone.cul.
  void freshZone(const std::string& cultureText = "") {
    restart();
    if (!cultureText.empty()) write("dungeon", "stone.cul", cultureText);
    instance_ = &world_.addInstance();
    instance_->zoneIndex = 0;
    culture_ = world::findCultureIndex(u"stone");
    ASSERT_GE(culture_, 0);
    clearLines();
  }

  // What one build gave.
  struct Build {
    bool ok = false;
    world::Room* room = nullptr;
    std::vector<int32_t> portalIds;
    world::WallOpeningList exits{16};
    world::WallSegmentList walls{16};
  };

  // A 10 x 10 room of 2 m panels, three high, built from the zone's
  // definition `definition`, with a portal in the given wall (0 x = min,
  // 1 z = max, 2 x = max, 3 z = min) at slot 2.
  world::Portal& sourcePortal(int32_t definition, int32_t wall, int32_t doorId = -1, float sill = 0.0f) {
    source_ = instance_->createRoom();
    source_->plan.zoneIndex = 0;
    source_->plan.roomDefinitionIndex = definition;
    source_->plan.box = {{0, 0, 0}, {10, 3, 10}};
    world::buildRoomOutline(nullptr, source_->plan, 2.0f, source_->wallSegments);
    world::Portal& portal = *instance_->portalAt(instance_->createPortal());
    portal.sides[0].roomId = source_->id();
    portal.sides[0].wallIndex = wall;
    portal.sides[0].slotIndex = 2;
    portal.sides[0].openingKey = 0;
    portal.sides[0].doorId = doorId;
    portal.sides[0].sill = sill;
    return portal;
  }

  // The zone's room behind the portal (the start room without one).
  void build(Build& b, world::Portal* portal, int32_t culture) {
    b.room = instance_->createRoom();
    b.ok = world::zoneRoomBuilder().instantiateRoom(keep(), b.room->plan, portal, b.portalIds, *b.room,
                                                    portal ? source_ : nullptr, b.exits, b.walls, culture);
  }
  void build(Build& b, world::Portal* portal = nullptr) { build(b, portal, culture_); }

  // The exits of a build that are not its entry, as (wall, slot) pairs.
  static std::vector<std::pair<int32_t, int32_t>> exitSlots(const Build& b) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (uint32_t k = 0; k < b.exits.count; ++k) {
      if (!b.exits.items[k].isEntry) out.push_back({b.exits.items[k].wallIndex, b.exits.items[k].slotIndex});
    }
    return out;
  }

  RoomWorld world_;
  world::DungeonInstance* instance_ = nullptr;
  world::Room* source_ = nullptr;
  int32_t culture_ = -1;
};

}  // namespace world_testing

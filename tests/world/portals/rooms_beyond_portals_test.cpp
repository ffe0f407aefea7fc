/*
 * Tests the rooms an instance builds when a portal is opened, its portal and room tables, and how
 * a room plan gets its size and portal sides. ZoneWorld drives a DungeonInstance whose rooms come
 * from FakeZoneBuilder, registered globally while it lives; FakeGenerator plays that part for an
 * area. A request passes from the instance to the zone fake, which sizes the room and fills the
 * portal's far side, and the test reads the outcome from the tables and the fake's records.
 * PlanWorld skips the building and calls addPlanPortal on a single wall.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/system/utf8.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/plan_portals.h"
#include "world/rooms/room.h"
#include "world/zones/zone_room_builder.h"

namespace {

using world::DungeonInstance;
using world::Portal;
using world::Room;

core::Matrix translation(float x, float y, float z) {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// A zone builder that sizes each room 10 x 10 and, given a portal, takes its
// second side with the matrix the test chose for the next room.
struct FakeZoneBuilder : world::ZoneRoomBuilder {
  // Counted before fail is looked at, so a refused call counts too; 0 proves that the builder was
  // not asked at all.
  int instantiations = 0;
  std::vector<int32_t> populated;
  std::vector<uint32_t> terrainStates;  // the plan's state at each call
  bool fail = false;
  float width = 10.0f;
  core::Matrix farMatrix = translation(0, 0, 0);

  // The builder is a global pointer, and the destructor sets it to null rather than to an earlier
  // one. Only one fake may live at a time, so looping tests make their ZoneWorld inside the loop
  // body.
  FakeZoneBuilder() { world::setZoneRoomBuilder(this); }
  ~FakeZoneBuilder() override { world::setZoneRoomBuilder(nullptr); }

  bool instantiateRoom(world::DungeonDefinition&, world::RoomPlan& plan, Portal* portal,
                       std::vector<int32_t>& portalIds, Room& room, Room*, world::WallOpeningList&,
                       world::WallSegmentList&, int32_t) override {
    ++instantiations;
    terrainStates.push_back(plan.terrainState);
    if (fail) return false;
    world::sizeRoomPlan(plan, width, width, 3.0f, 0.0f);
    // The portal learns the new room's id and the room's list learns the portal's, so each can
    // find the other.
    if (portal) {
      portal->sides[1].roomId = room.id();
      portal->sides[1].toFarRoom = farMatrix;
      portalIds.push_back(portal->id);
    }
    return true;
  }
  void populateRoomFromDefinition(Room& room) override { populated.push_back(room.id()); }
};

// The zone member is destroyed before the RoomWorld base, so the fake is already unregistered when
// the base is torn down.
struct ZoneWorld : world_testing::RoomWorld {
  DungeonInstance& instance = addInstance();
  FakeZoneBuilder zone;
  Room* from = nullptr;

  ZoneWorld() {
    core::appendToPtrArray(world::gDungeonRegistry().zones, new world::DungeonDefinition(0));
    instance.zoneIndex = 0;
    from = instance.createRoom();
    from->plan.zoneIndex = 0;
    world::sizeRoomPlan(from->plan, 10.0f, 10.0f, 3.0f, 0.0f);
  }
  // A portal of the room from; far room -1 leaves it unbuilt.
  Portal* addPortal(int32_t farRoom, const core::Matrix& farMatrix = translation(0, 0, 0)) {
    // Side 0 is the near room and side 1 the far one. The matrix places the far room in the
    // coordinates of from.
    Portal* p = instance.portalAt(instance.createPortal());
    p->sides[0].roomId = from->id();
    p->sides[1].roomId = farRoom;
    p->sides[1].toFarRoom = farMatrix;
    from->portalIds.push_back(p->id);
    return p;
  }
  Room* addRoom() {
    Room* r = instance.createRoom();
    world::sizeRoomPlan(r->plan, 10.0f, 10.0f, 3.0f, 0.0f);
    return r;
  }
  int builtRooms() const {
    int n = 0;
    // A destroyed room leaves a null slot, so the size of the table would count too many.
    for (const auto& r : instance.rooms) n += r != nullptr;
    return n;
  }
};

// Rooms are 10 deep, so the new one spans z 10.5 to 20.5, clear of the old room, which ends at 10.
// An earlier room at 10.5 covers the same space and is destroyed, unless it is the old room's
// source; one at 30 is out of reach.
TEST(RoomsBeyondPortals, ANewRoomGivesUpTheOverlappedRoomOfAnotherPortal) {
  struct Case {
    const char* name;
    float earlierZ;        // where the earlier room lies, seen from the room
    bool earlierIsSource;  // the room was itself reached from the earlier one
    bool givenUp;
  } cases[] = {
      {"overlapping", 10.5f, false, true},
      {"overlapping source", 10.5f, true, false},
      {"apart", 30.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneWorld w;
    Room* earlier = w.addRoom();
    Portal* toEarlier = w.addPortal(earlier->id(), translation(0, 0, c.earlierZ));
    toEarlier->sides[1].doorUnitId = 6;
    if (c.earlierIsSource) w.from->plan.sourceRoomId = earlier->id();
    Portal* open = w.addPortal(-1);
    w.zone.farMatrix = translation(0, 0, 10.5f);  // the new room lies where the earlier one may
    // Read before the call, which may destroy the room and leave the pointer dangling.
    const int32_t earlierId = earlier->id();

    w.instance.openRoomBeyondPortal(w.from->id(), open->id);

    ASSERT_EQ(w.zone.populated.size(), 1u);
    const int32_t built = w.zone.populated[0];
    EXPECT_EQ(open->sides[1].roomId, built);
    EXPECT_EQ(open->sealed, 0);
    EXPECT_EQ(w.instance.roomAt(built)->plan.sourceRoomId, w.from->id());
    EXPECT_EQ(w.instance.roomAt(earlierId) == nullptr, c.givenUp);
    // The portal to a destroyed room must be sealed, shut and opaque with its far side reset, or
    // it would still name a room that is gone.
    EXPECT_EQ(toEarlier->sealed, c.givenUp ? 1 : 0);
    EXPECT_EQ(toEarlier->open, c.givenUp ? 0 : 1);
    EXPECT_EQ(toEarlier->seeThrough, c.givenUp ? 0 : 1);
    EXPECT_EQ(toEarlier->sides[1].roomId, c.givenUp ? -1 : earlierId) << "the second side is reset";
    EXPECT_EQ(toEarlier->sides[1].doorUnitId, 6) << "a reset keeps the door unit";
    EXPECT_EQ(toEarlier->sides[0].roomId, w.from->id());
  }
}

// Both earlier rooms cover the new room's space, yet only the first portal loses its room. The
// second room stays although it overlaps.
TEST(RoomsBeyondPortals, AtMostOneRoomIsGivenUp) {
  ZoneWorld w;
  Room* first = w.addRoom();
  Room* second = w.addRoom();
  Portal* toFirst = w.addPortal(first->id(), translation(0, 0, 10.5f));
  Portal* toSecond = w.addPortal(second->id(), translation(0, 0, 10.5f));
  Portal* open = w.addPortal(-1);
  w.zone.farMatrix = translation(0, 0, 10.5f);
  const int32_t secondId = second->id();
  w.instance.openRoomBeyondPortal(w.from->id(), open->id);
  EXPECT_EQ(toFirst->sealed, 1);
  EXPECT_EQ(toSecond->sealed, 0);
  EXPECT_NE(w.instance.roomAt(secondId), nullptr);
}

// Either failure returns -1, but the stage decides what is left. A failed instantiation removes
// the room and leaves the portal open, while a failed finish keeps the room in the table and seals
// the portal. Neither room is populated.
TEST(RoomsBeyondPortals, FailedBuildsDestroyOrKeepTheRoomAndSealOnlyAfterAFailedFinish) {
  {
    ZoneWorld w;
    Portal* open = w.addPortal(-1);
    w.zone.fail = true;
    EXPECT_EQ(w.instance.createRoomBeyondPortal(w.from, open, -1), -1);
    EXPECT_EQ(w.builtRooms(), 1) << "the room that could not be instantiated is gone";
    EXPECT_EQ(open->sealed, 0);
    EXPECT_EQ(open->open, 1);
    EXPECT_TRUE(w.zone.populated.empty());
  }
  {
    ZoneWorld w;
    Portal* open = w.addPortal(-1);
    // The zone builder succeeds here and a later building step fails. The fake has by then written
    // the new room's id into the far side, so the -1 expected below shows a reset.
    w.builders.failing = "floor";
    EXPECT_EQ(w.instance.createRoomBeyondPortal(w.from, open, -1), -1);
    EXPECT_EQ(w.builtRooms(), 2) << "an unfinished room stays in the table";
    EXPECT_EQ(open->sealed, 1);
    EXPECT_EQ(open->open, 0);
    EXPECT_EQ(open->sides[1].roomId, -1);
    EXPECT_TRUE(w.zone.populated.empty());
  }
  {
    ZoneWorld w;
    w.instance.zoneIndex = 5;  // no such zone
    EXPECT_EQ(w.instance.entryRoomOfDungeon(-1), -1);
    EXPECT_EQ(w.zone.instantiations, 0);
  }
}

TEST(RoomsBeyondPortals, TheRoomKeepsTheTerrainStateOfItsCreation) {
  ZoneWorld w;
  world_testing::setTerrainState(4242);
  const int32_t id = w.instance.entryRoomOfDungeon(-1);
  ASSERT_NE(id, -1);
  // The plan already holds the state when the builder is called. Comparing with a list of one
  // entry also proves that it was called once.
  EXPECT_EQ(w.zone.terrainStates, std::vector<uint32_t>{4242});
  EXPECT_EQ(w.instance.roomAt(id)->plan.terrainState, 4242u);
}

TEST(RoomsBeyondPortals, TheEntryRoomIsBuiltOnce) {
  ZoneWorld w;
  const int32_t first = w.instance.entryRoomOfDungeon(3);
  EXPECT_NE(first, -1);
  EXPECT_EQ(w.instance.entryRoomOfDungeon(3), first);
  EXPECT_EQ(w.zone.instantiations, 1);
  EXPECT_EQ(w.instance.entryRoomId, first);
  EXPECT_EQ(w.instance.roomAt(first)->plan.sourceRoomId, -1);
}

TEST(RoomsBeyondPortals, AStaleOrRepeatedOpenRequestBuildsNothing) {
  struct Case {
    const char* name;
    std::function<void(ZoneWorld&, Portal*&, int32_t&)> setUp;
  } cases[] = {
      {"sealed", [](ZoneWorld&, Portal*& p, int32_t&) { p->sealed = 1; }},
      {"far side built", [](ZoneWorld& w, Portal*& p, int32_t&) { p->sides[1].roomId = w.addRoom()->id(); }},
      {"not the room's", [](ZoneWorld& w, Portal*&, int32_t& room) { room = w.addRoom()->id(); }},
      {"no such room", [](ZoneWorld&, Portal*&, int32_t& room) { room = 999; }},
      {"no such portal", [](ZoneWorld&, Portal*& p, int32_t&) { p = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneWorld w;
    Portal* portal = w.addPortal(-1);
    int32_t room = w.from->id();
    c.setUp(w, portal, room);
    // Counted after setUp, because two of the cases add a room of their own.
    const int rooms = w.builtRooms();
    w.instance.openRoomBeyondPortal(room, portal ? portal->id : 999);
    EXPECT_EQ(w.zone.instantiations, 0);
    EXPECT_EQ(w.builtRooms(), rooms);
  }
  // The same request twice builds one room.
  ZoneWorld w;
  Portal* portal = w.addPortal(-1);
  w.instance.openRoomBeyondPortal(w.from->id(), portal->id);
  // The first call filled the far side, so this one meets the same state as the second case above.
  w.instance.openRoomBeyondPortal(w.from->id(), portal->id);
  EXPECT_EQ(w.zone.instantiations, 1);
}

// The old room is 20 x 20 and the new one 4 x 4. At x 5 and z 5 it spans 5 to 9 on both axes,
// wholly inside, and one blocker is requested. At x 0 it reaches the old room's edge and none is.
TEST(RoomsBeyondPortals, AnEnclosedNewRoomGetsABlockerInTheOldRoom) {
  struct Case {
    float x;
    bool blocked;
  } cases[] = {{5.0f, true}, {0.0f, false}};  // at x 0 the enclosed room touches the wall
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ZoneWorld w;
    world::sizeRoomPlan(w.from->plan, 20.0f, 20.0f, 3.0f, 0.0f);
    Portal* portal = w.addPortal(-1);
    w.zone.width = 4.0f;
    w.zone.farMatrix = translation(c.x, 0, 5.0f);
    w.instance.openRoomBeyondPortal(w.from->id(), portal->id);
    const auto& requests = w.seams.roomUnitRequests;
    ASSERT_EQ(requests.size(), c.blocked ? 1u : 0u);
    if (!c.blocked) continue;
    EXPECT_EQ(requests[0].unitTypeId, 412);
    EXPECT_EQ(requests[0].roomId, w.from->id());
    EXPECT_EQ(requests[0].flag, 1);
    EXPECT_EQ(requests[0].otherRoomId, portal->sides[1].roomId);
    EXPECT_EQ(requests[0].portalId, portal->id);
    // The box is the new room's, seen from the old one and grown by 0.05: 5 - 0.05 = 4.95, 9 +
    // 0.05 = 9.05 and 0 - 0.05 = -0.05.
    EXPECT_FLOAT_EQ(requests[0].box.min.x, 4.95f);
    EXPECT_FLOAT_EQ(requests[0].box.max.z, 9.05f);
    EXPECT_FLOAT_EQ(requests[0].box.min.y, -0.05f);
  }
}

struct FakeGenerator : world::LevelGenerator {
  std::vector<std::pair<Room*, Portal*>> calls;
  std::vector<int32_t> cultures, returns;
  int32_t answer = 0;  // 0: the next id from 41; else this id
  void goUp(int32_t&) override {}
  void goDown(int32_t&) override {}
  void useDungeonEntrance(int32_t&) override {}
  void useCryptEntrance(int32_t&) override {}
  void buildRoom(int32_t& out, Room* fromRoom, Portal* portal, int32_t culture, int32_t returnInstance) override {
    calls.push_back({fromRoom, portal});
    cultures.push_back(culture);
    returns.push_back(returnInstance);
    // The call is recorded first, so the first answer is 40 + 1 = 41 and the next 42. An answer of
    // -1 is passed on as it is and means that nothing was built.
    out = answer ? answer : 40 + static_cast<int32_t>(calls.size());
  }
  // Fills the whole buffer and writes no terminator, so the caller has to end the name itself.
  void displayName(char16_t* buffer, uint32_t capacity) override {
    const std::u16string name = u"Level of Bones";
    for (uint32_t i = 0; i < capacity; ++i) buffer[i] = i < name.size() ? name[i] : u'x';
  }
};

TEST(RoomsBeyondPortals, AnAreaAsksItsGenerator) {
  world_testing::RoomWorld w;
  DungeonInstance& instance = w.addInstance();
  EXPECT_EQ(instance.entryRoomOfDungeon(2), -1) << "an area without a generator has no rooms";
  auto* generator = new FakeGenerator;
  instance.levelGenerator.reset(generator);
  instance.cultureIndex = 4;
  EXPECT_EQ(instance.entryRoomOfDungeon(2), 41);
  // The name has 14 characters and the filler brings it to 95, which leaves the last place for the
  // terminator.
  EXPECT_EQ(platform::utf16ToUtf8(instance.displayName), "Level of Bones" + std::string(95 - 14, 'x'))
      << "cut to the name's 96 characters";
  Room* room = instance.createRoom();
  Portal* portal = instance.portalAt(instance.createPortal());
  instance.displayName[0] = u'Q';
  EXPECT_EQ(instance.createRoomBeyondPortal(room, portal, -1), 42);
  EXPECT_EQ(instance.displayName[0], u'Q') << "only a new level renames the instance";
  ASSERT_EQ(generator->calls.size(), 2u);
  EXPECT_EQ(generator->calls[1], std::make_pair(room, portal));
  EXPECT_EQ(generator->cultures, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(generator->returns, (std::vector<int32_t>{2, -1}));

  // A generator that builds nothing behind a portal leaves it leading
  // nowhere: it is sealed, as for an unfinished room.
  generator->answer = -1;
  Portal* other = instance.portalAt(instance.createPortal());
  EXPECT_EQ(instance.createRoomBeyondPortal(room, other, -1), -1);
  EXPECT_TRUE(other->sealed);
  EXPECT_FALSE(portal->sealed);
}

TEST(InstanceTables, PortalsTakeTheNextIdAndRoomsGoWithTheirInstanceCurrent) {
  world_testing::RoomWorld w;
  DungeonInstance& current = w.addInstance();
  const int32_t currentIndex = world::gDungeonRegistry().currentIndex;
  DungeonInstance& other = w.addInstance(false);
  const int32_t a = other.createPortal();
  const int32_t b = other.createPortal();
  EXPECT_EQ(b, a + 1);
  ASSERT_NE(other.portalAt(b), nullptr);
  EXPECT_EQ(other.portalAt(b)->id, b);
  EXPECT_EQ(other.portalAt(b)->sides[1].portalId, b);
  EXPECT_EQ(current.portalAt(b), nullptr);

  Room* room = other.createRoom();
  const int32_t id = room->id();
  other.destroyRoom(id);
  EXPECT_EQ(other.roomAt(id), nullptr);
  // The effects are released while the room's own instance is current. The index checked next
  // shows that the earlier current instance is restored afterwards.
  EXPECT_EQ(w.seams.effectReleaseInstance, std::vector<int32_t>{static_cast<int32_t>(other.id)});
  EXPECT_EQ(world::gDungeonRegistry().currentIndex, currentIndex);
  other.destroyRoom(id);  // an empty slot
  other.destroyRoom(-1);
  EXPECT_EQ(w.seams.effectReleaseInstance.size(), 1u);
}

TEST(RoomPlanSize, TheLayerHeightTakesTheOffset) {
  // The height is the layer height times the storeys plus a positive offset: 3 x 2 = 6 and 3 + 2 =
  // 5. A negative offset adds its size only when it goes deeper than the layer height: -4 gives 3
  // + 4 = 7, while -2 and -3 leave 3.
  struct Case {
    float layerHeight, offset;
    int32_t storeys;
    float height;
  } cases[] = {{3, -4, 1, 7}, {3, -2, 1, 3}, {3, 2, 1, 5}, {3, 0, 2, 6}, {3, 1e-8f, 1, 3}, {3, -3, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.storeys);
    world::RoomPlan plan;
    plan.storeys = c.storeys;
    // A quarter is exact in binary, so the boxes compare without a tolerance. The thickness widens
    // the outer box in x and z but not in height.
    plan.wallThickness = 0.25f;
    world::sizeRoomPlan(plan, 8.0f, 6.0f, c.layerHeight, c.offset);
    EXPECT_EQ(plan.box.max.y, c.height);
    EXPECT_EQ(plan.box.min.x, 0.0f);
    EXPECT_EQ(plan.box.max.x, 8.0f);
    EXPECT_EQ(plan.box.max.z, 6.0f);
    EXPECT_EQ(plan.outerBox.min.x, -0.25f);
    EXPECT_EQ(plan.outerBox.min.z, -0.25f);
    EXPECT_EQ(plan.outerBox.min.y, 0.0f);
    EXPECT_EQ(plan.outerBox.max.x, 8.25f);
    EXPECT_EQ(plan.outerBox.max.z, 6.25f);
    EXPECT_EQ(plan.outerBox.max.y, c.height);
  }
}

// A room 10 wide, floor at y 1, height 4; its wall at z = 0 facing -z, 5 panels.
struct PlanWorld : world_testing::RoomWorld {
  DungeonInstance& instance = addInstance();
  Room* room = instance.createRoom();
  world::WallOpeningList exits{16};
  std::vector<int32_t> ids;
  world::WallSegment wall;

  PlanWorld() {
    room->plan.box = {{0, 1, 0}, {10, 5, 10}};
    // These arch sizes apply to an exit that finds no opening prepared for its place.
    room->plan.archWidth = 1.4f;
    room->plan.archHeight = 2.1f;
    room->plan.archBaseHeight = 0.2f;
    wall.start = {0, 0, 0};
    wall.end = {10, 0, 0};
    wall.direction = {1, 0, 0};
    wall.outwardNormal = {0, 0, -1};
    wall.inwardNormal = {0, 0, 1};
    wall.panelCount = 5;
    wall.thickness = 0.3f;
    world::appendWallSegment(room->wallSegments, wall);
  }
  // The fixed 1 is the wall index, which a prepared opening must carry to be found. The last
  // argument picks the portal's second side.
  int32_t add(Portal* portal, int32_t slot = 2, int32_t key = 0, float lift = 0.0f, float depth = 0.0f,
              bool second = false) {
    return world::addPlanPortal(exits, portal, ids, 1, *room, slot, 0.5f, key, lift, -1, depth, second, wall);
  }
  size_t portalCount() const {
    size_t n = 0;
    for (const auto& p : instance.portals) n += p != nullptr;
    return n;
  }
};

TEST(PlanPortals, AnExitsOpeningGivesTheSideItsValuesAndIsTakenOnce) {
  PlanWorld w;
  world::WallOpening o;
  o.wallIndex = 1;
  o.slotIndex = 2;
  o.storey = 0;
  o.archWidth = 1.2f;
  o.archHeight = 2.2f;
  o.floorOffset = 0.3f;
  o.physicalDoor = 1;
  o.doorId = 7;
  o.sill = 0.4f;
  o.openingTopKind = 8;
  o.loopEntrance = 1;
  o.loopExit = 1;
  o.loopPartnerId = 5;
  o.internal = 1;
  o.trims[0].sizes[0] = 0.2f;
  o.trims[2].profile = 4;
  // It goes into the list first, so a search that ignored the fourth key would take it.
  world::WallOpening other = o;
  other.fourthKey = 3;  // a plan portal never takes an opening with a fourth key
  world::appendWallOpening(w.exits, other);
  world::appendWallOpening(w.exits, o);

  const int32_t id = w.add(nullptr, 2, 0, 2.0f, 0.0f);
  ASSERT_NE(id, -1);
  EXPECT_EQ(w.ids, std::vector<int32_t>{id});
  EXPECT_EQ(w.exits.items[0].used, 0);
  EXPECT_EQ(w.exits.items[1].used, 1);
  const Portal* p = w.instance.portalAt(id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->internal, 1);
  const world::PortalSide& s = p->sides[0];
  EXPECT_EQ(s.roomId, w.room->id());
  EXPECT_EQ(p->sides[1].roomId, -1);
  EXPECT_EQ(s.wallIndex, 1);
  EXPECT_EQ(s.slotIndex, 2);
  EXPECT_EQ(s.openingKey, 0);
  EXPECT_EQ(s.doorId, 7);
  EXPECT_EQ(s.hasDoor, 1);
  EXPECT_EQ(s.isEntry, 0);
  EXPECT_EQ(s.loopEntrance, 1);
  EXPECT_EQ(s.loopExit, 0) << "an entrance is never also an exit";
  EXPECT_EQ(s.loopId, 5);
  EXPECT_FLOAT_EQ(s.sill, 0.4f);
  EXPECT_EQ(s.openingTopKind, 8);
  EXPECT_FLOAT_EQ(s.roomHeight, 4.0f);
  EXPECT_FLOAT_EQ(s.wallThickness, 0.3f);
  EXPECT_FLOAT_EQ(s.width, 1.2f);
  EXPECT_FLOAT_EQ(s.trims[0].sizes[0], 0.2f);
  EXPECT_EQ(s.trims[0].sizes[1], -1.0f);
  EXPECT_EQ(s.trims[2].profile, 4);
  // The floor is at 1, so the opening runs from 1 + 0.3 = 1.3 to 1.3 + 2.2 = 3.5. Slot 2 of five 2
  // wide panels is centred at x 5, and half of the width 1.2 before it gives 4.4. The outer face
  // lies one wall thickness, 0.3, out along -z.
  EXPECT_FLOAT_EQ(s.ownBox.box.min.y, 1.3f) << "floor plus the bottom offset; no lift without depth";
  EXPECT_FLOAT_EQ(s.ownBox.box.max.y, 3.5f);
  EXPECT_FLOAT_EQ(s.innerFace.min.x, 4.4f);
  EXPECT_FLOAT_EQ(s.outerFace.min.z, -0.3f);

  const size_t portals = w.portalCount();
  EXPECT_EQ(w.add(nullptr, 2, 0), -1) << "the opening is taken";
  EXPECT_EQ(w.ids.size(), 1u);
  EXPECT_EQ(w.portalCount(), portals) << "and no portal is made for it";
}

// With no opening prepared, addPlanPortal appends one with the plan's arch sizes and takes it at
// once. It is marked as an entry, unlike the prepared one above.
TEST(PlanPortals, AnExitWithoutOpeningAddsOneFromThePlan) {
  PlanWorld w;
  const int32_t id = w.add(nullptr, 1, 0, 0.5f, 1.0f);
  ASSERT_NE(id, -1);
  ASSERT_EQ(w.exits.count, 1u);
  const world::WallOpening& o = w.exits.items[0];
  EXPECT_EQ(o.wallIndex, 1);
  EXPECT_EQ(o.slotIndex, 1);
  EXPECT_EQ(o.used, 1);
  EXPECT_EQ(o.isEntry, 1);
  EXPECT_EQ(o.companionCount, 0);
  EXPECT_FLOAT_EQ(o.archWidth, 1.4f);
  const world::PortalSide& s = w.instance.portalAt(id)->sides[0];
  EXPECT_EQ(s.isEntry, 1);
  EXPECT_EQ(s.openingTopKind, 0);
  EXPECT_EQ(s.doorId, -1);
  EXPECT_FLOAT_EQ(s.sill, 0.2f);
  EXPECT_FLOAT_EQ(s.width, 1.4f);
  // The lift counts here: 1 + 0.5 = 1.5, and 1.5 + 2.1 = 3.6. The base height of 0.2 goes into the
  // sill and does not move the box.
  EXPECT_FLOAT_EQ(s.ownBox.box.min.y, 1.5f) << "lifted: the depth is not 0";
  EXPECT_FLOAT_EQ(s.ownBox.box.max.y, 3.6f);
  EXPECT_FLOAT_EQ(s.innerFace.min.z, -1.0f) << "one metre out";
  EXPECT_EQ(w.add(nullptr, 1, 0), -1) << "the added opening is taken as well";
}

TEST(PlanPortals, AGivenPortalFillsTheRoomsSide) {
  PlanWorld w;
  Portal* portal = w.instance.portalAt(w.instance.createPortal());
  portal->sides[0].roomId = 77;
  // The first side belongs to room 77, so the call is refused before an opening or an id is added.
  EXPECT_EQ(w.add(portal, 2, 0), -1) << "neither side is the room's";
  EXPECT_EQ(w.exits.count, 0u);
  EXPECT_TRUE(w.ids.empty());
  EXPECT_EQ(w.add(portal, 2, 0, 0.0f, 0.0f, true), portal->id);
  EXPECT_EQ(portal->sides[1].roomId, w.room->id());
  EXPECT_EQ(portal->sides[1].slotIndex, 2);
  EXPECT_EQ(portal->sides[0].roomId, 77);
}

TEST(PlanPortals, ACompanionCopiesItsMainOpening) {
  PlanWorld w;
  Room* first = w.instance.createRoom();
  world::WallSegment firstWall;
  firstWall.panelWidth = 2.0f;
  world::appendWallSegment(first->wallSegments, firstWall);
  // The main opening is at wall 3, slot 4 of the first room, and side 0 below names the same
  // place. The style of 9 makes the copy recognisable.
  world::WallOpening main;
  main.wallIndex = 3;
  main.slotIndex = 4;
  main.storey = 0;
  main.openingStyle = 9;
  world::appendWallOpening(first->exitOpenings, main);
  Portal* companion = w.instance.portalAt(w.instance.createPortal());
  companion->companion = 1;
  world::PortalSide& side0 = companion->sides[0];
  side0.roomId = first->id();
  side0.wallIndex = 3;
  side0.slotIndex = 4;
  side0.openingKey = 0;
  // The box is 2 high, from 0.5 to 2.5. The second side takes over the height but stands on its
  // own room's floor, at 1.
  side0.width = 1.6f;
  side0.ownBox.box = {{0, 0.5f, 0}, {1, 2.5f, 1}};
  side0.openingTopKind = 16;
  side0.doorId = 2;
  side0.isEntry = 1;

  ASSERT_EQ(w.add(companion, 2, 0, 0.0f, 0.0f, true), companion->id);
  ASSERT_EQ(w.exits.count, 1u);
  EXPECT_EQ(w.exits.items[0].openingStyle, 9) << "a copy of the main opening";
  EXPECT_EQ(w.exits.items[0].wallIndex, 1);
  EXPECT_EQ(w.exits.items[0].slotIndex, 2);
  EXPECT_EQ(w.exits.items[0].used, 1);
  const world::PortalSide& s = companion->sides[1];
  EXPECT_FLOAT_EQ(s.width, 1.6f);
  EXPECT_FLOAT_EQ(s.ownBox.box.max.y - s.ownBox.box.min.y, 2.0f);
  EXPECT_FLOAT_EQ(s.ownBox.box.min.y, 1.0f) << "no bottom offset";
  EXPECT_EQ(s.openingTopKind, 16);
  EXPECT_EQ(s.doorId, 2);
  EXPECT_EQ(s.isEntry, 1);
  EXPECT_EQ(s.hasDoor, 0);

  // Walls of another panel width, or no main opening: no side.
  first->wallSegments.items[0].panelWidth = 2.5f;
  // Slot 3 has not been taken, so the refusal comes from the panel width. The width is put back
  // before the last call, which then fails only for want of the main opening.
  EXPECT_EQ(w.add(companion, 3, 0, 0.0f, 0.0f, true), -1);
  first->wallSegments.items[0].panelWidth = 2.0f;
  first->exitOpenings.count = 0;
  EXPECT_EQ(w.add(companion, 3, 0, 0.0f, 0.0f, true), -1);
}

}  // namespace

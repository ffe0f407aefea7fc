// The level invariants on a two-room fixture: each fault the check knows,
// put in one at a time, is named, and the sound fixture passes.
#include "tools/levelgen/level_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "world/instances/dungeon_instance.h"
#include "world/population/columns.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

// Builds the smallest sound level, two 10 m by 10 m rooms joined by one portal, so that a test can
// spoil a single value and see what levelgen::checkLevel says of it. The constructor makes the
// rooms, a wall for each, the portal, the origins and one unit request, all agreeing with one
// another. A test changes the public fields, then calls check, which hands checkLevel pointers
// into this same fixture, so the fixture must outlive the call. The names helper then looks for
// the expected words among the failures.
struct Fixture {
  world::DungeonInstance instance;
  world::Room* a = nullptr;
  world::Room* b = nullptr;
  world::Portal* portal = nullptr;
  std::map<int32_t, core::Vector3> origins;
  std::vector<world::UnitRequest> units;

  // Five panels over the 10 m from z = 0 to z = 10 make each panel 2 m wide; the slot numbers and
  // opening positions used elsewhere rest on that. The index is 0 because each room gets just this
  // one wall.
  static void wallAtX(world::Room& room, float x, float inward) {
    world::WallSegment wall;
    wall.index = 0;
    wall.panelCount = 5;
    wall.start = {x, 0.0f, 0.0f};
    wall.end = {x, 0.0f, 10.0f};
    wall.inwardNormal = {inward, 0.0f, 0.0f};
    wall.thickness = 0.5f;
    world::appendWallSegment(room.wallSegments, wall);
  }
  // Slot 2 of the 2 m panels spans z = 4 to z = 6, which is where the opening lies. The shift goes
  // into the matrix's translation row, so it is added to x: a point at x = 10 in room a with shift
  // -10 arrives at x = 0 in room b.
  static void sideAt(world::PortalSide& side, int32_t roomId, float x, float shift) {
    side.roomId = roomId;
    side.wallIndex = 0;
    side.slotIndex = 2;
    side.innerFace = {{x, 0.0f, 4.0f}, {x, 2.0f, 6.0f}};
    side.ownBox.box = side.innerFace;
    side.toFarRoom.m[3][0] = shift;
  }

  // Room b 10 m along x from room a, joined through a's wall at x = 10.
  Fixture() {
    a = instance.createRoom();
    b = instance.createRoom();
    for (world::Room* room : {a, b}) room->plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 3.0f, 10.0f}};
    wallAtX(*a, 10.0f, -1.0f);
    wallAtX(*b, 0.0f, 1.0f);
    const int32_t id = instance.createPortal();
    portal = instance.portalAt(id);
    // The two shifts must cancel out, -10 + 10 = 0, and the origins below must put b at the same
    // 10 m. A test that moves b through the portal has to change both sides together, or it also
    // breaks the way back.
    sideAt(portal->sides[0], a->id(), 10.0f, -10.0f);
    sideAt(portal->sides[1], b->id(), 0.0f, 10.0f);
    a->portalIds.push_back(id);
    b->portalIds.push_back(id);
    origins = {{a->id(), {0.0f, 0.0f, 0.0f}}, {b->id(), {10.0f, 0.0f, 0.0f}}};
    world::UnitRequest r;
    r.unitTypeId = 7;
    r.roomId = b->id();
    r.position = {5.0f, 0.0f, 5.0f};
    units.push_back(r);
  }

  // The defaults are the strictest reading: rooms may not overlap, an unopened portal is a
  // failure, and no room is left out by its id. Tests loosen one of these at a time.
  levelgen::LevelCheck check(bool keptApart = true, bool everyPortalOpened = true, size_t roomsEnd = SIZE_MAX) {
    levelgen::LevelCheckInput in;
    in.roomsEnd = roomsEnd;
    in.instance = &instance;
    in.entry = a->id();
    in.origins = &origins;
    in.units = &units;
    in.roomsKeptApart = keptApart;
    in.everyPortalOpened = everyPortalOpened;
    in.roomName = [](int32_t id) { return "R" + std::to_string(id); };
    in.portalName = [](int32_t id) { return "P" + std::to_string(id); };
    // Type 8 is deliberately left out, so the unknown type case has a number to use.
    in.knownUnitType = [](int32_t id) { return id == 7 || id == world::kPillar; };
    return levelgen::checkLevel(in);
  }
};

// Matches a part of a message, so the room names and numbers around it are free to differ. Other
// failures in the list do not matter; an empty list gives false.
bool names(const levelgen::LevelCheck& c, const std::string& what) {
  for (const std::string& f : c.failures)
    if (f.find(what) != std::string::npos) return true;
  return false;
}

TEST(LevelChecks, TheSoundFixturePasses) {
  Fixture f;
  const levelgen::LevelCheck c = f.check();
  EXPECT_EQ(c.failures, std::vector<std::string>{});
  EXPECT_EQ(c.rooms, 2u);
  EXPECT_EQ(c.overlaps, 0);
}

TEST(LevelChecks, EachFaultIsNamed) {
  struct Case {
    const char* fault;
    std::function<void(Fixture&)> spoil;
    const char* named;
  } cases[] = {
      {"the way back is off", [](Fixture& f) { f.portal->sides[1].toFarRoom.m[3][0] = 10.001f; },
       "does not carry its rooms back"},
      {"b forgets the portal", [](Fixture& f) { f.b->portalIds.clear(); }, "not listed by both rooms"},
      {"wall out of range", [](Fixture& f) { f.portal->sides[1].wallIndex = 3; }, "side 1 wall out of range"},
      {"slot out of range", [](Fixture& f) { f.portal->sides[0].slotIndex = 5; }, "side 0 slot out of range"},
      {"opening off its wall",
       [](Fixture& f) { f.portal->sides[0].innerFace.min.x = f.portal->sides[0].innerFace.max.x = 7.0f; },
       "side 0 opening off its wall"},
      {"b overlaps a",
       [](Fixture& f) {
         // Room b now begins at x = 9 while a ends at 10, which gives the 1 m, and both run the
         // full 10 m along z. The origins still say 10, so the overlap has to be found from the
         // portal's shifts.
         f.portal->sides[0].toFarRoom.m[3][0] = -9.0f;
         f.portal->sides[1].toFarRoom.m[3][0] = 9.0f;
       },
       "overlap by 1.000 x 10.000"},
      {"b's walls reach into a's",
       [](Fixture& f) {
         // The outer faces meet only 1 m beyond a's box; b starts at 10.
         f.portal->sides[0].wallAcross = {1.0f, 0.0f, 0.0f};
         // The shifts still place b at 10, but the 1 m across the walls is taken off for the grid:
         // 10 - 1 = 9, again 1 m inside a.
         f.portal->sides[1].wallAcross = {-1.0f, 0.0f, 0.0f};
       },
       "overlap by 1.000 x 10.000"},
      {"a pillar past the panel grid",
       [](Fixture& f) {
         // A 9 m room still counts as five 2 m panels, so columns may stand up to x = 10; at 10.5
         // this one is past even that.
         f.b->plan.box.max.x = 9.0f;
         f.units[0].unitTypeId = world::kPillar;
         f.units[0].position.x = 10.5f;
       },
       "outside its room"},
      {"a request that is no column past the box",
       [](Fixture& f) {
         // The same shortened room, but type 7 is held to the box itself. At x = 10 it lies 1 m
         // outside, where a pillar would be accepted.
         f.b->plan.box.max.x = 9.0f;
         f.units[0].position.x = 10.0f;
       },
       "outside its room"},
      {"b cannot be reached", [](Fixture& f) { f.origins.erase(f.b->id()); }, "unreachable from the entry"},
      {"a request outside its room", [](Fixture& f) { f.units[0].position.z = 10.5f; }, "outside its room"},
      {"a request of no known type", [](Fixture& f) { f.units[0].unitTypeId = 8; }, "of unknown type 8"},
      {"a portal leading nowhere", [](Fixture& f) { f.portal->sides[1].roomId = -1; }, "neither joined nor sealed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // A new fixture for each case keeps one fault from leaking into the next.
    Fixture f;
    c.spoil(f);
    const levelgen::LevelCheck result = f.check();
    EXPECT_TRUE(names(result, c.named)) << testing::PrintToString(result.failures);
  }
}

TEST(LevelChecks, WhatTheWalkOrTheGeneratorAllowsIsNoFault) {
  Fixture f;
  // A wall piece stands a little into the wall.
  f.units[0].position.x = -0.2f;
  // Only the listed origin moves; the portal still puts b at 10. The one overlap counted below
  // therefore comes from the origins, which are what counts when rooms are not kept apart.
  f.origins[f.b->id()].x = 9.0f;
  const levelgen::LevelCheck loose = f.check(false);
  EXPECT_EQ(loose.failures, std::vector<std::string>{});
  EXPECT_EQ(loose.overlaps, 1) << "counted where rooms are not kept apart";
  // Held to the rooms of one group only (a cluster's), b is left out.
  Fixture group;
  group.portal->sides[0].toFarRoom.m[3][0] = -9.0f;
  group.portal->sides[1].toFarRoom.m[3][0] = 9.0f;
  EXPECT_TRUE(names(group.check(), "overlap"));
  // The end is exclusive: with b's own id as the end, only a is checked and counted.
  const levelgen::LevelCheck first = group.check(true, true, static_cast<size_t>(group.b->id()));
  EXPECT_EQ(first.failures, std::vector<std::string>{});
  EXPECT_EQ(first.rooms, 1u);
  Fixture open;
  // The same change is a failure in the case of a portal leading nowhere; the second argument is
  // what allows it here.
  open.portal->sides[1].roomId = -1;
  EXPECT_EQ(open.check(true, false).failures, std::vector<std::string>{}) << "the walk stopped early";
  // Touching boxes are apart.
  Fixture touching;
  EXPECT_EQ(touching.check().overlaps + touching.check(false).overlaps, 0);
  // Outer faces joined through two 0.5 m walls put b 1 m past a: on the grid
  // the rooms touch, though the listing's origin says 11.
  Fixture walled;
  walled.portal->sides[0].toFarRoom.m[3][0] = -11.0f;
  walled.portal->sides[1].toFarRoom.m[3][0] = 11.0f;
  walled.portal->sides[0].wallAcross = {1.0f, 0.0f, 0.0f};
  walled.portal->sides[1].wallAcross = {-1.0f, 0.0f, 0.0f};
  walled.origins[walled.b->id()].x = 11.0f;
  EXPECT_EQ(walled.check().failures, std::vector<std::string>{});
  EXPECT_FLOAT_EQ(levelgen::gridOrigins(walled.instance, walled.a->id()).at(walled.b->id()).x, 10.0f);
  // A room 4.5 panels long gets its fifth row of columns past the far wall.
  Fixture columns;
  columns.b->plan.box.max.x = 9.0f;
  columns.units[0].unitTypeId = world::kPillar;
  columns.units[0].position.x = 10.0f;
  EXPECT_EQ(columns.check().failures, std::vector<std::string>{});
}

}  // namespace

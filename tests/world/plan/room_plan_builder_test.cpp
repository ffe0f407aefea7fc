// Building a zone room's plan: values by code, the completion rules, the
// outline walls, the entry and its slot, exits with their draws, storeys
// and companions, panels, and the alignment to the entry portal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/world/support/zone_world.h"
#include "world/plan/room_plan_builder.h"

namespace {

using world::RoomPlan;
using world::WallSegmentList;
using Lines = std::vector<std::string>;
using Slots = std::vector<std::pair<int32_t, int32_t>>;

// The tests write a definition with startRoom, call build on a Build record, then read its plan,
// exits, walls and portal ids. Those that loop over several definitions call freshZone before each
// startRoom, so that a case does not build on the room text of the one before.
class RoomPlanBuild : public world_testing::ZoneWorldTest {
 protected:
  // keep.dun with one start room of the given body, which also follows
  // itself northwards.
  void startRoom(const std::string& header, const std::string& body) {
    // The body is pasted as it stands between the braces, so a case can put portal and panel
    // blocks there as well as plain values. The transitions refer to the room by name, so "r" has
    // to stay the same in all four places.
    load("room \"r\" house " + header + " {\n" + body +
         "\n}\nroomtransitions { startroom \"r\" ; \"r\" north \"r\" ; }\n");
    // A gtest ASSERT leaves only the function it stands in: a definition that does not parse fails
    // here, but the calling test goes on to its build. The message is evaluated only on failure,
    // so errors()[0] is not read from an empty list.
    ASSERT_TRUE(errors().empty()) << errors()[0];
  }
};

TEST_F(RoomPlanBuild, TheDefinitionWinsOverTheCultureAndTheCompletionRulesApply) {
  // The culture gives panelwidth 2.5 and panelsX 4.
  struct Case {
    const char* name;
    const char* header;
    const char* body;
    // Runs only after the build has been asserted to succeed. Its expectations are non-fatal, so
    // one wrong value does not hide the others of the same case.
    std::function<void(const RoomPlan&)> check;
  } cases[] = {
      {"panels become metres", "GENERAL", "panelsX = 6 ; panelsZ = 2 ;",
       [](const RoomPlan& p) {
         // 6 panels of the culture's 2.5 m make 15 m, and 2 of them make 5 m.
         EXPECT_FLOAT_EQ(p.size.x, 15.0f);
         EXPECT_FLOAT_EQ(p.size.z, 5.0f);
         EXPECT_FLOAT_EQ(p.box.max.x, 15.0f);
       }},
      {"the culture's panels under the definition's width", "GENERAL", "panelwidth = 2 ; panelsZ = 3 ;",
       [](const RoomPlan& p) { EXPECT_FLOAT_EQ(p.size.x, 8.0f); }},
      {"no panels give the least width", "GENERAL", "panelsX = 0 ; panelsZ = 0 ; panelheight = 1 ;",
       [](const RoomPlan& p) {
         EXPECT_FLOAT_EQ(p.size.x, 1.5f);
         EXPECT_FLOAT_EQ(p.size.z, 1.5f);
         EXPECT_FLOAT_EQ(p.size.y, 2.0f) << "no height given";
       }},
      {"a multi gable stands on columns everywhere", "GENERAL",
       "ceilingstyle = MultiGable ; columnCapitalStyle = none ; columnBaseStyle = none ;",
       [](const RoomPlan& p) {
         // The barrel case below shows that a capital of none is otherwise kept as 2. The 16 here
         // is therefore what the ceiling rule puts in its place, and the shaft likewise goes from
         // the 1 seen there to 4.
         EXPECT_EQ(p.columnLayout, 0x1000u);
         EXPECT_EQ(p.columnCapitalStyle, 16u);
         EXPECT_EQ(p.columnBaseStyle, 8u);
         EXPECT_EQ(p.columnStyle, 4u) << "a column needs a shaft";
       }},
      {"a cross ogive has corner columns", "GENERAL", "ceilingstyle = CrossOgive ; columnCapitalStyle = none ;",
       [](const RoomPlan& p) {
         // Same replacement of the capital as for the multi gable but another layout bit. The body
         // leaves the base style out, which shows that the rule overwrites only a style that was
         // set to none.
         EXPECT_EQ(p.columnLayout, 0x400u);
         EXPECT_EQ(p.columnCapitalStyle, 16u);
         EXPECT_EQ(p.columnBaseStyle, 1u) << "a base not set to none stays";
       }},
      {"a barrel needs none", "GENERAL", "ceilingstyle = Barrel ; columnCapitalStyle = none ;",
       [](const RoomPlan& p) {
         // The counter-case: with a ceiling that asks for no columns, the layout, the capital none
         // and the shaft all stay as they were read.
         EXPECT_EQ(p.columnLayout, 1u);
         EXPECT_EQ(p.columnCapitalStyle, 2u);
         EXPECT_EQ(p.columnStyle, 1u);
       }},
      {"a part barrel springs at 30 degrees", "GENERAL", "ceilingstyle = PartBarrel ;",
       [](const RoomPlan& p) { EXPECT_NEAR(p.springAngle, 0.5235988f, 1e-6f); }},
      {"stairs step by 8 unless told", "STAIRS", "",
       [](const RoomPlan& p) {
         EXPECT_EQ(p.floorStyle, 8u);
         // The 3 is the panelheight put before each body; the 8 is added without the body asking
         // for it.
         EXPECT_FLOAT_EQ(p.box.max.y, 3.0f + 8.0f) << "the trend raises the layer";
       }},
      {"a forest has its ground", "FOREST", "",
       [](const RoomPlan& p) {
         EXPECT_EQ(p.grassLevel, 4u);
         EXPECT_EQ(p.groundLevel2, 2u);
         EXPECT_EQ(p.groundLevel3, 4u);
       }},
      {"a room built outside has no wall thickness", "GENERAL", "buildOutside = 1 ;",
       [](const RoomPlan& p) { EXPECT_FLOAT_EQ(p.wallThickness, 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshZone();
    startRoom(c.header, std::string("panelheight = 3 ; ") + c.body);
    Build b;
    build(b);
    // Must come before b.room is used. Being fatal, it also ends the loop, so the cases after a
    // failed build are not run.
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.room->plan.roomDefinitionIndex, 0);
    c.check(b.room->plan);
  }
}

TEST_F(RoomPlanBuild, MaterialsGiveBackTheirOldTextureAndTheCeilingTakesItsOwn) {
  freshZone("rooms { floormaterial = \"slate\" ; }\n");
  startRoom("GENERAL", "floormaterial = \"marble\" ; ceilingmaterial = \"vault\" ;");
  Build b;
  build(b);
  ASSERT_TRUE(b.ok);
  // Three acquisitions for two surfaces: the culture's floor is taken first, then replaced by the
  // definition's, and the ceiling comes last. The handles checked below follow that order: 500
  // slate, 501 marble, 502 vault.
  ASSERT_EQ(world_.seams.acquired.size(), 3u);
  EXPECT_EQ(world_.seams.acquired[0].first, u"slate");
  EXPECT_EQ(world_.seams.acquired[1].first, u"marble");
  EXPECT_EQ(world_.seams.acquired[2].first, u"vault");
  for (const auto& a : world_.seams.acquired) EXPECT_EQ(a.second, (std::pair<int32_t, int32_t>{1, 0}));
  // Exactly one release: none would leak the replaced texture, and two would give back a reference
  // the plan no longer holds.
  EXPECT_EQ(world_.seams.releases[500], 1) << "the culture's floor is given back";
  EXPECT_EQ(b.room->plan.floorTexture, 501);
  EXPECT_EQ(b.room->plan.ceilingTexture, 502) << "a vault has a texture to draw with";
}

// Fixes the wall numbering that the other tests use: 0 lies at x = min, 1 at z = max, 2 at x = max
// and 3 at z = min, each starting where the one before ends.
TEST(RoomOutline, ARectangleRunsRoundItsBoxWithInwardNormals) {
  RoomPlan plan;
  plan.box = {{0, 0, 0}, {10, 4, 6}};
  WallSegmentList walls;
  // Panels 2 m wide on a 10 by 6 box: 10 / 2 = 5 on walls 1 and 3, 6 / 2 = 3 on walls 0 and 2.
  world::buildRoomOutline(nullptr, plan, 2.0f, walls);
  ASSERT_EQ(walls.count, 4u);
  struct Wall {
    core::Vector3 start, inward;
    int32_t panels;
  } expected[] = {
      {{0, 0, 0}, {1, 0, 0}, 3}, {{0, 0, 6}, {0, 0, -1}, 5}, {{10, 0, 6}, {-1, 0, 0}, 3}, {{10, 0, 0}, {0, 0, 1}, 5}};
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const world::WallSegment& w = walls.items[k];
    EXPECT_EQ(w.index, static_cast<int32_t>(k));
    EXPECT_EQ(w.panelCount, expected[k].panels);
    EXPECT_FLOAT_EQ(w.start.x, expected[k].start.x);
    EXPECT_FLOAT_EQ(w.start.z, expected[k].start.z);
    EXPECT_NEAR(w.inwardNormal.x, expected[k].inward.x, 1e-6f);
    EXPECT_NEAR(w.inwardNormal.z, expected[k].inward.z, 1e-6f);
    EXPECT_NEAR(w.outwardNormal.x, -expected[k].inward.x, 1e-6f);
    EXPECT_NEAR(w.outwardNormal.z, -expected[k].inward.z, 1e-6f);
    EXPECT_FLOAT_EQ(w.panelHeight, 4.0f) << "without a zone a storey is the box height";
    EXPECT_FLOAT_EQ(w.height, 4.0f);
    // The plane holds the wall's points.
    EXPECT_NEAR(w.plane[0] * w.end.x + w.plane[2] * w.end.z + w.plane[3], 0.0f, 1e-5f);
  }
}

TEST(RoomOutline, PolygonsStayInTheirBoxFacingTheCentre) {
  // Pairs a shape value with its number of walls. Shape 64 yields none, so for it the count is the
  // whole check and the loop over the walls does not run.
  struct Case {
    int32_t shape;
    uint32_t walls;
  } cases[] = {{32, 5}, {2, 6}, {16, 7}, {4, 8}, {8, 32}, {64, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    RoomPlan plan;
    plan.shape = c.shape;
    plan.box = {{0, 0, 0}, {8, 3, 6}};
    WallSegmentList walls;
    world::buildRoomOutline(nullptr, plan, 1.0f, walls);
    ASSERT_EQ(walls.count, c.walls);
    for (uint32_t k = 0; k < walls.count; ++k) {
      const world::WallSegment& w = walls.items[k];
      EXPECT_GE(w.start.x, 0.0f);
      EXPECT_LE(w.start.x, 8.0f);
      EXPECT_GE(w.start.z, 0.0f);
      EXPECT_LE(w.start.z, 6.0f);
      const float mx = (w.start.x + w.end.x) * 0.5f, mz = (w.start.z + w.end.z) * 0.5f;
      // The dot product of the normal with the way from the wall's middle to the box centre (4, 3)
      // is positive when the wall faces inwards. A middle at (0, 3) with normal (1, 0) would give
      // 4; the same normal reversed would give -4.
      EXPECT_GT(w.inwardNormal.x * (4.0f - mx) + w.inwardNormal.z * (3.0f - mz), 0.0f) << "wall " << k;
      if (k > 0) {
        // Compared without a tolerance: neighbours have to share the very same corner value, not
        // one worked out twice with different rounding.
        EXPECT_EQ(w.start.x, walls.items[k - 1].end.x) << "walls join";
      }
    }
  }
}

TEST(FacingWalls, TheFirstOfEqualWallsWinsAndDirectionsFaceTheirWall) {
  RoomPlan plan;
  plan.box = {{0, 0, 0}, {10, 3, 6}};
  WallSegmentList walls;
  // The list is still empty here, so -1 is the answer for no wall at all.
  EXPECT_EQ(world::findFacingWall(walls, {1, 0, 0}), -1);
  world::buildRoomOutline(nullptr, plan, 2.0f, walls);
  // Against the inward normals of walls 0 to 3, (1, 0, 1) gives 1, -1, -1, 1. A later wall has to
  // be strictly better to replace an earlier one.
  EXPECT_EQ(world::findFacingWall(walls, {1, 0, 1}), 0) << "walls 0 and 3 tie";
  EXPECT_EQ(world::findFacingWall(walls, {-1, 0, 1}), 2) << "walls 2 and 3 tie";
  // Directions -4 to -1 map to walls 0 to 3, that is direction + 4. -7 falls outside that rule and
  // shares wall 1 with -3.
  struct Case {
    int32_t direction, wall;
  } cases[] = {{-4, 0}, {-3, 1}, {-2, 2}, {-1, 3}, {-7, 1}};
  for (const Case& c : cases) EXPECT_EQ(world::wallFacingDirection(walls, c.direction), c.wall) << c.direction;
}

TEST_F(RoomPlanBuild, TheEntrySitsOnTheFacingWallBySlotAlignment) {
  // Five panels give wall 3 the slots 0 to 4. That wall runs from x = max back to x = min, and
  // left is its last slot, right its first.
  struct Case {
    const char* alignment;
    int32_t slot;
  } cases[] = {{"center", 2}, {"left", 4}, {"right", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    freshZone();
    startRoom("GENERAL", std::string("panelwidth = 2 ; panelsX = 5 ; panelsZ = 3 ; archBaseHeight = 0.3 ; "
                                     "entryAlignment = ") +
                             c.alignment + " ;");
    // Through the source room's wall at z = max: the new room's wall at z = min.
    world::Portal& portal = sourcePortal(0, 1, -1, 0.4f);
    Build b;
    build(b, &portal);
    ASSERT_TRUE(b.ok);
    ASSERT_GE(b.exits.count, 1u);
    // With an entry portal the entry is the first opening, ahead of the definition's own exits.
    const world::WallOpening& entry = b.exits.items[0];
    EXPECT_EQ(entry.isEntry, 1);
    EXPECT_EQ(entry.wallIndex, 3);
    EXPECT_EQ(entry.slotIndex, c.slot);
    EXPECT_EQ(entry.used, 1) << "the entry portal took it";
    // The definition asks for 0.3, so a sill of 0.4 can only have come from the portal.
    EXPECT_FLOAT_EQ(entry.sill, 0.4f) << "the sill of the source's side";
    // The build fills in the portal's second side, joining the source room to the new one. It
    // needs that side to be free, as the next test shows.
    EXPECT_EQ(portal.sides[1].roomId, b.room->id());
    EXPECT_EQ(portal.sides[1].slotIndex, c.slot);
  }
}

TEST_F(RoomPlanBuild, APortalWithoutAFreeSideBuildsNothing) {
  startRoom("GENERAL", "");
  world::Portal& portal = sourcePortal(0, 1);
  // Marks the second side as already taken by another room.
  portal.sides[1].roomId = 99;
  Build b;
  build(b, &portal);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.walls.count, 0u);
}

TEST_F(RoomPlanBuild, AnOutgoingExitInAHigherStoreyRaisesTheRoom) {
  startRoom("GENERAL",
            "panelwidth = 2 ; panelsX = 5 ; panelsZ = 3 ; panelheight = 3 ;\n"
            "portal 1 { direction = outgoing ; position = vector ( 0.5 , 1 , 0 ) ; archBaseHeight = 0.25 ; }\n"
            "portal 2 { direction = outgoing ; position = vector ( 0.25 , 0 , 0 ) ; }");
  world::Portal& portal = sourcePortal(0, 1);
  Build b;
  build(b, &portal);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.room->plan.storeys, 2);
  // The position 0.5 of 5 slots is 2.5, hence slot 2, on wall 1 across from the entry's wall 3.
  // Portal 2 would have landed in slot 1 (0.25 * 5 = 1.25). The entry itself is not in this list,
  // though it does take items[0].
  EXPECT_EQ(exitSlots(b), (Slots{{1, 2}})) << "opposite the entry, once per room";
  const world::WallOpening& exit = b.exits.items[1];
  EXPECT_EQ(exit.storey, 1);
  // One storey of 3 m plus the sill of 0.25.
  EXPECT_FLOAT_EQ(exit.storeyValue, 3.25f) << "a storey and the sill above the floor";
  EXPECT_EQ(exit.physicalDoor, 0);
  EXPECT_EQ(b.portalIds.size(), 2u) << "the exit's portal and the entry's";
}

TEST_F(RoomPlanBuild, WideExitsGetCompanionsBesideTheirMiddleSlot) {
  // A single exit follows its position: 0.1 * 9 = 0.9, slot 0. From the wider ones on, the
  // position gives way to the middle slot 4, and companions are added at 3, 5 and then 6.
  struct Case {
    int32_t multiportal;
    Slots slots;
  } cases[] = {{1, {{1, 0}}}, {3, {{1, 4}, {1, 3}, {1, 5}}}, {4, {{1, 4}, {1, 3}, {1, 5}, {1, 6}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiportal);
    freshZone();
    startRoom("GENERAL",
              "panelwidth = 2 ; panelsX = 9 ; panelsZ = 3 ;\nportal 1 { direction = north ; "
              "position = vector ( 0.1 , 0 , 0 ) ; multiportal = " +
                  std::to_string(c.multiportal) + " ; }");
    Build b;
    build(b);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(exitSlots(b), c.slots);
    ASSERT_EQ(b.portalIds.size(), c.slots.size());
    const world::Portal& main = *instance_->portalAt(b.portalIds[0]);
    // No entry portal is passed, so the first id is the main exit's and the rest are its
    // companions, in the order they were placed.
    EXPECT_EQ(main.companionIds, std::vector<int32_t>(b.portalIds.begin() + 1, b.portalIds.end()));
    for (size_t k = 1; k < b.portalIds.size(); ++k) {
      const world::Portal& companion = *instance_->portalAt(b.portalIds[k]);
      EXPECT_EQ(companion.companion, 1);
      EXPECT_EQ(companion.mainPortalId, main.id);
      // An exit's own room is side 0, whereas a room entered through a portal is its side 1.
      EXPECT_EQ(companion.sides[0].slotIndex, c.slots[k].second);
    }
  }
}

TEST_F(RoomPlanBuild, ChanceDrawsComeInExitOrderAndStairsKeepOnlyTheOutgoingExit) {
  const std::string exits =
      "panelwidth = 2 ; panelsX = 5 ; panelsZ = 5 ;\n"
      "portal 1 { direction = north ; position = vector ( 0.5 , 0 , 0 ) ; percent = 0.5 ; }\n"
      "portal 2 { direction = up ; percent = 0.5 ; }\n"
      "portal 3 { direction = down ; position = vector ( 0.5 , 0 , 0 ) ; }\n"
      "portal 4 { direction = outgoing ; position = vector ( 0.5 , 0 , 0 ) ; }\n"
      "portal 5 { direction = south ; position = vector ( 0.5 , 0 , 0 ) ; }\n";
  // North loses its draw (above 0.5), up keeps its own.
  const uint32_t state = world_testing::stateDrawing({{0.75f, 0.8f}, {0.1f, 0.2f}});
  ASSERT_NE(state, 0u);
  struct Case {
    const char* header;
    Slots slots;
    // Four draws for five portals: north, up, down and south. The outgoing exit takes none, and on
    // stairs the other exits are dropped before they draw, which leaves 0.
    int64_t draws;
    uint32_t floorStyle;
    std::vector<std::string> lines;
  } cases[] = {
      // Down always wins its draw; south is drawn for, then skipped where
      // the entry is (wall 3, slot 2). The height map, named by no file,
      // fails to load before the way down makes the floor tiled.
      {"GENERAL", {{-1, -1}, {-1, -1}, {1, 2}}, 4, 2, {"Loading texture <> failed D3DERR_NOTFOUND: 0x88760866"}},
      {"STAIRS", {{1, 2}}, 0, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    freshZone();
    startRoom(c.header, exits + "floorstyle = heightmap ;");
    world::Portal& portal = sourcePortal(0, 1);
    // Set right before the build, so that nothing in the set-up uses up the two chosen draws and
    // the count below covers the build alone.
    world_testing::setTerrainState(state);
    Build b;
    build(b, &portal);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(world_testing::terrainDrawsSince(state), c.draws);
    // Up and down lead through no wall, so their wall and slot are both -1.
    EXPECT_EQ(exitSlots(b), c.slots);
    EXPECT_EQ(b.room->plan.floorStyle, c.floorStyle) << "a way down needs tiles, stairs their steps";
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(RoomPlanBuild, OpeningsWithoutPositionTakeTheMiddleAndOffTheWallOnesGo) {
  // On walls of 5 slots, position 1 falls past the last slot and -0.5 before the first, so portal
  // 8 and the third panel are left out without a message. 0.2 * 5 gives slot 1.
  startRoom("GENERAL",
            "panelwidth = 2 ; panelsX = 5 ; panelsZ = 5 ;\n"
            "portal 7 { direction = north ; }\n"
            "portal 8 { direction = east ; position = vector ( 1 , 0 , 0 ) ; }\n"
            "panel { direction = west ; }\n"
            "panel { direction = south ; position = vector ( 0.2 , 1 , 0 ) ; archBaseHeight = 0.5 ; }\n"
            "panel { direction = south ; position = vector ( -0.5 , 0 , 0 ) ; }");
  // Drops what loading the definition may have logged, so that the list below holds only the
  // build's lines.
  clearLines();
  Build b;
  build(b);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(lines(), (Lines{"portal 7 has no position", "panel 0 has no position"}));
  // Portals come before panels, and the openings without a position sit in the middle slot, 2 of 0
  // to 4. With no entry portal, items[0] is already portal 7.
  EXPECT_EQ(exitSlots(b), (Slots{{1, 2}, {0, 2}, {3, 1}}));
  EXPECT_EQ(b.exits.items[0].storey, 0);
  EXPECT_FLOAT_EQ(b.exits.items[0].depthValue, 0.0f);
  EXPECT_EQ(b.portalIds.size(), 1u) << "panels have no portal";
  EXPECT_EQ(b.room->plan.storeys, 2) << "a panel in storey 1";
  EXPECT_FLOAT_EQ(b.exits.items[2].storeyValue, 3.0f + 0.5f) << "a storey of the default panel height";
}

}  // namespace

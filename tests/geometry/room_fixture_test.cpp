// The room fixtures of the surface tests and the viewer: the outline the
// plan completion lays out, the style statements applied by their codes,
// and a bad line named.
#include "tests/geometry/support/room_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/geometry/support/geometry_world.h"

namespace {

using geometry_testing::RoomFixture;

// The outline starts at the box's smallest x and z, and each wall starts where the one before it
// ends. Other tests and fixture lines name walls by these indices, so the order matters beyond
// this test.
TEST(RoomFixture, RectangleWallsRunFromTheMinimumCornerWithTheRoomInside) {
  RoomFixture f;
  std::string error;
  ASSERT_TRUE(geometry_testing::parseRoomFixture("box 1 0 2 13 4 10\nsegment 2.5 3 2 0.25\n", f, error)) << error;
  world::WallSegmentList walls{16};
  geometry_testing::rectangleOutline(f.box, f.segment, walls);
  ASSERT_EQ(walls.count, 4u);
  // Panel counts are rounded down and the width stays 2.5: 8 / 2.5 = 3.2 gives 3 panels and 12 /
  // 2.5 = 4.8 gives 4.
  struct Expected {
    float start[2], end[2], inward[2];
    int32_t panels;
  } expected[] = {
      {{1, 2}, {1, 10}, {1, 0}, 3},     // +z, 8 m: 3 panels of 2.5
      {{1, 10}, {13, 10}, {0, -1}, 4},  // +x, 12 m
      {{13, 10}, {13, 2}, {-1, 0}, 3},  // -z
      {{13, 2}, {1, 2}, {0, 1}, 4},     // -x
  };
  for (int32_t id = 0; id < 4; ++id) {
    SCOPED_TRACE(id);
    const world::WallSegment& w = walls.items[id];
    const Expected& e = expected[id];
    EXPECT_EQ(w.index, id);
    EXPECT_EQ(w.panelCount, e.panels);
    EXPECT_FLOAT_EQ(w.panelWidth, 2.5f);
    EXPECT_FLOAT_EQ(w.thickness, 0.25f);
    // Putting the four coordinates in one vector compares them exactly and prints both ends of the
    // wall when they differ.
    EXPECT_EQ(std::vector<float>({w.start.x, w.start.z, w.end.x, w.end.z}),
              std::vector<float>({e.start[0], e.start[1], e.end[0], e.end[1]}));
    EXPECT_EQ(std::vector<float>({w.inwardNormal.x, w.inwardNormal.z}), std::vector<float>({e.inward[0], e.inward[1]}));
    EXPECT_FLOAT_EQ(w.outwardNormal.x, -e.inward[0]);
    // The plane through the start point with the inward normal: the room's centre is in front.
    EXPECT_GT(w.plane[0] * 7.0f + w.plane[2] * 6.0f + w.plane[3], 0.0f);
    // The start point lies on the plane, which fixes its last term: wall 0 has normal (1, 0) and x
    // = 1, so the term is -1, and the room's centre at (7, 6) comes out at 7 - 1 = 6, in front.
    EXPECT_FLOAT_EQ(w.plane[0] * w.start.x + w.plane[2] * w.start.z + w.plane[3], 0.0f);
  }
}

// Takes one fixture through the parser, addRoom and finish, checking numbers, style words and the
// two kinds of block on the way.
TEST(RoomFixture, StyleStatementsReachThePlanByTheirCodes) {
  geometry_testing::GeometryWorld w;
  RoomFixture f;
  std::string error;
  ASSERT_TRUE(
      geometry_testing::parseRoomFixture("# a vaulted hall\n"
                                         "box 0 0 0 12 5 8\n"
                                         "terrain 4000000000\n"
                                         "ceilingstyle = PartBarrel ;\n"
                                         "floorstyle = stairs ;\n"
                                         "floorCoarseness = 0.5 ;\n"
                                         "stories = 2 ;\n"
                                         "trim walltop {\n  width = 0.3 ;\n  depth = 0.1 ;\n}\n"
                                         "channel { depth = 0.4 ; }\n",
                                         f, error))
      << error;
  world::Room* room = w.addRoom(f, error);
  ASSERT_NE(room, nullptr) << error;
  // A reference, not a copy, so the checks after finish see the tile counts in the room's own
  // plan.
  const world::RoomPlan& plan = room->plan;
  // This state is above 2147483647, so it survives only if it is read and kept as an unsigned
  // 32-bit number.
  EXPECT_EQ(plan.terrainState, 4000000000u);
  EXPECT_EQ(plan.ceilingStyle, 0x200u);
  EXPECT_EQ(plan.floorStyle, 8u);
  EXPECT_FLOAT_EQ(plan.floorCoarseness, 0.5f);
  EXPECT_EQ(plan.storeys, 2);
  EXPECT_FLOAT_EQ(plan.trims[0].sizes[0], 0.3f);
  EXPECT_FLOAT_EQ(plan.trims[0].sizes[1], 0.1f);
  EXPECT_FLOAT_EQ(plan.channelDepth, 0.4f);
  EXPECT_FLOAT_EQ(plan.springAngle, std::numbers::pi_v<float> / 6.0f) << "PartBarrel";
  EXPECT_FLOAT_EQ(plan.box.max.y, 5.0f);

  // Finishing lays out the walls and the floor. The 12 x 8 floor gets 6 x 4 tiles, one for every 2
  // units.
  ASSERT_TRUE(w.finish(*room, false));
  EXPECT_EQ(plan.floorTilesX, 6);
  EXPECT_EQ(plan.floorTilesZ, 4);
  EXPECT_EQ(room->wallSegments.count, 4u);
}

// The error is expected to be the line's number, counted from 1, and its text without the line
// break. Blank lines count, as the second case shows.
TEST(RoomFixture, ABadLineIsNamed) {
  // The cases cover too few or too many values, a word where a number belongs, and values out of
  // range. 4294967296 is one more than 32 bits can hold, a portal's bottom of 2 lies above its top
  // of 1, its slot cannot be 0.5, and an openingtrim line needs an opening before it.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"box 0 0 0 1 2\n", "line 1: box 0 0 0 1 2"},
      {"\nbox 0 0 0 1 2 3 4\n", "line 2: box 0 0 0 1 2 3 4"},
      {"box 5 0 0 1 2 3\n", "line 1: box 5 0 0 1 2 3"},
      {"segment 2 3 x 0.5\n", "line 1: segment 2 3 x 0.5"},
      {"segment 0 3 2 0.5\n", "line 1: segment 0 3 2 0.5"},
      {"terrain -4\n", "line 1: terrain -4"},
      {"terrain 4294967296\n", "line 1: terrain 4294967296"},
      {"portal 0 1 0 2\n", "line 1: portal 0 1 0 2"},
      {"portal 0 0 2 1 1\n", "line 1: portal 0 0 2 1 1"},
      {"portal 0 0.5 0 2 1\n", "line 1: portal 0 0.5 0 2 1"},
      {"portal 0 0 0 2 0\n", "line 1: portal 0 0 0 2 0"},
      {"opening 4 0 flat 2 1 1.9 0.25 0 through\n", "line 1: opening 4 0 flat 2 1 1.9 0.25 0 through"},
      {"opening 1 0 flat 2 1 1.9 0.25 0 open\n", "line 1: opening 1 0 flat 2 1 1.9 0.25 0 open"},
      {"openingtrim archvertical 1 2 3 4\n", "line 1: openingtrim archvertical 1 2 3 4"},
      {"column 1 3 0 0\n", "line 1: column 1 3 0 0"},
      {"column 1 3 0 0 stone.tex extra\n", "line 1: column 1 3 0 0 stone.tex extra"},
      {"decor pillar -2 0 0 0\n", "line 1: decor pillar -2 0 0 0"},
      {"decor rug_a -1 0 0\n", "line 1: decor rug_a -1 0 0"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that nothing read from an earlier line can affect the next
    // result.
    RoomFixture f;
    std::string error;
    EXPECT_FALSE(geometry_testing::parseRoomFixture(c.text, f, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// A portal line gives wall, slot, bottom, top and width. The test follows it from the text to the
// box of the portal's own side, then tries a wall and a slot that do not exist.
TEST(RoomFixture, PortalsStandInTheirWallSlotsAndLeadNowhere) {
  geometry_testing::GeometryWorld w;
  RoomFixture f;
  std::string error;
  ASSERT_TRUE(
      geometry_testing::parseRoomFixture("box 0 0 0 8 4 6\nportal 1 2 0.5 2.5 1.2\nportal 0 0 0 2 1\n", f, error));
  world::Room* room = w.addRoom(f, error);
  ASSERT_NE(room, nullptr) << error;
  // The ids keep the order of the fixture's lines, so the first belongs to the portal in wall 1.
  ASSERT_EQ(room->portalIds.size(), 2u);
  const world::Portal* portal = w.instance->portalAt(room->portalIds[0]);
  ASSERT_NE(portal, nullptr);
  const world::PortalSide& side = portal->sides[0];
  EXPECT_EQ(side.roomId, room->id());
  EXPECT_EQ(side.wallIndex, 1);
  EXPECT_EQ(side.slotIndex, 2);
  // Wall 1 runs along +x at z = 6: slot 2 of four 2 m slots is x 4 .. 6, the doorway 1.2 m wide in its middle.
  EXPECT_FLOAT_EQ(side.ownBox.box.min.x, 4.4f);
  // The slot's middle is x = 5, and half of 1.2 on each side gives 4.4 and 5.6.
  EXPECT_FLOAT_EQ(side.ownBox.box.max.x, 5.6f);
  EXPECT_FLOAT_EQ(side.ownBox.box.min.z, 6.0f);
  EXPECT_FLOAT_EQ(side.ownBox.box.max.z, 6.5f) << "across the wall's thickness";
  EXPECT_FLOAT_EQ(side.ownBox.box.min.y, 0.5f);
  EXPECT_FLOAT_EQ(side.ownBox.box.max.y, 2.5f);
  // The far side has no room, which is stored as -1; code that follows a portal has to test for it
  // before looking the room up.
  EXPECT_EQ(portal->sides[1].roomId, -1);
  EXPECT_EQ(portal->sides[1].openingTopKind, 2);
  ASSERT_TRUE(w.finish(*room, false));
  EXPECT_EQ(room->portalIds.size(), 2u) << "finishing keeps the list";

  // The parser accepts wall 4, unlike the opening line with wall 4 above; for portals the number
  // is checked when the room is added.
  ASSERT_TRUE(geometry_testing::parseRoomFixture("box 0 0 0 8 4 6\nportal 4 0 0 2 1\n", f, error));
  EXPECT_EQ(w.addRoom(f, error), nullptr);
  EXPECT_EQ(error, "portal: the room has no wall 4");
  // Wall 1 is 8 long and has four slots of 2, numbered 0 to 3, so 4 is the first number out of
  // range.
  ASSERT_TRUE(geometry_testing::parseRoomFixture("box 0 0 0 8 4 6\nportal 1 4 0 2 1\n", f, error));
  EXPECT_EQ(w.addRoom(f, error), nullptr);
  EXPECT_EQ(error, "portal: wall 1 has no slot 4");
}

// An openingtrim line belongs to the opening listed before it. Here it sets the first opening's
// archhorizontal sizes, at index 1, and leaves archvertical at index 0 unset.
TEST(RoomFixture, OpeningLinesListTheViewersOpeningsWithTheirTrims) {
  RoomFixture f;
  std::string error;
  ASSERT_TRUE(geometry_testing::parseRoomFixture(
      "opening 1 2 barrel 8 1.2 2 0.4 0.5 blind\nopeningtrim archhorizontal 0.1 0.05 0.1 -1\n"
      "opening 3 0 flat 2 1 1.9 0.25 0 through doorframe\nwallmaterial = stonewall ;\n",
      f, error))
      << error;
  ASSERT_EQ(f.openings.size(), 2u);
  const geometry_testing::FixtureOpening& a = f.openings[0];
  EXPECT_EQ(a.wall, 1);
  EXPECT_EQ(a.slot, 2);
  EXPECT_EQ(a.top, "barrel");
  EXPECT_EQ(a.style, 8u);
  EXPECT_EQ(a.width, 1.2f);
  EXPECT_EQ(a.sill, 0.5f);
  EXPECT_FALSE(a.through);
  EXPECT_EQ(a.trims[1][0], 0.1f);
  EXPECT_EQ(a.trims[1][3], -1.0f);
  EXPECT_EQ(a.trims[0][0], -1.0f) << "unset unless given";
  // The word after through is optional and names a model; the first opening has none.
  EXPECT_EQ(f.openings[1].model, "doorframe");
  EXPECT_TRUE(f.openings[1].through);
  // The three lines that are not style lines are kept as empty ones, so a style statement has the
  // same line number in this text as in the fixture.
  EXPECT_EQ(f.styleText, "\n\n\nwallmaterial = stonewall ;\n") << "only style lines reach the plan";
}

// Exact float comparison works here because the parsed text and the literals are the same decimals
// rounded to the same float.
TEST(RoomFixture, ColumnAndDecorLinesListTheViewersDecorations) {
  RoomFixture f;
  std::string error;
  ASSERT_TRUE(geometry_testing::parseRoomFixture(
      "column 0.6 4 0 3 stonewall.tex\ndecor pillar 0 2 2 6\ndecor rug_a -1 6 0.01 3.5\n", f, error))
      << error;
  ASSERT_EQ(f.columns.size(), 1u);
  EXPECT_EQ(f.columns[0].width, 0.6f);
  EXPECT_EQ(f.columns[0].length, 4.0f);
  EXPECT_EQ(f.columns[0].style, 3);
  EXPECT_EQ(f.columns[0].texture, "stonewall.tex");
  ASSERT_EQ(f.decors.size(), 2u);
  EXPECT_EQ(f.decors[0].word, "pillar");
  EXPECT_EQ(f.decors[0].column, 0);
  // A column of -1 is accepted, while -2 is refused among the bad lines above.
  EXPECT_EQ(f.decors[1].column, -1);
  EXPECT_EQ(f.decors[1].position[1], 0.01f);
  EXPECT_EQ(f.decors[1].position[2], 3.5f);
}

// The style line lacks its equals sign. Parsing still succeeds, because style text is only passed
// along there, and the error appears once addRoom reads it.
TEST(RoomFixture, AStyleErrorNamesItsLine) {
  geometry_testing::GeometryWorld w;
  RoomFixture f;
  std::string error;
  ASSERT_TRUE(geometry_testing::parseRoomFixture("box 0 0 0 4 3 4\n\nceilingstyle flat ;\n", f, error));
  EXPECT_EQ(w.addRoom(f, error), nullptr);
  EXPECT_NE(error.find("(3)"), std::string::npos) << error;
  EXPECT_TRUE(w.boxes().empty()) << "kept for the caller, not shown";
}

}  // namespace

/*
 * Checks which units a room's columns ask for and what is recorded about each shaft and beam. A
 * test sets the column fields of a room's plan, or calls a placing function directly, and then
 * reads the requests collected by PopulationWorld next to the room's column records. A request and
 * its record belong together through placementId, the record's index; end pieces carry -1. Random
 * turns and offsets come from the shared terrain channel, so tests that depend on them note or set
 * its state first and count or replay the draws.
 */
#include "world/population/columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tests/world/population/population_world.h"
#include "tests/world/support/terrain_channel.h"

namespace {

using population_testing::describe;
using population_testing::PopulationWorld;
using Points = std::vector<std::string>;

// The room is 6 by 4 m and 4 m high, so the single column stands at its centre, (3, 2). Requests
// come as base, capital, shaft, because the shaft's length depends on the heights of the two end
// pieces.
TEST(RoomColumns, OneColumnIsABaseACapitalAndAShaftSizedByItsRecord) {
  PopulationWorld w(6.0f, 4.0f, 4.0f);
  w.room->plan.columnLayout = world::kLayoutOne;
  // The radius is cut to a quarter of the panel, 0.5. From that follow the end pieces' scale, 1.9
  // * 0.5 = 0.95, and the shaft's recorded width, 2 * 0.5 = 1.
  w.room->plan.columnRadius = 1.0f;  // more than a quarter of a 2 m panel
  w.room->plan.columnStyle = 4;      // square
  w.room->plan.ornamentTexture = 77;
  w.room->plan.channelDepth = 0.1f;
  world::placeClutter(*w.room);
  ASSERT_EQ(w.units.requests.size(), 3u);
  using population_testing::text;
  // Unset end styles: a round base on the floor, a square capital hung
  // below the ceiling; both scaled 1.9 r across.
  const world::UnitRequest& base = w.units.requests[0];
  EXPECT_EQ(base.unitTypeId, world::kColumnBase);
  // The round base is 0.4 high, so its middle would be at 0.2; the channel depth of 0.1 lowers it
  // to 0.1.
  EXPECT_EQ(text(base.position), "(3 0.1 2)") << "half its height, less the channel's depth";
  EXPECT_EQ(text(base.scale), "(0.95 1 0.95)");
  EXPECT_EQ(base.mode, 0);
  EXPECT_EQ(base.flag, 0);
  EXPECT_EQ(base.placementId, -1);
  const world::UnitRequest& capital = w.units.requests[1];
  EXPECT_EQ(capital.unitTypeId, world::kColumnCapital);
  EXPECT_EQ(text(capital.position), "(3 3.8 2)");
  EXPECT_EQ(text(capital.scale), "(0.95 1 0.95)");
  EXPECT_EQ(capital.placementId, -1);
  const world::UnitRequest& shaft = w.units.requests[2];
  EXPECT_EQ(shaft.unitTypeId, world::kPillar);
  EXPECT_EQ(text(shaft.position), "(3 2 2)");
  EXPECT_EQ(text(shaft.scale), "(1 1 1)");
  EXPECT_EQ(shaft.mode, 0);
  EXPECT_EQ(shaft.flag, 1);
  EXPECT_EQ(shaft.placementId, 0) << "the shaft names its record";
  // Dividing by a quarter turn has to give a whole number, whichever of the turns was drawn. The
  // tolerance takes up float rounding.
  const float turn = shaft.rotation.y / 1.57079633f;
  EXPECT_NEAR(turn, std::round(turn), 1e-5f) << "a square shaft turns by quarters";

  ASSERT_EQ(w.room->columns.size(), 1u);
  const world::ColumnRecord& record = w.room->columns[0];
  EXPECT_FLOAT_EQ(record.width, 1.0f);
  // Of the 4 m, 0.3 goes to the capital and 0.4 - 0.1 = 0.3 to the part of the base above the
  // floor, which leaves 3.4.
  EXPECT_FLOAT_EQ(record.length, 4.0f - 0.3f - (0.4f - 0.1f)) << "the shaft spans between its end pieces";
  EXPECT_EQ(record.depth, 0.0f);
  EXPECT_EQ(record.texture, 77);
  EXPECT_EQ(record.shape, 0);
}

// The sizes come back as raw bits in unsigned words, in the order width, length, depth, and must
// be cast bit by bit. Converting 0.6 by value would give 0. A texture of -1 is returned as
// 0xFFFFFFFF.
TEST(RoomColumns, TheRecordIsReadBackByItsIndexAsTheBitsOfItsSizes) {
  world::Room room;
  EXPECT_EQ(world::appendColumnRecord(room, 0.4f, 2.5f, 0.0f, 3, 12), 0);
  EXPECT_EQ(world::appendColumnRecord(room, 0.6f, 2.0f, 0.0f, 1, -1), 1);
  uint32_t sizes[3], style = 9, texture = 9;
  ASSERT_TRUE(world::columnInfoAt(&room, 1, sizes, &style, &texture));
  EXPECT_EQ(std::bit_cast<float>(sizes[0]), 0.6f);
  EXPECT_EQ(std::bit_cast<float>(sizes[1]), 2.0f);
  EXPECT_EQ(std::bit_cast<float>(sizes[2]), 0.0f);
  EXPECT_EQ(style, 1u);
  EXPECT_EQ(texture, 0xFFFFFFFFu);
  ASSERT_TRUE(world::columnInfoAt(&room, 0, sizes, &style, &texture));
  EXPECT_EQ(std::bit_cast<float>(sizes[0]), 0.4f);
  EXPECT_EQ(style, 3u);
  EXPECT_EQ(texture, 12u);
  // Puts a marker into the output. Index 2 is one past the last record, -1 is below the first, and
  // the last call has no room; each must return false and leave the 9 in place.
  style = 9;
  EXPECT_FALSE(world::columnInfoAt(&room, 2, sizes, &style, &texture));
  EXPECT_FALSE(world::columnInfoAt(&room, -1, sizes, &style, &texture));
  EXPECT_FALSE(world::columnInfoAt(nullptr, 0, sizes, &style, &texture));
  EXPECT_EQ(style, 9u);
}

TEST(RoomColumns, TheShapeComesFromTheColumnStyle) {
  struct Case {
    uint32_t style;
    int32_t shape;
  };
  // Single bits come first, then mixtures: 12 is 4 and 8 and gives the shape of 4, while 24 is 8
  // and 16 and gives the shape of 8. Style 32 matches none of the tested shapes' bits and falls
  // back to 1.
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 0}, Case{8, 3}, Case{16, 2}, Case{12, 0},
                        Case{24, 3}, Case{32, 1}}) {
    world::Room room;
    room.plan.columnStyle = c.style;
    EXPECT_EQ(world::columnSettings(room).shape, c.shape) << c.style;
  }
}

// Positions in (x z) order of request, each pair in the layout's order.
TEST(RoomColumns, EachLayoutPlacesItsColumnsInItsOrder) {
  // Sizes are in metres and the grid step is a 2 m panel. Pillars are listed as "(x z)" in the
  // order requested, so a changed loop order fails even when the set of points is the same. An
  // empty list means the layout places nothing in a room of that size.
  struct Case {
    const char* name;
    uint32_t layout;
    float width, depth;
    Points pillars;
  };
  // Panels are counted by rounding size / 2: 3.1 gives 2 panels and so x = 0, 2, 4, while 0.9
  // gives 0 panels and a single row at z = 0. The 8 by 8 ring has radius 2 around (4, 4), and its
  // diagonal points lie 2 / sqrt(2) = 1.41421 from the centre on each axis.
  const Case cases[] = {
      {"tworows along x",
       world::kLayoutTwoRows,
       10,
       6,
       {"(2 2)", "(2 4)", "(4 2)", "(4 4)", "(6 2)", "(6 4)", "(8 2)", "(8 4)"}},
      {"tworows in a square room run along z", world::kLayoutTwoRows, 6, 6, {"(2 2)", "(4 2)", "(2 4)", "(4 4)"}},
      {"bays along z",
       world::kLayoutBays,
       6,
       10,
       {"(1 1)", "(5 1)", "(1 3)", "(5 3)", "(1 5)", "(5 5)", "(1 7)", "(5 7)", "(1 9)", "(5 9)"}},
      {"bays along x",
       world::kLayoutBays,
       10,
       6,
       {"(1 1)", "(1 5)", "(3 1)", "(3 5)", "(5 1)", "(5 5)", "(7 1)", "(7 5)", "(9 1)", "(9 5)"}},
      {"bays in a square room", world::kLayoutBays, 4, 4, {"(1 1)", "(3 1)", "(1 3)", "(3 3)"}},
      {"longwalls in a square room",
       world::kLayoutLongWalls,
       4,
       4,
       {"(0 0)", "(4 0)", "(0 2)", "(4 2)", "(0 4)", "(4 4)"}},
      {"longwalls along x", world::kLayoutLongWalls, 4, 2, {"(0 0)", "(0 2)", "(2 0)", "(2 2)", "(4 0)", "(4 2)"}},
      {"ring needs three panels", world::kLayoutRing, 4, 6, {}},
      {"ring",
       world::kLayoutRing,
       8,
       8,
       {"(4 6)", "(5.41421 5.41421)", "(6 4)", "(5.41421 2.58579)", "(4 2)", "(2.58579 2.58579)", "(2 4)",
        "(2.58579 5.41421)"}},
      {"box", world::kLayoutBox, 8, 8, {"(2 2)", "(2 4)", "(2 6)", "(4 2)", "(4 6)", "(6 2)", "(6 4)", "(6 6)"}},
      {"box needs three panels", world::kLayoutBox, 8, 4, {}},
      {"doublebox needs five panels", world::kLayoutDoubleBox, 8, 8, {}},
      {"insidecorners", world::kLayoutInsideCorners, 8, 6, {"(2 2)", "(2 4)", "(6 2)", "(6 4)"}},
      {"interior", world::kLayoutInterior, 6, 6, {"(2 2)", "(2 4)", "(4 2)", "(4 4)"}},
      {"corners", world::kLayoutCorners, 8, 6, {"(0 0)", "(0 6)", "(8 0)", "(8 6)"}},
      {"walls", world::kLayoutWalls, 4, 4, {"(0 0)", "(0 2)", "(0 4)", "(2 0)", "(2 4)", "(4 0)", "(4 2)", "(4 4)"}},
      {"all", world::kLayoutAll, 4, 2, {"(0 0)", "(0 2)", "(2 0)", "(2 2)", "(4 0)", "(4 2)"}},
      {"panel counts round to the nearest", world::kLayoutAll, 3.1f, 0.9f, {"(0 0)", "(2 0)", "(4 0)"}},
      {"no layout flag", 0x10000, 8, 8, {}},
      // Several flags: the first in the table's order decides.
      {"one before tworows", world::kLayoutOne | world::kLayoutTwoRows, 10, 6, {"(5 3)"}},
      {"tworows before ring", world::kLayoutTwoRows | world::kLayoutRing, 6, 6, {"(2 2)", "(4 2)", "(2 4)", "(4 4)"}},
      {"corners before all", world::kLayoutAll | world::kLayoutCorners, 4, 4, {"(0 0)", "(0 4)", "(4 0)", "(4 4)"}},
      {"all before allCrossbeam",
       world::kLayoutAll | world::kLayoutAllCrossbeam,
       4,
       2,
       {"(0 0)", "(0 2)", "(2 0)", "(2 2)", "(4 0)", "(4 2)"}},
  };
  // A new world for each case keeps requests and records from adding up across the table.
  for (const Case& c : cases) {
    PopulationWorld w(c.width, c.depth);
    w.room->plan.columnLayout = c.layout;
    world::placeClutter(*w.room);
    EXPECT_EQ(w.floorPoints(world::kPillar), c.pillars) << c.name;
    EXPECT_TRUE(w.ofType(world::kCrossbeam).empty()) << c.name;
    // With the plan's default end styles each pillar has one base and one record, so both counts
    // must equal the number of pillars, zero included.
    EXPECT_EQ(w.ofType(world::kColumnBase).size(), c.pillars.size()) << c.name;
    EXPECT_EQ(w.room->columns.size(), c.pillars.size()) << c.name;
  }
}

// Twelve metres make 6 panels, which gives 5 by 5 inner grid points at 2, 4, 6, 8 and 10. Leaving
// out the middle one, (6, 6), makes 24; its neighbour (4, 6) has to stay.
TEST(RoomColumns, DoubleBoxLeavesOutOnlyTheMiddleOfALargeRoom) {
  PopulationWorld w(12.0f, 12.0f);
  w.room->plan.columnLayout = world::kLayoutDoubleBox;
  world::placeClutter(*w.room);
  const Points pillars = w.floorPoints(world::kPillar);
  EXPECT_EQ(pillars.size(), 24u);
  EXPECT_EQ(std::count(pillars.begin(), pillars.end(), "(6 6)"), 0);
  EXPECT_EQ(std::count(pillars.begin(), pillars.end(), "(4 6)"), 1);
}

// Two panels each way give 3 by 3 grid points. Three lines of two panel edges run in each
// direction, so there are 6 + 6 = 12 beams.
TEST(RoomColumns, CrossbeamsSpanEveryPanelEdgeUnderTheCeilingWithoutPillars) {
  PopulationWorld w(4.0f, 4.0f, 3.0f);
  w.room->plan.columnLayout = world::kLayoutCrossbeam;
  w.room->plan.columnRadius = 0.3f;
  const uint32_t start = world_testing::terrainState();
  world::placeClutter(*w.room);
  EXPECT_EQ(world_testing::terrainDrawsSince(start), 0) << "no offsets without the jitter of allCrossbeam";
  EXPECT_TRUE(w.ofType(world::kPillar).empty());
  EXPECT_TRUE(w.ofType(world::kColumnBase).empty());
  const auto beams = w.ofType(world::kCrossbeam);
  ASSERT_EQ(beams.size(), 12u);
  int alongZ = 0, alongX = 0;
  for (const auto& b : beams) {
    // A beam is laid down by a quarter turn: about x it lies along z, about z it lies along x. The
    // axis that is not zero therefore tells its direction.
    if (b.rotation.x != 0.0f) ++alongZ;
    if (b.rotation.z != 0.0f) ++alongX;
  }
  EXPECT_EQ(alongZ, 6);
  EXPECT_EQ(alongX, 6);
  // The first grid point's two beams, then the next point's along z.
  EXPECT_EQ(describe(beams[0]), "241 (0 3 1) rot (1.5708 0 0) scale (1 1 1) mode 0 flag 1 id 0");
  // Each beam sits at the middle of its panel edge, level with the 3 m ceiling: the first point's
  // beams are centred at z = 1 and x = 1. With no pillars placed, the record indices start at 0
  // with the first beam.
  EXPECT_EQ(describe(beams[1]), "241 (1 3 0) rot (0 0 1.5708) scale (1 1 1) mode 0 flag 1 id 1");
  EXPECT_EQ(describe(beams[2]), "241 (0 3 3) rot (1.5708 0 0) scale (1 1 1) mode 0 flag 1 id 2");
  ASSERT_EQ(w.room->columns.size(), 12u);
  for (const world::ColumnRecord& r : w.room->columns) {
    // The radius of 0.3 is below the limit of 0.5 and is used as given, so the width is 0.6.
    EXPECT_FLOAT_EQ(r.width, 0.6f);
    EXPECT_FLOAT_EQ(r.length, 2.0f) << "a beam is one panel long";
  }
}

TEST(RoomColumns, AllCrossbeamDrawsItsOffsetsAtEveryGridPoint) {
  // The pillars of allCrossbeam draw what those of all draw; the beams add
  // three offsets at each of the nine points, the corner without beams too.
  auto drawsOf = [](uint32_t layout, uint32_t& after, std::vector<world::UnitRequest>& beams) {
    // Each run gets a new world and the same starting state, so the two layouts can differ only in
    // what they draw themselves.
    PopulationWorld w(4.0f, 4.0f, 3.0f);
    w.room->plan.columnLayout = layout;
    world_testing::setTerrainState(12345u);
    world::placeClutter(*w.room);
    after = world_testing::terrainState();
    beams = w.ofType(world::kCrossbeam);
    return world_testing::terrainDrawsSince(12345u);
  };
  uint32_t afterAll = 0, afterBeams = 0;
  std::vector<world::UnitRequest> none, beams;
  const int64_t all = drawsOf(world::kLayoutAll, afterAll, none);
  const int64_t withBeams = drawsOf(world::kLayoutAllCrossbeam, afterBeams, beams);
  // Nine grid points with three offsets each make 27. The far corner starts no beam but still
  // draws its three; skipping them there would change all later draws from the channel.
  EXPECT_EQ(withBeams - all, 27);
  ASSERT_EQ(beams.size(), 12u);
  // The pillars are placed first and use the same draws in both layouts, so the state left by the
  // pillars alone is where the beams' draws begin.
  const std::vector<float> e = world_testing::terrainDrawsFrom(afterAll, 3);
  // Maps a draw from 0 to 1 onto -0.125 to 0.125 m; a draw of 0.5 gives no offset.
  const float e1 = e[0] * 0.25f - 0.125f, e2 = e[1] * 0.25f - 0.125f, e3 = e[2] * 0.25f - 0.125f;
  EXPECT_FLOAT_EQ(beams[0].position.x, e1);
  EXPECT_FLOAT_EQ(beams[0].position.y, 3.0f + e2);
  EXPECT_FLOAT_EQ(beams[0].position.z, 1.0f + e3);
  // The second beam uses the same three values, not new ones, and assigns them by its own
  // direction: e3 again moves it along its length, e1 now moves it up and e2 across.
  EXPECT_FLOAT_EQ(beams[1].position.x, 1.0f + e3);
  EXPECT_FLOAT_EQ(beams[1].position.y, 3.0f + e1);
  EXPECT_FLOAT_EQ(beams[1].position.z, e2);
}

// Three by two grid points give six pillars, all on the outline. They come in pairs, z = 0 before
// z = 2, so even indices are the near row and odd ones the far row.
TEST(RoomColumns, OnASlopedRoomTheOutlinePillarsLeanWithTheWalls) {
  PopulationWorld w(4.0f, 2.0f, 3.0f);  // long in x
  w.room->plan.columnLayout = world::kLayoutAllCrossbeam;
  w.room->plan.wallSlope = 0.2f;
  world::placeClutter(*w.room);
  const auto pillars = w.ofType(world::kPillar);
  ASSERT_EQ(pillars.size(), 6u);
  // Along x the lean is about x: negative on the near row (j = 0).
  EXPECT_EQ(population_testing::text(pillars[0].rotation), "(-0.2 0 0)");
  EXPECT_EQ(population_testing::text(pillars[1].rotation), "(0.2 0 0)");
  EXPECT_EQ(population_testing::text(pillars[5].rotation), "(0.2 0 0)");
  // Half the room's height of 3 m: leaning does not move the shaft's centre.
  EXPECT_FLOAT_EQ(pillars[0].position.y, 1.5f);
}

TEST(RoomColumns, EndPiecesFollowTheirStyles) {
  struct Case {
    const char* name;
    uint32_t baseStyle, capitalStyle;
    int32_t baseType, capitalType;
    float shaftLength, shaftY;
  };
  // Each shaft length is the 4 m height less the two end pieces, for example 4 - 0.3 - 0.4 = 3.3
  // for round ends. A type of -1 means that no piece is expected. The square style uses the
  // capital's unit at both ends.
  const Case cases[] = {
      {"square ends", 4, 4, world::kColumnCapital, world::kColumnCapital, 4.0f - 0.3f - 0.3f, 2.0f},
      {"round ends", 8, 8, world::kColumnBase, world::kColumnCapital, 4.0f - 0.3f - 0.4f, 2.0f},
      {"ionic ends raise the shaft", 16, 16, world::kIonicColumnBase, world::kIonicColumnCapital, 4.0f - 0.6f - 0.5f,
       2.3f},
      {"none", 2, 2, -1, -1, 4.0f, 2.0f},
      {"no known style", 32, 32, -1, -1, 4.0f, 2.0f},
  };
  for (const Case& c : cases) {
    PopulationWorld w(6.0f, 4.0f, 4.0f);
    // The capital's style is passed before the base's, the reverse of the order in which the
    // pieces are requested.
    world::placeColumn(*w.room, 3.0f, 2.0f, 1, -1, 0.2f, 1, c.capitalStyle, c.baseStyle);
    std::vector<int32_t> types;
    for (const auto& r : w.units.requests) types.push_back(r.unitTypeId);
    // The expected list is built in request order, base, capital, shaft, leaving out ends without
    // a piece. The shaft comes last in each case, which is why it is read with back() below.
    std::vector<int32_t> expected;
    if (c.baseType != -1) expected.push_back(c.baseType);
    if (c.capitalType != -1) expected.push_back(c.capitalType);
    expected.push_back(world::kPillar);
    EXPECT_EQ(types, expected) << c.name;
    ASSERT_EQ(w.room->columns.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(w.room->columns[0].length, c.shaftLength) << c.name;
    EXPECT_FLOAT_EQ(w.units.requests.back().position.y, c.shaftY) << c.name;
  }
}

TEST(RoomColumns, EndPieceTurnsAreDrawnBeforeTheTypeIsKnown) {
  PopulationWorld w;
  // Starts at a value no piece can have, so the 0 expected below shows that the function writes
  // the height even when it places nothing.
  float height = -1.0f;
  const uint32_t start = world_testing::terrainState();
  // The draw has to happen for unplaced styles too: if it depended on the style, changing a
  // capital would shift each later random choice from the same channel.
  world::placeColumnCapital(*w.room, 0.2f, 32, {1.0f, 4.0f, 1.0f}, height);
  EXPECT_EQ(world_testing::terrainDrawsSince(start), 1) << "the quarter turn is drawn for a style without a piece";
  EXPECT_EQ(height, 0.0f);
  EXPECT_TRUE(w.units.requests.empty());
  // A square base turns by a quarter; the draw decides which.
  world::placeColumnBase(*w.room, 0.2f, 4, {1.0f, 0.0f, 1.0f}, height);
  ASSERT_EQ(w.units.requests.size(), 1u);
  const float turn = w.units.requests[0].rotation.y / 1.57079633f;
  EXPECT_NEAR(turn, std::round(turn), 1e-5f);
  EXPECT_FLOAT_EQ(height, 0.3f);
}

TEST(RoomColumns, APieceWithoutAUnitTypeRecordIsNotPlaced) {
  PopulationWorld w(6.0f, 4.0f, 4.0f);
  // Only the base's type record is removed. The capital and shaft must still be placed, and the
  // shaft grows into the space the base would have used: 4 - 0.3 = 3.7.
  w.dropType(world::kColumnBase);
  world::placeColumn(*w.room, 3.0f, 2.0f, 1, -1, 0.2f, 1, 4, 8);
  ASSERT_EQ(w.units.requests.size(), 2u);
  EXPECT_EQ(w.units.requests[0].unitTypeId, world::kColumnCapital);
  EXPECT_EQ(w.units.requests[1].unitTypeId, world::kPillar);
  EXPECT_FLOAT_EQ(w.room->columns[0].length, 4.0f - 0.3f) << "the missing base counts as 0";
}

TEST(RoomColumns, ARoomWithoutCeilingStandsItsColumnsOneHundredHigh) {
  PopulationWorld w(6.0f, 4.0f, 4.0f);
  w.room->plan.ceilingStyle = world::kCeilingNone;
  // Style 2 at both ends asks for no end pieces, so the shaft is the only request and takes the
  // full height. Its centre is then at 100 / 2 = 50, and the room's own 4 m play no part.
  world::placeColumn(*w.room, 3.0f, 2.0f, 1, -1, 0.2f, 1, 2, 2);
  ASSERT_EQ(w.units.requests.size(), 1u);
  EXPECT_FLOAT_EQ(w.units.requests[0].position.y, 50.0f);
  EXPECT_FLOAT_EQ(w.room->columns[0].length, 100.0f);
}

}  // namespace

// The style dispatch of floors and ceilings: which builder each flag word
// reaches, what the builders receive and give back, and what an entry that
// is not filled yet does.
#include "geometry/surfaces/surface_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/geometry/support/geometry_world.h"

namespace {

using geometry::SurfaceBuilder;

// Single bits come first in the table, then combinations that pin the order. The pairs show
// 0x100000 winning over 0x8, and 0x8 over the vault bit 0x40. Bit 0x200 loses to the cross and
// multi vault bits although it also means a single vault, yet it wins over the tunnel bit. The
// bevel builder is the fallback, so 0x10 | 0x4000 gives a single vault and a word with no known
// bit gives a bevel.
TEST(CeilingDispatch, EachFlagWordReachesItsBuilderInTheTestOrder) {
  struct Case {
    uint32_t flags;
    SurfaceBuilder builder;
  } cases[] = {
      {0x1, SurfaceBuilder::kNothing},
      {0x2, SurfaceBuilder::kFractionalCeiling},
      {0x100000, SurfaceBuilder::kFlatCeiling},
      {0x8, SurfaceBuilder::kNothing},
      {0x40, SurfaceBuilder::kSingleVaultCeiling},
      {0x400, SurfaceBuilder::kSingleVaultCeiling},
      {0x4000, SurfaceBuilder::kSingleVaultCeiling},
      {0x80, SurfaceBuilder::kCrossVaultCeiling},
      {0x800, SurfaceBuilder::kCrossVaultCeiling},
      {0x8000, SurfaceBuilder::kCrossVaultCeiling},
      {0x100, SurfaceBuilder::kMultiVaultCeiling},
      {0x1000, SurfaceBuilder::kMultiVaultCeiling},
      {0x10000, SurfaceBuilder::kMultiVaultCeiling},
      {0x200, SurfaceBuilder::kSingleVaultCeiling},
      {0x20000, SurfaceBuilder::kTunnelCeiling},
      {0x40000, SurfaceBuilder::kStairsCeiling},
      {0x80000, SurfaceBuilder::kHeightmapCeiling},
      {0x10, SurfaceBuilder::kBevelCeiling},
      {0x20, SurfaceBuilder::kBevelCeiling},
      {0x0, SurfaceBuilder::kBevelCeiling},
      {0x4, SurfaceBuilder::kBevelCeiling},
      {0x200000, SurfaceBuilder::kBevelCeiling},
      // Several bits: the earlier test decides.
      {0x1 | 0x100000, SurfaceBuilder::kNothing},
      {0x2 | 0x100000, SurfaceBuilder::kFractionalCeiling},
      {0x8 | 0x100000, SurfaceBuilder::kFlatCeiling},
      {0x8 | 0x40, SurfaceBuilder::kNothing},
      {0x200 | 0x80, SurfaceBuilder::kCrossVaultCeiling},
      {0x200 | 0x1000, SurfaceBuilder::kMultiVaultCeiling},
      {0x200 | 0x20000, SurfaceBuilder::kSingleVaultCeiling},
      {0x80 | 0x100, SurfaceBuilder::kCrossVaultCeiling},
      {0x10 | 0x4000, SurfaceBuilder::kSingleVaultCeiling},
      {0x20000 | 0x40000 | 0x80000, SurfaceBuilder::kTunnelCeiling},
      {0x40000 | 0x80000, SurfaceBuilder::kStairsCeiling},
  };
  for (const Case& c : cases) {
    // Hex output makes a failing word match the way it is written in the table.
    EXPECT_EQ(geometry::ceilingBuilderFor(c.flags), c.builder) << std::hex << c.flags;
  }
}

// The pairs fix the order 2, 4, 8, 16: 4 | 8 gives the default floor because 4 is tested before
// stairs, and 8 | 16 gives stairs. 0xFFFFFFE1 has every bit set except those four (their sum is
// 0x1E), so no other bit may choose a builder.
TEST(FloorDispatch, TiledFirstThenDefaultStairsHeightmapAndDefaultForTheRest) {
  struct Case {
    uint32_t flags;
    SurfaceBuilder builder;
  } cases[] = {
      {2, SurfaceBuilder::kTiledFloor},       {4, SurfaceBuilder::kDefaultFloor},
      {8, SurfaceBuilder::kStairsFloor},      {16, SurfaceBuilder::kHeightmapFloor},
      {0, SurfaceBuilder::kDefaultFloor},     {1, SurfaceBuilder::kDefaultFloor},
      {32, SurfaceBuilder::kDefaultFloor},    {2 | 8, SurfaceBuilder::kTiledFloor},
      {4 | 8, SurfaceBuilder::kDefaultFloor}, {8 | 16, SurfaceBuilder::kStairsFloor},
      {2 | 16, SurfaceBuilder::kTiledFloor},  {0xFFFFFFE1u, SurfaceBuilder::kDefaultFloor},
  };
  for (const Case& c : cases) EXPECT_EQ(geometry::floorBuilderFor(c.flags), c.builder) << c.flags;
}

// What the recording builders saw, in call order.
struct Call {
  std::string builder;
  uint32_t flags;
  // Lets whole call lists be compared, so order, name and flags are checked at once.
  friend bool operator==(const Call&, const Call&) = default;
};
std::vector<Call> gCalls;
// What every recording builder returns; a test sets it to see whether the dispatcher passes the
// result on.
bool gResult = true;

// Builders are plain functions with no state of their own. Making the builder a template argument
// gives each entry its own function, which knows the name to record.
template <SurfaceBuilder B>
bool recording(world::Room&, uint32_t flags) {
  gCalls.push_back({geometry::surfaceBuilderName(B), flags});
  return gResult;
}

template <SurfaceBuilder... Bs>
void installRecording() {
  (geometry::setSurfaceBuilder(Bs, &recording<Bs>), ...);
}

// Replaces the floor, ceiling and terrain wall builders with recording ones. The builder table
// outlives a test, so TearDown has to restore it or later tests would run the recorders. kNothing
// isn't installed, since no call is expected for it.
struct Dispatch : testing::Test {
  void SetUp() override {
    gCalls.clear();
    gResult = true;
    installRecording<SurfaceBuilder::kTiledFloor, SurfaceBuilder::kDefaultFloor, SurfaceBuilder::kStairsFloor,
                     SurfaceBuilder::kHeightmapFloor, SurfaceBuilder::kFractionalCeiling, SurfaceBuilder::kFlatCeiling,
                     SurfaceBuilder::kSingleVaultCeiling, SurfaceBuilder::kCrossVaultCeiling,
                     SurfaceBuilder::kMultiVaultCeiling, SurfaceBuilder::kTunnelCeiling, SurfaceBuilder::kStairsCeiling,
                     SurfaceBuilder::kHeightmapCeiling, SurfaceBuilder::kBevelCeiling, SurfaceBuilder::kTerrainWalls>();
  }
  void TearDown() override { geometry::resetSurfaceBuilders(); }
  world::Room room;
};

TEST_F(Dispatch, RunsTheChosenBuilderWithTheFlagsAndPassesItsResultOn) {
  // Both results are tried, so a dispatcher returning a fixed value would fail one of the rounds.
  for (bool result : {true, false}) {
    SCOPED_TRACE(result);
    gResult = result;
    gCalls.clear();
    // The floor's word is taken from the plan, while the ceiling's is passed as an argument.
    room.plan.floorStyle = 16;
    EXPECT_EQ(geometry::buildFloor(room), result);
    EXPECT_EQ(geometry::buildCeiling(room, 0x800), result);
    EXPECT_EQ(geometry::buildCeiling(room, 0x20), result);
    EXPECT_EQ(geometry::buildTerrainWalls(room), result);
    // Ceiling builders receive the full flag word. The floor builder gets 0 although floorStyle is
    // 16, and so does the terrain wall builder.
    const std::vector<Call> expected = {{"buildHeightmapFloor", 0},
                                        {"buildCrossVaultCeiling", 0x800},
                                        {"buildBevelCeiling", 0x20},
                                        {"buildTerrainWalls", 0}};
    EXPECT_EQ(gCalls, expected);
  }
}

TEST_F(Dispatch, TheWordsNoneAndBevelBuildNothingAndSucceed) {
  // If the dispatcher did call a builder, the false result would fail the checks below, besides
  // leaving an entry in gCalls.
  gResult = false;  // a builder reached would say so
  EXPECT_TRUE(geometry::buildCeiling(room, 0x1));
  EXPECT_TRUE(geometry::buildCeiling(room, 0x8));
  EXPECT_TRUE(geometry::buildCeiling(room, 0x1 | 0x100000));
  EXPECT_TRUE(gCalls.empty());
}

// Empties four entries of the table and calls each of them three times. A missing builder must
// count as success, so the remaining surfaces of a room can still be built.
TEST(UnavailableBuilders, BuildNothingSucceedAndLogOnceEach) {
  geometry_testing::GeometryWorld w;
  geometry::resetSurfaceBuilders();
  geometry::setSurfaceBuilder(SurfaceBuilder::kStairsFloor, nullptr);
  geometry::setSurfaceBuilder(SurfaceBuilder::kFractionalCeiling, nullptr);
  geometry::setSurfaceBuilder(SurfaceBuilder::kTerrainWalls, nullptr);
  geometry::setSurfaceBuilder(SurfaceBuilder::kSingleVaultCeiling, nullptr);
  world::Room& room = *w.instance->createRoom();
  // Selects the stairs floor, one of the emptied entries.
  room.plan.floorStyle = 8;
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(geometry::buildFloor(room));
    EXPECT_TRUE(geometry::buildCeiling(room, 0x2));
    EXPECT_TRUE(geometry::buildCeiling(room, 0x40));
    EXPECT_TRUE(geometry::buildTerrainWalls(room));
  }
  // Twelve calls leave four lines, in the order of the first round, so each entry logs on its
  // first use only.
  EXPECT_EQ(w.logText(),
            "geometry: buildStairsFloor is not available\r\n"
            "geometry: buildFractionalCeiling is not available\r\n"
            "geometry: buildSingleVaultCeiling is not available\r\n"
            "geometry: buildTerrainWalls is not available\r\n");
  EXPECT_EQ(room.renderCacheId, -1) << "nothing was written, so no slot was taken";
  for (const world::DrawRange& r : room.drawRanges) EXPECT_EQ(r, world::DrawRange{});
  EXPECT_TRUE(w.boxes().empty());
  // Puts the builders back, so the emptied entries don't carry over into later tests.
  geometry::resetSurfaceBuilders();
}

}  // namespace

// The stairs floor and ceiling between a room's first two portals: riser
// counts and sizes for a table of drops, the ends at the portals' floor
// points, the Terrain draws of a flight in order, wear by word, the
// fallbacks and failures, and the vault's arc and ends.
#include "geometry/surfaces/stairs_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "tests/geometry/surfaces/surface_runs.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using geometry_testing::deferredRoom;
using geometry_testing::makeTexture;
using geometry_testing::MeshCheck;
using geometry_testing::runSurface;
using geometry_testing::SurfaceRun;

const std::vector<std::string> kNoFaults;
constexpr uint32_t kState = 9090u;

// A 4 m x 10 m room: the lower portal in the far wall (z = 10) listed
// first, the upper one in the near wall (z = 0); both doorways centred on
// x = 1 with 2 m wall panels, so the flight runs along +z, 2 m wide.
std::string flight(float upperBase, const std::string& extra = "") {
  return "box 0 0 0 4 5 10\nsegment 2 3 2 0.5\nceilingstyle = none ;\n"
         "portal 1 0 0 2.2 1.2\nportal 3 1 " +
         std::to_string(upperBase) + " " + std::to_string(upperBase + 2.2f) + " 1.2\n" + extra;
}

const render::LitVertex& vertex(const SurfaceRun& run, int32_t k) { return run.data.vertices[static_cast<size_t>(k)]; }

struct Stairs : testing::Test {
  geometry_testing::GeometryWorld w;
  world::Room* room(const std::string& text) {
    world::Room* r = deferredRoom(w, text);
    EXPECT_NE(r, nullptr);
    if (r) r->plan.floorTexture = r->plan.ceilingTexture = makeTexture({});
    return r;
  }
};

TEST_F(Stairs, TheFloorPointIsTheDoorwaysCentreAtItsBase) {
  world::Room* r = room(flight(1.0f));
  ASSERT_NE(r, nullptr);
  const world::Portal* upper = w.instance->portalAt(r->portalIds[1]);
  const core::Vector3 p = world::portalSideFloorPoint(upper->sides[0]);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  EXPECT_FLOAT_EQ(p.z, 0.0f) << "on the wall's inner face";
  EXPECT_FLOAT_EQ(world::portalSideCenter(upper->sides[0]).y, 1.0f + 1.1f);
}

TEST_F(Stairs, RisersTreadsAndCountsFollowTheDrop) {
  struct Case {
    float drop;
    uint32_t risers;
  } cases[] = {{0.75f, 4}, {1.0f, 5}, {2.0f, 11}, {0.05f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("drop " + std::to_string(c.drop));
    world::Room* r = room(flight(c.drop));
    ASSERT_NE(r, nullptr);
    const SurfaceRun run = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
    ASSERT_TRUE(run.result);
    // Tread, nosing and riser of ten vertices and eight triangles each; the last step a tread alone.
    EXPECT_EQ(run.range.vertexCount, static_cast<int32_t>(30 * c.risers + 10));
    EXPECT_EQ(run.range.triangleCount, static_cast<int32_t>(24 * c.risers + 8));
    EXPECT_EQ(run.draws, 1 + 14 * c.risers + 11) << "dirt, then tone, depth, height, wear and bottom a step";
    const MeshCheck check(run.data, run.range);
    EXPECT_EQ(check.basicFaults(), kNoFaults);
    // Treads and nosings cover the flight's strip once from above; risers stand edge-on.
    const float strip[6] = {0.05f, -1.0f, 0.05f, 1.95f, 6.0f, 9.95f};
    EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(strip, 7, 23)), kNoFaults);
    // The first tread's back centre is the upper floor point, the last tread's front centre the lower one.
    const render::LitVertex& top = vertex(run, 5);
    EXPECT_EQ(top.x, 1.0f);
    EXPECT_EQ(top.y, c.drop);
    EXPECT_EQ(top.z, 0.0f);
    const render::LitVertex& bottom = vertex(run, static_cast<int32_t>(30 * c.risers + 4));
    EXPECT_NEAR(bottom.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bottom.y, c.risers > 0 ? 0.0f : c.drop, 1e-5f) << "one flat tread when no riser fits";
    EXPECT_NEAR(bottom.z, 10.0f, 1e-5f);
    if (c.risers > 0) {
      // The riser of the first step falls by one riser height.
      const render::LitVertex& riserFoot = vertex(run, 24);
      EXPECT_NEAR(riserFoot.y, c.drop - c.drop / static_cast<float>(c.risers), 0.0201f);
    }
  }
}

TEST_F(Stairs, EachStepDrawsItsJittersInOrderAndTheLastTakesNone) {
  world::Room* r = room(flight(1.0f));
  ASSERT_NE(r, nullptr);
  r->plan.floorWear = 16;  // worn: W = 2
  const SurfaceRun run = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
  ASSERT_TRUE(run.result);
  // The draws of step 0 after the dirt cell and its tone.
  core::RandomChannels& random = core::gRandomChannels();
  random.setRandomChannelState(core::kRandomTerrain, geometry_testing::terrainStateAfter(kState, 11));
  const float depth = random.randomFloat(core::kRandomTerrain, -0.2f, 0.2f);
  const float height = random.randomFloat(core::kRandomTerrain, -0.02f, 0.02f);
  const float k = random.randomFloat(core::kRandomTerrain, 0.5f, 1.0f) * 2.0f * 3.0f;
  const float e = random.randomFloat(core::kRandomTerrain, -0.02f, 0.02f);
  const float run1 = 10.0f / 6.0f;
  const float t = run1 + depth;
  // Tread row A (front, worn back and down by k x 0.007 at the centre), nose, riser foot.
  EXPECT_NEAR(vertex(run, 4).z, t - k * 0.007f, 1e-5f);
  EXPECT_NEAR(vertex(run, 4).y, 1.0f + height - k * 0.007f, 1e-5f);
  EXPECT_NEAR(vertex(run, 14).y, 1.0f + height - 2.0f * k * 0.007f, 1e-5f);
  EXPECT_NEAR(vertex(run, 14).z, t, 1e-5f);
  EXPECT_NEAR(vertex(run, 24).y, 1.0f - 0.2f + e, 1e-5f);
  // The walking tracks wear most: entries 1 and 3 lie lower than the edges.
  EXPECT_LT(vertex(run, 2).y, vertex(run, 0).y);
  // The last tread's front is exactly the lower floor line: no jitter.
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(vertex(run, 150 + 2 * j).y, 0.0f, 1e-6f);
}

TEST_F(Stairs, WearByWordAndSquareEdgesWithoutWearStillDrawTheWearValue) {
  struct Case {
    uint32_t word;
    float wear;
  } cases[] = {{2, 4.0f}, {4, 3.0f}, {8, 3.0f}, {16, 2.0f}, {32, 1.0f}, {64, 0.0f}, {128, 0.0f}, {1, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(geometry::stairsWear(c.word), c.wear) << c.word;
  for (uint32_t word : {64u, 128u, 1u}) {
    SCOPED_TRACE(word);
    world::Room* r = room(flight(1.0f));
    ASSERT_NE(r, nullptr);
    r->plan.floorWear = word;
    const SurfaceRun run = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.draws, 1u + 14u * 5u + 11u);
    for (int32_t step = 0; step < 5; ++step) {
      for (int j = 0; j < 5; ++j) {
        // The nosing's two rows coincide: nose and front line are one.
        const render::LitVertex& nose = vertex(run, step * 30 + 10 + 2 * j);
        const render::LitVertex& front = vertex(run, step * 30 + 10 + 2 * j + 1);
        EXPECT_EQ(nose.y, front.y);
        EXPECT_EQ(nose.z, front.z);
      }
    }
  }
}

TEST_F(Stairs, TheSameStateBuildsTheSameFlight) {
  world::Room* r = room(flight(1.0f, "floorCoarseness = 0.3 ;\n"));
  ASSERT_NE(r, nullptr);
  const SurfaceRun first = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
  const SurfaceRun again = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
  ASSERT_TRUE(first.result);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(first.data, first.range, again.data, again.range));
  const SurfaceRun other = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState + 1);
  EXPECT_FALSE(geometry_testing::sameRangeBytes(first.data, first.range, other.data, other.range));
}

TEST_F(Stairs, WithoutTwoPortalsTheFloorIsPlainAndSaysSoOnce) {
  world::Room* r = room("box 0 0 0 4 5 10\nceilingstyle = none ;\nportal 1 0 0 2.2 1.2\n");
  ASSERT_NE(r, nullptr);
  r->plan.floorTess = 1;
  w.system.debugOutput.clear();
  for (int k = 0; k < 2; ++k) {
    const SurfaceRun run = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.range.vertexCount, (5 + 1) * (2 + 1)) << "the default floor's sheet";
    EXPECT_TRUE(runSurface(w, *r, &geometry::buildStairsCeiling, world::kCeilingRange).result);
    EXPECT_EQ(r->drawRanges[world::kCeilingRange], world::DrawRange{});
  }
  const std::string log = w.logText();
  const std::string line = "stairs need two portals with a side in the room; laying a plain floor";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "once";
}

TEST_F(Stairs, MissingTexturesFailBeforeAnythingOpens) {
  world::Room* r = room(flight(1.0f));
  ASSERT_NE(r, nullptr);
  r->plan.floorTexture = r->plan.ceilingTexture = render::kNoTexture;
  EXPECT_FALSE(runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange).result);
  EXPECT_FALSE(runSurface(w, *r, &geometry::buildStairsCeiling, world::kCeilingRange).result);
  EXPECT_EQ(r->renderCacheId, -1);
}

TEST_F(Stairs, TheVaultClimbsFromTheLowerDoorwayToTheUpperOne) {
  world::Room* r = room(flight(1.0f));
  ASSERT_NE(r, nullptr);
  const SurfaceRun run = runSurface(w, *r, &geometry::buildStairsCeiling, world::kCeilingRange, kState);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.draws, 1u) << "one dirt cell";
  // Radius 1: arc pi, 2 pi / 2 rounds to 3, raised to 4 segments; 2 x 10 / 2 = 10 steps.
  EXPECT_EQ(run.range.vertexCount, 5 * 11);
  EXPECT_EQ(run.range.triangleCount, 2 * 4 * 10);
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults) << "faces into the vault";
  const float under[6] = {0.05f, -1.0f, 0.2f, 1.95f, 6.0f, 9.3f};
  std::vector<geometry_testing::Ray> up = MeshCheck::downwardGrid(under, 7, 23);
  for (geometry_testing::Ray& ray : up) ray.origin[1] = -1.0f, ray.direction[1] = 1.0f;
  EXPECT_EQ(check.rayCoverage(up), kNoFaults) << "one vault over the whole flight";
  // Entry 0 at the lower end: the springing on one side, 1.9 m above the
  // lower doorway's centre (z = 10), moved 0.5 m along the climb (-z).
  const render::LitVertex& spring = vertex(run, 0);
  EXPECT_NEAR(spring.y, 1.1f + 1.9f, 1e-4f);
  EXPECT_NEAR(spring.z, 10.0f - 0.5f, 1e-4f);
  EXPECT_NEAR(spring.x, 2.0f, 1e-4f);
  // The crown stands square to the climb of 1 m in 10: tilted back by it.
  const float slope = 1.0f / std::sqrt(101.0f), level = 10.0f / std::sqrt(101.0f);
  const render::LitVertex& crown = vertex(run, 2 * 11);  // entry 2, lower end
  EXPECT_NEAR(crown.x, 1.0f, 1e-4f);
  EXPECT_NEAR(crown.y, 1.1f + 1.9f + level, 1e-4f);
  EXPECT_NEAR(crown.z, 9.5f + slope, 1e-4f);
  const render::LitVertex& upperCrown = vertex(run, 2 * 11 + 10);
  EXPECT_NEAR(upperCrown.y, 2.1f + 1.9f + level, 1e-4f);
  EXPECT_NEAR(upperCrown.z, -0.5f + slope, 1e-4f);
  EXPECT_NEAR(crown.ny, -level, 1e-4f) << "the crown's normal points down into the vault";
  const SurfaceRun again = runSurface(w, *r, &geometry::buildStairsCeiling, world::kCeilingRange, kState);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(run.data, run.range, again.data, again.range));
}

TEST_F(Stairs, AShortFlightKeepsFourArcSegmentsAndNoLengthStepsDrawNothing) {
  // Doorways one above the other in the same wall slot's line: no run.
  world::Room* r =
      room("box 0 0 0 4 5 10\nsegment 2 3 2 0.5\nceilingstyle = none ;\nportal 3 1 0 2 1.2\nportal 3 1 1 3 1.2\n");
  ASSERT_NE(r, nullptr);
  const SurfaceRun vault = runSurface(w, *r, &geometry::buildStairsCeiling, world::kCeilingRange, kState);
  EXPECT_TRUE(vault.result);
  EXPECT_EQ(vault.range, world::DrawRange{}) << "zero length steps";
  const SurfaceRun floor = runSurface(w, *r, &geometry::buildStairsFloor, world::kFloorRange, kState);
  ASSERT_TRUE(floor.result);
  EXPECT_EQ(MeshCheck(floor.data, floor.range).finiteValues(), kNoFaults);
}

}  // namespace

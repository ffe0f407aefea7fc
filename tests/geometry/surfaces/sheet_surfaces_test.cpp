// The lofted sheets (bevel ceiling, default floor, fan floor) and the
// fractional ceiling: counts, heights, facing, texture stretch, border
// shading, coarseness, tones in row order and the zero-size rooms.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/surfaces/bevel_ceiling.h"
#include "geometry/surfaces/default_floor.h"
#include "geometry/surfaces/fan_floor.h"
#include "geometry/surfaces/fractional_ceiling.h"
#include "geometry/surfaces/surface_batch.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"
#include "tests/geometry/surfaces/surface_runs.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using geometry_testing::deferredRoom;
using geometry_testing::makeTexture;
using geometry_testing::MeshCheck;
using geometry_testing::runSurface;
using geometry_testing::SurfaceRun;
using geometry_testing::TextureSettings;

const std::vector<std::string> kNoFaults;

// Keeps the x and z of the downward grid but starts 1 m below the box and points up, so the rays
// meet a ceiling from the side it faces. For a box bottom of 0.5 they start at -0.5.
std::vector<geometry_testing::Ray> upwardGrid(const float box[6], int nx, int nz) {
  std::vector<geometry_testing::Ray> rays = MeshCheck::downwardGrid(box, nx, nz);
  for (geometry_testing::Ray& r : rays) r.origin[1] = box[1] - 1.0f, r.direction[1] = 1.0f;
  return rays;
}

// The limits start inverted, so the first vertex sets all four; a run without vertices leaves each
// minimum above its maximum.
struct UvBounds {
  float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
};
UvBounds uvBounds(const SurfaceRun& run) {
  UvBounds b;
  for (int32_t k = 0; k < run.range.vertexCount; ++k) {
    // Counts from the range's first vertex, so vertices outside the range don't affect the result.
    const render::LitVertex& v = run.data.vertices[static_cast<size_t>(run.range.firstVertex + k)];
    b.uMin = std::min(b.uMin, v.u), b.uMax = std::max(b.uMax, v.u);
    b.vMin = std::min(b.vMin, v.v), b.vMax = std::max(b.vMax, v.v);
  }
  return b;
}

struct Sheets : geometry_testing::PendingSurfaces {};

TEST_F(Sheets, TheBevelCeilingIsOneDownwardSheetAtTheSpringHeight) {
  // 12 m by 8 m with 2 m panels: 6 by 4 panels, 4 subdivisions each.
  world::Room* r = room("box 0 0.5 0 12 4.5 8\n");
  ASSERT_NE(r, nullptr);
  r->plan.ceilingTexture = makeTexture({2.5f, 3.0f});
  // Measured from the box bottom: 0.5 + 3 gives the 3.5 expected below, while the box top at 4.5
  // plays no part.
  r->plan.ceilingSpanAngle = 3.0f;  // the spring height
  // Cleared first, so the -1 checked after the run must have been written by the builder.
  r->plan.ceilingNormal = {0.0f, 0.0f, 0.0f};
  const SurfaceRun run = runSurface(w, *r, &geometry::buildBevelCeiling, world::kCeilingRange);
  ASSERT_TRUE(run.result);
  // 6 by 4 panels of 4 subdivisions make 24 by 16 cells. Neighbours share vertices, hence 25 * 17
  // = 425 of them and 2 * 24 * 16 = 768 triangles.
  EXPECT_EQ(run.range.vertexCount, 17 * 25);
  EXPECT_EQ(run.range.triangleCount, 768);
  EXPECT_EQ(run.draws, 1u) << "one dirt cell";
  EXPECT_EQ(r->plan.ceilingNormal.y, -1.0f);
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  const float box[6] = {0, 0.5f, 0, 12, 4.5f, 8};
  EXPECT_EQ(check.rayCoverage(upwardGrid(box, 13, 9)), kNoFaults) << "faces down, covers the box once";
  const geometry_testing::Bounds b = check.bounds();
  EXPECT_EQ(b.min[1], 3.5f);
  EXPECT_EQ(b.max[1], 3.5f);
  // Whole repeats: 12 / 2.5 -> 5 across, 8 / 3 -> 3 along.
  const UvBounds uv = uvBounds(run);
  EXPECT_NEAR(uv.uMin, 0.0f, 1e-5f);
  EXPECT_NEAR(uv.uMax, 5.0f, 1e-5f);
  EXPECT_NEAR(uv.vMin, 0.0f, 1e-5f);
  EXPECT_NEAR(uv.vMax, 3.0f, 1e-5f);
  // The border is darkened, the inside keeps the tint.
  for (int32_t k = 0; k < run.range.vertexCount; ++k) {
    const render::LitVertex& v = run.data.vertices[static_cast<size_t>(k)];
    // Vertices are 0.5 m apart, so a 0.01 m margin selects the outermost line alone. The darkened
    // colour has 0.3 in its alpha too.
    const bool border = v.x < 0.01f || v.x > 11.99f || v.z < 0.01f || v.z > 7.99f;
    EXPECT_EQ(v.colour, border ? core::packColour(0.3f, 0.3f, 0.3f, 0.3f) : 0xFFFFFFFFu) << v.x << " " << v.z;
  }
}

TEST_F(Sheets, TheBevelWordsAndAnEmptyStyleBuildTheBevelCeilingAndNeedItsTexture) {
  world::Room* r = room("box 0 0 0 6 3 4\n");
  ASSERT_NE(r, nullptr);
  r->plan.ceilingSpanAngle = 3.0f;
  // Asked for before a texture is set, so the failure has to come before the render cache is
  // opened, which the unchanged id confirms.
  EXPECT_FALSE(geometry::buildCeiling(*r, 0x10)) << "no ceiling texture";
  EXPECT_EQ(r->renderCacheId, -1) << "nothing was opened";
  r->plan.ceilingTexture = makeTexture({});
  for (uint32_t style : {0x10u, 0x20u, 0x0u}) {
    r->plan.ceilingStyle = style;
    // The lambda fits buildCeiling, which takes a style, to the builder signature runSurface
    // expects; the second argument is ignored and the style is read from the plan.
    const SurfaceRun run = runSurface(
        w, *r, [](world::Room& room, uint32_t) { return geometry::buildCeiling(room, room.plan.ceilingStyle); },
        world::kCeilingRange);
    ASSERT_TRUE(run.result) << style;
    // 6 m by 4 m is 3 by 2 panels, so each style gives 9 * 13 = 117 vertices.
    EXPECT_EQ(run.range.vertexCount, (2 * 4 + 1) * (3 * 4 + 1)) << style;
  }
}

TEST_F(Sheets, TheDefaultFloorLiesOnTheBoxBottomAndFollowsTheCeilingsCoarseness) {
  world::Room* r = room("box 0 1 0 12 5 8\n");
  ASSERT_NE(r, nullptr);
  r->plan.floorTexture = makeTexture({});
  r->plan.floorTess = 3;
  // The two coarseness values are set apart on purpose: the floor's is rough and the ceiling's
  // zero here, then they are swapped below, so the pair of runs shows which one the builder reads.
  r->plan.floorCoarseness = 0.5f;
  r->plan.ceilingCoarseness = 0.0f;
  const SurfaceRun smooth = runSurface(w, *r, &geometry::buildDefaultFloor, world::kFloorRange);
  ASSERT_TRUE(smooth.result);
  EXPECT_EQ(smooth.range.vertexCount, (4 * 3 + 1) * (6 * 3 + 1));
  EXPECT_EQ(smooth.range.triangleCount, 2 * 12 * 18);
  EXPECT_EQ(smooth.draws, 1u);
  EXPECT_EQ(r->floorNormal.y, 1.0f);
  const MeshCheck check(smooth.data, smooth.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  const float box[6] = {0, 1, 0, 12, 5, 8};
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(box, 13, 9)), kNoFaults) << "faces up, covers the box once";
  EXPECT_EQ(check.bounds().min[1], 1.0f) << "a rough floor coarseness leaves it flat";
  EXPECT_EQ(check.bounds().max[1], 1.0f);
  const UvBounds uv = uvBounds(smooth);
  // With default texture settings one repeat covers 2 m: 12 m gives 6 across and 8 m gives 4
  // along.
  EXPECT_NEAR(uv.uMax, 6.0f, 1e-5f);
  EXPECT_NEAR(uv.vMax, 4.0f, 1e-5f);

  r->plan.floorCoarseness = 0.0f;
  r->plan.ceilingCoarseness = 0.5f;
  const SurfaceRun rough = runSurface(w, *r, &geometry::buildDefaultFloor, world::kFloorRange);
  ASSERT_TRUE(rough.result);
  const MeshCheck roughCheck(rough.data, rough.range);
  EXPECT_LT(roughCheck.bounds().min[1], 1.0f) << "the ceiling's coarseness roughens it";
  EXPECT_EQ(roughCheck.finiteValues(), kNoFaults);

  // Roughening must depend on nothing but the room and the starting random state, so a rebuild has
  // to match byte for byte.
  const SurfaceRun again = runSurface(w, *r, &geometry::buildDefaultFloor, world::kFloorRange);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(rough.data, rough.range, again.data, again.range));
}

TEST_F(Sheets, SheetsOfNoPanelsAndMissingTexturesDrawNothing) {
  world::Room* r = room("box 0 0 0 0.4 3 0.4\n");  // no panels and no half-metre cell
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->plan.floorTilesX, 0);
  // The texture check comes before the panel count: this room has nothing to draw, yet it fails
  // until the textures are set, and then succeeds with an empty range.
  EXPECT_FALSE(runSurface(w, *r, &geometry::buildDefaultFloor, world::kFloorRange).result);
  EXPECT_FALSE(runSurface(w, *r, &geometry::buildFanFloor, world::kFloorRange).result);
  // Three slots because the builders differ in what they need: the fan floor, for one, builds from
  // the wall texture.
  r->plan.floorTexture = r->plan.ceilingTexture = r->plan.wallTexture = makeTexture({});
  using Builder = bool (*)(world::Room&, uint32_t);
  // All four builders share this signature, so one table can hold them.
  const struct {
    Builder builder;
    uint32_t range;
  } cases[] = {{&geometry::buildDefaultFloor, world::kFloorRange},
               {&geometry::buildFanFloor, world::kFloorRange},
               {&geometry::buildBevelCeiling, world::kCeilingRange},
               {&geometry::buildFractionalCeiling, world::kCeilingRange}};
  for (const auto& c : cases) {
    const SurfaceRun run = runSurface(w, *r, c.builder, c.range);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.range, world::DrawRange{}) << "nothing drawn";
  }
}

TEST_F(Sheets, TheFanFloorRunsFromEveryWallToTheCentreOpaque) {
  world::Room* r = room("box 0 0 0 12 4 8\n");
  ASSERT_NE(r, nullptr);
  r->plan.wallTexture = makeTexture({});
  r->plan.floorTess = 2;
  // Sets the tint's alpha to 0.5 as well. If it leaked into the vertices, the alpha set below
  // would contain a value near 127.
  std::fill(r->plan.stripColor, r->plan.stripColor + 4, 0.5f);
  const SurfaceRun run = runSurface(w, *r, &geometry::buildFanFloor, world::kFloorRange);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.draws, 4u) << "one dirt cell a wall";
  // Walls of 4, 6, 4 and 6 panels: k = 8 or 12 steps, k / 2 + 1 entries a row.
  EXPECT_EQ(run.range.vertexCount, 2 * (5 * 9) + 2 * (7 * 13));
  EXPECT_EQ(run.range.triangleCount, 2 * (2 * 4 * 8) + 2 * (2 * 6 * 12));
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  EXPECT_EQ(check.windingAgainstNormals(), kNoFaults) << "every sheet faces up";
  std::set<uint32_t> alphas;
  int32_t atCentre = 0;
  for (int32_t k = 0; k < run.range.vertexCount; ++k) {
    const render::LitVertex& v = run.data.vertices[static_cast<size_t>(k)];
    // The top byte of a packed colour is its alpha. The darkened value truncates: 0.3 * 255 = 76.5
    // becomes 76.
    alphas.insert(v.colour >> 24);
    // Exact comparison works because 6 and 4 are exact in a float. Each row ends at the centre, so
    // 9 + 9 + 13 + 13 = 44 vertices coincide there.
    atCentre += v.x == 6.0f && v.z == 4.0f;
  }
  EXPECT_EQ(alphas, (std::set<uint32_t>{0xFFu, static_cast<uint32_t>(0.3f * 255.0f)}))
      << "opaque, or darkened at the wall end";
  EXPECT_EQ(atCentre, 2 * 9 + 2 * 13) << "each sheet's last entry is the centre";
}

TEST_F(Sheets, FractionalCellsAreWholeHalfMetresAtTheBoxTop) {
  world::Room* r = room("box 0 1 0 3.2 4 2.1\n");
  ASSERT_NE(r, nullptr);
  r->plan.ceilingTexture = makeTexture({});
  // The explicit state is what lets the tones be replayed further down.
  const SurfaceRun run = runSurface(w, *r, &geometry::buildFractionalCeiling, world::kCeilingRange, 777u);
  ASSERT_TRUE(run.result);
  // 3.2 m holds 6 half metres and 2.1 m holds 4, so 24 cells of six unshared vertices. Unlike the
  // height-map ceiling's cells, these are not stretched to reach the walls.
  EXPECT_EQ(run.range.vertexCount, 6 * 4 * 6);
  EXPECT_EQ(run.range.firstIndex, -1) << "a plain triangle list";
  EXPECT_EQ(run.draws, 24u * 10u) << "one tone a cell";
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  const geometry_testing::Bounds b = check.bounds();
  EXPECT_EQ(b.min[1], 4.0f) << "the box top, not its height";
  EXPECT_EQ(b.max[1], 4.0f);
  EXPECT_EQ(b.max[0], 3.0f) << "the last 0.2 m stay open";
  EXPECT_EQ(b.max[2], 2.0f);
  // The tones come in row order, rows along z outermost.
  render::TextureRecord* texture = render::gTextureManager().textureAt(r->plan.ceilingTexture);
  // Rewinds the channel to the state the run started from, so drawing one tone a cell here repeats
  // the builder's sequence. A different cell order or an extra draw would shift every later tone.
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 777u);
  for (int cell = 0; cell < 24; ++cell) {
    core::Color4 tone;
    render::randomToneColor(texture, core::kRandomTerrain, 0.05f, tone);
    const render::LitVertex& first = run.data.vertices[static_cast<size_t>(cell * 6)];
    // The tone supplies red, green and blue; alpha is fixed at 1.
    EXPECT_EQ(first.colour, core::packColour(tone.r, tone.g, tone.b, 1.0f)) << cell;
    EXPECT_EQ(first.x, 0.5f * static_cast<float>(cell % 6));
    // A cell's first vertex has its low x and high z: cell 7 is column 1 of row 1, so it starts at
    // x = 0.5, z = 1.
    EXPECT_EQ(first.z, 0.5f * static_cast<float>(cell / 6 + 1));
  }
}

TEST_F(Sheets, FractionalCellsWithoutRandomTonesTakeTheTintAndNoDraws) {
  world::Room* r = room("box 0 0 0 2 3 1\n");
  ASSERT_NE(r, nullptr);
  TextureSettings untoned;
  // With tones off, the builder must leave the random channel alone, or whatever draws from it
  // next would change.
  untoned.noRandomTone = 1;
  r->plan.ceilingTexture = makeTexture(untoned);
  std::fill(r->plan.stripColor, r->plan.stripColor + 4, 0.5f);
  const SurfaceRun run = runSurface(w, *r, &geometry::buildFractionalCeiling, world::kCeilingRange);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.draws, 0u);
  ASSERT_EQ(run.range.vertexCount, 4 * 2 * 6);
  for (const render::LitVertex& v : run.data.vertices) {
    // The tint's own alpha of 0.5 is replaced by 1, as with the toned cells.
    EXPECT_EQ(v.colour, core::packColour(0.5f, 0.5f, 0.5f, 1.0f));
  }
}

}  // namespace

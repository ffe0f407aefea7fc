// The vaulted ceilings: the pieces each form cuts a room into, the family
// each style word picks, the barrel, gable and ogive surfaces and bays with
// their worked numbers, counts, normals, winding and coverage, the Terrain
// draws, rebuilds, and the guards against bad input.
#include "geometry/surfaces/vault_ceilings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/surfaces/barrel_vault.h"
#include "geometry/surfaces/gable_ogive_bays.h"
#include "geometry/surfaces/gable_ogive_vaults.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "geometry/surfaces/vault_trim_ribs.h"
#include "geometry/trims/room_trims.h"
#include "render/renderer_base.h"
#include "tests/geometry/surfaces/surface_runs.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using geometry::VaultPiece;
using geometry::VaultSpan;
using geometry_testing::deferredRoom;
using geometry_testing::makeTexture;
using geometry_testing::MeshCheck;
using geometry_testing::runSurface;
using geometry_testing::SurfaceRun;

const std::vector<std::string> kNoFaults;
constexpr float kPi = std::numbers::pi_v<float>;

// One family builder over one piece, inside a ceiling batch of its own.
using FamilyBuilder = bool (*)(world::Room&, const VaultSpan&);
VaultSpan gSpan;
FamilyBuilder gFamily = nullptr;
bool gFamilyResult = false;

bool runFamily(world::Room& room, uint32_t) {
  geometry::SurfaceBatch batch(room, geometry::kSurfaceMain, room.drawRanges[world::kCeilingRange], true);
  if (!batch.isOpen()) return false;
  VaultSpan span = gSpan;
  span.writer = &batch.writer();
  gFamilyResult = gFamily(room, span);
  batch.commit();
  return gFamilyResult;
}

constexpr uint8_t kAllSides[4] = {1, 1, 1, 1};
constexpr uint8_t kNoSides[4] = {0, 0, 0, 0};

VaultSpan span(float x0, float x1, float z0, float z1, float spring, uint32_t segments, uint32_t closed = 0,
               bool alongX = false, float margin = 0.0f) {
  VaultSpan s;
  s.x0 = x0, s.x1 = x1, s.z0 = z0, s.z1 = z1;
  s.margin = margin;
  s.closedSides = closed;
  s.alongX = alongX ? 1u : 0u;
  s.bayQuarters = kAllSides;
  s.springHeight = spring;
  s.segments = segments;
  return s;
}

const render::LitVertex& vertex(const SurfaceRun& run, int32_t k) {
  return run.data.vertices[static_cast<size_t>(run.range.firstVertex + k)];
}

float maxY(const SurfaceRun& run) { return MeshCheck(run.data, run.range).bounds().max[1]; }

std::vector<std::string> downwardNormals(const SurfaceRun& run) {
  std::vector<std::string> faults;
  for (int32_t k = 0; k < run.range.vertexCount; ++k) {
    if (vertex(run, k).ny > 1e-6f) faults.push_back("normal up at " + std::to_string(k));
  }
  return faults;
}

struct Vaults : testing::Test {
  geometry_testing::GeometryWorld w;
  world::Room* room(const std::string& text) {
    world::Room* r = deferredRoom(w, "ceilingstyle = none ;\n" + text);
    EXPECT_NE(r, nullptr);
    if (r) {
      r->plan.ceilingTexture = makeTexture({1.0f, 1.0f});
      std::fill(r->plan.stripColor, r->plan.stripColor + 4, 1.0f);
    }
    return r;
  }
  SurfaceRun piece(world::Room& r, FamilyBuilder family, const VaultSpan& s, uint32_t state = 4242u) {
    gSpan = s;
    gFamily = family;
    gFamilyResult = false;
    SurfaceRun run = runSurface(w, r, &runFamily, world::kCeilingRange, state);
    run.result = gFamilyResult;
    return run;
  }
  SurfaceRun form(world::Room& r, geometry::SurfaceBuilderFunction builder, uint32_t flags, uint32_t state = 4242u) {
    r.plan.ceilingStyle = flags;
    return runSurface(w, r, builder, world::kCeilingRange, state);
  }
};

// --- The forms' pieces ---------------------------------------------------

struct Expected {
  bool bay;
  float x0, x1, z0, z1;
  uint32_t closed;
};

void expectPieces(const std::vector<VaultPiece>& pieces, const std::vector<Expected>& expected, float margin,
                  uint32_t segments) {
  ASSERT_EQ(pieces.size(), expected.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    const VaultSpan& s = pieces[i].span;
    EXPECT_EQ(pieces[i].bay, expected[i].bay);
    EXPECT_NEAR(s.x0, expected[i].x0, 1e-5f);
    EXPECT_NEAR(s.x1, expected[i].x1, 1e-5f);
    EXPECT_NEAR(s.z0, expected[i].z0, 1e-5f);
    EXPECT_NEAR(s.z1, expected[i].z1, 1e-5f);
    EXPECT_EQ(s.closedSides, expected[i].closed);
    EXPECT_EQ(s.margin, margin);
    EXPECT_EQ(s.segments, segments);
    EXPECT_FLOAT_EQ(s.springHeight, 2.5f);
    if (pieces[i].bay) {
      ASSERT_NE(s.bayQuarters, nullptr);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(s.bayQuarters[k], 1u);
    }
  }
}

TEST_F(Vaults, TheSingleFormPutsASquareBayBetweenTwoVaults) {
  struct Case {
    const char* box;
    bool alongX;
    std::vector<Expected> pieces;
  } cases[] = {
      {"box 0 0 0 10 4 4\n",
       true,
       {{false, 0, 3, 0, 4, 0x10000001}, {true, 3, 7, 0, 4, 0x1000000C}, {false, 7, 10, 0, 4, 0x10000002}}},
      {"box 0 0 0 4 4 10\n",
       false,
       {{false, 0, 4, 0, 3, 0x10000004}, {true, 0, 4, 3, 7, 0x10000003}, {false, 0, 4, 7, 10, 0x10000008}}},
      // Square: both vaults have no length, the bay is the room.
      {"box 0 0 0 6 4 6\n",
       false,
       {{false, 0, 6, 0, 0, 0x10000004}, {true, 0, 6, 0, 6, 0x10000003}, {false, 0, 6, 6, 6, 0x10000008}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    world::Room* r = room(std::string(c.box) + "ceilingSpanAngle = 2.5 ;\n");
    ASSERT_NE(r, nullptr);
    const std::vector<VaultPiece> pieces = geometry::singleVaultPieces(*r);
    expectPieces(pieces, c.pieces, 0.0f, 7);
    EXPECT_EQ(pieces[0].span.alongX, c.alongX ? 1u : 0u);
    EXPECT_EQ(pieces[2].span.alongX, c.alongX ? 1u : 0u);
  }
}

TEST_F(Vaults, TheCrossFormCountsBaysAndClampsItsSegments) {
  struct Case {
    const char* box;
    float vmeters;
    uint32_t segments;
    std::vector<Expected> pieces;
  } cases[] = {
      // w = 3.9: floor(2.564 + 0.5) = 3 bays; w = 4: 3 bays with floor(3.64) = 3 segments raised to 6.
      {"box 0 0 0 10 4 3.9\n",
       1.0f,
       6,
       {{true, 0, 10.f / 3, 0, 3.9f, 0xC},
        {true, 10.f / 3, 20.f / 3, 0, 3.9f, 0xC},
        {true, 20.f / 3, 10, 0, 3.9f, 0xC}}},
      {"box 0 0 0 10 4 4\n",
       1.0f,
       6,
       {{true, 0, 10.f / 3, 0, 4, 0xC}, {true, 10.f / 3, 20.f / 3, 0, 4, 0xC}, {true, 20.f / 3, 10, 0, 4, 0xC}}},
      // w = 6 with vm = 0.5: 9 lowered to 8; longer in z, so the bays run along z with the x sides closed.
      {"box 0 0 0 6 4 12\n", 0.5f, 8, {{true, 0, 6, 0, 6, 0x3}, {true, 0, 6, 6, 12, 0x3}}},
      // Square: one bay, closed on the z sides.
      {"box 0 0 0 4 4 4\n", 1.0f, 6, {{true, 0, 4, 0, 4, 0xC}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    world::Room* r = room(std::string(c.box) + "ceilingSpanAngle = 2.5 ;\n");
    ASSERT_NE(r, nullptr);
    r->plan.columnRadius = 0.3f;
    expectPieces(geometry::crossVaultPieces(*r, c.vmeters), c.pieces, r->plan.columnRadius, c.segments);
  }
}

TEST_F(Vaults, TheMultiFormBuildsOneBayPerPanelRowByRow) {
  world::Room* r = room("box 0 0 0 6 4 4\nceilingSpanAngle = 2.5 ;\n");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->plan.floorTilesX, 3);
  ASSERT_EQ(r->plan.floorTilesZ, 2);
  expectPieces(geometry::multiVaultPieces(*r),
               {{true, 0, 2, 0, 2, 0x5},
                {true, 2, 4, 0, 2, 0x4},
                {true, 4, 6, 0, 2, 0x6},
                {true, 0, 2, 2, 4, 0x9},
                {true, 2, 4, 2, 4, 0x8},
                {true, 4, 6, 2, 4, 0xA}},
               r->plan.columnRadius, 6);
  r->plan.floorTilesX = 1;
  r->plan.floorTilesZ = 1;
  expectPieces(geometry::multiVaultPieces(*r), {{true, 0, 2, 0, 2, 0xF}}, r->plan.columnRadius, 6);
  for (const int32_t count : {0, -2}) {
    r->plan.floorTilesX = count;
    EXPECT_TRUE(geometry::multiVaultPieces(*r).empty());
    const SurfaceRun run = form(*r, &geometry::buildMultiVaultCeiling, geometry::kCeilingMultiBarrel);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.range, world::DrawRange{}) << "an empty range";
  }
}

// --- Surfaces ------------------------------------------------------------

// Checks every ceiling piece shares: sound buffers and winding, normals
// pointing down into the room.
void expectSoundCeiling(const SurfaceRun& run) {
  const MeshCheck check(run.data, run.range);
  EXPECT_EQ(check.basicFaults(), kNoFaults);
  EXPECT_EQ(check.unitNormals(1e-3f), kNoFaults);
  EXPECT_EQ(downwardNormals(run), kNoFaults);
}

TEST_F(Vaults, SurfacesCrownAndSpringWhereTheirProfilesSay) {
  // A 4 m span, 4 m long (two 2 m panels, 8 steps), springing 3 m above a floor at 1.
  struct Case {
    const char* name;
    FamilyBuilder family;
    float springAngle;
    float crown;       // above the floor
    float springTile;  // v at the springing, vm = 1
  } cases[] = {
      {"barrel", &geometry::buildBarrelVault, kPi / 2.0f, 3.0f + 2.0f, 3.0f},  // floor(pi + 0.5)
      {"part barrel", &geometry::buildBarrelVault, kPi / 6.0f, 3.0f + 4.0f - 4.0f * std::cos(kPi / 6.0f), 2.0f},
      {"gable", &geometry::buildGableVault, kPi / 2.0f, 5.0f, 3.0f},  // the ridge at the ceiling height
      {"ogive", &geometry::buildOgiveVault, kPi / 2.0f, 3.0f + 3.464102f, 4.0f},
  };
  for (const bool alongX : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (alongX ? " along x" : " along z"));
      world::Room* r = room("box 0 1 0 4 6 4\n");
      ASSERT_NE(r, nullptr);
      r->plan.springAngle = c.springAngle;
      const SurfaceRun run = piece(*r, c.family, span(0, 4, 0, 4, 3.0f, 7, 0, alongX));
      ASSERT_TRUE(run.result);
      // (n + 1)(m + 1) a strip, two cells of two triangles each.
      EXPECT_EQ(run.range.vertexCount, 2 * 8 * 9);
      EXPECT_EQ(run.range.triangleCount, 2 * 7 * 8 * 2);
      EXPECT_EQ(run.draws, 1u) << "one dirt cell";
      expectSoundCeiling(run);
      EXPECT_NEAR(maxY(run), 1.0f + c.crown, 1e-4f);
      EXPECT_NEAR(MeshCheck(run.data, run.range).bounds().min[1], 4.0f, 1e-5f) << "springing";
      // Entry 0 of the first strip at the springing of its low side.
      const render::LitVertex& spring = vertex(run, 0);
      EXPECT_NEAR(alongX ? spring.z : spring.x, 0.0f, 1e-5f);
      EXPECT_NEAR(spring.y, 4.0f, 1e-5f);
      EXPECT_FLOAT_EQ(spring.v, c.springTile);
      EXPECT_FLOAT_EQ(vertex(run, 7 * 9).v, 0.0f) << "the top";
      EXPECT_FLOAT_EQ(vertex(run, 8).u, 4.0f) << "row B: one tile a metre along";
      // Rays from below meet the vault once.
      const float inside[6] = {0.05f, 0.0f, 0.05f, 3.95f, 9.0f, 3.95f};
      EXPECT_EQ(MeshCheck(run.data, run.range).rayCoverage(MeshCheck::downwardGrid(inside, 9, 9)), kNoFaults);
      EXPECT_EQ(r->plan.ceilingNormal.y, -1.0f);
    }
  }
}

// --- Bays ----------------------------------------------------------------

TEST_F(Vaults, BaysTaperToTheirCornersAndMeetAtTheCrown) {
  // A 4 x 2 bay springing 2 m above a floor at 0 under a 5 m ceiling.
  const float d = std::sqrt(5.0f);
  struct Case {
    const char* name;
    FamilyBuilder family;
    float crown;  // above the springing
  } cases[] = {
      {"barrel", &geometry::buildBarrelVaultBay, 1.0f},  // R from the smaller half extent
      {"gable", &geometry::buildGableVaultBay, 3.0f},    // the ceiling height
      {"ogive", &geometry::buildOgiveVaultBay, d},       // the half diagonal
  };
  for (const Case& c : cases) {
    for (const float margin : {0.0f, 0.2f}) {
      SCOPED_TRACE(std::string(c.name) + " margin " + std::to_string(margin));
      world::Room* r = room("box 0 0 0 4 5 2\n");
      ASSERT_NE(r, nullptr);
      r->plan.springAngle = kPi / 2.0f;
      VaultSpan s = span(0, 4, 0, 2, 2.0f, 7, 0xF, false, margin);
      const SurfaceRun run = piece(*r, c.family, s);
      ASSERT_TRUE(run.result);
      EXPECT_EQ(run.draws, 0u) << "no dirt cell";
      // Sum of (S - i + 1) over the entries of each of the eight patches.
      const int32_t steps = margin > 0.0f ? 8 : 7;
      int32_t perPatch = 0, trianglesPerPatch = 0;
      for (int32_t i = 0; i <= 7; ++i) perPatch += steps - i + 1;
      for (int32_t i = 0; i < 7; ++i) trianglesPerPatch += 2 * (steps - i) - 1;
      EXPECT_EQ(run.range.vertexCount, 8 * perPatch);
      EXPECT_EQ(run.range.triangleCount, 8 * trianglesPerPatch);
      expectSoundCeiling(run);
      const float hx = 2.0f - margin, hz = 1.0f - margin;
      const float crown = margin > 0.0f && c.family != &geometry::buildGableVaultBay
                              ? (c.family == &geometry::buildOgiveVaultBay ? std::sqrt(hx * hx + hz * hz) : hz)
                              : c.crown;
      EXPECT_NEAR(maxY(run), 2.0f + crown, 1e-4f);
      // Entry 0 of the first patch: the top of the -x side's arch, or of its gable.
      const render::LitVertex& top = vertex(run, 0);
      EXPECT_NEAR(top.z, 1.0f, 1e-5f);
      EXPECT_NEAR(top.y, 2.0f + crown, 1e-4f);
      // Its last vertex: the top of the rib over the centre.
      const render::LitVertex& centre = vertex(run, steps);
      EXPECT_NEAR(centre.x, 2.0f, 1e-5f);
      EXPECT_NEAR(centre.z, 1.0f, 1e-5f);
      EXPECT_NEAR(centre.y, 2.0f + crown, 1e-4f);
      // Rays from below, away from the margins, meet the bay once.
      const float inside[6] = {0.25f, 0.0f, 0.25f, 3.75f, 9.0f, 1.75f};
      EXPECT_EQ(MeshCheck(run.data, run.range).rayCoverage(MeshCheck::downwardGrid(inside, 11, 5)), kNoFaults);
    }
  }
}

TEST_F(Vaults, ABarrelBayClosedOnEverySideIsADome) {
  world::Room* r = room("box 0 0 0 4 5 4\n");
  ASSERT_NE(r, nullptr);
  r->plan.springAngle = kPi / 2.0f;
  VaultSpan s = span(0, 4, 0, 4, 2.0f, 7, 0xF);
  s.bayQuarters = kNoSides;
  const SurfaceRun run = piece(*r, &geometry::buildBarrelVaultBay, s);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.range.vertexCount, 8 * 36) << "two webs a side, each ending in the crown";
  expectSoundCeiling(run);
  EXPECT_NEAR(maxY(run), 4.0f, 1e-4f);
  // Entry 0 of side 0's first web: the spring point in the middle of the -x side.
  EXPECT_NEAR(vertex(run, 0).x, 0.0f, 1e-5f);
  EXPECT_NEAR(vertex(run, 0).y, 2.0f, 1e-5f);
  EXPECT_NEAR(vertex(run, 0).z, 2.0f, 1e-5f);
  const float inside[6] = {0.1f, 0.0f, 0.1f, 3.9f, 9.0f, 3.9f};
  EXPECT_EQ(MeshCheck(run.data, run.range).rayCoverage(MeshCheck::downwardGrid(inside, 9, 9)), kNoFaults);
  // The gable and ogive bays build nothing on a cleared side.
  for (const FamilyBuilder family : {&geometry::buildGableVaultBay, &geometry::buildOgiveVaultBay}) {
    const SurfaceRun none = piece(*r, family, s);
    EXPECT_TRUE(none.result);
    EXPECT_EQ(none.range, world::DrawRange{});
  }
}

// --- Forms ---------------------------------------------------------------

struct FormCase {
  const char* word;
  uint32_t flags;
};

TEST_F(Vaults, TheSingleFormCoversTheRoomOnceInOneBatch) {
  const FormCase words[] = {{"Barrel", geometry::kCeilingBarrel},
                            {"PartBarrel", geometry::kCeilingPartBarrel},
                            {"Ogive", geometry::kCeilingOgive},
                            {"Gable", geometry::kCeilingGable}};
  for (const char* box : {"box 0 0 0 10 5 4\n", "box 0 0 0 4 5 10\n"}) {
    for (const FormCase& c : words) {
      SCOPED_TRACE(std::string(c.word) + " " + box);
      world::Room* r = room(std::string(box) + "ceilingSpanAngle = 3 ;\n");
      ASSERT_NE(r, nullptr);
      r->plan.springAngle = c.flags == geometry::kCeilingPartBarrel ? kPi / 6.0f : kPi / 2.0f;
      r->plan.ceilingStyle = c.flags;
      const SurfaceRun run = runSurface(w, *r, &geometry::buildCeiling, world::kCeilingRange);
      ASSERT_TRUE(run.result);
      EXPECT_EQ(run.draws, 2u) << "one dirt cell a surface, none for the bay";
      // Two 3 m vaults (two panels, 8 steps) of two strips, and the bay's eight patches.
      EXPECT_EQ(run.range.vertexCount, 2 * 2 * 8 * 9 + 8 * 36);
      expectSoundCeiling(run);
      const float inside[6] = {0.1f, 0.0f, 0.1f, r->plan.box.max.x - 0.1f, 9.0f, r->plan.box.max.z - 0.1f};
      EXPECT_EQ(MeshCheck(run.data, run.range).rayCoverage(MeshCheck::downwardGrid(inside, 13, 13)), kNoFaults);
      // Built again from the same Terrain state, byte for byte the same.
      const SurfaceRun again = runSurface(w, *r, &geometry::buildCeiling, world::kCeilingRange);
      EXPECT_TRUE(geometry_testing::sameRangeBytes(run.data, run.range, again.data, again.range));
    }
  }
  EXPECT_EQ(w.logText().find("is not available"), std::string::npos);
}

TEST_F(Vaults, ASquareRoomsSingleFormIsItsBayAlone) {
  world::Room* r = room("box 0 0 0 6 5 6\nceilingSpanAngle = 3 ;\n");
  ASSERT_NE(r, nullptr);
  const SurfaceRun run = form(*r, &geometry::buildSingleVaultCeiling, geometry::kCeilingBarrel);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.range.vertexCount, 8 * 36) << "the zero-length vaults emit nothing";
  EXPECT_EQ(run.draws, 2u) << "but still draw their dirt cells";
  expectSoundCeiling(run);
}

TEST_F(Vaults, CrossAndMultiFormsBuildInsetBaysOnly) {
  struct Case {
    const char* box;
    FormCase form;
    int32_t bays;
  } cases[] = {
      {"box 0 0 0 10 5 4\n", {"CrossBarrel", geometry::kCeilingCrossBarrel}, 3},
      {"box 0 0 0 10 5 4\n", {"CrossOgive", geometry::kCeilingCrossOgive}, 3},
      {"box 0 0 0 4 5 10\n", {"CrossGable", geometry::kCeilingCrossGable}, 3},
      {"box 0 0 0 6 5 4\n", {"MultiBarrel", geometry::kCeilingMultiBarrel}, 6},
      {"box 0 0 0 6 5 4\n", {"MultiOgive", geometry::kCeilingMultiOgive}, 6},
      {"box 0 0 0 6 5 4\n", {"MultiGable", geometry::kCeilingMultiGable}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form.word) + " " + c.box);
    world::Room* r = room(std::string(c.box) + "ceilingSpanAngle = 3 ;\n");
    ASSERT_NE(r, nullptr);
    r->plan.ceilingStyle = c.form.flags;
    const SurfaceRun run = runSurface(w, *r, &geometry::buildCeiling, world::kCeilingRange);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.draws, 0u);
    // Six segments and a margin: S = 7, so entry i has 8 - i vertices, the last entry two.
    int32_t perPatch = 0;
    for (int32_t i = 0; i <= 6; ++i) perPatch += 7 - i + 1;
    EXPECT_EQ(run.range.vertexCount, c.bays * 8 * perPatch);
    expectSoundCeiling(run);
    // Rays from below through the middle of each bay's cells meet the ceiling once.
    const std::vector<VaultPiece> pieces =
        c.form.flags & 0x18080u ? geometry::crossVaultPieces(*r, 1.0f) : geometry::multiVaultPieces(*r);
    std::vector<geometry_testing::Ray> rays;
    for (const VaultPiece& p : pieces) {
      const float inset[6] = {p.span.x0 + 0.4f, 0.0f, p.span.z0 + 0.4f, p.span.x1 - 0.4f, 9.0f, p.span.z1 - 0.4f};
      const std::vector<geometry_testing::Ray> some = MeshCheck::downwardGrid(inset, 4, 4);
      rays.insert(rays.end(), some.begin(), some.end());
    }
    EXPECT_EQ(MeshCheck(run.data, run.range).rayCoverage(rays), kNoFaults);
  }
  EXPECT_EQ(w.logText().find("is not available"), std::string::npos);
}

TEST_F(Vaults, WithoutACeilingTextureOnlyTheSingleFormsSucceed) {
  const struct {
    geometry::SurfaceBuilderFunction builder;
    uint32_t flags;
    bool result;
  } cases[] = {{&geometry::buildSingleVaultCeiling, geometry::kCeilingOgive, true},
               {&geometry::buildTunnelCeiling, geometry::kCeilingTunnel, true},
               {&geometry::buildCrossVaultCeiling, geometry::kCeilingCrossOgive, false},
               {&geometry::buildMultiVaultCeiling, geometry::kCeilingMultiGable, false}};
  for (const auto& c : cases) {
    world::Room* r = room("box 0 0 0 10 5 4\nceilingSpanAngle = 3 ;\n");
    ASSERT_NE(r, nullptr);
    r->plan.ceilingTexture = render::kNoTexture;
    const SurfaceRun run = form(*r, c.builder, c.flags);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.range, world::DrawRange{}) << "nothing emitted";
    EXPECT_EQ(run.draws, 0u);
    if (!c.result) EXPECT_EQ(r->renderCacheId, -1) << "no slot acquired";
  }
}

TEST_F(Vaults, TheOgiveWinsOverTheGableInBothDispatchers) {
  world::Room* r = room("box 0 0 0 4 5 2\n");
  ASSERT_NE(r, nullptr);
  gSpan = span(0, 4, 0, 2, 2.0f, 7, 0xF);
  const auto bays = [](world::Room& room, const VaultSpan& s) {
    return geometry::buildVaultBays(room, geometry::kCeilingOgive | geometry::kCeilingGable, s);
  };
  const SurfaceRun bay = piece(*r, bays, gSpan);
  EXPECT_NEAR(maxY(bay), 2.0f + std::sqrt(5.0f), 1e-4f) << "the ogive bay's crown, not the gable's 5";
  const auto surfaces = [](world::Room& room, const VaultSpan& s) {
    return geometry::buildVaultSurface(room, geometry::kCeilingOgive | geometry::kCeilingGable, s);
  };
  const SurfaceRun surface = piece(*r, surfaces, span(0, 4, 0, 2, 2.0f, 7));
  EXPECT_NEAR(maxY(surface), 2.0f + 0.8660254f * 4.0f, 1e-4f);
  EXPECT_FALSE(geometry::buildVaultSurface(*r, geometry::kCeilingCrossOgive, gSpan)) << "no surface family";
  EXPECT_FALSE(geometry::buildVaultBays(*r, 0u, gSpan));
}

TEST_F(Vaults, TheTunnelSpringsItsBarrelFromTheRoomsProportions) {
  world::Room* r = room("box 0 0 0 10 3 4\n");
  ASSERT_NE(r, nullptr);
  r->plan.ceilingStyle = geometry::kCeilingTunnel;
  const SurfaceRun run = runSurface(w, *r, &geometry::buildCeiling, world::kCeilingRange);
  ASSERT_TRUE(run.result);
  EXPECT_FLOAT_EQ(r->plan.springAngle, 0.9272952f);
  EXPECT_EQ(run.range.vertexCount, 2 * 2 * 8 * 9 + 8 * 36);
  expectSoundCeiling(run);
  // r = 2 / sin 0.927 = 2.5 with its centre 1.5 below the springing at the floor: the crown 1 m up.
  EXPECT_NEAR(maxY(run), 1.0f, 1e-4f);
}

TEST_F(Vaults, BadInputBuildsNothingOrStaysFinite) {
  world::Room* r = room("box 0 0 0 10 3 4\n");
  ASSERT_NE(r, nullptr);
  // A tunnel of no width: no spring angle, no barrel.
  r->plan.box.max.z = 0.0f;
  SurfaceRun run = form(*r, &geometry::buildTunnelCeiling, geometry::kCeilingTunnel);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.range, world::DrawRange{});
  r->plan.box.max.z = 4.0f;
  for (const float angle : {0.0f, 1e-8f}) {
    r->plan.springAngle = angle;
    EXPECT_TRUE(piece(*r, &geometry::buildBarrelVault, span(0, 4, 0, 4, 1.0f, 7)).result);
    EXPECT_EQ(piece(*r, &geometry::buildBarrelVaultBay, span(0, 4, 0, 4, 1.0f, 7)).range, world::DrawRange{});
  }
  // Repeat sizes of 0 read as 1 m.
  r->plan.springAngle = kPi / 2.0f;
  render::TextureRecord* t = render::gTextureManager().textureAt(r->plan.ceilingTexture);
  t->metersU = 0.0f;
  t->metersV = -1.0f;
  const FamilyBuilder families[] = {&geometry::buildBarrelVault,   &geometry::buildGableVault,
                                    &geometry::buildOgiveVault,    &geometry::buildBarrelVaultBay,
                                    &geometry::buildGableVaultBay, &geometry::buildOgiveVaultBay};
  for (const FamilyBuilder family : families) {
    run = piece(*r, family, span(0, 4, 0, 4, 1.0f, 7, 0, false, 0.2f));
    EXPECT_TRUE(run.result);
    EXPECT_GT(run.range.vertexCount, 0);
    EXPECT_EQ(MeshCheck(run.data, run.range).finiteValues(), kNoFaults);
    // No writer: nothing, and false.
    VaultSpan none = span(0, 4, 0, 4, 1.0f, 7);
    EXPECT_FALSE(family(*r, none));
  }
  // Segments beyond the rows' 64 entries are held at 63.
  run = piece(*r, &geometry::buildOgiveVault, span(0, 4, 0, 4, 1.0f, 200));
  EXPECT_EQ(run.range.vertexCount, 2 * 64 * 9);
}

TEST_F(Vaults, TrimRibsFollowEveryArchAndDiagonalOfThePanelGrid) {
  // Nothing in the game calls the trim ribs; they are built here directly.
  world::Room* r = room("box 0 0 0 4 5 4\nceilingSpanAngle = 3 ;\n");
  ASSERT_NE(r, nullptr);
  world::RoomTrim& trim = r->plan.trims[world::kTrimVault - 1];
  EXPECT_TRUE(geometry::buildVaultTrimRibs(*r)) << "no trim, nothing to do";
  trim.sizes[0] = 0.2f;
  trim.sizes[1] = 0.1f;
  trim.profile = geometry::kTrimProfileRound;
  ASSERT_TRUE(geometry::setupRoomShapes(*r));
  ASSERT_GE(trim.pointCount, 2u);
  {
    geometry::RoomShapeMeshes meshes(*r);
    EXPECT_FALSE(geometry::buildVaultTrimRibs(*r)) << "no texture";
  }
  trim.texture = makeTexture({});
  w.releaseSlot(*r);
  {
    geometry::RoomShapeMeshes meshes(*r);
    ASSERT_TRUE(meshes.allOpen());
    EXPECT_TRUE(geometry::buildVaultTrimRibs(*r));
  }
  // 2 x 2 panels, eight arch halves and four diagonals each, six steps a sweep.
  EXPECT_EQ(trim.meshRange.vertexCount, static_cast<int32_t>(4 * 12 * 7 * trim.pointCount));
  const geometry_testing::SurfaceData data = w.surfaceData(*r, geometry::kSurfaceFirstTrim + world::kTrimVault - 1);
  const MeshCheck check(data, trim.meshRange);
  EXPECT_EQ(check.finiteValues(), kNoFaults);
  // The arches and ribs of a 2 m panel with 0.2 m columns reach 0.8 x sqrt 2 above the springing.
  EXPECT_NEAR(check.bounds().max[1], 3.0f + 0.8f * std::sqrt(2.0f) + 0.1f, 0.11f);
}

TEST(OgiveArches, MeetTheRibsAtTheHalfDiagonal) {
  const struct {
    float h, d, radius, angle;
  } cases[] = {{1.0f, std::sqrt(2.0f), 1.5f, 1.2309594f},
               {2.0f, std::sqrt(5.0f), 2.25f, 1.4594553f},
               {1.0f, std::sqrt(5.0f), 3.0f, 0.8410687f}};
  for (const auto& c : cases) {
    const geometry::OgiveArch a = geometry::ogiveArch(c.h, c.d);
    EXPECT_NEAR(a.radius, c.radius, 1e-5f);
    EXPECT_NEAR(a.angle, c.angle, 1e-5f);
    EXPECT_NEAR(a.radius * std::sin(a.angle), c.d, 1e-5f) << "the crown";
    EXPECT_NEAR(a.radius * (1.0f - std::cos(a.angle)), c.h, 1e-5f) << "over the middle of the side";
  }
}

TEST_F(Vaults, BayPatchesShadeTheWallEdgesOfClosedSidesOrOfATrim) {
  // Entry 1, step 0 of each patch lies on its wall profile, away from the crown and the springing corner.
  const int32_t perPatch = 36;
  const auto wallEdgeShaded = [&](const SurfaceRun& run, int32_t patch) {
    return vertex(run, patch * perPatch + 8).colour != 0xFFFFFFFFu;
  };
  struct Case {
    const char* name;
    FamilyBuilder family;
    float trim;
    uint32_t closed;
    bool shaded[4];  // by side, -x +z +x -z
  } cases[] = {
      {"gable without a trim", &geometry::buildGableVaultBay, -1.0f, 0x3, {true, false, true, false}},
      {"gable with a trim", &geometry::buildGableVaultBay, 0.5f, 0x0, {true, true, true, true}},
      {"ogive without a trim", &geometry::buildOgiveVaultBay, -1.0f, 0x4, {false, false, false, true}},
      {"ogive with a trim", &geometry::buildOgiveVaultBay, 0.5f, 0x0, {true, true, true, true}},
      {"barrel without a trim", &geometry::buildBarrelVaultBay, -1.0f, 0x8, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world::Room* r = room("box 0 0 0 4 5 4\n");
    ASSERT_NE(r, nullptr);
    r->plan.springAngle = kPi / 2.0f;
    r->plan.trims[world::kTrimVault - 1].sizes[0] = c.trim;
    render::TextureRecord* t = render::gTextureManager().textureAt(r->plan.ceilingTexture);
    std::fill(t->cornerShade, t->cornerShade + 4, 0.5f);
    const SurfaceRun run = piece(*r, c.family, span(0, 4, 0, 4, 2.0f, 7, c.closed));
    ASSERT_TRUE(run.result);
    for (int32_t side = 0; side < 4; ++side) {
      EXPECT_EQ(wallEdgeShaded(run, 2 * side), c.shaded[side]) << "side " << side;
      EXPECT_EQ(wallEdgeShaded(run, 2 * side + 1), c.shaded[side]) << "side " << side;
    }
    // The springing corner is always shaded, the crown line too but for the barrel.
    EXPECT_NE(vertex(run, perPatch - 1).colour, 0xFFFFFFFFu);
    if (c.family == &geometry::buildOgiveVaultBay) {
      // The ogive's arches stand 0.8 x the trim inside their walls.
      EXPECT_NEAR(vertex(run, 0).x, c.trim > 0.0f ? 0.4f : 0.0f, 1e-5f);
    }
  }
}

TEST_F(Vaults, TheSurfacesShadeTheEndsTheirClosedSidesName) {
  // Row A of each strip is step 0, row B the last step (8): entries 3 of each.
  const struct {
    bool alongX;
    uint32_t closed;
    bool shaded[4];  // strip 1 row A, row B, strip 2 row A, row B
  } cases[] = {{false, 0x4, {true, false, false, true}},
               {true, 0x2, {true, false, false, true}},
               {false, 0x8, {false, true, true, false}},
               {true, 0x3, {true, true, true, true}}};
  for (const auto& c : cases) {
    world::Room* r = room("box 0 0 0 4 5 4\n");
    ASSERT_NE(r, nullptr);
    r->plan.springAngle = kPi / 2.0f;
    const SurfaceRun run = piece(*r, &geometry::buildOgiveVault, span(0, 4, 0, 4, 2.0f, 7, c.closed, c.alongX));
    ASSERT_TRUE(run.result);
    const int32_t strip = 8 * 9;
    const int32_t at[4] = {3 * 9, 3 * 9 + 8, strip + 3 * 9, strip + 3 * 9 + 8};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(vertex(run, at[k]).colour != 0xFFFFFFFFu, c.shaded[k]) << "closed " << c.closed << " end " << k;
    }
  }
}

TEST_F(Vaults, WithoutAWriterAFormBuildsNothingAndFails) {
  world::Room* r = room("box 0 0 0 10 5 4\nceilingSpanAngle = 3 ;\n");
  ASSERT_NE(r, nullptr);
  w.releaseSlot(*r);
  render::RendererBase* renderer = render::gRenderer;
  render::gRenderer = nullptr;  // no slot and no writer to be had
  const geometry::SurfaceBuilderFunction forms[] = {&geometry::buildSingleVaultCeiling,
                                                    &geometry::buildCrossVaultCeiling,
                                                    &geometry::buildMultiVaultCeiling, &geometry::buildTunnelCeiling};
  for (const geometry::SurfaceBuilderFunction f : forms) {
    EXPECT_FALSE(f(*r, geometry::kCeilingBarrel | geometry::kCeilingCrossBarrel | geometry::kCeilingMultiBarrel));
    EXPECT_EQ(r->drawRanges[world::kCeilingRange], world::DrawRange{});
  }
  render::gRenderer = renderer;
}

}  // namespace

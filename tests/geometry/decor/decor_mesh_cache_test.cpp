// The shared decoration meshes: keys, references, ordered removal, growth
// and clearing, over a renderer that makes real (recorded) meshes.
#include "geometry/decor/decor_mesh_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/decor/decor_test_world.h"

namespace {

using geometry::acquireDecorMesh;
using geometry::gDecorMeshCache;
using geometry::releaseDecorMesh;

// Meshes acquired here are not released one by one, because the world's destructor clears the
// whole cache.
struct DecorMeshCacheTest : testing::Test {
  geometry_testing::DecorWorld world;
  // The defaults make one complete key, so a test names only the fields it varies. The result of
  // acquireDecorMesh, true when an existing mesh was found, goes out through shared.
  int32_t acquire(float a, float b = 3.0f, float c = 0.0f, uint32_t vertices = 240, uint32_t indices = 720,
                  int32_t style = 0, int32_t texture = 7, bool* shared = nullptr) {
    int32_t id = -1;
    const bool hit = acquireDecorMesh(&id, vertices, indices, a, b, c, style, texture);
    if (shared) *shared = hit;
    return id;
  }
};

TEST_F(DecorMeshCacheTest, EqualKeysShareOneMeshAndAnyKeyFieldTellsMeshesApart) {
  bool shared = true;
  const int32_t first = acquire(1.0f, 3.0f, 0.0f, 240, 720, 0, 7, &shared);
  EXPECT_FALSE(shared);
  ASSERT_GE(first, 0);
  EXPECT_EQ(acquire(1.0f, 3.0f, 0.0f, 240, 720, 0, 7, &shared), first);
  EXPECT_TRUE(shared);
  ASSERT_EQ(gDecorMeshCache().count, 1u);
  EXPECT_EQ(gDecorMeshCache().records[0].references, 2u);

  // The size tolerance lies between two of these rows: a difference of 1e-7 in size C still
  // matches, one of about 1e-6 in size A does not. A NaN size fails each comparison, so it gets a
  // mesh of its own.
  struct Case {
    const char* what;
    float a, b, c;
    uint32_t vertices, indices;
    int32_t style, texture;
    bool shares;
  } cases[] = {
      {"size A below epsilon", 1.0f + 5e-8f, 3.0f, 0.0f, 240, 720, 0, 7, true},
      {"size C below epsilon", 1.0f, 3.0f, 1e-7f, 240, 720, 0, 7, true},
      {"size A by 1e-6", 1.0f + 1e-6f, 3.0f, 0.0f, 240, 720, 0, 7, false},
      {"size B", 1.0f, 3.5f, 0.0f, 240, 720, 0, 7, false},
      {"NaN never matches", 1.0f, std::nanf(""), 0.0f, 240, 720, 0, 7, false},
      {"vertex capacity", 1.0f, 3.0f, 0.0f, 68, 720, 0, 7, false},
      {"index capacity", 1.0f, 3.0f, 0.0f, 240, 408, 0, 7, false},
      {"style", 1.0f, 3.0f, 0.0f, 240, 720, 2, 7, false},
      {"texture", 1.0f, 3.0f, 0.0f, 240, 720, 0, 8, false},
  };
  for (const Case& k : cases) {
    const int32_t id = acquire(k.a, k.b, k.c, k.vertices, k.indices, k.style, k.texture, &shared);
    EXPECT_EQ(shared, k.shares) << k.what;
    EXPECT_EQ(id == first, k.shares) << k.what;
  }
}

TEST_F(DecorMeshCacheTest, ReleasesCountDownAndTheLastRemovesInOrderAndFreesTheMesh) {
  // The second acquire of 2.0 finds b again, so the table holds three records and the middle one
  // has two references.
  const int32_t a = acquire(1.0f), b = acquire(2.0f), c = acquire(3.0f);
  int32_t holder = acquire(2.0f);
  ASSERT_EQ(holder, b);
  const uint32_t meshes = world.renderMeshes();

  releaseDecorMesh(&holder);
  EXPECT_EQ(holder, -1) << "the caller's id goes even while references remain";
  ASSERT_EQ(gDecorMeshCache().count, 3u);
  EXPECT_EQ(gDecorMeshCache().records[1].references, 1u);
  EXPECT_EQ(world.renderMeshes(), meshes);

  // The release above reset holder to -1, so the id is put back to give up the remaining
  // reference.
  holder = b;
  releaseDecorMesh(&holder);
  ASSERT_EQ(gDecorMeshCache().count, 2u);
  // The record behind the removed one moves down a place, so c is now at index 1 and the order a,
  // c is kept.
  EXPECT_EQ(gDecorMeshCache().records[0].meshId, a);
  EXPECT_EQ(gDecorMeshCache().records[1].meshId, c);
  EXPECT_EQ(world.renderMeshes(), meshes - 1) << "the renderer mesh goes with the last reference";

  // An id that matches no record is left as it was and is not set to -1.
  int32_t unknown = 999;
  releaseDecorMesh(&unknown);
  EXPECT_EQ(unknown, 999);
  EXPECT_EQ(gDecorMeshCache().count, 2u);
}

TEST_F(DecorMeshCacheTest, TheSeventeenthMeshGrowsTheTableKeepingTheFirstSixteen) {
  int32_t ids[17];
  for (int i = 0; i < 16; ++i) ids[i] = acquire(1.0f + static_cast<float>(i));
  // An acquire that hits takes no new slot, so the table is still full at 16 and has not grown.
  acquire(1.0f);  // a second reference to the first
  EXPECT_EQ(gDecorMeshCache().capacity, 16u);
  ids[16] = acquire(100.0f);
  // The table grows by a fixed step of 16, so 16 becomes 32. Ids and reference counts must both
  // survive the move.
  EXPECT_EQ(gDecorMeshCache().capacity, 32u);
  ASSERT_EQ(gDecorMeshCache().count, 17u);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(gDecorMeshCache().records[i].meshId, ids[i]);
    EXPECT_EQ(gDecorMeshCache().records[i].references, i == 0 ? 2u : 1u);
  }
}

TEST_F(DecorMeshCacheTest, ClearingForgetsEveryKey) {
  const int32_t before = acquire(1.0f);
  geometry::clearDecorMeshCache();
  EXPECT_EQ(gDecorMeshCache().count, 0u);
  EXPECT_EQ(gDecorMeshCache().capacity, 0u);
  // The step stays at 16 although the capacity drops to 0, and the next acquire has to grow the
  // table from nothing.
  EXPECT_EQ(gDecorMeshCache().growthStep, 16u);
  bool shared = true;
  const int32_t after = acquire(1.0f, 3.0f, 0.0f, 240, 720, 0, 7, &shared);
  EXPECT_FALSE(shared);
  EXPECT_NE(after, before);
}

}  // namespace

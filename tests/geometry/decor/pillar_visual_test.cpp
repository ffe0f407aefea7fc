// The pillar visual: its names, builder table, column records and texture
// references, its draws and boxes, and the extent bounds it shares.
#include "geometry/decor/pillar_visual.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "geometry/decor/decor_builders.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "platform/system/utf8.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/geometry/decor/decor_test_world.h"
#include "world/population/columns.h"

namespace {

using geometry::PillarVisual;
using geometry_testing::DecorWorld;

// The members build on each other in this order: the record in square needs the handle in stone,
// which needs the world. The square column is record 0 of the room.
struct PillarVisualTest : testing::Test {
  DecorWorld world;
  render::TextureHandle stone = world.texture(2.0f, 2.0f);
  int32_t square = world.column(1.0f, 3.0f, 0.0f, geometry::kColumnSquare, stone);
};

TEST_F(PillarVisualTest, NamesChooseTheShapeWithoutRegardToCase) {
  // The names pillar and crossbeam must match in full, so "pillars" is refused. For a rug the
  // first three letters decide, so "rUGged" passes and "ru" does not.
  struct Case {
    const char16_t* name;
    bool accepted;
    int32_t shape;
  } cases[] = {
      {u"pillar", true, 0}, {u"PiLLaR", true, 0}, {u"crossbeam", true, 1}, {u"CROSSBEAM", true, 1},
      {u"rug", true, 2},    {u"Rug_a", true, 2},  {u"rUGged", true, 2},    {u"pillars", false, -1},
      {u"ru", false, -1},   {u"beam", false, -1},
  };
  for (const Case& k : cases) {
    auto v = world.visual(k.name, square);
    EXPECT_EQ(v != nullptr, k.accepted) << platform::utf16ToUtf8(k.name);
    if (v) EXPECT_EQ(v->shape, k.shape) << platform::utf16ToUtf8(k.name);
  }
  // An empty name is accepted and only clears the built flag.
  auto v = world.visual(u"pillar", square);
  ASSERT_TRUE(v->loadVisual(true));
  // The room and column arguments are not looked at for an empty name, and the shape stays as the
  // earlier call set it.
  EXPECT_TRUE(v->initVisual(u"", 0, 0));
  EXPECT_FALSE(v->built);
  EXPECT_EQ(v->shape, 0);
}

TEST_F(PillarVisualTest, TheBuilderTableFollowsShapeAndStyle) {
  using geometry::decorBuilderFor;
  // A pillar has a builder for each of the styles 0 to 3. A beam is round for style 1 and square
  // for 0, 2 and 3. A rug ignores the style altogether, and other shapes or styles yield null.
  struct Case {
    int32_t shape, style;
    geometry::DecorBuilder builder;
  } cases[] = {
      {0, 0, geometry::buildSquareColumn},
      {0, 1, geometry::buildRoundColumn},
      {0, 2, geometry::buildCrossColumn},
      {0, 3, geometry::buildOctagonalColumn},
      {0, 4, nullptr},
      {0, -1, nullptr},
      {1, 0, geometry::buildSquareColumn},
      {1, 1, geometry::buildRoundColumn},
      {1, 2, geometry::buildSquareColumn},
      {1, 3, geometry::buildSquareColumn},
      {1, 5, nullptr},
      {2, 0, geometry::buildRug},
      {2, 99, geometry::buildRug},
      {3, 0, nullptr},
      {-1, 0, nullptr},
  };
  for (const Case& k : cases) EXPECT_EQ(decorBuilderFor(k.shape, k.style), k.builder) << k.shape << "," << k.style;
}

TEST_F(PillarVisualTest, PillarsReadTheirRecordAndHoldOneTextureReference) {
  const int32_t round = world.column(0.6f, 4.0f, 0.0f, geometry::kColumnRound, stone);
  render::TextureRecord* record = render::textureAt(stone);
  // Other holders may already have references to the texture, so the checks compare with this
  // count and not with fixed numbers.
  const uint32_t before = record->references;
  {
    // The visual lives only in this inner block, so its deleter has run by the time the counts are
    // checked below.
    auto v = world.visual(u"pillar", round);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ((std::vector<float>{v->sizeA, v->sizeB, v->sizeC}), (std::vector<float>{0.6f, 4.0f, 0.0f}));
    EXPECT_EQ(v->style, geometry::kColumnRound);
    EXPECT_EQ(v->texture, stone);
    EXPECT_EQ(record->references, before + 1);
    ASSERT_TRUE(v->loadVisual(true));
  }
  EXPECT_EQ(record->references, before) << "given back with the visual";
  EXPECT_EQ(geometry::gDecorMeshCache().count, 0u) << "and its mesh";

  // No such record, or no such room: refused.
  EXPECT_EQ(world.visual(u"pillar", 7), nullptr);
  // The world's helper passes its own room id, so a visual for the absent room 999 is made by
  // hand. Without a PillarPtr it must also be deleted by hand.
  auto* v = new PillarVisual;
  EXPECT_FALSE(v->initVisual(u"crossbeam", 999, 0));
  v->deleteVisual(1);
}

TEST_F(PillarVisualTest, ARugAcquiresTheTextureNamedAfterIt) {
  // Index -1 names no column record, which a rug does not need. Its texture name is the visual's
  // name with ".tex" added.
  auto v = world.visual(u"rug_a", -1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->style, geometry::kDecorRugStyle);
  render::TextureRecord* record = render::textureAt(v->texture);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(platform::utf16ToUtf8(record->name), "rug_a.tex");
}

TEST(ExtentBounds, CoverEveryBoxAndAnEmptyListStaysInverted) {
  // An empty list keeps its minimum at FLT_MAX and its maximum at -FLT_MAX, so the first box added
  // replaces both. The centre is set to 0 and not computed from those extremes.
  render::ExtentBoxList list;
  render::updateExtentBounds(list);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.overallMin[i], FLT_MAX);
    EXPECT_EQ(list.overallMax[i], -FLT_MAX);
    EXPECT_EQ(list.centre[i], 0.0f);
  }
  const float p[3] = {0, 0, 0}, q[3] = {1, 1, 1}, r[3] = {-1, 2, 0}, s[3] = {0, 3, 5};
  render::appendExtentBoxFromCorners(list, p, q, 0);
  render::appendExtentBoxFromCorners(list, r, s, 0);
  render::updateExtentBounds(list);
  EXPECT_EQ((std::vector<float>(list.overallMin, list.overallMin + 3)), (std::vector<float>{-1, 0, 0}));
  EXPECT_EQ((std::vector<float>(list.overallMax, list.overallMax + 3)), (std::vector<float>{1, 3, 5}));
  // The centre is the middle of the joint box and not an average of the two boxes: (-1 + 1) / 2 =
  // 0, (0 + 3) / 2 = 1.5 and (0 + 5) / 2 = 2.5.
  EXPECT_EQ((std::vector<float>(list.centre, list.centre + 3)), (std::vector<float>{0, 1.5f, 2.5f}));
}

TEST_F(PillarVisualTest, ExtentQueriesBuildFirstAndAnswerTheLocalBox) {
  auto v = world.visual(u"pillar", square);
  // Nothing has loaded the visual yet, so this query has to build it before there is a box to
  // return.
  render::ExtentBoxList* boxes = v->visualExtentBoxes();
  EXPECT_TRUE(v->built);
  ASSERT_EQ(boxes->count, 1u);
  EXPECT_EQ(boxes->items[0].max[1], 1.5f);
  EXPECT_EQ(boxes->overallMin[0], -0.5f);
  render::ExtentBoxList mine;
  // With no transform given, the caller's list receives the box in local coordinates.
  v->collectVisualExtentBoxes(&mine, nullptr, nullptr);
  ASSERT_EQ(mine.count, 1u);
  EXPECT_EQ(mine.items[0].min[2], -0.5f);
}

TEST_F(PillarVisualTest, ADrawLeavesOneWorldBoxAndTheDrawStateRestored) {
  auto v = world.visual(u"pillar", square);
  // The translation sits in the last four values, so this moves by (10, 20, 30). The local box
  // from (-0.5, -1.5, -0.5) to (0.5, 1.5, 0.5) becomes (9.5, 18.5, 29.5) to (10.5, 21.5, 30.5).
  const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const float colour[4] = {1, 1, 1, 1};
  render::ExtentBoxList boxes;
  const float junk[3] = {-9, -9, -9}, junk2[3] = {9, 9, 9};
  // Two leftover boxes show that a successful draw replaces the list's contents. If it appended,
  // the count would be 3.
  render::appendExtentBoxFromCorners(boxes, junk, junk2, 0);
  render::appendExtentBoxFromCorners(boxes, junk, junk2, 0);
  ASSERT_TRUE(v->drawVisual(move, &boxes, nullptr, colour, colour, 0, nullptr, -1, 0, 0, false));
  // The draw mode is shared renderer state. It is 5 while the mesh is drawn and must be back at -1
  // afterwards, or later draws would run in the wrong mode.
  EXPECT_EQ(render::gRenderer->drawKind, -1);
  ASSERT_EQ(boxes.count, 1u);
  EXPECT_EQ((std::vector<float>(boxes.items[0].min, boxes.items[0].min + 3)), (std::vector<float>{9.5f, 18.5f, 29.5f}));
  EXPECT_EQ((std::vector<float>(boxes.overallMax, boxes.overallMax + 3)), (std::vector<float>{10.5f, 21.5f, 30.5f}));
  EXPECT_EQ(boxes.centre[1], 20.0f);
  EXPECT_EQ(world.renderer().boundKinds, (std::vector<int32_t>{5})) << "drawn in the room geometry's mode";
  EXPECT_EQ(world.renderer().boundTextures, (std::vector<render::TextureHandle>{stone}));
  // Any override but -1 is drawn in place of the visual's texture.
  ASSERT_TRUE(v->drawVisual(move, &boxes, nullptr, colour, colour, 0, nullptr, 42, 0, 0, false));
  EXPECT_EQ(world.renderer().boundTextures.back(), 42);

  // The renderer refuses a mesh that is gone: false, state restored, list untouched.
  v->meshId = -1;
  EXPECT_FALSE(v->drawVisual(move, &boxes, nullptr, colour, colour, 0, nullptr, -1, 0, 0, false));
  EXPECT_EQ(render::gRenderer->drawKind, -1);
  EXPECT_EQ(boxes.count, 1u);
  EXPECT_EQ(boxes.items[0].min[0], 9.5f);
}

TEST_F(PillarVisualTest, AFailedBuildIsLoggedOnceAndNotRetried) {
  // At 1 mm the octagon is too thin to build, yet the visual itself is created, so the failure
  // first shows in the draw.
  auto v = world.visual(u"pillar", world.column(0.001f, 3.0f, 0.0f, geometry::kColumnOctagonal, stone));
  ASSERT_NE(v, nullptr);
  const float colour[4] = {1, 1, 1, 1};
  render::ExtentBoxList boxes;
  // Taken before the first frame, so it also shows that the size is rejected before any tint is
  // drawn. A draw on each frame would shift the random sequence for everything built later.
  const uint32_t draws = geometry_testing::terrainDrawCount();
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_FALSE(v->drawVisual(nullptr, &boxes, nullptr, colour, colour, 0, nullptr, -1, 0, 0, false));
  EXPECT_EQ(render::gRenderer->drawKind, -1);
  EXPECT_EQ(geometry_testing::terrainDrawCount(), draws) << "no random draws frame after frame";
  const std::string log = world.w.logText();
  size_t lines = 0;
  // Searching on from at + 1 moves past the match just found, so each logged line is counted once.
  for (size_t at = log.find("could not be built"); at != std::string::npos; at = log.find("could not be built", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_EQ(boxes.count, 0u);
}

TEST_F(PillarVisualTest, TheBoundingBoxShowsInRedWhenAsked) {
  auto v = world.visual(u"pillar", square);
  const float colour[4] = {1, 1, 1, 1};
  render::ExtentBoxList boxes;
  core::gConfig().setConfigInt(cfg::kShowBoundingBox, 1);
  // Lifts the column by 2 m, so its world box runs from -1.5 + 2 = 0.5 to 1.5 + 2 = 3.5 in height.
  const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
  EXPECT_TRUE(v->drawVisual(lift, &boxes, nullptr, colour, colour, 0, nullptr, -1, 0, 0, false));
  // The configuration is shared by the whole process, so the setting goes back before anything
  // else runs. The draw after it must add no second box.
  core::gConfig().resetConfigToDefault(cfg::kShowBoundingBox);
  EXPECT_TRUE(v->drawVisual(lift, &boxes, nullptr, colour, colour, 0, nullptr, -1, 0, 0, false));
  EXPECT_EQ(world.renderer().boxes,
            (std::vector<std::vector<float>>{{-0.5f, 0.5f, -0.5f, 0.5f, 3.5f, 0.5f, 1, 0, 0, 1}}))
      << "the world box, once, in red";
}

}  // namespace

// A column's unit measures itself by the column it stands for: once its
// pillar visual is built, its radius and height are those of the column's
// box, not of the small box the engine visual has before it is built.
#include <gtest/gtest.h>

#include "geometry/decor/pillar_visual.h"
#include "render/visual_manager.h"
#include "tests/geometry/decor/decor_test_world.h"
#include "units/unit.h"
#include "world/population/columns.h"

namespace {

using geometry_testing::DecorWorld;

TEST(PillarUnitBounds, AColumnsUnitTakesItsRadiusAndHeightFromTheColumnsBox) {
  DecorWorld world;
  const render::TextureHandle stone = world.texture(2.0f, 2.0f);
  struct Case {
    float width, length;
  };
  for (const Case& c : {Case{1.0f, 3.0f}, Case{0.6f, 5.0f}}) {
    SCOPED_TRACE(c.length);
    const int32_t record = world.column(c.width, c.length, 0.0f, geometry::kColumnSquare, stone);
    geometry_testing::PillarPtr visual = world.visual(u"pillar", record);
    ASSERT_NE(visual, nullptr);
    render::VisualRef ref{visual.get()};
    units::Unit pillar(1, 40, -1);
    pillar.animation.visual = &ref;
    ASSERT_TRUE(pillar.ensureUnitVisual());
    EXPECT_NEAR(pillar.motion.height, c.length, 1e-4f);
    EXPECT_NEAR(pillar.motion.radius, 0.5f * c.width, 1e-4f);
    pillar.animation.visual = nullptr;
  }
}

}  // namespace

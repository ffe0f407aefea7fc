// What the unit table tells the world of a unit's shape: the box a unit
// can be stood on, and the heights and box the placement editor uses.
#include <gtest/gtest.h>

#include "tests/units/unit_world.h"
#include "units/unit_table.h"
#include "world/seams/world_units.h"

namespace {

// Installs the unit table's answers behind world::worldUnits(), so the tests ask through the
// world's interface while the data comes from real units.
class TableUnitShapes : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    UnitWorld::SetUp();
    units::installTableWorldUnits();
  }
  void TearDown() override {
    // The world's hook is removed before the base fixture takes the units away.
    world::setWorldUnits(nullptr);
    UnitWorld::TearDown();
  }
  units::Unit& block() {
    units::Unit& u = unit(make(units_testing::typeOfKind(40)));
    u.bounds.mainLocalBox = {{-1.0f, 0.0f, -2.0f}, {1.0f, 0.5f, 2.0f}};
    // Row 3 of the matrix holds the translation. It is written directly, so the unit stands at (4,
    // 0.25, 6) while its box stays in local coordinates, 2 by 0.5 by 4.
    u.worldMatrix.m[3][0] = 4.0f;
    u.worldMatrix.m[3][1] = 0.25f;
    u.worldMatrix.m[3][2] = 6.0f;
    u.motion.height = 0.5f;
    u.motion.halfHeight = 0.25f;
    return u;
  }
};

TEST_F(TableUnitShapes, OnlyALargeUnitThatCanBeStoodOnOffersItsBox) {
  units::Unit& u = block();
  struct Case {
    uint8_t large, standOn;
    bool offered;
  };
  // All four combinations are tried on the same unit; either flag alone is not enough.
  for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}}) {
    u.large = c.large;
    u.standOn = c.standOn;
    core::BoundingBox box{};
    core::Matrix toRoom{};
    ASSERT_EQ(world::worldUnits().standOnBox(u, box, toRoom), c.offered) << int(c.large) << int(c.standOn);
    // When no box is offered, the two outputs are not checked.
    if (!c.offered) continue;
    EXPECT_EQ(box.max.z, 2.0f);
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(toRoom.m[3][0], 4.0f);
    EXPECT_EQ(toRoom.m[3][1], 0.25f);
    EXPECT_EQ(toRoom.m[3][2], 6.0f);
    // The box comes back in local space, so the matrix has to carry the unit's rotation and scale
    // as well as its position.
    EXPECT_EQ(toRoom.m[0][0], u.worldMatrix.m[0][0]);
  }
}

TEST_F(TableUnitShapes, TheShapeIsTheUnitsTypeHeightsAndLocalBox) {
  const units::Unit& u = block();
  // The answer is gathered from different parts of the unit: the type id, the heights in motion
  // and the local box in bounds.
  const world::WorldUnits::Shape shape = world::worldUnits().shapeOf(u);
  EXPECT_EQ(shape.unitTypeId, units_testing::typeOfKind(40));
  EXPECT_EQ(shape.height, 0.5f);
  EXPECT_EQ(shape.halfHeight, 0.25f);
  EXPECT_EQ(shape.localBox.max.x, 1.0f);
  EXPECT_EQ(shape.localBox.min.z, -2.0f);
}

}  // namespace

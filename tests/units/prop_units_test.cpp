// Props: the mass their box gives them, and a torch put out that fades and
// then shows neither light nor fire.
#include <gtest/gtest.h>

#include "tests/units/stats_world.h"
#include "units/prop_units.h"
#include "units/unit_seams.h"

namespace {

using namespace units;

constexpr int32_t kFurnitureKind = 49;
constexpr int32_t kTorchType = 242;
constexpr int32_t kBarrelType = 250;

// Puts props through creation and then steps them frame by frame. The tests read the light block
// back from the prop, so fading and darkness are judged by what the unit reports.
class PropUnits : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    addType(kTorchType, kFurnitureKind);
    addType(kBarrelType, kFurnitureKind);
  }
  PropUnit& place(int32_t id, int32_t type) {
    auto* unit = new PropUnit(id, kFurnitureKind, type);
    gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    CreationRecord record;
    record.spawn.unitTypeId = type;
    unit->initUnit(record);
    // Red, green and blue differ, so a scaled colour can be told from a replaced one.
    const core::Color4 warm{1.0f, 0.5f, 0.25f, 1.0f};
    unit->lighting.lightBlocks[0] = warm;
    unit->lighting.lightBlocks[1] = warm;
    return *unit;
  }
  static void tick(PropUnit& prop, int n) {
    for (int i = 0; i < n; ++i) prop.updateUnit();
  }
};

TEST_F(PropUnits, MassComesFromTheBox) {
  const struct {
    core::BoundingBox box;
    bool dummy;
    float mass;
  } cases[] = {
      {{{0, 0, 0}, {1, 2, 1}}, false, 5200.0f},           // 1 x 1 x 2
      {{{-1, 0, -0.5f}, {1, 0, 0.5f}}, false, 20800.0f},  // flat
      {{{0, 0, 0}, {0, 0, 0}}, true, 1e6f},               // a dummy with no box
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(propMass(c.box, c.dummy), c.mass);
}

TEST_F(PropUnits, ATorchPutOutFadesOverFiveSecondsThenGoesDark) {
  PropUnit& torch = place(1, kTorchType);
  EXPECT_TRUE(torch.hasAttachedEffects());
  EXPECT_FLOAT_EQ(torch.unitLightBlock().g, 0.5f) << "burning: the normal block";

  extinguishTorch(torch);
  EXPECT_EQ(torch.torchState, 1);
  // Halfway through the fade each channel is halved: red 1.0 gives 0.5 and green 0.5 gives 0.25.
  tick(torch, 25);  // 2.5 s at 0.1 s a frame
  EXPECT_NEAR(torch.unitLightBlock().r, 0.5f, 1e-4f);
  EXPECT_NEAR(torch.unitLightBlock().g, 0.25f, 1e-4f);
  extinguishTorch(torch);
  EXPECT_NEAR(torch.burnOutTimer, 2.5f, 1e-4f) << "a second put-out does not restart the fade";

  // 25 + 26 frames make 5.1 s, one frame past the end, so rounding in the summed steps cannot
  // leave the fade unfinished.
  tick(torch, 26);
  EXPECT_EQ(torch.torchState, 2);
  const core::Color4& dark = torch.unitLightBlock();
  EXPECT_EQ(dark.r + dark.g + dark.b + dark.a, 0.0f);
  extinguishTorch(torch);
  EXPECT_EQ(torch.torchState, 2) << "out for good";
}

TEST_F(PropUnits, OnlyTorchesGoOut) {
  PropUnit& barrel = place(2, kBarrelType);
  EXPECT_FALSE(barrel.hasAttachedEffects());
  extinguishTorch(barrel);
  // 6 s is longer than a whole fade, so a barrel that had started one would be dark by now.
  tick(barrel, 60);
  EXPECT_EQ(barrel.torchState, 0);
  EXPECT_FLOAT_EQ(barrel.unitLightBlock().r, 1.0f);
}

}  // namespace

// Traps, projectiles, blasts and exploding units: which effect each makes,
// where and when it draws it, and the burst that releases an ettin.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/extent_box.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "tests/units/stats_world.h"
#include "tests/units/support/combat_client.h"
#include "units/unit_client_slots.h"
#include "units/unit_kinds.h"

namespace {

using namespace units;

// A particle system that keeps the heights it was drawn at.
struct DrawnEffect : render::InertVisual {
  // Registers as a particle system, the kind whose maker the fixture replaces, so an effect
  // created by a unit is one of these.
  DrawnEffect() : InertVisual(render::kParticleSystem) {}
  bool updateVisual(const float* m, int32_t) override {
    // Element 13 of a row-major 4x4 matrix is its y translation. One entry is added per draw, so
    // the length of the list is also the number of draws.
    heights.push_back(m[13]);
    return true;
  }
  std::vector<float> heights;
};
DrawnEffect* gLastEffect = nullptr;
render::Visual* makeDrawnEffect() { return gLastEffect = new DrawnEffect; }

// Stands in for the real renderer and records each billboard, so size, place and order can be
// checked without a device.
struct BillboardRenderer : render::D3D9Renderer {
  struct Board {
    render::TextureHandle texture;
    float position[3];
    float height;
    float halfWidth;
    float alpha;
    uint32_t rgb;
  };
  bool drawBillboard(render::TextureHandle texture, const float* p, float height, float halfWidth, float alpha,
                     uint32_t rgb) override {
    // The position arrives as a pointer, so its three values are copied; the caller's array need
    // not outlive the call.
    boards.push_back({texture, {p[0], p[1], p[2]}, height, halfWidth, alpha, rgb});
    return true;
  }
  std::vector<Board> boards;
};

// Lets a test switch the effect pass on and off between two draws of the same unit.
struct PassServices : units_testing::StatsServices {
  bool pass = false;
  bool effectPass() const override { return pass; }
};

// Replaces the services, client, renderer and particle maker with recording ones, so what a unit
// draws or asks for can be read back. Units are made with place(), which runs their real
// initialisation, and are then drawn or updated directly.
class HazardUnits : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    units::setUnitServices(&pass_);
    units::setUnitClientSlots(&client_);
    core::gCallTrace = &trace_;
    // Set before any unit is placed, because a trap creates its particles while it is being
    // initialised.
    render::gVisualManager().setVisualMaker(render::kParticleSystem, makeDrawnEffect);
    render::gRenderer = &renderer_;
    for (int32_t type : {201, 202, 203, 204, 205}) addType(type, kTrapKind);
  }
  // These globals point at members of the fixture, so they are cleared before those members are
  // destroyed. The base world is taken down last.
  void TearDown() override {
    render::gRenderer = nullptr;
    render::gVisualManager().setVisualMaker(render::kParticleSystem, nullptr);
    core::gCallTrace = nullptr;
    units::setUnitClientSlots(nullptr);
    StatsWorld::TearDown();
  }
  template <typename T>
  T& place(int32_t id, int32_t kind, int32_t type) {
    auto* unit = new T(id, kind, type);
    // The table takes the new unit before it is initialised. The reference returned is good until
    // the table is cleared.
    gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    CreationRecord record;
    record.spawn.unitTypeId = type;
    record.spawn.roomIndex = 0;
    record.spawn.position = {1.0f, 2.0f, 3.0f};
    unit->initUnit(record);
    return *unit;
  }
  // An effect instance is matched to the manager's record by their shared visual, and the record
  // holds the file name. A null effect, or one with no record, gives "none".
  static std::string effectName(const EffectInstance* e) {
    for (uint32_t i = 0; e && i < render::gVisualManager().effectInstances.count; ++i) {
      const render::EffectInstanceRecord* r = render::gVisualManager().effectInstances.items[i];
      if (r->visual == e->visual) return platform::utf16ToUtf8(r->name);
    }
    return "none";
  }

  PassServices pass_;
  units_testing::CombatClient client_;
  BillboardRenderer renderer_;
  std::vector<std::string> trace_;
};

TEST_F(HazardUnits, EachTrapTypeTakesItsParticleFile) {
  // Types 204 and 205 have no particle file of their own and use the fire one, like 201.
  const struct {
    int32_t type;
    const char* file;
  } cases[] = {{201, "fireTrap.prt"},
               {202, "coldTrap.prt"},
               {203, "lightningTrap.prt"},
               {204, "fireTrap.prt"},
               {205, "fireTrap.prt"}};
  int32_t id = 1;
  for (const auto& c : cases) {
    TrapUnit& trap = place<TrapUnit>(id++, kTrapKind, c.type);
    // Stops here if no effect was made, since the name check would then only report "none".
    ASSERT_NE(trap.particles, nullptr);
    EXPECT_EQ(effectName(trap.particles), c.file) << c.type;
  }
}

TEST_F(HazardUnits, ATrapDrawsItsFlameTwiceInTheEffectPassOnly) {
  const struct {
    int32_t type;
    float upper;
  } cases[] = {{201, 0.65f}, {203, 1.65f}};
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TrapUnit& trap = place<TrapUnit>(id++, kTrapKind, c.type);
    // The cast holds because the fixture's maker is the one that creates particle systems here.
    auto* flame = static_cast<DrawnEffect*>(trap.particles->visual);
    render::InertVisual model(render::kMeshVisual);
    render::ExtentBox body{{0, 0, 0}, {1, 1, 1}, 3};
    // The box marked 24 is the one the flame comes from. It is second in the list, hence the index
    // 1 expected in flameBox.
    render::ExtentBox nozzle{{0, 0.5f, 0}, {1, 0.9f, 1}, 24};
    render::appendExtentBox(*model.visualExtentBoxes(), body);
    render::appendExtentBox(*model.visualExtentBoxes(), nozzle);
    // The reference and model live on the stack of this loop pass, so the trap's pointer to them
    // is cleared at the end of it.
    render::VisualRef ref{&model, false};
    trap.animation.visual = &ref;
    trap.motion.halfHeight = 0.5f;
    trap.worldMatrix.m[3][1] = 2.0f;

    trap.drawUnit(nullptr, -1);
    EXPECT_TRUE(flame->heights.empty()) << "outside the effect pass";
    pass_.pass = true;
    trap.drawUnit(nullptr, -1);
    ASSERT_EQ(flame->heights.size(), 2u);
    // The lower flame sits at the box's centre, (0.5 + 0.9) / 2 = 0.7, raised by 0.03, lowered by
    // the half height and moved to the world height: 2.23.
    EXPECT_FLOAT_EQ(flame->heights[0], 0.7f + 0.03f - 0.5f + 2.0f);
    // The upper flame depends on the type and not on the box: 2.65 for type 201 and 3.65 for 203.
    EXPECT_FLOAT_EQ(flame->heights[1], 2.0f + c.upper);
    EXPECT_EQ(trap.flameBox, 1);
    pass_.pass = false;
    trap.animation.visual = nullptr;
  }
}

TEST_F(HazardUnits, ATrapWithoutAFlameBoxDrawsNothingAndADeadOneDropsItsEffect) {
  TrapUnit& trap = place<TrapUnit>(1, kTrapKind, 201);
  auto* flame = static_cast<DrawnEffect*>(trap.particles->visual);
  render::InertVisual model(render::kMeshVisual);
  render::appendExtentBox(*model.visualExtentBoxes(), render::ExtentBox{{0, 0, 0}, {1, 1, 1}, 3});
  render::VisualRef ref{&model, false};
  trap.animation.visual = &ref;
  pass_.pass = true;
  trap.drawUnit(nullptr, -1);
  trap.drawUnit(nullptr, -1);
  EXPECT_TRUE(flame->heights.empty());
  // -2 records that the search found no such box, which differs from a valid index and keeps the
  // second draw from searching again.
  EXPECT_EQ(trap.flameBox, -2) << "looked up once";

  const uint32_t live = render::gVisualManager().effectInstances.count;
  trap.lifeState = kLifeDead;
  // Drawing is also where a dead trap gives up its particles. The effect must not be used through
  // the flame pointer after this.
  trap.drawUnit(nullptr, -1);
  EXPECT_EQ(trap.particles, nullptr);
  EXPECT_EQ(render::gVisualManager().effectInstances.count, live - 1) << "back to the visual manager";
  trap.animation.visual = nullptr;
}

TEST_F(HazardUnits, HalosAndFlaresDrawOnlyInTheEffectPass) {
  addType(128, 46);
  addType(129, 46);
  addType(285, 51);
  ProjectileUnit& fireball = place<ProjectileUnit>(1, 46, 128);
  ProjectileUnit& arrow = place<ProjectileUnit>(2, 46, 129);
  BlastUnit& blast = place<BlastUnit>(3, 51, 285);
  for (Unit* u : {static_cast<Unit*>(&fireball), static_cast<Unit*>(&blast)}) {
    ASSERT_EQ(u->bounds.worldBoxes.count, 1u);
    *u->bounds.worldBoxes.items[0] = {{0.0f, 2.0f, 0.0f}, {1.0f, 4.0f, 1.0f}};
  }
  // Stand-in handles: no texture file is read in this test.
  fireball.halo = 7;
  // The arrow gets a handle too, so that its missing billboard is decided by its type and not by a
  // missing texture.
  arrow.halo = 7;
  blast.flare = 8;
  for (Unit* u : {static_cast<Unit*>(&fireball), static_cast<Unit*>(&arrow), static_cast<Unit*>(&blast)})
    u->drawUnit(nullptr, -1);
  EXPECT_TRUE(renderer_.boards.empty()) << "outside the effect pass";

  pass_.pass = true;
  for (Unit* u : {static_cast<Unit*>(&fireball), static_cast<Unit*>(&arrow), static_cast<Unit*>(&blast)})
    u->drawUnit(nullptr, -1);
  ASSERT_EQ(renderer_.boards.size(), 2u) << "only type 128 has a halo";
  const BillboardRenderer::Board& halo = renderer_.boards[0];
  EXPECT_EQ(halo.texture, 7);
  // The world box runs from y 2 to 4, so its centre is 3 and the halo is drawn at 2.7. The flare
  // below uses the centre unchanged.
  EXPECT_FLOAT_EQ(halo.position[1], 2.0f + 1.0f - 0.3f) << "the box centre lowered by 0.3";
  EXPECT_FLOAT_EQ(halo.height, 0.6f);
  EXPECT_FLOAT_EQ(halo.halfWidth, 0.3f);
  EXPECT_EQ(halo.rgb, 0xFFFFFFu);
  const BillboardRenderer::Board& flare = renderer_.boards[1];
  EXPECT_EQ(flare.texture, 8);
  EXPECT_FLOAT_EQ(flare.position[1], 3.0f);
  EXPECT_FLOAT_EQ(flare.height, 1.5f);
  EXPECT_FLOAT_EQ(flare.halfWidth, 0.75f);

  renderer_.boards.clear();
  fireball.lifeState = kLifeDead;
  fireball.drawUnit(nullptr, -1);
  EXPECT_TRUE(renderer_.boards.empty()) << "a dead projectile draws nothing";
  // The made-up handles are taken back before the units are destroyed, so none of them still holds
  // a texture that was never loaded.
  fireball.halo = arrow.halo = blast.flare = render::kNoTexture;
}

TEST_F(HazardUnits, TheLocalPlayerNearbySetsOffOneBurstAndOneEttin) {
  addType(299, 54);
  addType(206, kMonsterKind);
  const struct {
    const char* name;
    float distance;
    bool player;
    bool triggers;
  } cases[] = {{"the player at 3.9", 3.9f, true, true},
               {"the player at 4.0", 4.0f, true, false},
               {"a monster beside it", 1.0f, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The client keeps what it recorded, so the lists are emptied for each case; the counts below
    // refer to one case alone.
    client_.creations.clear();
    client_.commands.clear();
    ExplodeUnit& casket = place<ExplodeUnit>(1, 54, 299);
    casket.spawn.position = {0.0f, 0.0f, 0.0f};
    // Five ticks of 0.1 s at four times the speed would reach 2.0, so a length of 1.0 shows the
    // animation time being held at its end.
    casket.animation.duration = 1.0f;
    casket.current.level = 5;
    Unit& near = make(2, c.player ? kPlayerKind : kMonsterKind);
    // 0.6 and 0.8 form a unit vector, so the horizontal distance is exactly c.distance. The 7 in
    // height would put every case out of range if it counted.
    near.spawn.position = {c.distance * 0.6f, 7.0f, c.distance * 0.8f};  // height does not count
    // In the monster case there is no local player at all, so a unit standing close by is not
    // enough to set off the burst.
    pass_.player = c.player ? 2 : -1;
    pass_.delta = 0.1f;
    // Several ticks with the player still in range show that the trigger fires once and not on
    // each update.
    for (int tick = 0; tick < 5; ++tick) casket.updateUnit();
    EXPECT_EQ(casket.triggered != 0, c.triggers);
    if (c.triggers) {
      ASSERT_EQ(client_.creations.size(), 1u) << "one ettin over several ticks";
      const UnitSpawnRecord& ettin = client_.creations[0].spawn;
      EXPECT_EQ(ettin.unitTypeId, 206);
      // The released unit takes its level from the casket, which was set to 5 above.
      EXPECT_EQ(ettin.level, 5);
      EXPECT_EQ(client_.creations[0].extension.reason, 8);
      EXPECT_EQ(casket.flags.collides, 0);
      EXPECT_FLOAT_EQ(casket.animationTime, 1.0f) << "four times 0.5 s of ticks, held at the length";
      const auto released = std::count_if(client_.commands.begin(), client_.commands.end(),
                                          [](const auto& m) { return m.type == units::kMsgDeleteUnit && m.b == 1; });
      EXPECT_EQ(released, 1) << "the casket asks once to be released";
    } else {
      EXPECT_TRUE(client_.creations.empty());
      EXPECT_FLOAT_EQ(casket.animationTime, 0.0f);
    }
    // The next case uses ids 1 and 2 again, so both units go now.
    gUnitTable().clearUnitTable();
  }
}

}  // namespace

// Shrines, pools and the identify shrine: when they cast, when they refuse
// and with which text, their recharge, and where their particles draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/id_array.h"
#include "render/particle_system.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "tests/units/stats_world.h"
#include "units/object_activation.h"
#include "units/shrine_units.h"
#include "units/skill_cast_seams.h"

namespace {

using namespace units;

constexpr int32_t kShrineKind = 41;
constexpr int32_t kIdentifyKind = 42;
constexpr int32_t kPoolKind = 43;
constexpr int32_t kForgeKind = 44;

// Counts the casts the seams are asked to send, by spell.
struct CastSeams : SkillCastSeams {
  int32_t sendItemSkillUse(int32_t caster, int32_t, int32_t, int32_t, int32_t, int32_t skill, int32_t,
                           const core::Vector3&, const core::Vector3&, int32_t target) override {
    // Only the three values the tests compare are kept. Nothing is applied to the target, so a
    // cast changes none of the user's pools here.
    casts.push_back({caster, skill, target});
    return 1;
  }
  struct Cast {
    int32_t caster, skill, target;
  };
  std::vector<Cast> casts;
};

// A particle system emitting 10 a second that keeps the matrices'
// translations it was drawn at.
struct DrawnEffect : render::ParticleSystem {
  // The arguments are ignored and success is reported, so no effect file is needed. The rate must
  // not be zero, because the tests tell a ready shrine from a spent one by an intensity above
  // zero.
  bool initVisual(const char16_t*, int32_t, int32_t) override {
    settings.particlesPerSecond = settings.particlesPerSecondCopy = 10.0f;
    return true;
  }
  bool loadVisual(bool) override { return true; }
  bool updateVisual(const float* m, int32_t) override {
    // Elements 12 to 14 are the translation row of the 4 by 4 matrix, the same cells as m[3][0] to
    // m[3][2] that the drawing test fills in.
    at.push_back({m[12], m[13], m[14]});
    return true;
  }
  std::vector<core::Vector3> at;
};
render::Visual* makeDrawnEffect() { return new DrawnEffect; }

struct PassServices : units_testing::StatsServices {
  // Starts outside the effect pass; the drawing test switches it between two draws of the same
  // unit.
  bool pass = false;
  bool effectPass() const override { return pass; }
};

// Sets up one wounded-or-full user and places shrines that already target it. Uses go out through
// the cast seams and the texts through the services, so a test reads seams_ and services_ to see
// what a use did, and the unit itself for its charges and timer.
class ShrineUnits : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    setUnitServices(&services_);
    setSkillCastSeams(&seams_);
    // Must be in place before a shrine is placed, since the drawing test casts each shrine's
    // visual to DrawnEffect without checking it.
    render::gVisualManager().setVisualMaker(render::kParticleSystem, makeDrawnEffect);
    addType(219, kShrineKind).spell[0] = 137;
    addType(229, kIdentifyKind).spell[0] = 146;
    // Pool types 215 to 218 get spells 133 to 136 in order, so type 217 casts 135.
    for (int32_t type = 215; type <= 218; ++type) addType(type, kPoolKind).spell[0] = 133 + (type - 215);
    addType(226, kForgeKind);
    user_ = new Unit(50, kPlayerKind, kWarrior);
    gUnitTable().storeUnit(50, user_);
    // The three maxima differ, so a pool that compared against the wrong one would show it in the
    // refusal test.
    UnitCurrentStats& s = user_->current;
    s.health = s.healthMax = 100.0f;
    s.stamina = s.staminaMax = 50.0f;
    s.mana = s.manaMax = 40.0f;
  }
  // The maker and the seams are global. The seams point into this fixture, so they are unset
  // before it is destroyed.
  void TearDown() override {
    render::gVisualManager().setVisualMaker(render::kParticleSystem, nullptr);
    setSkillCastSeams(nullptr);
    StatsWorld::TearDown();
  }
  template <typename T>
  T& place(int32_t id, int32_t kind, int32_t type) {
    auto* unit = new T(id, kind, type);
    gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    CreationRecord record;
    record.spawn.unitTypeId = type;
    // The creation record names only the type. The target is written afterwards, straight into the
    // unit, and a test may overwrite it to make the use fail.
    unit->initUnit(record);
    unit->spawn.targetUnitId = user_->unitId;
    return *unit;
  }
  static void tick(Unit& unit, int n) {
    for (int i = 0; i < n; ++i) unit.updateUnit();
  }

  // Hides the base fixture's member of the same name, which is why SetUp has to install this one
  // itself.
  PassServices services_;
  CastSeams seams_;
  Unit* user_ = nullptr;
};

TEST_F(ShrineUnits, AFreshShrineIsReadyAfterItsFirstUpdateAndThenRecharges) {
  auto& shrine = place<ShrineUnit>(1, kShrineKind, 219);
  useShrine(shrine);
  EXPECT_TRUE(seams_.casts.empty()) << "the timer starts at 0, not below it";
  // One frame takes the timer from 0 to below it, which is what makes the shrine ready.
  tick(shrine, 1);
  EXPECT_GT(shrine.particles->intensity(), 0.0f) << "ready: emitting";
  useShrine(shrine);
  ASSERT_EQ(seams_.casts.size(), 1u);
  EXPECT_EQ(seams_.casts[0].skill, 137);
  EXPECT_EQ(seams_.casts[0].caster, 1);
  EXPECT_EQ(seams_.casts[0].target, 50);
  // The use itself restarts the timer. One frame later it is still far above 0, so the next use is
  // refused and the particles stop.
  EXPECT_FLOAT_EQ(shrine.rechargeTimer, 300.0f);
  tick(shrine, 1);
  EXPECT_EQ(shrine.particles->intensity(), 0.0f) << "recharging: no particles";
  useShrine(shrine);
  EXPECT_EQ(seams_.casts.size(), 1u);
}

TEST_F(ShrineUnits, ThePlayerUsingAShrineCastsItsBuffOnThePlayer) {
  auto& shrine = place<ShrineUnit>(1, kShrineKind, 219);
  tick(shrine, 1);
  // Activation is given only the shrine's id, so the user has to be known as the player for the
  // buff to find its target.
  services_.player = user_->unitId;
  units::activateObject(1);
  ASSERT_EQ(seams_.casts.size(), 1u) << "activation reaches the shrine's own use";
  EXPECT_EQ(seams_.casts[0].skill, 137);
  EXPECT_EQ(seams_.casts[0].target, user_->unitId);
}

// A pool counts as full slightly below its maximum: 99.5 of 100 health is refused while 99.0 is
// healed. Each pool looks only at its own stats, so the mana pool refuses at 39.8 of 40 although
// health and stamina are at 10. Type 218 refuses only when health and stamina are both full, and
// ignores mana.
TEST_F(ShrineUnits, PoolsRefuseAFullPoolWithTheirText) {
  const struct {
    int32_t type;
    float health, stamina, mana;
    const char* text;
    bool used;
  } cases[] = {
      {215, 99.5f, 50.0f, 40.0f, "Your health is already full", false},
      {215, 99.0f, 50.0f, 40.0f, "You are fully healed!", true},
      {216, 10.0f, 10.0f, 39.8f, "Your mana is already full", false},
      {216, 100.0f, 50.0f, 20.0f, "You are filled with magical power!", true},
      {217, 100.0f, 49.9f, 40.0f, "Your stamina is already full", false},
      {217, 100.0f, 25.0f, 40.0f, "You are invigorated!", true},
      {218, 100.0f, 50.0f, 0.0f, "Your health and stamina are already full", false},
      {218, 100.0f, 20.0f, 40.0f, "You are rejuvenated!", true},
      {218, 50.0f, 50.0f, 40.0f, "You are rejuvenated!", true},
  };
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new id for each case gives a fresh pool with 3 charges, while the user is shared and has
    // its stats rewritten. Unlike a shrine, a pool can be used before its first update.
    auto& pool = place<PoolUnit>(id++, kPoolKind, c.type);
    user_->current.health = c.health;
    user_->current.stamina = c.stamina;
    user_->current.mana = c.mana;
    services_.messages.clear();
    seams_.casts.clear();
    usePool(pool);
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0], c.text);
    EXPECT_EQ(pool.charges, c.used ? 2 : 3);
    ASSERT_EQ(seams_.casts.size(), c.used ? 1u : 0u);
    if (c.used) EXPECT_EQ(seams_.casts[0].skill, 133 + (c.type - 215));
  }
}

TEST_F(ShrineUnits, AnEmptyPoolGetsOneChargeBackAfterFiveMinutes) {
  auto& pool = place<PoolUnit>(1, kPoolKind, 215);
  user_->current.health = 10.0f;
  tick(pool, 1);  // the fresh timer rolls over to 300 s
  // The fourth use finds no charge and casts nothing. Health stays at 10 throughout because the
  // seams only record, so the pool never refuses for being full.
  for (int i = 0; i < 4; ++i) usePool(pool);
  EXPECT_EQ(pool.charges, 0);
  EXPECT_EQ(seams_.casts.size(), 3u);
  // The particles and their lift are checked after an update that sees the charges at 0.
  tick(pool, 1);
  EXPECT_EQ(pool.particles->intensity(), 0.0f);
  EXPECT_EQ(pool.particleLift, 0.0f);
  // 0.1 s has gone since the timer was at 300. With 29 steps of 10 s that makes 290.1 s, leaving
  // 9.9 s, and the thirtieth step crosses the end and returns one charge, not all three.
  services_.delta = 10.0f;
  tick(pool, 29);  // 290.1 s gone
  EXPECT_EQ(pool.charges, 0);
  tick(pool, 1);
  EXPECT_EQ(pool.charges, 1);
  EXPECT_GT(pool.particles->intensity(), 0.0f);
  EXPECT_FLOAT_EQ(pool.particleLift, 0.5f);
}

TEST_F(ShrineUnits, TheIdentifyShrineWorksOnce) {
  Unit* ring = new Unit(60, kRing, 300 + kRing);
  gUnitTable().storeUnit(60, ring);
  // The container holds ids, so the ring must be in the unit table as well to be found.
  core::appendToIdArray(user_->containers[12], 60);
  auto& shrine = place<SingleShotShrineUnit>(1, kIdentifyKind, 229);
  useIdentifyShrine(shrine);
  EXPECT_TRUE(ring->spawn.identified);
  // Cleared by hand, so that a second identification would be visible.
  ring->spawn.identified = 0;
  useIdentifyShrine(shrine);
  EXPECT_FALSE(ring->spawn.identified) << "spent";
  // Comparing the whole list also proves that the spent shrine adds no text of its own.
  EXPECT_EQ(services_.messages, std::vector<std::string>{"Your items have been identified"});
  EXPECT_EQ(shrine.particles->intensity(), 0.0f);
}

TEST_F(ShrineUnits, WithoutATargetNothingIsUsed) {
  auto& pool = place<PoolUnit>(1, kPoolKind, 215);
  auto& shrine = place<ShrineUnit>(2, kShrineKind, 219);
  auto& identify = place<SingleShotShrineUnit>(3, kIdentifyKind, 229);
  tick(shrine, 1);
  // No unit has id 77. The shrine has been made ready and health is lowered below, so the missing
  // target is the only thing left to stop each use.
  for (Unit* u : std::initializer_list<Unit*>{&pool, &shrine, &identify}) u->spawn.targetUnitId = 77;
  user_->current.health = 10.0f;
  usePool(pool);
  useShrine(shrine);
  useIdentifyShrine(identify);
  EXPECT_EQ(pool.charges, 3);
  EXPECT_LT(shrine.rechargeTimer, 0.0f);
  EXPECT_TRUE(identify.charged);
  EXPECT_TRUE(seams_.casts.empty());
  EXPECT_TRUE(services_.messages.empty());
}

TEST_F(ShrineUnits, ParticlesDrawInTheEffectPassOnlyAtTheirOffsets) {
  auto& shrine = place<ShrineUnit>(1, kShrineKind, 219);
  auto& identify = place<SingleShotShrineUnit>(2, kIdentifyKind, 229);
  auto& pool = place<PoolUnit>(3, kPoolKind, 215);
  auto& forge = place<ForgeUnit>(4, kForgeKind, 226);
  // The pool's height offset is this field, not a constant: 2.0 + 1.5 gives the expected 3.5.
  pool.particleLift = 1.5f;
  const struct {
    Unit* unit;
    EffectInstance* particles;
    core::Vector3 at;
  } cases[] = {{&shrine, shrine.particles, {1.0f, 4.5f, 3.0f}},
               {&identify, identify.particles, {1.0f, 1.7f, 3.0f}},
               {&pool, pool.particles, {1.0f, 3.5f, 3.0f}},
               {&forge, forge.particles, {0.7f, 0.9f, 2.7f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit->className());
    ASSERT_NE(c.particles, nullptr);
    // Written directly and followed by no update, so the matrix is exactly this when drawn.
    c.unit->worldMatrix.m[3][0] = 1.0f;
    c.unit->worldMatrix.m[3][1] = 2.0f;
    c.unit->worldMatrix.m[3][2] = 3.0f;
    auto* drawn = static_cast<DrawnEffect*>(c.particles->visual);
    // Drawing outside the pass first shows that it records nothing; the single entry afterwards
    // then belongs to the second draw.
    services_.pass = false;
    c.unit->drawUnit(nullptr, -1);
    EXPECT_TRUE(drawn->at.empty());
    services_.pass = true;
    c.unit->drawUnit(nullptr, -1);
    ASSERT_EQ(drawn->at.size(), 1u);
    EXPECT_NEAR(drawn->at[0].x, c.at.x, 1e-5f);
    EXPECT_NEAR(drawn->at[0].y, c.at.y, 1e-5f);
    EXPECT_NEAR(drawn->at[0].z, c.at.z, 1e-5f);
  }
}

}  // namespace

// The player's animation: the attack timed to its delay, the walk cycle by
// the ground speed, the hit frame held over a monster, the death pose held.
#include <gtest/gtest.h>

#include "tests/units/fake_visual.h"
#include "tests/units/unit_world.h"
#include "units/player_animation.h"
#include "units/unit.h"

namespace {

using units_testing::typeOfKind;

const int32_t kPlayer = typeOfKind(35);
const int32_t kMonster = typeOfKind(39);

// Animation slots of a player without a weapon: action - 1.
constexpr int32_t kIdleSlot = 0;
constexpr int32_t kWalkSlot = 1;
// Action 4, which attacking() plays, is slot 3.
constexpr int32_t kAttackSlot = 3;
constexpr int32_t kDeathSlot = 4;

struct AnimationServices : units_testing::RecordingServices {
  float step = 0.05f;
  int32_t hovered = -1;
  float tickStep() const override { return step; }
  int32_t unitUnderCursor() const override { return hovered; }
};

class PlayerAnimation : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    UnitWorld::SetUp();
    // Installed after the base SetUp, so these services are the ones in force.
    units::setUnitServices(&services_);
    visual_.addAnimation(kIdleSlot, 2.0f);
    visual_.addAnimation(kWalkSlot, 0.5f);  // a rate of 2.0
    visual_.addAnimation(kAttackSlot, 1.5f);
    // The third event, called e3 below. The expected rates and the held frame are worked out from
    // its time of 0.25.
    visual_.addEvent(kAttackSlot, 3, 0.25f);
    visual_.addAnimation(kDeathSlot, 1.0f);
  }
  void TearDown() override {
    // The visual is a member of the fixture, not the unit's own, so it is detached before the base
    // tears the units down. A test that made no player has nothing to detach.
    if (player_) player_->animation.visual = nullptr;
    UnitWorld::TearDown();
  }
  units::Unit& player() {
    player_ = &unit(make(kPlayer));
    visual_.attachTo(*player_);
    player_->motion.contactNormal = {0.0f, 1.0f, 0.0f};
    return *player_;
  }
  // The attack playing from the given time with the attack timer running.
  void attacking(units::Unit& u, float delay, float from) {
    u.current.attackDelay = delay;
    // Nine tenths of the delay are left, so the swing has just begun. At a delay of 1.0 that is
    // 0.9, still before the hit frame's hold can start.
    u.ai.attackTimer = delay * 0.9f;
    u.playUnitAnimation(4, false);
    // Set after the start, because a newly started animation begins at 0.
    u.setAnimationTime(from, false);
  }

  AnimationServices services_;
  units_testing::FakeVisual visual_;
  units::Unit* player_ = nullptr;
};

TEST_F(PlayerAnimation, TheAttackIsStretchedToItsDelayButNeverSlowed) {
  // Length 1.5 with e3 = 0.25: (1.5 - 0.25) / delay, at least 1.0.
  const struct {
    // A delay of 3.0 would give 0.417 and is raised to 1.0; 0.5 gives 2.5. The tiny last delay
    // must give 1.0, not the huge rate a plain division would.
    float delay;
    float rate;
  } cases[] = {{1.0f, 1.25f}, {3.0f, 1.0f}, {0.5f, 2.5f}, {1.0e-8f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    units::Unit& u = player();
    attacking(u, c.delay, 0.3f);
    units::updatePlayerAnimation(u);
    EXPECT_EQ(u.animation.animation, kAttackSlot);
    // For a delay of 1.0 this is 0.3 + 1.25 x 0.05 = 0.3625.
    EXPECT_NEAR(u.animation.time, 0.3f + c.rate * 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(u.ai.idleAnimTimer, 0.0f);
  }
}

TEST_F(PlayerAnimation, TheLastFrameOfAFinishedAttackIsHeld) {
  units::Unit& u = player();
  // Starts right at the end: one more tick at 1.25 would carry the time to 1.5625.
  attacking(u, 1.0f, 1.5f);
  units::updatePlayerAnimation(u);
  EXPECT_FLOAT_EQ(u.animation.time, 1.5f);
}

TEST_F(PlayerAnimation, TheWindUpIsStretchedOverTheDelayUpToTheThirdEvent) {
  units::Unit& u = player();
  attacking(u, 2.0f, 0.1f);
  // During the wind-up the whole length is spread over the delay, 1.5 / 2.0 = 0.75, so here a rate
  // below 1.0 is allowed. The time goes from 0.1 to 0.1375.
  u.strike.swing = 1;
  units::updatePlayerAnimation(u);
  EXPECT_NEAR(u.animation.time, 0.1f + 1.5f * 0.05f / 2.0f, 1e-5f);
  // The limit is 0.25 - 0.03 = 0.22, so at 0.23 the time stands still until the blow.
  u.setAnimationTime(0.23f, false);  // past e3 - 0.03
  units::updatePlayerAnimation(u);
  EXPECT_FLOAT_EQ(u.animation.time, 0.23f);
}

TEST_F(PlayerAnimation, ABlowOverAMonsterHoldsTheHitFrameAndHurriesTheTimer) {
  units::Unit& u = player();
  const int32_t monster = make(kMonster);
  services_.hovered = monster;
  // Delay 1.0, rate 1.25: A = 1 - (0.465 - 0.25) / 1.25 = 0.828, B = 1 - 0.35 / 1.25 = 0.72.
  attacking(u, 1.0f, 0.4f);
  u.strike.landed = 1;
  u.ai.attackTimer = 0.8f;  // between B and A: the hit frame is held
  units::updatePlayerAnimation(u);
  // The time jumps from 0.4 straight to the hit frame, where a normal tick would have given
  // 0.4625.
  EXPECT_FLOAT_EQ(u.animation.time, 0.465f);
  // This call takes one tick of 0.05 off the timer by itself. In the cases below, outside the
  // hold, it leaves the timer alone.
  EXPECT_NEAR(u.ai.attackTimer, 0.75f, 1e-6f) << "from A on the timer runs down twice as fast";

  u.ai.attackTimer = 0.9f;  // before A: the swing plays on
  u.setAnimationTime(0.3f, false);
  units::updatePlayerAnimation(u);
  EXPECT_NEAR(u.animation.time, 0.3f + 1.25f * 0.05f, 1e-5f);
  EXPECT_FLOAT_EQ(u.ai.attackTimer, 0.9f);

  services_.hovered = -1;  // no monster under the cursor: no pause
  // The same timer value that caused the hold above, so only the missing monster makes the
  // difference.
  u.ai.attackTimer = 0.8f;
  u.setAnimationTime(0.5f, false);
  units::updatePlayerAnimation(u);
  EXPECT_NEAR(u.animation.time, 0.5f + 1.25f * 0.05f, 1e-5f);
  EXPECT_FLOAT_EQ(u.ai.attackTimer, 0.8f);
}

TEST_F(PlayerAnimation, TheWalkCycleFollowsTheGroundSpeed) {
  const struct {
    const char* name;
    // Only the speed along the ground counts: falling at 5.0 still shows the idle animation, and
    // so does creeping at 0.15.
    core::Vector3 velocity;
    int32_t mode;
    int32_t slot;
    float advance;  // per second of the tick
  } cases[] = {
      {"afoot at 2.4, rate 2.0", {2.4f, 0.0f, 0.0f}, 0, kWalkSlot, 1.44f},
      {"flying at 4.0", {0.0f, 0.0f, 4.0f}, 3, kWalkSlot, 2.0f / 2.0f * 0.8f},
      {"at 0.15: standing", {0.15f, 0.0f, 0.0f}, 0, kIdleSlot, 1.0f},
      {"falling straight down", {0.0f, -5.0f, 0.0f}, 0, kIdleSlot, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::Unit& u = player();
    u.spawn.velocity = c.velocity;
    u.motion.contactType = c.mode;
    // Starts above zero so that the reset by walking can be seen.
    u.ai.idleAnimTimer = 3.0f;
    units::updatePlayerAnimation(u);  // starts the animation at 0
    units::updatePlayerAnimation(u);
    EXPECT_EQ(u.animation.animation, c.slot);
    // The first call already advances by a tick, so two calls give two steps: afoot 2 x 1.44 x
    // 0.05 = 0.144.
    EXPECT_NEAR(u.animation.time, 2.0f * c.advance * 0.05f, 1e-5f);
    if (c.slot == kWalkSlot) EXPECT_FLOAT_EQ(u.ai.idleAnimTimer, 0.0f);
  }
}

TEST_F(PlayerAnimation, TheDeathPoseStopsShortOfTheEndAndStays) {
  units::Unit& u = player();
  u.lifeState = units::kLifeDead;
  // Forty ticks make 2.0 seconds, twice the animation's length, so the time has long reached its
  // stop at 0.95.
  for (int i = 0; i < 40; ++i) units::updatePlayerAnimation(u);
  EXPECT_EQ(u.animation.animation, kDeathSlot);
  EXPECT_FLOAT_EQ(u.animation.time, 0.95f);
  units::updatePlayerAnimation(u);
  EXPECT_FLOAT_EQ(u.animation.time, 0.95f);
}

}  // namespace

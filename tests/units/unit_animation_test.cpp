// The animation state: which animation an action plays, the clock, and the
// events an animation raises as it plays and loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/call_trace.h"
#include "tests/units/fake_visual.h"
#include "tests/units/unit_world.h"
#include "units/unit.h"

namespace {

using units_testing::typeOfKind;

// Drives a unit's animation state through a fake visual and reads back the state fields and the
// call trace. A test that plays something adds animations and events to the visual, attaches it
// with withVisual, starts an action with playUnitAnimation and then moves the clock with
// advanceAnimation or setAnimationTime. Raised events are seen as playUnitAudible lines in the
// trace, which the sounds helper counts. The visual belongs to the fixture while the units belong
// to the world, so each attached unit has to let go of it before the world is torn down.
const int32_t kMonster = typeOfKind(39);
const int32_t kPlayer = typeOfKind(35);

class UnitAnimation : public units_testing::UnitWorld {
 protected:
  // Writes through every pointer in attached_, so a unit given a visual has to stay alive until
  // the test ends.
  void TearDown() override {
    for (units::Unit* u : attached_) u->animation.visual = nullptr;  // the visual goes before the units
    units_testing::UnitWorld::TearDown();
  }
  units::Unit& withVisual(int32_t type) {
    units::Unit& u = unit(make(type));
    visual_.attachTo(u);
    attached_.push_back(&u);
    // Cleared last, so that calls traced while the unit was made and attached do not count towards
    // the test.
    trace_.clear();
    return u;
  }
  // Gives the player an item of the kind in the container.
  void hold(units::Unit& player, int32_t kind, uint32_t container) {
    // Puts the id straight into the container array. The stance cases use container 6 for the
    // weapon and 5 for the off hand.
    core::appendToIdArray(player.containers[container], make(typeOfKind(kind)));
  }
  // How often the unit played the sound slot.
  size_t sounds(const units::Unit& u, int32_t slot) const {
    const std::string call = "playUnitAudible " + std::to_string(u.unitId) + " " + std::to_string(slot) + " 0";
    // Compares whole lines, so slot 4 is not counted for slot 46.
    return static_cast<size_t>(std::count(trace_.begin(), trace_.end(), call));
  }

  units_testing::FakeVisual visual_;
  std::vector<units::Unit*> attached_;
};

// Weapon and shield decide together: action 7 is 9 with a sword but 6 with a dagger, and a shield
// beside the dagger leaves it at 6, while sword and shield have numbers of their own, such as 30
// for action 2.
TEST_F(UnitAnimation, StancesOfThePlayersWeaponsAndOfOthers) {
  struct Case {
    const char* name;
    int32_t weapon, offHand;  // base kinds, -1 none
    int32_t action, animation;
  } cases[] = {
      {"crossbow, action 2", 2, -1, 2, 24},
      {"crossbow, action 8", 2, -1, 8, 23},
      {"bow, action 1", 3, -1, 1, 17},
      {"bow, action 9", 3, -1, 9, 17},
      {"sword, action 3", 0, -1, 3, 11},
      {"sword, action 8", 0, -1, 8, 15},
      {"sword, action 7", 0, -1, 7, 9},
      {"dagger, action 7", 12, -1, 7, 6},
      {"dagger and shield, action 7", 12, 4, 7, 6},
      {"sword and shield, action 2", 0, 4, 2, 30},
      {"sword and shield, action 9", 0, 4, 9, 36},
      {"sword and shield, action 0", 0, 4, 0, 29},
      {"no weapon, action 2", -1, -1, 2, 1},
      {"no weapon, action 9", -1, -1, 9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new player for each case, since items held in an earlier one would still be in the
    // containers.
    units::Unit& player = unit(make(kPlayer));
    if (c.weapon >= 0) hold(player, c.weapon, 6);
    if (c.offHand >= 0) hold(player, c.offHand, 5);
    EXPECT_EQ(player.stanceAnimation(c.action), c.animation);
  }
  units::Unit& monster = unit(make(kMonster));
  hold(monster, 2, 6);  // only the player's weapons change stances
  EXPECT_EQ(monster.stanceAnimation(2), 1);
  EXPECT_EQ(monster.stanceAnimation(7), 6);
  EXPECT_EQ(monster.stanceAnimation(12), 0);
}

TEST_F(UnitAnimation, PlayingStartsTheMappedAnimationOrTheFirst) {
  visual_.addAnimation(0, 2.0f);
  visual_.addAnimation(1, 1.5f);
  units::Unit& u = withVisual(kMonster);
  // Action 2 is animation 1 for a monster, so the duration has to be the second one added, 1.5 and
  // not 2.0.
  u.playUnitAnimation(2, false);
  EXPECT_EQ(u.animation.animation, 1);
  EXPECT_EQ(u.animation.action, 2);
  EXPECT_FLOAT_EQ(u.animation.duration, 1.5f);
  EXPECT_FLOAT_EQ(u.animation.time, 0.0f);
  // Moves the clock off 0, so that a blendTime taken from the old clock can be told from one that
  // was never set.
  u.advanceAnimation(0.5f);
  u.playUnitAnimation(5, false);  // animation 4 does not exist
  EXPECT_EQ(u.animation.animation, 0);
  EXPECT_EQ(u.animation.previousAnimation, 1);
  EXPECT_FLOAT_EQ(u.animation.blendTime, 0.5f) << "the previous clock fades out from where it was";
  EXPECT_FLOAT_EQ(u.animation.time, 0.0f);

  // The visual stays attached but counts as not loaded: the action is still recorded, with -1 for
  // no current animation.
  u.animation.visualLoaded = 0;
  u.playUnitAnimation(2, false);
  EXPECT_EQ(u.animation.animation, -1) << "cleared while the visual loads";
  EXPECT_EQ(u.animation.action, 2);
}

TEST_F(UnitAnimation, AnEventIsRaisedOncePerLoop) {
  visual_.addAnimation(0, 1.0f);
  // The event number picks the sound slot: in these tests 3 plays slot 34, 4 plays 29 and 9 plays
  // 46.
  visual_.addEvent(0, 3, 0.05f);  // slot 34
  units::Unit& u = withVisual(kMonster);
  u.playUnitAnimation(1, false);
  // 150 x 0.02 = 3.0. Rounding may put the last step just before or just after the third wrap, but
  // the count is 3 either way, because the event at 0.05 is reached only in the third step of a
  // loop.
  for (int i = 0; i < 150; ++i) u.advanceAnimation(0.02f);  // three loops
  EXPECT_EQ(sounds(u, 34), 3u);
  EXPECT_NEAR(u.animation.time, 3.0f, 1e-3f);
  EXPECT_LT(u.animation.loopTime, 1.0f);
}

TEST_F(UnitAnimation, EachWrapRaisesTheEventsBelowTheNewLoopTime) {
  visual_.addAnimation(0, 1.0f);
  visual_.addEvent(0, 4, 0.1f);  // slot 29
  visual_.addEvent(0, 9, 0.9f);  // slot 46
  units::Unit& u = withVisual(kMonster);
  u.playUnitAnimation(1, false);
  u.advanceAnimation(0.95f);
  EXPECT_EQ(sounds(u, 29), 1u);
  EXPECT_EQ(sounds(u, 46), 1u);
  // 0.95 + 0.2 = 1.15, which wraps to 0.15: the event at 0.1 lies below that and plays at once,
  // the one at 0.9 does not.
  u.advanceAnimation(0.2f);  // wraps to 0.15
  EXPECT_NEAR(u.animation.loopTime, 0.15f, 1e-5f);
  EXPECT_EQ(sounds(u, 29), 2u) << "raised again in the new loop";
  EXPECT_EQ(sounds(u, 46), 1u) << "not yet reached in the new loop";
  // The count alone cannot show that the wrap cleared the flag, so the flag is read directly.
  EXPECT_EQ(visual_.animations[0].events[9].fired, 0);
  // 0.15 + 2.5 = 2.65 passes two loop ends but lands on 0.65 as one wrap: what was still waiting
  // (0.9) plays, then what lies below 0.65 (0.1), each once.
  u.advanceAnimation(2.5f);  // several loops in one step: one wrap
  EXPECT_NEAR(u.animation.loopTime, 0.65f, 1e-4f);
  EXPECT_EQ(sounds(u, 46), 2u) << "reached before the wrap";
  EXPECT_EQ(sounds(u, 29), 3u) << "raised again after it";
}

TEST_F(UnitAnimation, SettingTheTimeCatchesUpEvents) {
  visual_.addAnimation(0, 1.0f);
  visual_.addEvent(0, 3, 0.05f);  // long before: marked only
  visual_.addEvent(0, 4, 0.45f);  // within 0.1 before: played
  visual_.addEvent(0, 9, 0.7f);   // after: waits
  units::Unit& u = withVisual(kMonster);
  u.playUnitAnimation(1, false);
  // With catching up, 0.45 is only 0.05 behind the new time and plays, while 0.05 is 0.45 behind
  // and is marked silently.
  u.setAnimationTime(0.5f, true);
  EXPECT_FLOAT_EQ(u.animation.time, 0.5f);
  EXPECT_EQ(sounds(u, 34), 0u);
  EXPECT_EQ(sounds(u, 29), 1u);
  u.advanceAnimation(0.3f);
  EXPECT_EQ(sounds(u, 34), 0u) << "caught up, not raised again";
  EXPECT_EQ(sounds(u, 29), 1u);
  EXPECT_EQ(sounds(u, 46), 1u);

  u.setAnimationTime(0.2f, false);  // without catching up every raised flag is cleared
  // The clock goes from 0.2 to 0.3. The event at 0.05 plays although the jump landed beyond it,
  // unlike in the caught-up case above.
  u.advanceAnimation(0.1f);
  EXPECT_EQ(sounds(u, 34), 1u) << "an event below the new time plays at the next step";
}

TEST_F(UnitAnimation, StepsThatChangeNothing) {
  visual_.addAnimation(0, 1.0f);
  // An event at 0 would play on the first step that counts, so silence shows that a step was
  // dropped whole.
  visual_.addEvent(0, 3, 0.0f);
  visual_.addAnimation(1, 0.0f);
  visual_.addEvent(1, 3, 0.0f);
  units::Unit& u = withVisual(kMonster);
  u.playUnitAnimation(1, false);
  for (float step : {-0.5f, 1e-8f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    u.advanceAnimation(step);
    // EXPECT_FLOAT_EQ allows 4 units in the last place, so even 1e-8 added to the clock would fail
    // here.
    EXPECT_FLOAT_EQ(u.animation.time, 0.0f) << step;
  }
  EXPECT_EQ(sounds(u, 34), 0u);
  u.setAnimationTime(-1.0f, true);
  EXPECT_FLOAT_EQ(u.animation.time, 0.0f);

  u.playUnitAnimation(2, false);  // animation 1 lasts 0
  u.advanceAnimation(0.5f);
  EXPECT_FLOAT_EQ(u.animation.time, 0.0f) << "an animation of no length never advances";
  EXPECT_EQ(sounds(u, 34), 0u);
}

TEST_F(UnitAnimation, TheOverrideAndItsEnd) {
  visual_.addAnimation(0, 1.0f);
  units::Unit& u = withVisual(kMonster);
  u.playUnitAnimation(1, false);
  u.advanceAnimation(0.4f);
  u.setAnimationOverride(true, 12);
  EXPECT_EQ(u.animation.overrideOn, 1);
  EXPECT_EQ(u.animation.overrideAnimation, 12);
  EXPECT_EQ(u.animation.animation, 0) << "the current one plays on until the override draws";
  // Ending the override also drops animation 0 and its 0.4 on the clock, although the override had
  // only been switched on.
  u.setAnimationOverride(false, 12);
  EXPECT_EQ(u.animation.overrideOn, 0);
  EXPECT_EQ(u.animation.animation, -1);
  EXPECT_FLOAT_EQ(u.animation.time, 0.0f);
}

TEST_F(UnitAnimation, WithoutAVisual) {
  units::Unit& u = unit(make(kMonster));  // its type names no visual
  EXPECT_FALSE(u.ensureUnitVisual());
  EXPECT_EQ(u.unitVisual(true), nullptr);
  EXPECT_EQ(u.visualBoneIndex(3), -2);
  EXPECT_EQ(u.unitVisualTexture(), -1);
  EXPECT_FLOAT_EQ(u.unitVisualColor().g, 1.0f);
  float time = 0.0f;
  EXPECT_FALSE(u.animationEventTime(3, time));
  u.playUnitAnimation(1, true);
  // Differs from a visual that is still loading, where the action is recorded.
  EXPECT_EQ(u.animation.action, 0) << "nothing happens without a visual";
  EXPECT_FALSE(u.pickIdleVariation());
}

TEST_F(UnitAnimation, EventTimesOfTheCurrentAnimation) {
  visual_.addAnimation(0, 1.0f);
  visual_.addEvent(0, 7, 0.25f);
  units::Unit& u = withVisual(kMonster);
  u.playUnitAnimation(1, false);
  float time = 0.0f;
  ASSERT_TRUE(u.animationEventTime(7, time));
  EXPECT_FLOAT_EQ(time, 0.25f);
  EXPECT_FALSE(u.animationEventTime(8, time)) << "an empty event";
  EXPECT_FALSE(u.animationEventTime(11, time));
  EXPECT_TRUE(u.pickIdleVariation());
}

}  // namespace

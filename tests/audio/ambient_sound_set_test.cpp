// Ambient sets: loops start at once, one-shots only after their first
// interval, at the eight corners a spread of 1 at distance 1 allows, and a
// set that is not playing stays silent.
#include "audio/ambient_sound_set.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/sound_base.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/random_channels.h"
#include "tests/audio/sound_test_world.h"

namespace {

using AmbientSetTest = audio_test::SoundTest;

// Drives one ambient set, made of a looping bed and a one-shot boom, through switch, update, stop
// and release, and judges it by sound handles, the set's own fields and the rendered mix. The
// fixture builds the set without playing it, so each test chooses when it starts. Time passes for
// the set only through the step given to updateAmbientSet.
bool playing(int32_t handle) {
  audio::SoundBase* sound = audio::soundByHandle(handle);
  return sound && sound->isPlaying();
}

class AmbientWorld : public AmbientSetTest {
 protected:
  void SetUp() override {
    AmbientSetTest::SetUp();
    core::gRandomChannels().initRandomChannel(core::kRandomSound, 7, 0, 0);
    core::gConfig().setConfigInt(cfg::k3dSound, 1);
    startSound();
    addSound("bed", 220.0f, 1.0f, "loop=1\n");
    addSound("boom", 120.0f, 0.3f, "3d=1\n");
    id = audio::createAmbientSet();
    audio::addAmbientLoop(id, u"bed.aud", 0.4f, 0.4f, 1.0f, 2.0f);
    audio::addAmbientOneShot(id, u"boom.aud", 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 1.1f);
    set = audio::ambientSetById(id);
    ASSERT_NE(set, nullptr);
    // Both sounds have handles before anything plays. The copies stay usable for lookups after a
    // release, when the set pointer must no longer be read.
    loop = set->loops.items[0]->handle;
    shot = set->oneShots.items[0]->handle;
  }
  void TearDown() override {
    audio::releaseAmbientSet(id);
    AmbientSetTest::TearDown();
  }
  int32_t id = -1;
  audio::AmbientSoundSet* set = nullptr;
  int32_t loop = -1, shot = -1;
};

TEST_F(AmbientWorld, LoopsStartAtOnceAndOneShotsFireAtTheCornersAfterTheirInterval) {
  EXPECT_EQ(audio::soundByHandle(loop)->pinned, 1) << "never discarded";
  audio::switchAmbientSet(id);
  EXPECT_EQ(audio::gSoundManager().currentAmbientSet, set);
  EXPECT_TRUE(playing(loop));
  float volume = 0.0f;
  audio::soundByHandle(loop)->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.4f);

  audio::updateAmbientSet(*set, 0.1f);
  EXPECT_FALSE(playing(shot)) << "the first update only schedules";
  EXPECT_GE(set->oneShots.items[0]->nextTime, 0.1f + 0.5f);

  int fired = 0;
  // 200 updates of 0.1 make 20 units of set time, so more than ten firings means an average gap
  // below 2.
  for (int u = 0; u < 200; ++u) {
    const bool before = playing(shot);
    audio::updateAmbientSet(*set, 0.1f);
    if (!before && playing(shot)) {
      ++fired;
      for (float c : set->oneShots.items[0]->offset) EXPECT_EQ(std::fabs(c), 1.0f) << "update " << u;
    }
    // Nothing is rendered inside this loop, so the shot is stopped by hand. Otherwise it could
    // still count as playing on the next pass, and later firings would go unseen.
    if (playing(shot)) audio::stopSound(shot);
  }
  EXPECT_GT(fired, 10);
  audio::soundByHandle(loop)->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.4f) << "equal volume limits keep the drawn volume";
  EXPECT_GT(render(0.3f).peak(0), 0.1f) << "the bed is heard";

  // A stopped set that is still current stays silent.
  audio::stopAmbientSet(*set);
  EXPECT_FALSE(playing(loop));
  // 30 updates of 0.1 cover 3 units, well past the interval within which the shot fired before.
  for (int u = 0; u < 30; ++u) audio::updateAmbientSet(*set, 0.1f);
  EXPECT_FALSE(playing(shot));
  EXPECT_FALSE(playing(loop));
}

TEST_F(AmbientWorld, NoSoundStartsStopsAndUpdatesNothing) {
  core::gConfig().setConfigInt(cfg::kNoSound, 1);
  audio::switchAmbientSet(id);
  EXPECT_EQ(set->playing, 0);
  EXPECT_FALSE(playing(loop));
  // Set by hand because the switch left it at 0. A clock still at 0 then shows that the update
  // obeys the no-sound setting itself, not just the playing flag.
  set->playing = 1;
  audio::updateAmbientSet(*set, 0.1f);
  EXPECT_EQ(set->clock, 0.0f);
  audio::stopAmbientSet(*set);
  EXPECT_EQ(set->playing, 1);
  core::gConfig().setConfigInt(cfg::kNoSound, 0);
}

TEST_F(AmbientWorld, ReleaseEmptiesTheTableAndTheCurrentSet) {
  audio::switchAmbientSet(id);
  // The release writes -1 into its argument, so a copy is passed and id keeps the old number for
  // the lookups below.
  int32_t gone = id;
  audio::releaseAmbientSet(gone);
  EXPECT_EQ(gone, -1);
  EXPECT_EQ(audio::ambientSetById(id), nullptr);
  EXPECT_EQ(audio::gSoundManager().currentAmbientSet, nullptr);
  EXPECT_EQ(audio::soundByHandle(loop), nullptr);
  audio::switchAmbientSet(id);
  EXPECT_EQ(audio::gSoundManager().currentAmbientSet, nullptr);
  // TearDown releases id again, so it must not carry the number of a set that is gone.
  id = -1;
}

}  // namespace

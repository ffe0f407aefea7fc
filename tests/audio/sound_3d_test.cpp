// Sounds placed in the world, heard from a listener at the origin facing
// +z: the level halves as the distance doubles past the minimum, nothing is
// heard past the maximum, and the side the sound is on is the louder one.
#include "audio/sound_3d.h"

#include <gtest/gtest.h>

#include "audio/sound_listener.h"
#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "tests/audio/sound_test_world.h"

namespace {

using audio_test::SoundTest;

class Sound3DTest : public SoundTest {
 protected:
  // Both channels' peaks of the looping tone at the position, once the
  // deferred 3D settings are committed.
  std::pair<float, float> heardAt(float x, float y, float z) {
    const float at[3] = {x, y, z};
    int32_t h = audio::loadSoundInfo(u"hum.aud", at);
    EXPECT_EQ(audio::soundByHandle(h)->is3D, 1);
    audio::playSound(h, 1.0f);
    const audio_test::Mix mix = render(0.6f);
    audio::releaseSound(h);
    return {mix.peak(0, 0.3f), mix.peak(1, 0.3f)};
  }
};

TEST_F(Sound3DTest, DistanceAndSide) {
  core::gConfig().setConfigInt(cfg::k3dSound, 1);
  startSound();
  addSound("hum", 700.0f, 0.25f, "3d=1\nloop=1\n");
  // Only the direct sound: the room's reverb at its lowest level.
  audio::EaxListenerProps& eax = audio::gSoundManager().getSoundListener()->eaxProperties();
  platform::dsound::EaxListenerRecord dry;
  ASSERT_TRUE(eax.getAll(dry));
  dry.lRoom = -10000;
  ASSERT_TRUE(eax.setAll(dry));
  const auto near = heardAt(0.0f, 0.0f, 4.0f);
  const auto far = heardAt(0.0f, 0.0f, 8.0f);
  ASSERT_GT(near.first, 0.1f);
  EXPECT_NEAR(near.first / far.first, 2.0f, 0.05f) << "inverse distance from the minimum of 4";
  EXPECT_NEAR(near.first, near.second, 0.01f) << "straight ahead: both sides alike";
  const auto beyond = heardAt(0.0f, 0.0f, 10.5f);
  EXPECT_LT(std::max(beyond.first, beyond.second), 1e-6f) << "muted past the maximum of 10";
  const auto right = heardAt(5.0f, 0.0f, 0.0f);
  EXPECT_GT(right.second, right.first * 2.0f) << "+x is on the listener's right";
  const auto left = heardAt(-5.0f, 0.0f, 0.0f);
  EXPECT_GT(left.first, left.second * 2.0f);
}

TEST_F(Sound3DTest, StereoDataNeverPlaysIn3DButDoesIn2D) {
  startSound();
  soundmake::Tone tone;
  tone.hertz = {440.0f, 660.0f};
  writeTone("wide.wav", tone);
  writeAud("wide.aud", "filename=wide.wav\n3d=1\n");
  core::gConfig().setConfigInt(cfg::k3dSound, 1);
  const int32_t placed = audio::loadSoundInfo(u"wide.aud", nullptr);
  ASSERT_NE(placed, -1);
  EXPECT_FALSE(audio::soundByHandle(placed)->isLoaded());
  EXPECT_FALSE(audio::soundByHandle(placed)->play());
  core::gConfig().setConfigInt(cfg::k3dSound, 0);
  const int32_t flat = audio::loadSoundInfo(u"wide.aud", nullptr);
  ASSERT_TRUE(audio::soundByHandle(flat)->isLoaded());
  audio::playSound(flat, 1.0f);
  const audio_test::Mix mix = render(0.3f);
  EXPECT_NEAR(mix.peak(0), 0.5f, 0.01f) << "channels straight to the outputs";
  EXPECT_NEAR(mix.peak(1), 0.5f, 0.01f);
}

}  // namespace

// The interface sounds: loaded on first use, reused, loaded again after the
// manager discards them, and tried again each time while sound is off.
#include "audio/ui_sound_table.h"

#include <gtest/gtest.h>

#include "audio/sound_2d.h"
#include "audio/sound_manager.h"
#include "audio/sound_set_registry.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "tests/audio/sound_test_world.h"

namespace {

using UiSoundTest = audio_test::SoundTest;

TEST_F(UiSoundTest, LoadedOnceReusedAndLoadedAgainAfterADiscard) {
  startSound();
  addSound("coin", 1500.0f);
  // buttonpush is on disk but not played, so its -1 below shows that loading waits for the first
  // play.
  addSound("buttonpush", 1000.0f);
  auto& table = audio::gUiSoundTable();
  audio::playUiSound(audio::kUiCoin);
  const int32_t coin = table.handles[audio::kUiCoin];
  ASSERT_NE(coin, -1);
  EXPECT_EQ(platform::utf16ToUtf8(static_cast<audio::Sound2D*>(audio::soundByHandle(coin))->info.filename), "coin.wav");
  EXPECT_EQ(table.handles[audio::kUiButtonPush], -1) << "only what was played";
  EXPECT_NEAR(render(0.3f).peak(0), 0.5f, 0.01f);
  audio::playUiSound(audio::kUiCoin);
  EXPECT_EQ(table.handles[audio::kUiCoin], coin) << "reused";

  // The coin tone lasts 0.25 s, so this pass runs past its end before the discard. Coin is the one
  // sound loaded here, which makes it the one to go.
  render(0.3f);
  audio::gSoundManager().discardLruSound();
  EXPECT_EQ(audio::soundByHandle(coin), nullptr);
  EXPECT_EQ(table.handles[audio::kUiCoin], -1) << "the discard is forgotten";
  audio::playUiSound(audio::kUiCoin);
  EXPECT_NE(table.handles[audio::kUiCoin], -1);
  EXPECT_NE(table.handles[audio::kUiCoin], coin) << "a new handle";
  EXPECT_NEAR(render(0.3f).peak(0), 0.5f, 0.01f);

  // Neither 5 nor -1 has a check of its own; the calls just have to return, and the release then
  // leaves -1 in every slot.
  audio::playUiSound(5);
  audio::playUiSound(-1);
  audio::releaseUiSounds();
  for (int32_t h : table.handles) EXPECT_EQ(h, -1);
}

TEST_F(UiSoundTest, WithSoundOffEachPlayTriesAgainAndIsSilent) {
  startSound();
  addSound("noroom", 350.0f);
  // Set after the device has started and with the files on disk, so the setting alone accounts for
  // the -1 and the silence. A refused play must not raise a message box either.
  core::gConfig().setConfigInt(cfg::kNoSound, 1);
  system.boxes.clear();
  for (int k = 0; k < 3; ++k) {
    audio::playUiSound(audio::kUiNoRoom);
    EXPECT_EQ(audio::gUiSoundTable().handles[audio::kUiNoRoom], -1);
  }
  EXPECT_LT(render(0.3f).peak(0), 1e-6f);
  EXPECT_TRUE(system.boxes.empty());
}

}  // namespace

namespace {

TEST_F(UiSoundTest, ADiscardedBackgroundSoundLoadsAgain) {
  startSound();
  addSound("wind", 300.0f);
  auto& registry = audio::gSoundSetRegistry();
  const int32_t id = registry.findOrAddSoundSet(u"wind");
  const int32_t handle = audio::loadSoundInfo(u"wind.aud", nullptr);
  // The entry holds its own copy of the handle, so the discard has to reset it to -1 as well;
  // otherwise the entry would go on naming a sound that is gone.
  registry.entries.items[id]->handle = handle;  // as playing the set would store it
  audio::gSoundManager().discardLruSound();
  EXPECT_EQ(audio::soundByHandle(handle), nullptr);
  EXPECT_EQ(registry.soundSetEntry(id)->handle, -1) << "forgotten, so the set loads it again";
}

}  // namespace

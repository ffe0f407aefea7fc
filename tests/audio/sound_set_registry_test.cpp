// Sound sets by name: ids, letter case, and ids that outlive a clear.
#include "audio/sound_set_registry.h"

#include <gtest/gtest.h>

#include "audio/sound_base.h"
#include "audio/sound_manager.h"
#include "tests/audio/sound_test_world.h"

namespace {

// Checks the registry that maps sound set names to ids, first alone and then as the source of the
// two background sounds, music and ambience. An id leads to an entry that holds the handle of the
// loaded sound, or -1 until the set is first played. Choosing sets plays, stops or adjusts those
// sounds through the sound manager. Ids keep growing across a clear, so an old id finds no entry
// instead of a wrong one.
TEST(SoundSetRegistry, NamesGetLastingIds) {
  audio::SoundSetRegistry registry;
  const int32_t cave = registry.findOrAddSoundSet(u"caveambient");
  const int32_t wind = registry.findOrAddSoundSet(u"howlingwindambient");
  EXPECT_GT(cave, 0) << "ids start at 1";
  EXPECT_GT(wind, cave);
  EXPECT_EQ(registry.findOrAddSoundSet(u"CaveAmbient"), cave) << "letter case does not matter";

  const audio::SoundSetEntry* entry = registry.soundSetEntry(cave);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, u"caveambient");
  EXPECT_EQ(entry->id, static_cast<uint32_t>(cave));
  EXPECT_EQ(entry->handle, -1) << "nothing loads before the set is played";
  EXPECT_EQ(registry.soundSetEntry(-1), nullptr);
  EXPECT_EQ(registry.soundSetEntry(wind + 100), nullptr);

  // Clearing also marks the registry as closing, and that mark stays until the registry is
  // reopened.
  registry.clearSoundSets();
  EXPECT_EQ(registry.closing, 1);
  EXPECT_EQ(registry.soundSetEntry(cave), nullptr);
  const int32_t again = registry.findOrAddSoundSet(u"caveambient");
  EXPECT_GT(again, wind) << "an id from before the clear never names a later set";
}

TEST(SoundSetRegistry, GameResetEmptiesTheGlobalRegistry) {
  const int32_t id = audio::findOrAddSoundSet(u"resettheme");
  EXPECT_EQ(audio::soundSetIdFromName(u"RESETTHEME"), id);
  audio::clearSoundSets();
  EXPECT_EQ(audio::gSoundSetRegistry().soundSetEntry(id), nullptr);
  audio::reopenSoundSetRegistry();
  EXPECT_EQ(audio::gSoundSetRegistry().closing, 0);
}

}  // namespace

namespace {

using BackgroundSoundTest = audio_test::SoundTest;

// Goes from id to entry to handle to sound, and answers false if any link is missing: an unknown
// id, a set not yet loaded or a released sound.
bool playing(int32_t id) {
  const audio::SoundSetEntry* entry = audio::gSoundSetRegistry().soundSetEntry(id);
  audio::SoundBase* sound = entry ? audio::soundByHandle(entry->handle) : nullptr;
  return sound && sound->isPlaying();
}

TEST_F(BackgroundSoundTest, SlotsChangeOnlyWhatIsAskedAndLoadEachSetOnce) {
  startSound();
  addSound("themea", 440.0f, 3.0f, "loop=1\n");
  addSound("themeb", 660.0f, 3.0f, "loop=1\n");
  auto& registry = audio::gSoundSetRegistry();
  const int32_t a = audio::findOrAddSoundSet(u"themeA");
  const int32_t b = audio::findOrAddSoundSet(u"THEMEB");
  EXPECT_EQ(audio::soundSetIdFromName(u"themea"), a);

  audio::selectBackgroundSounds(a, 1.0f, b, 0.5f);
  ASSERT_TRUE(playing(a));
  ASSERT_TRUE(playing(b));
  EXPECT_EQ(registry.music, a);
  EXPECT_EQ(registry.ambience, b);
  // The handle is kept to show later that the set was not loaded a second time.
  const int32_t handleA = registry.soundSetEntry(a)->handle;

  // The same id changes only the volume: the sound plays on.
  audio::selectBackgroundSounds(a, 0.25f, b, 0.5f);
  float volume = 0.0f;
  audio::soundByHandle(handleA)->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.25f);
  EXPECT_TRUE(playing(a));

  // Walking back through a portal swaps the sets: both keep sounding.
  audio::selectBackgroundSounds(b, 1.0f, a, 1.0f);
  EXPECT_EQ(registry.music, b);
  EXPECT_EQ(registry.ambience, a);
  EXPECT_TRUE(playing(a));
  EXPECT_TRUE(playing(b));

  // None stops the sounds and keeps their handles.
  audio::selectBackgroundSounds(-1, 1.0f, -1, 1.0f);
  EXPECT_FALSE(playing(a));
  EXPECT_FALSE(playing(b));
  EXPECT_EQ(registry.music, -1);
  EXPECT_EQ(registry.ambience, -1);
  EXPECT_EQ(registry.soundSetEntry(a)->handle, handleA);
  audio::selectBackgroundSounds(a, 1.0f, -1, 1.0f);
  EXPECT_EQ(registry.soundSetEntry(a)->handle, handleA) << "an earlier set plays its loaded sound again";
  EXPECT_TRUE(playing(a));
  // Only the first theme is chosen now, at full volume, so a clear peak proves it is really heard
  // and not just marked as playing.
  EXPECT_GT(render(0.3f).peak(0), 0.3f);

  // A discarded sound is forgotten and loads again when next chosen.
  audio::forgetSoundHandle(handleA);
  EXPECT_EQ(registry.soundSetEntry(a)->handle, -1);

  // A gone entry ends the call before either slot changes.
  audio::clearSoundSets();
  audio::reopenSoundSetRegistry();
  const int32_t c = audio::findOrAddSoundSet(u"themea");
  EXPECT_GT(c, b) << "ids grow after a clear";
  // b dates from before the clear and has no entry any more. Although c is valid, the call stops
  // before using it, so the music slot keeps its old id and c stays unloaded.
  audio::selectBackgroundSounds(b, 1.0f, c, 1.0f);
  EXPECT_EQ(registry.music, a);
  EXPECT_EQ(registry.ambience, -1);
  EXPECT_EQ(registry.soundSetEntry(c)->handle, -1);
  // The slot still names a set that was cleared, so it is put back to none.
  registry.music = -1;
}

}  // namespace

// Sound sets by name: ids, letter case, and ids that outlive a clear.
#include "audio/sound_set_registry.h"

#include <gtest/gtest.h>

#include "audio/sound_manager.h"

namespace {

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

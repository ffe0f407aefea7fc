// Unit sound events: reading audible files, lazy loading on play, the busy
// events, releasing and copying sets.
#include "audio/audible_set.h"

#include <gtest/gtest.h>

#include "audio/sound_base.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "tests/audio/sound_test_world.h"

namespace {

using audio_test::SoundTest;
using AudibleSetTest = SoundTest;

// Loads sets of event sounds from small text files and follows them through playing, releasing,
// copying and moving. A set holds one slot per event, and these numbers index the slots as well as
// naming the event to play. A slot keeps its file name from loading on, but gets a sound only at
// its first play, so tests tell the two states apart by the file name and hasAudibleSounds.
// Releasing a set takes its id by reference and leaves -1 there.
constexpr int kIdle = 0, kUse = 1, kWarning = 2, kEquip = 3, kLeftStone = 4, kDeath = 27, kHowl = 46;

// The id must belong to a live set and the event must be a valid slot, since neither is checked
// before the access.
std::u16string fileOf(int32_t id, int event) { return audio::audibleSetById(id)->slots[event].fileName; }

TEST_F(AudibleSetTest, FilePairsFillTheirEventsByTheRulesOfTheFile) {
  // Case does not matter: IDLE here and idle in the files below both give slot 0.
  EXPECT_EQ(audio::audibleEventFromName(u"IDLE"), kIdle);
  EXPECT_EQ(audio::audibleEventFromName(u"crouchRightFootWater"), 23);
  EXPECT_EQ(audio::audibleEventFromName(u"howl"), kHowl);
  EXPECT_EQ(audio::audibleEventFromName(u"bogus"), -1);
  // A file's text and the slots it must fill. An unknown name does not change the current event,
  // so in the first case b.aud replaces a.aud in idle. With no known event before it, x.aud ends
  // up in no slot. A repeated event keeps its last file, a file name may stand without quotes,
  // comments are skipped, and an event with no file after it stays empty.
  struct Case {
    const char* text;
    std::vector<std::pair<int, std::u16string>> slots;  // every named slot
  } cases[] = {
      {"idle \"a.aud\" bogus \"b.aud\"", {{kIdle, u"b.aud"}}},
      {"bogus \"x.aud\" use \"u.aud\"", {{kUse, u"u.aud"}}},
      {"death \"d1.aud\" // a note\n death \"d2.aud\" warning w", {{kDeath, u"d2.aud"}, {kWarning, u"w"}}},
      {"/* none */", {}},
      {"howl \"h.aud\" equip", {{kHowl, u"h.aud"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeGameFile("Audibles/case.txt", c.text);
    const int32_t id = audio::loadAudibleSetFromFile(u"case.txt");
    ASSERT_GT(id, 0);
    // Goes through the unnamed slots too, which must be empty, so a file stored under the wrong
    // event is caught.
    for (int e = 0; e < audio::kAudibleEventCount; ++e) {
      std::u16string expected;
      for (const auto& [slot, name] : c.slots) {
        if (slot == e) expected = name;
      }
      EXPECT_EQ(fileOf(id, e), expected) << "slot " << e;
    }
  }
  EXPECT_EQ(audio::loadAudibleSetFromFile(u"missing.txt"), -1);
  const std::vector<std::string> boxes = boxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("Error - unable to open Audible file <"), std::string::npos) << boxes.back();
  EXPECT_EQ(audio::loadAudibleSet(-1), -1) << "no unit type, no set";
}

TEST_F(AudibleSetTest, EventsLoadOnceAndOnlyEquipUseAndDeathKeepASetBusy) {
  startSound();
  addSound("step", 300.0f, 2.0f);
  addSound("grunt", 600.0f, 2.0f);
  writeGameFile("Audibles/orc.txt", R"(leftfootStone "step.aud" equip "grunt.aud" use "grunt.aud" death "grunt.aud")");
  int32_t id = audio::loadAudibleSetFromFile(u"orc.txt");
  const float at[3] = {1.0f, 0.0f, 2.0f};
  EXPECT_EQ(audio::playAudible(id, kIdle, at, nullptr), -1) << "an unnamed event plays nothing";
  EXPECT_FALSE(audio::hasAudibleSounds(id));
  // Valid events run from 0 to 46, so -1 and 47 are the nearest values outside on either side.
  EXPECT_EQ(audio::playAudible(id, -1, at, nullptr), -1);
  EXPECT_EQ(audio::playAudible(id, 47, at, nullptr), -1);
  EXPECT_EQ(audio::playAudible(-1, kLeftStone, at, nullptr), -1);

  const int32_t step = audio::playAudible(id, kLeftStone, at, nullptr);
  ASSERT_GT(step, 0);
  EXPECT_EQ(audio::playAudible(id, kLeftStone, at, nullptr), step) << "no new sound on a second play";
  EXPECT_TRUE(audio::soundByHandle(step)->isPlaying());
  EXPECT_FALSE(audio::isAudibleSetBusy(id)) << "footsteps do not keep a set";
  EXPECT_GT(render(0.2f).peak(0), 0.1f);

  // The footstep has not been stopped, so each return to not busy below also shows that it is
  // still ignored.
  for (int busy : {kEquip, kUse, kDeath}) {
    SCOPED_TRACE(busy);
    const int32_t handle = audio::playAudible(id, busy, at, nullptr);
    EXPECT_TRUE(audio::isAudibleSetBusy(id));
    int32_t deferred = -1;
    // For a busy set the callback gets the id before the call returns, and the result is true. For
    // an idle set the result is false and the callback must not run, hence the FAIL in the second
    // one.
    EXPECT_TRUE(audio::deferAudibleRelease([&](int32_t set) { deferred = set; }, id));
    EXPECT_EQ(deferred, id);
    audio::stopSound(handle);
    EXPECT_FALSE(audio::isAudibleSetBusy(id));
    EXPECT_FALSE(audio::deferAudibleRelease([&](int32_t) { FAIL(); }, id));
  }
  EXPECT_FALSE(audio::isAudibleSetBusy(-1));

  // Releases the sounds but keeps the set and its file names, which is why the same event can load
  // again below.
  audio::releaseAudibleSounds(id);
  EXPECT_EQ(audio::soundByHandle(step), nullptr);
  EXPECT_FALSE(audio::hasAudibleSounds(id));
  const int32_t again = audio::playAudible(id, kLeftStone, at, nullptr);
  EXPECT_GT(again, 0);
  EXPECT_NE(again, step) << "a released event loads a new sound";

  // A sound the manager discards leaves its slot to load again.
  audio::forgetSoundInAudibleSets(again);
  EXPECT_FALSE(audio::hasAudibleSounds(id));

  // The copy gets its own, higher id and takes over the file names. Its slots can then be changed
  // separately.
  int32_t copy = audio::copyAudibleSet(id);
  ASSERT_GT(copy, id);
  EXPECT_EQ(fileOf(copy, kEquip), u"grunt.aud");
  EXPECT_FALSE(audio::hasAudibleSounds(copy));
  EXPECT_EQ(audio::copyAudibleSet(-1), -1);

  audio::setAudibleSlotFile(copy, kHowl, u"step.aud");
  EXPECT_EQ(fileOf(copy, kHowl), u"step.aud");
  audio::setAudibleSlotFile(copy, kHowl, u"");
  EXPECT_EQ(fileOf(copy, kHowl), u"");

  const int32_t held = audio::playAudible(id, kEquip, at, nullptr);
  audio::releaseAudibleSet(id);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(audio::soundByHandle(held), nullptr) << "the set's sounds go with it";
  // A second release with the id already at -1 must do nothing.
  audio::releaseAudibleSet(id);
  EXPECT_EQ(id, -1);
  audio::releaseAudibleSet(copy);
}

TEST_F(AudibleSetTest, PlacedEventsFollowTheirSet) {
  startSound();
  // Has to be set before the first play, because that is when the sound is loaded and made placed
  // or flat.
  core::gConfig().setConfigInt(cfg::k3dSound, 1);
  addSound("thud", 400.0f, 1.0f, "3d=1\n");
  writeGameFile("Audibles/box.txt", "collide \"thud.aud\"");
  int32_t id = audio::loadAudibleSetFromFile(u"box.txt");
  const float at[3] = {10.0f, 0.0f, 0.0f};
  const float offset[3] = {0.0f, 1.0f, 0.0f};
  // 24 is the slot of collide. The sound lands at the set's position plus the event's offset: (10,
  // 0, 0) and (0, 1, 0) give (10, 1, 0), and after the move (-5, 0, 3) gives (-5, 1, 3).
  const int32_t handle = audio::playAudible(id, 24, at, offset);
  float where[3] = {};
  ASSERT_TRUE(audio::soundByHandle(handle)->getPosition(where));
  EXPECT_FLOAT_EQ(where[0], 10.0f);
  EXPECT_FLOAT_EQ(where[1], 1.0f);
  const float moved[3] = {-5.0f, 0.0f, 3.0f};
  audio::moveAudibleSet(id, moved);
  ASSERT_TRUE(audio::soundByHandle(handle)->getPosition(where));
  EXPECT_FLOAT_EQ(where[0], -5.0f);
  EXPECT_FLOAT_EQ(where[1], 1.0f) << "the event's offset is kept";
  EXPECT_FLOAT_EQ(where[2], 3.0f);
  audio::releaseAudibleSet(id);
}

}  // namespace

#pragma once
// Background sound sets by name. Level descriptions turn each music and
// ambience name into a small id when they are parsed; the set's ".aud" file
// loads only when the id is first played. Ids come from a process-wide
// counter that a clear does not reset, so an id kept from before a game
// reset never names a later set.
#include <cstdint>
#include <string>

#include "core/ptr_array.h"

namespace audio {

struct SoundSetEntry {
  std::u16string name;
  uint32_t id = 0;
  int32_t handle = -1;  // the loaded sound, -1 until first played
};

class SoundSetRegistry {
 public:
  SoundSetRegistry() = default;
  SoundSetRegistry(const SoundSetRegistry&) = delete;
  SoundSetRegistry& operator=(const SoundSetRegistry&) = delete;
  ~SoundSetRegistry();

  // The id of the set of that name (letter case ignored), added when new.
  int32_t findOrAddSoundSet(const char16_t* name);
  // The entry stored under the id, null when there is none.
  const SoundSetEntry* soundSetEntry(int32_t id) const;
  // Frees every entry; ids keep counting on.
  void clearSoundSets();
  void reopenSoundSetRegistry() { closing = 0; }
  // A music sound that unloaded: the sets that held its handle load it again.
  void forgetSoundSetHandle(int32_t handle);
  // Switches the music and the ambience slot, touching only what changes.
  void selectBackgroundSounds(int32_t musicId, float musicVolume, int32_t ambienceId, float ambienceVolume);

  core::PtrArray<SoundSetEntry> entries{16};  // by id; gaps are null
  int32_t music = -1;
  int32_t ambience = -1;
  uint8_t closing = 0;
};

SoundSetRegistry& gSoundSetRegistry();

// Both on the global registry.
int32_t findOrAddSoundSet(const char16_t* name);
int32_t soundSetIdFromName(const char16_t* name);

}  // namespace audio

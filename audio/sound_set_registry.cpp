/*
 * Turns set names into ids that index the entry array directly, and turns the ids asked for in the
 * two slots into loads, plays, stops and volume changes. Slots hold ids while entries hold sound
 * handles, so a sound that unloads needs only its entry's handle put back to -1. Clearing sets the
 * closing flag, and until the registry is reopened the forget call returns at once.
 */
#include "audio/sound_set_registry.h"

#include "audio/sound_manager.h"
#include "core/text_helpers.h"

namespace audio {

namespace {
uint32_t lastSoundSetId = 0;
}  // namespace

// At exit the sound manager may be gone already: only the entries go.
SoundSetRegistry::~SoundSetRegistry() {
  for (uint32_t k = 0; k < entries.count; ++k) delete entries.items[k];
  core::freeArrayStorage(entries);
}

int32_t SoundSetRegistry::findOrAddSoundSet(const char16_t* name) {
  const char16_t* text = name ? name : u"";
  for (uint32_t k = 0; k < entries.count; ++k) {
    const SoundSetEntry* entry = entries.items[k];
    if (entry && core::equalNoCase(entry->name.c_str(), text)) return static_cast<int32_t>(entry->id);
  }
  // The counter is raised before use, so the first id is 1 and index 0 stays null. An id whose
  // store fails is used up and not handed out again.
  auto* entry = new SoundSetEntry{text, ++lastSoundSetId, -1};
  if (!core::setPtrArrayAt(entries, entry->id, entry)) {
    delete entry;
    return -1;
  }
  return static_cast<int32_t>(entry->id);
}

const SoundSetEntry* SoundSetRegistry::soundSetEntry(int32_t id) const {
  return id >= 0 ? core::ptrArrayAt(entries, static_cast<uint32_t>(id)) : nullptr;
}

void SoundSetRegistry::clearSoundSets() {
  // Set before the releases, so a forget call that arrives during the loop leaves the half-freed
  // entries alone.
  closing = 1;
  for (uint32_t k = 0; k < entries.count; ++k) {
    if (!entries.items[k]) continue;
    releaseSound(entries.items[k]->handle);
    delete entries.items[k];
  }
  core::freeArrayStorage(entries);
}

void SoundSetRegistry::forgetSoundSetHandle(int32_t handle) {
  if (handle == -1 || closing) return;
  for (uint32_t k = 0; k < entries.count; ++k) {
    if (entries.items[k] && entries.items[k]->handle == handle) {
      entries.items[k]->handle = -1;
      return;
    }
  }
}

void SoundSetRegistry::selectBackgroundSounds(int32_t musicId, float musicVolume, int32_t ambienceId,
                                              float ambienceVolume) {
  struct Request {
    int32_t* slot;
    int32_t id;
    float volume;
  } requests[2] = {{&music, musicId, musicVolume}, {&ambience, ambienceId, ambienceVolume}};
  // The music slot goes first, and the ambience slot then sees its result. With music 3 and
  // ambience 5 swapped to 5 and 3, the first pass keeps 3 sounding because the ambience request
  // names it, and the second keeps 5 because the music slot now holds it.
  for (int k = 0; k < 2; ++k) {
    Request& r = requests[k];
    int32_t& current = *r.slot;
    // Walking back through a portal swaps the sets between the slots: a slot
    // never stops what the other slot holds or is about to take.
    const bool otherKeeps = current == *requests[1 - k].slot || current == requests[1 - k].id;
    if (r.id != -1 && r.id == current) {
      const SoundSetEntry* entry = soundSetEntry(r.id);
      if (!entry) return;
      setSoundVolume(entry->handle, r.volume);
      continue;
    }
    SoundSetEntry* old = current != -1 ? const_cast<SoundSetEntry*>(soundSetEntry(current)) : nullptr;
    if (r.id == -1) {
      if (old && !otherKeeps) stopSound(old->handle);
      current = -1;
      continue;
    }
    auto* entry = const_cast<SoundSetEntry*>(soundSetEntry(r.id));
    if (!entry) return;
    // A handle of -1 means not loaded yet or forgotten since. Loading comes before the old sound
    // is stopped, so the old one is not cut off while the file loads.
    if (entry->handle == -1) {
      const std::u16string file = entry->name + u".aud";
      const float origin[3] = {0.0f, 0.0f, 0.0f};
      entry->handle = loadSoundInfo(file.c_str(), origin);
    }
    if (old && old != entry && !otherKeeps) stopSound(old->handle);
    current = r.id;
    playSound(entry->handle, r.volume);
  }
}

SoundSetRegistry& gSoundSetRegistry() {
  static SoundSetRegistry registry;
  return registry;
}

int32_t findOrAddSoundSet(const char16_t* name) { return gSoundSetRegistry().findOrAddSoundSet(name); }
int32_t soundSetIdFromName(const char16_t* name) { return gSoundSetRegistry().findOrAddSoundSet(name); }

}  // namespace audio

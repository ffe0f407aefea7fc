#include "audio/sound_set_registry.h"

#include "core/text_helpers.h"

namespace audio {

namespace {
uint32_t lastSoundSetId = 0;
}  // namespace

SoundSetRegistry::~SoundSetRegistry() { clearSoundSets(); }

int32_t SoundSetRegistry::findOrAddSoundSet(const char16_t* name) {
  const char16_t* text = name ? name : u"";
  for (uint32_t k = 0; k < entries.count; ++k) {
    const SoundSetEntry* entry = entries.items[k];
    if (entry && core::equalNoCase(entry->name.c_str(), text)) return static_cast<int32_t>(entry->id);
  }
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
  closing = 1;
  for (uint32_t k = 0; k < entries.count; ++k) delete entries.items[k];
  core::freeArrayStorage(entries);
}

void SoundSetRegistry::forgetSoundSetHandle(int32_t handle) {
  if (handle == -1) return;
  for (uint32_t k = 0; k < entries.count; ++k) {
    if (entries.items[k] && entries.items[k]->handle == handle) entries.items[k]->handle = -1;
  }
}

SoundSetRegistry& gSoundSetRegistry() {
  static SoundSetRegistry registry;
  return registry;
}

int32_t findOrAddSoundSet(const char16_t* name) { return gSoundSetRegistry().findOrAddSoundSet(name); }
int32_t soundSetIdFromName(const char16_t* name) { return gSoundSetRegistry().findOrAddSoundSet(name); }

}  // namespace audio

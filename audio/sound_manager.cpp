#include "audio/sound_manager.h"

#include <string>
#include <vector>

#include "audio/sound_set_registry.h"
#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace audio {

bool standInAudioStarts = true;

namespace {
// The background sets by name, in the order they were first asked for.
std::vector<std::u16string>& soundSetNames() {
  static std::vector<std::u16string> names;
  return names;
}
}  // namespace

// No sound device is opened until the sound manager lands; until then its
// operations are recorded and the background sets are only names.
void clearAudibleRegistry() {}
void shutdownSoundManager() { core::recordCall("shutdownSoundManager"); }
void updateSoundManager() { core::recordCall("updateSoundManager"); }

bool startAudio() {
  core::recordCall("startAudio");
  return standInAudioStarts;
}

void resetSoundManager(bool flag) { core::recordCallf("resetSoundManager %d", flag ? 1 : 0); }

void reopenSoundSetRegistry() {
  core::recordCall("reopenSoundSetRegistry");
  gSoundSetRegistry().reopenSoundSetRegistry();
}

void clearSoundSets() {
  core::recordCall("clearSoundSets");
  soundSetNames().clear();
  gSoundSetRegistry().clearSoundSets();
}

void soundSetIdFromName(int32_t* outId, const char16_t* name) {
  const std::u16string text = name ? name : u"";
  auto& names = soundSetNames();
  int32_t id = 0;
  while (id < static_cast<int32_t>(names.size()) && names[id] != text) ++id;
  if (id == static_cast<int32_t>(names.size())) names.push_back(text);
  core::recordCallf("soundSetIdFromName %s %d", platform::utf16ToUtf8(text).c_str(), id);
  if (outId) *outId = id;
}

void selectBackgroundSounds(int32_t first, float volume, int32_t second, int32_t flag) {
  core::recordCallf("selectBackgroundSounds %d %g %d %d", first, volume, second, flag);
}

void initUiSounds() { core::recordCall("initUiSounds"); }
void releaseUiSounds() { core::recordCall("releaseUiSounds"); }

void setAreaReverb(int32_t kind, float size) { core::recordCallf("setAreaReverb %d %g", kind, size); }
bool isAudibleSetBusy(int32_t) { return false; }
void releaseAudibleSet(int32_t& id) { id = kNoSoundSet; }

}  // namespace audio

/*
 * Plays interface sounds through one shared table of handles, where -1 means not loaded. Playing
 * fills such a slot first, while releasing and forgetting put -1 back, so the next play loads the
 * file again.
 */
#include "audio/ui_sound_table.h"

#include "audio/sound_manager.h"
#include "core/call_trace.h"

namespace audio {

namespace {
constexpr const char16_t* kUiSoundFiles[kUiSoundCount] = {u"buttonpush.aud", u"coin.aud", u"spellfizzle.aud",
                                                          u"invalidattack.aud", u"noroom.aud"};
}  // namespace

UiSoundTable& gUiSoundTable() {
  static UiSoundTable table;
  return table;
}

void playUiSound(int32_t index) {
  if (index < 0 || index >= kUiSoundCount) return;
  int32_t& handle = gUiSoundTable().handles[index];
  if (handle == -1) {
    static constexpr float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    handle = loadSoundInfo(kUiSoundFiles[index], kOrigin);
  }
  playSound(handle, 1.0f);
}

void releaseUiSounds() {
  core::recordCall("releaseUiSounds");
  for (int32_t& handle : gUiSoundTable().handles) {
    // The stop comes first because releaseSound takes the handle by reference and may change it.
    stopSound(handle);
    releaseSound(handle);
    handle = -1;
  }
}

void forgetUiSoundHandle(int32_t handle) {
  if (handle == -1) return;
  for (int32_t& h : gUiSoundTable().handles) {
    if (h == handle) h = -1;
  }
}

void initUiSounds() { core::recordCall("initUiSounds"); }

}  // namespace audio

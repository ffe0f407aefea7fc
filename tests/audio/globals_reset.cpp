// audio's globals as a fresh process has them.
#include "audio/sound_manager.h"
#include "audio/ui_sound_table.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/dsound/recording_direct_sound.h"
#include "tests/support/headless_world.h"

namespace {
const testing_support::GlobalReset reset([] {
  audio::forceAudioStartFailure = false;
  auto& manager = audio::gSoundManager();
  for (uint32_t k = 0; k < manager.sounds.count; ++k) {
    int32_t handle = static_cast<int32_t>(k);
    audio::releaseSound(handle);
  }
  manager.shutdownSoundManager();
  audio::gUiSoundTable() = audio::UiSoundTable{};
  platform::dsound::useLoopbackDevice(false);
  // No script of an ended test answers for the device.
  platform::dsound::installRecordingDirectSound(nullptr);
});
}  // namespace

// audio's globals as a fresh process has them.
#include "audio/sound_manager.h"
#include "tests/support/headless_world.h"

namespace {
const testing_support::GlobalReset reset([] { audio::forceAudioStartFailure = false; });
}  // namespace

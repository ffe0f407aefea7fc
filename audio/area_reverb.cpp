/*
 * Turns an area kind into an environment and reverb level and writes both, with the caller's size,
 * to the sound listener's EAX properties.
 */
#include "audio/area_reverb.h"

#include "audio/sound_listener.h"
#include "audio/sound_manager.h"

namespace audio {

namespace {
// While this is null, setAreaReverb counts the weather as dry, so kind 5 gives environment 15.
SnowingCheck snowingCheck = nullptr;
}  // namespace

void setSnowingCheck(SnowingCheck check) { snowingCheck = check; }

AreaReverb areaReverbFor(int32_t kind, bool snowing) {
  switch (kind) {
    case 2: return {8, 200};
    case 3: return {5, 1000};
    case 4: return {13, 200};
    case 5: return {snowing ? 1u : 15u, 200};
    case 6: return {4, 200};
    case 7: return {6, 200};
    case 8: return {17, 200};
    case 9: return {21, 200};
    // Kinds without a case, 0 and 1 among them, get environment 0.
    default: return {0, 200};
  }
}

void setAreaReverb(int32_t kind, float size) {
  const AreaReverb chosen = areaReverbFor(kind, snowingCheck && snowingCheck());
  EaxListenerProps& eax = gSoundManager().getSoundListener()->eaxProperties();
  eax.setEnvironment(chosen.environment);
  eax.setEnvironmentSize(size);
  eax.setReverb(chosen.reverb);
}

}  // namespace audio

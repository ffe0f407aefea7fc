/*
 * Two console commands turn their single integer into a volume and pass it to the sound manager,
 * once the table has been registered.
 */
#include "audio/volume_console_commands.h"

#include "audio/sound_manager.h"
#include "core/console_commands.h"

namespace audio {

namespace {
void setSound(core::ConsoleParam* p, uint32_t) { gSoundManager().setSoundMasterVolume(volumeOfStep(p[0].intValue)); }
void setMusic(core::ConsoleParam* p, uint32_t) { gSoundManager().setMusicMasterVolume(volumeOfStep(p[0].intValue)); }

constexpr uint32_t I = core::kConsoleInteger, E = core::kConsoleEnd;

const core::PlacedConsoleCommand kCommands[] = {
    {65, {u"setSound", setSound, {I, E}}},
    {66, {u"setMusic", setMusic, {I, E}}},
};
}  // namespace

// Step 0 is silence, 3 gives about 0.333 and 9 gives 1.0; -1 and 10 also give 1.0.
float volumeOfStep(int n) { return n >= 0 && n <= 9 ? static_cast<float>(n) / 9.0f : 1.0f; }

void registerVolumeConsoleCommands() { core::registerConsoleCommands(kCommands); }

}  // namespace audio

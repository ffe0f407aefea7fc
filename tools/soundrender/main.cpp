// soundrender --game <folder> --seconds <s> --out <file.wav> [Key=value ...]
//             <name.aud>[@x,y,z] ...
//
// Starts the sound manager over the game folder's data on a loopback
// device, the listener at the origin facing +z, plays every named sound at
// time 0 (placed sounds at their position), mixes the seconds in frames of
// 0.1 s and writes the mix as a 16-bit stereo 44100 Hz WAV file. Key=value
// sets a configuration key first (3dSound=1, noSound=1, Volume=10 ...). One
// line per sound on standard output:
//   sound <name> handle=<h> class=Sound2D|Sound3D|none loaded=<0|1> streaming=<0|1>
// --reverb <kind> <size> sets the listener's area reverb, --weather <state>
// the weather it sees (6: snow), and --ambient <loop.aud> <oneshot.aud>
// plays an ambient set: the loop at full volume, the one-shot every
// 0.5 to 1 s within 1 of the listener on each axis, drawn from the Sound
// channel seeded with 1.
// Reports (missing files, bad lines) go to standard error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/ambient_sound_set.h"
#include "audio/area_reverb.h"
#include "audio/sound_2d.h"
#include "audio/sound_3d.h"
#include "audio/sound_capture.h"
#include "audio/sound_manager.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: soundrender --game <folder> --seconds <s> --out <file.wav> [Key=value ...] "
               "[--reverb <kind> <size>] [--weather <state>] [--ambient <loop.aud> <oneshot.aud>] "
               "<name.aud>[@x,y,z] ...\n");
  return 2;
}

struct Request {
  std::string name;
  bool placed = false;
  float at[3] = {0.0f, 0.0f, 0.0f};
};

int32_t weatherState = 0;
bool isSnowing() { return weatherState == 6; }

}  // namespace

int main(int argc, char** argv) {
  std::string game, out;
  float seconds = -1.0f;
  std::vector<std::pair<std::string, int32_t>> keys;
  std::vector<Request> requests;
  int32_t reverbKind = -1;
  float reverbSize = 7.5f;
  std::string ambientLoop, ambientShot;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if ((arg == "--reverb" || arg == "--ambient") && k + 2 < argc) {
      const std::string first = argv[++k];
      const std::string second = argv[++k];
      if (arg == "--reverb") {
        reverbKind = std::atoi(first.c_str());
        reverbSize = std::strtof(second.c_str(), nullptr);
      } else {
        ambientLoop = first;
        ambientShot = second;
      }
    } else if (arg == "--weather" && k + 1 < argc) {
      weatherState = std::atoi(argv[++k]);
    } else if ((arg == "--game" || arg == "--seconds" || arg == "--out") && k + 1 < argc) {
      const std::string value = argv[++k];
      if (arg == "--game") game = value;
      if (arg == "--out") out = value;
      if (arg == "--seconds") seconds = std::strtof(value.c_str(), nullptr);
    } else if (arg.find('=') != std::string::npos) {
      keys.emplace_back(arg.substr(0, arg.find('=')), std::atoi(arg.c_str() + arg.find('=') + 1));
    } else if (!arg.empty() && arg[0] != '-') {
      Request r;
      const size_t at = arg.find('@');
      r.name = arg.substr(0, at);
      if (at != std::string::npos) {
        if (std::sscanf(arg.c_str() + at + 1, "%f,%f,%f", &r.at[0], &r.at[1], &r.at[2]) != 3) return usage();
        r.placed = true;
      }
      requests.push_back(r);
    } else {
      return usage();
    }
  }
  if (game.empty() || out.empty() || !(seconds >= 0.0f) || seconds > 3600.0f) return usage();

  platform::HeadlessSystem system;
  std::error_code error;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path(error) / "soundrender";
  std::filesystem::create_directories(scratch, error);
  system.moduleFileName = platform::utf8ToUtf16((std::filesystem::path(game) / "velmorrow").string());
  system.documentsFolder = platform::utf8ToUtf16(scratch.string());
  system.install();
  auto& files = core::gGameFileSystem();
  if (!files.findUserFolder(u"Velmorrow")) {
    std::fprintf(stderr, "soundrender: cannot use the game folder %s\n", game.c_str());
    return 2;
  }
  files.openArchives();
  for (const auto& [key, value] : keys) core::gConfig().setConfigIntByName(platform::utf8ToUtf16(key).c_str(), value);

  platform::dsound::useLoopbackDevice(true);
  audio::startAudio();
  audio::setSnowingCheck(&isSnowing);
  if (reverbKind >= 0) {
    audio::setAreaReverb(reverbKind, reverbSize);
    const audio::AreaReverb chosen = audio::areaReverbFor(reverbKind, isSnowing());
    std::printf("reverb kind=%d environment=%u reverb=%d size=%g\n", reverbKind, chosen.environment, chosen.reverb,
                reverbSize);
  }
  int32_t set = -1;
  if (!ambientLoop.empty()) {
    core::gRandomChannels().initRandomChannel(core::kRandomSound, 1, 0, 0);
    set = audio::createAmbientSet();
    audio::addAmbientLoop(set, platform::utf8ToUtf16(ambientLoop).c_str(), 1.0f, 1.0f, 0.0f, 0.0f);
    audio::addAmbientOneShot(set, platform::utf8ToUtf16(ambientShot).c_str(), 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                             0.999f, 1.0f);
    audio::switchAmbientSet(set);
    std::printf("ambient set=%d\n", set);
  }
  for (const Request& r : requests) {
    const int32_t handle = audio::loadSoundInfo(platform::utf8ToUtf16(r.name).c_str(), r.placed ? r.at : nullptr);
    audio::SoundBase* sound = audio::soundByHandle(handle);
    if (sound) audio::playSound(handle, 1.0f);
    const char* kind = !sound ? "none" : sound->is3D ? "Sound3D" : "Sound2D";
    const auto* flat = sound && !sound->is3D ? static_cast<audio::Sound2D*>(sound)
                       : sound               ? &static_cast<audio::Sound3D*>(sound)->inner
                                             : nullptr;
    std::printf("sound %s handle=%d class=%s loaded=%d streaming=%d\n", r.name.c_str(), handle, kind,
                sound && sound->isLoaded() ? 1 : 0, flat && flat->isStreaming() ? 1 : 0);
  }
  std::fflush(stdout);

  const uint32_t total = static_cast<uint32_t>(std::lround(seconds * 44100.0f));
  std::vector<float> mix(static_cast<size_t>(total) * 2, 0.0f);
  for (uint32_t at = 0; at < total;) {
    const uint32_t n = std::min<uint32_t>(4410, total - at);
    audio::updateSoundManager(static_cast<float>(n) / 44100.0f, false);
    platform::dsound::renderLoopback(mix.data() + static_cast<size_t>(at) * 2, n);
    at += n;
  }
  // The log's lines: every report and warning.
  if (!system.debugOutput.empty()) std::fprintf(stderr, "%s", platform::utf16ToUtf8(system.debugOutput).c_str());
  std::vector<int16_t> pcm;
  audio::appendAsPcm16(mix.data(), mix.size(), pcm);
  const bool written = audio::writeStereoWav(out, pcm);
  audio::releaseAmbientSet(set);
  for (uint32_t k = 0; k < audio::gSoundManager().sounds.count; ++k) {
    int32_t handle = static_cast<int32_t>(k);
    audio::releaseSound(handle);
  }
  audio::shutdownSoundManager();
  if (!written) {
    std::fprintf(stderr, "soundrender: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

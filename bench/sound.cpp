// The sound manager on a loopback device: a frame with 200 loaded sounds,
// 32 of them playing, and 4 Ogg streams; one stream pass; loading a 1 s
// WAV; decoding Ogg Vorbis; the unit sound sets, an ambient update and an
// unchanged background selection.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/ambient_sound_set.h"
#include "audio/audible_set.h"
#include "audio/sound_files.h"
#include "audio/sound_manager.h"
#include "audio/sound_set_registry.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tools/soundmake/sound_writer.h"

namespace {

// A single fixture writes short tones and their .aud descriptions to a temporary folder, starts
// the audio manager on the loopback device and leaves sounds and streams playing. Each benchmark
// reaches it first, directly or through the audible fixture, so they all share one manager, and
// whatever one of them leaves loaded or playing is still there for the next. The loopback device
// renders when mix() asks for frames, which the frame and stream benchmarks do with the timer
// paused. The sound set benchmarks call the registries directly and time the bookkeeping there.
struct Fixture {
  std::string folder;
  platform::HeadlessSystem system;
  std::vector<int32_t> sounds, streams;
  Fixture() {
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/sounds");
    std::filesystem::create_directories(folder + "/music");
    std::filesystem::create_directories(folder + "/audio");
    std::filesystem::create_directories(folder + "/docs");
    soundmake::Tone tick;
    tick.hertz = {900.0f};
    soundmake::writeWav(folder + "/sounds/tick.wav", tick, soundmake::WavEncoding::Pcm16);
    // A copy of the tick with only the length changed, so both files have the same pitch and rate.
    soundmake::Tone second = tick;
    second.seconds = 1.0f;
    soundmake::writeWav(folder + "/sounds/second.wav", second, soundmake::WavEncoding::Pcm16);
    soundmake::Tone music;
    music.rate = 44100;
    music.seconds = 10.0f;
    music.hertz = {440.0f, 660.0f};
    soundmake::writeOgg(folder + "/music/long.ogg", music, 3);
    // The loop flag keeps the 32 playing ticks from running out while the benchmarks go on.
    write("tick.aud", "filename=tick.wav\nloop=1\n");
    write("second.aud", "filename=second.wav\n");
    write("long.aud", "filename=long.ogg\nmusic=1\nstream=1\nloop=1\n");
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder + "/docs");
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
    core::gConfig().setConfigInt(cfg::kVolume, 10);
    // The device choice has to come before startAudio, which opens the device.
    platform::dsound::useLoopbackDevice(true);
    audio::startAudio();
    for (int k = 0; k < 200; ++k) sounds.push_back(audio::loadSoundInfo(u"tick.aud", nullptr));
    // Only the first 32 handles are played; the other 168 stay loaded but silent, and the manager
    // still holds them.
    for (int k = 0; k < 32; ++k) audio::playSound(sounds[k], 0.1f);
    for (int k = 0; k < 4; ++k) {
      streams.push_back(audio::loadSoundInfo(u"long.aud", nullptr));
      audio::playSound(streams.back(), 0.1f);
    }
  }
  // The audible fixture also calls this to add a file later; the audio folder must already exist.
  void write(const std::string& name, const std::string& text) const {
    std::FILE* f = std::fopen((folder + "/audio/" + name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

// The static is built on the first call, so its cost falls before the caller's timed loop.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void mix(uint32_t frames) {
  static std::vector<float> out;
  // Two floats a frame, left and right: 735 frames need 1,470 floats. The static buffer keeps its
  // capacity between calls.
  out.resize(static_cast<size_t>(frames) * 2);
  platform::dsound::renderLoopback(out.data(), frames);
}

// A 60 Hz frame of the manager; the mixing between frames is not counted.
void BM_SoundFrame(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    state.PauseTiming();
    // 44100 / 60 = 735 frames, the audio that passes during one 60 Hz frame.
    mix(735);
    state.ResumeTiming();
    audio::updateSoundManager(1.0f / 60.0f, false);
  }
}
BENCHMARK(BM_SoundFrame);

// One service of the four streams after 0.2 s of play.
void BM_StreamPass(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    state.PauseTiming();
    // 0.2 s at 44100 Hz is 8,820 frames, so the streams have played on before each service.
    mix(8820);
    state.ResumeTiming();
    audio::gSoundManager().serviceSoundStreams();
  }
}
BENCHMARK(BM_StreamPass);

void BM_LoadOneSecondWav(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    int32_t h = audio::loadSoundInfo(u"second.aud", nullptr);
    benchmark::DoNotOptimize(h);
    // Releasing inside the loop keeps the number of loaded sounds level and is part of the
    // measured time.
    audio::releaseSound(h);
  }
}
BENCHMARK(BM_LoadOneSecondWav);

// Ten seconds of stereo 44100 Hz music decoded; the counter is the multiple of real time.
void BM_OggDecode(benchmark::State& state) {
  fixture();
  // One second of 16-bit stereo: 44100 frames of 4 bytes, or 176,400 bytes. The same figure turns
  // the bytes read into seconds below.
  std::vector<uint8_t> buffer(44100 * 4);
  double seconds = 0.0;
  for (auto _ : state) {
    audio::SoundStream* s = audio::openMusicFile(u"long.ogg");
    uint32_t got = 0;
    while (s->read(buffer.data(), static_cast<uint32_t>(buffer.size()), &got) && got > 0) seconds += got / 176400.0;
    s->closeFileStream();
  }
  // The rate divides the seconds of music decoded by the time taken: 10 s decoded in 50 ms shows
  // as 200.
  state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecode)->Unit(benchmark::kMillisecond);

// The sets share 40 placed sounds: the walks, not the device, are measured.
struct AudibleFixture {
  std::vector<int32_t> sets;
  std::vector<int32_t> placed;
  AudibleFixture() {
    // The folder must exist and audio must be running before the description is written and its
    // sounds are loaded.
    fixture();
    fixture().write("tick3d.aud", "filename=tick.wav\n3d=1\nloop=1\n");
    core::gConfig().setConfigInt(cfg::k3dSound, 1);
    for (int k = 0; k < 40; ++k) placed.push_back(audio::loadSoundInfo(u"tick3d.aud", nullptr));
    for (int k = 0; k < 2000; ++k) {
      const int32_t id = audio::createAudibleSet();
      audio::setAudibleSlotFile(id, 4, u"tick3d.aud");
      // The handle is put straight into the slot, so each of the 40 sounds serves 50 sets: sets 0,
      // 40, 80 and so on hold the first.
      audio::gAudibleRegistry().setById(id)->slots[4].handle = placed[k % 40];
      sets.push_back(id);
    }
  }
};

AudibleFixture& audibles() {
  static AudibleFixture f;
  return f;
}

void BM_PlayLoadedAudible(benchmark::State& state) {
  const int32_t id = audibles().sets[0];
  const float at[3] = {1.0f, 0.0f, 1.0f};
  for (auto _ : state) benchmark::DoNotOptimize(audio::playAudible(id, 4, at, nullptr));
}
BENCHMARK(BM_PlayLoadedAudible);

void BM_Move200AudibleSets(benchmark::State& state) {
  auto& f = audibles();
  float at[3] = {0.0f, 0.0f, 0.0f};
  for (auto _ : state) {
    // The position changes on each iteration, so no move repeats the one before. The 200 sets
    // cover the 40 sounds five times over.
    at[0] += 0.01f;
    for (int k = 0; k < 200; ++k) audio::moveAudibleSet(f.sets[k], at);
  }
}
BENCHMARK(BM_Move200AudibleSets);

// A handle no set holds: the whole registry is walked.
void BM_ForgetSoundIn2000AudibleSets(benchmark::State& state) {
  audibles();
  for (auto _ : state) audio::forgetSoundInAudibleSets(999999);
}
BENCHMARK(BM_ForgetSoundIn2000AudibleSets);

// Rain and thunder: two drifting loops and two one-shots.
void BM_AmbientUpdate(benchmark::State& state) {
  fixture();
  // The static builds and selects the set once, however often the benchmark is called; a plain
  // local would add another set on each call. It relies on fixture() having run just above.
  static const int32_t set = [] {
    const int32_t id = audio::createAmbientSet();
    audio::addAmbientLoop(id, u"tick.aud", 0.5f, 1.0f, 1.0f, 2.0f);
    audio::addAmbientLoop(id, u"tick.aud", 0.2f, 0.4f, 1.0f, 2.0f);
    audio::addAmbientOneShot(id, u"second.aud", 0.5f, 1.0f, 25.0f, 5.0f, 25.0f, 5.0f, 0.9f, 1.1f);
    audio::addAmbientOneShot(id, u"second.aud", 2.0f, 4.0f, 25.0f, 5.0f, 25.0f, 5.0f, 0.9f, 1.1f);
    audio::switchAmbientSet(id);
    return id;
  }();
  audio::AmbientSoundSet* ambient = audio::ambientSetById(set);
  for (auto _ : state) audio::updateAmbientSet(*ambient, 1.0f / 60.0f);
}
BENCHMARK(BM_AmbientUpdate);

void BM_UnchangedBackgroundSelection(benchmark::State& state) {
  fixture();
  const int32_t music = audio::findOrAddSoundSet(u"long");
  const int32_t ambience = audio::findOrAddSoundSet(u"tick");
  // This first selection is made outside the timing, so each timed call finds the same choice
  // already in force.
  audio::gSoundSetRegistry().selectBackgroundSounds(music, 0.5f, ambience, 0.5f);
  for (auto _ : state) audio::gSoundSetRegistry().selectBackgroundSounds(music, 0.5f, ambience, 0.5f);
}
BENCHMARK(BM_UnchangedBackgroundSelection);

}  // namespace

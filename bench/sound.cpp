// The sound manager on a loopback device: a frame with 200 loaded sounds,
// 32 of them playing, and 4 Ogg streams; one stream pass; loading a 1 s
// WAV; decoding Ogg Vorbis.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_files.h"
#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tools/soundmake/sound_writer.h"

namespace {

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
    soundmake::Tone second = tick;
    second.seconds = 1.0f;
    soundmake::writeWav(folder + "/sounds/second.wav", second, soundmake::WavEncoding::Pcm16);
    soundmake::Tone music;
    music.rate = 44100;
    music.seconds = 10.0f;
    music.hertz = {440.0f, 660.0f};
    soundmake::writeOgg(folder + "/music/long.ogg", music, 3);
    write("tick.aud", "filename=tick.wav\nloop=1\n");
    write("second.aud", "filename=second.wav\n");
    write("long.aud", "filename=long.ogg\nmusic=1\nstream=1\nloop=1\n");
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder + "/docs");
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
    core::gConfig().setConfigInt(cfg::kVolume, 10);
    platform::dsound::useLoopbackDevice(true);
    audio::startAudio();
    for (int k = 0; k < 200; ++k) sounds.push_back(audio::loadSoundInfo(u"tick.aud", nullptr));
    for (int k = 0; k < 32; ++k) audio::playSound(sounds[k], 0.1f);
    for (int k = 0; k < 4; ++k) {
      streams.push_back(audio::loadSoundInfo(u"long.aud", nullptr));
      audio::playSound(streams.back(), 0.1f);
    }
  }
  void write(const std::string& name, const std::string& text) const {
    std::FILE* f = std::fopen((folder + "/audio/" + name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void mix(uint32_t frames) {
  static std::vector<float> out;
  out.resize(static_cast<size_t>(frames) * 2);
  platform::dsound::renderLoopback(out.data(), frames);
}

// A 60 Hz frame of the manager; the mixing between frames is not counted.
void BM_SoundFrame(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    state.PauseTiming();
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
    audio::releaseSound(h);
  }
}
BENCHMARK(BM_LoadOneSecondWav);

// Ten seconds of stereo 44100 Hz music decoded; the counter is the multiple of real time.
void BM_OggDecode(benchmark::State& state) {
  fixture();
  std::vector<uint8_t> buffer(44100 * 4);
  double seconds = 0.0;
  for (auto _ : state) {
    audio::SoundStream* s = audio::openMusicFile(u"long.ogg");
    uint32_t got = 0;
    while (s->read(buffer.data(), static_cast<uint32_t>(buffer.size()), &got) && got > 0) seconds += got / 176400.0;
    s->closeFileStream();
  }
  state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecode)->Unit(benchmark::kMillisecond);

}  // namespace

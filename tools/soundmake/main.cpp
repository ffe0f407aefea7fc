// soundmake <game folder>: writes the sample sounds into its sounds and
// music folders, the same bytes on every run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/soundmake/sound_writer.h"

// Builds each sound from a Tone filled in here, with no input besides the folder, and passes it to
// writeWav or writeOgg. Returns 2 for a wrong argument count and 1 if any write failed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundmake <game folder>\n");
    return 2;
  }
  const std::filesystem::path game(argv[1]);
  std::error_code error;
  // A failure here is not checked; it shows up when the writes into the folder fail.
  std::filesystem::create_directories(game / "sounds", error);
  std::filesystem::create_directories(game / "music", error);
  struct Named {
    const char* name;
    float hertz;
  };
  static constexpr Named kInterface[] = {{"buttonpush.wav", 1000.0f}, {"coin.wav", 1500.0f},
                                         {"spellfizzle.wav", 500.0f}, {"invalidattack.wav", 700.0f},
                                         {"noroom.wav", 350.0f},      {"default.wav", 440.0f}};
  bool ok = true;
  for (const Named& n : kInterface) {
    // A new Tone on each pass starts from the defaults, so nothing carries over from the sound
    // before; the length is left at its default here.
    soundmake::Tone tone;
    tone.hertz = {n.hertz};
    // &= does not short-circuit as && would, so after one failure the remaining files are still
    // written and ok stays false.
    ok &= soundmake::writeWav((game / "sounds" / n.name).string(), tone, soundmake::WavEncoding::Pcm16);
  }
  // Unit events, the ambience beds and the weather.
  struct Timed {
    const char* name;
    float hertz;
    float seconds;
  };
  static constexpr Timed kWorld[] = {
      {"footstep.wav", 200.0f, 0.1f},    {"hit.wav", 250.0f, 0.2f},          {"death.wav", 150.0f, 0.5f},
      {"growl.wav", 90.0f, 0.4f},        {"pickup.wav", 1200.0f, 0.1f},      {"drop.wav", 300.0f, 0.1f},
      {"caveambient.wav", 220.0f, 2.0f}, {"nightambient.wav", 330.0f, 2.0f}, {"howlingwindambient.wav", 110.0f, 2.0f},
      {"rain.wav", 3000.0f, 1.0f},       {"thunder1.wav", 120.0f, 0.3f},     {"thunder2.wav", 120.0f, 0.3f}};
  for (const Timed& t : kWorld) {
    soundmake::Tone tone;
    tone.hertz = {t.hertz};
    tone.seconds = t.seconds;
    ok &= soundmake::writeWav((game / "sounds" / t.name).string(), tone, soundmake::WavEncoding::Pcm16);
  }
  soundmake::Tone stereo;
  // Two frequencies where the sounds above have one.
  stereo.hertz = {440.0f, 660.0f};
  ok &= soundmake::writeWav((game / "sounds" / "stereo.wav").string(), stereo, soundmake::WavEncoding::Pcm16);
  soundmake::Tone eight;
  eight.hertz = {800.0f};
  ok &= soundmake::writeWav((game / "sounds" / "eightbit.wav").string(), eight, soundmake::WavEncoding::PcmU8);
  soundmake::Tone adpcm;
  adpcm.hertz = {600.0f};
  adpcm.seconds = 1.0f;
  ok &= soundmake::writeWav((game / "sounds" / "adpcm.wav").string(), adpcm, soundmake::WavEncoding::ImaAdpcm);
  soundmake::Tone menu;
  menu.rate = 44100;
  menu.seconds = 4.0f;
  menu.hertz = {440.0f, 660.0f};
  // The last argument is a fixed number, not one drawn at run time, which helps keep the file the
  // same on every run.
  ok &= soundmake::writeOgg((game / "music" / "mainmenu.ogg").string(), menu, 0x56454c4d);
  // Checked once for all the sounds, so the message names the folder and not the file; those that
  // were written stay in place.
  if (!ok) {
    std::fprintf(stderr, "soundmake: could not write the sounds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}

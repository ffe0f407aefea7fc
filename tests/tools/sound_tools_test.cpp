// The sound tools: soundmake writes the same sample sounds on every run,
// in the formats the data describes, and soundrender plays a game folder's
// sounds on a loopback device at the levels the master volumes give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Runs the two sound programs as child processes and judges them by the WAV files they leave
// behind. readWave turns a file into a Wave, and peak, peakIn and energy reduce its samples to
// numbers that can be compared with a tolerance. The renderer's tests write to one mix.wav again
// and again, so each result has to be read before the next run replaces it.
struct Wave {
  uint16_t tag = 0, channels = 0, bits = 0;
  // dataBytes is the size the data chunk declares, and it is set even when samples stays empty.
  uint32_t rate = 0, dataBytes = 0;
  std::vector<int16_t> samples;  // 16-bit data only
};

Wave readWave(const std::string& path) {
  const std::string bytes = testing_support::readWholeFile(path);
  Wave w;
  // Anything too short or without the RIFF mark comes back as a Wave of zeros, so the caller's
  // checks on channels or format fail instead of this function.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return w;
  // Chunks follow the 12-byte RIFF header, each with a 4-byte name and a 4-byte size. The
  // condition makes sure that both can be read.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    // memcpy because a chunk may start at an address unsuitable for a uint32_t. The bytes are
    // taken in the host's order, which must be little-endian like the file's.
    std::memcpy(&size, &bytes[at + 4], 4);
    if (bytes.compare(at, 4, "fmt ") == 0) {
      std::memcpy(&w.tag, &bytes[at + 8], 2);
      std::memcpy(&w.channels, &bytes[at + 10], 2);
      std::memcpy(&w.rate, &bytes[at + 12], 4);
      // Bytes 16 to 21, the byte rate and the block size, are skipped.
      std::memcpy(&w.bits, &bytes[at + 22], 2);
    } else if (bytes.compare(at, 4, "data") == 0) {
      w.dataBytes = size;
      // The bit depth comes from the fmt chunk, so that chunk must precede the data. A data chunk
      // running past the end of the file leaves samples empty.
      if (w.bits == 16 && at + 8 + size <= bytes.size()) {
        w.samples.resize(size / 2);
        std::memcpy(w.samples.data(), &bytes[at + 8], size);
      }
    }
    // RIFF pads odd chunks to an even length without counting the pad byte: 5513 data bytes
    // advance by 8 + 5513 + 1 = 5522.
    at += 8 + size + (size & 1);
  }
  return w;
}

float peak(const Wave& w, int channel) {
  float best = 0.0f;
  // Samples are interleaved, so one channel is every channels-th value. A Wave that was not read
  // has zero channels but also no samples, and the loop ends at once.
  for (size_t k = channel; k < w.samples.size(); k += w.channels)
    best = std::max(best, std::fabs(w.samples[k] / 32767.0f));
  return best;
}

// Returns standard output only. The exit status is dropped, and a pipe that cannot be opened gives
// an empty string. The command passes through the shell, which allows variables to be set in front
// of the program but also means unquoted paths must hold no spaces.
std::string runCapturingOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

TEST(SoundMake, WritesTheSameSoundsEveryRunInTheirFormats) {
  const std::string folder = testing_support::makeTempFolder("soundmake");
  ASSERT_EQ(testing_support::runProgram(SOUNDMAKE_PROGRAM, {folder}, {}).exitCode, 0);
  const std::string game = testing_support::builtGameFolder();
  struct Case {
    const char* file;
    uint16_t tag, channels, bits;
    uint32_t rate;
  };
  const Case cases[] = {{"sounds/buttonpush.wav", 1, 1, 16, 22050},  {"sounds/coin.wav", 1, 1, 16, 22050},
                        {"sounds/spellfizzle.wav", 1, 1, 16, 22050}, {"sounds/invalidattack.wav", 1, 1, 16, 22050},
                        {"sounds/noroom.wav", 1, 1, 16, 22050},      {"sounds/default.wav", 1, 1, 16, 22050},
                        {"sounds/stereo.wav", 1, 2, 16, 22050},      {"sounds/eightbit.wav", 1, 1, 8, 22050},
                        {"sounds/adpcm.wav", 0x11, 1, 4, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Wave w = readWave(folder + "/" + c.file);
    EXPECT_EQ(w.tag, c.tag);
    EXPECT_EQ(w.channels, c.channels);
    EXPECT_EQ(w.bits, c.bits);
    EXPECT_EQ(w.rate, c.rate);
    // The stereo, 8-bit and ADPCM files have other data sizes, so they are checked by header and
    // by bytes only.
    if (c.bits == 16 && c.channels == 1) {
      // 0.25 s at 22050 Hz is 5512.5 samples, rounded up to 5513, at two bytes each.
      EXPECT_EQ(w.dataBytes, 5513u * 2) << "0.25 s";
      EXPECT_NEAR(peak(w, 0), 0.5f, 0.001f);
    }
    EXPECT_EQ(testing_support::readWholeFile(folder + "/" + c.file),
              testing_support::readWholeFile(game + "/" + c.file))
        << "the same bytes as the build's";
  }
  const std::string ogg = testing_support::readWholeFile(folder + "/music/mainmenu.ogg");
  EXPECT_EQ(ogg.compare(0, 4, "OggS"), 0);
  EXPECT_EQ(ogg, testing_support::readWholeFile(game + "/music/mainmenu.ogg"));
  testing_support::removeFolder(folder);
}

// Hundredths of a decibel become an amplitude factor as 10^(v / 2000): -193 gives about 0.80 and
// -443 about 0.60. With sources peaking at 0.5, the expected peaks are about 0.40 and 0.30.
TEST(SoundRender, PlaysTheSampleSoundsAtTheirMasterVolumes) {
  const std::string folder = testing_support::makeTempFolder("soundrender");
  const std::string game = testing_support::builtGameFolder();
  struct Case {
    std::string args, line;
    float left, right;
  };
  // Volume 8 and MusicVolume 6 by default: -193 and -443 hundredths of a decibel.
  const Case cases[] = {
      {"buttonpush.aud", "sound buttonpush.aud handle=1 class=Sound2D loaded=1 streaming=0\n",
       0.5f * std::pow(10.0f, -193 / 2000.0f), 0.5f * std::pow(10.0f, -193 / 2000.0f)},
      {"mainmenu.aud", "sound mainmenu.aud handle=1 class=Sound2D loaded=1 streaming=1\n",
       0.5f * std::pow(10.0f, -443 / 2000.0f), 0.5f * std::pow(10.0f, -443 / 2000.0f)},
      {"noSound=1 coin.aud", "sound coin.aud handle=-1 class=none loaded=0 streaming=0\n", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = folder + "/mix.wav";
    // The null driver lets OpenAL Soft run on machines without sound hardware.
    const std::string printed = runCapturingOutput(std::string("ALSOFT_DRIVERS=null ") + SOUNDRENDER_PROGRAM +
                                                   " --game " + game + " --seconds 1 --out " + out + " " + c.args);
    EXPECT_EQ(printed, c.line);
    const Wave w = readWave(out);
    ASSERT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100u);
    // One second of stereo 16-bit frames, four bytes each. The case with sound turned off must
    // also write the full length, as silence.
    EXPECT_EQ(w.dataBytes, 44100u * 4);
    EXPECT_NEAR(peak(w, 0), c.left, 0.02f);
    EXPECT_NEAR(peak(w, 1), c.right, 0.02f);
  }
  testing_support::removeFolder(folder);
}

// Energy of the left channel in [from, to) seconds.
double energy(const Wave& w, float from, float to) {
  // A plain sum of squares, not an average, so two results compare fairly only over windows of
  // equal length. The frame arithmetic assumes 44100 Hz stereo.
  double sum = 0.0;
  // Clipped to the file's end; a window wholly beyond it gives 0.
  const size_t end = std::min(w.samples.size() / 2, static_cast<size_t>(to * 44100));
  for (size_t f = static_cast<size_t>(from * 44100); f < end; ++f) {
    const double v = w.samples[f * 2] / 32767.0;
    sum += v * v;
  }
  return sum;
}

float peakIn(const Wave& w, int channel, float from, float to) {
  float best = 0.0f;
  const size_t end = std::min(w.samples.size() / 2, static_cast<size_t>(to * 44100));
  for (size_t f = static_cast<size_t>(from * 44100); f < end; ++f) {
    best = std::max(best, std::fabs(w.samples[f * 2 + channel] / 32767.0f));
  }
  return best;
}

TEST(SoundRender, ReverbWeatherAndAmbientSetsAreHeard) {
  const std::string folder = testing_support::makeTempFolder("soundrender-fx");
  const std::string game = testing_support::builtGameFolder();
  const std::string out = folder + "/mix.wav";
  const auto run = [&](const std::string& args) {
    return runCapturingOutput(std::string("ALSOFT_DRIVERS=null ") + SOUNDRENDER_PROGRAM + " --game " + game +
                              " --seconds 2 --out " + out + " 3dSound=1 " + args);
  };
  // The 0.3 s thunder rings on after its end, longer in a stone room.
  double tails[2] = {};
  int k = 0;
  for (const char* kind : {"1", "3"}) {
    const std::string printed = run(std::string("--reverb ") + kind + " 7.5 thunder1.aud@0,0,2");
    EXPECT_NE(printed.find(std::string("reverb kind=") + kind), std::string::npos) << printed;
    // The window opens 0.1 s after the thunder's end, so what it measures is the reverb and not
    // the sound itself.
    tails[k++] = energy(readWave(out), 0.4f, 1.5f);
  }
  EXPECT_GT(tails[0], 0.0);
  EXPECT_GT(tails[1], 2.0 * tails[0]);
  // A device without the reverb effect plays dry: no tail at all.
  const std::string conf = folder + "/alsoft.conf";
  testing_support::writeWholeFile(conf, "[general]\nexcludefx = eaxreverb,reverb\n");
  // Written out in full because run has no place for ALSOFT_CONF.
  runCapturingOutput("ALSOFT_CONF=" + conf + " ALSOFT_DRIVERS=null " + SOUNDRENDER_PROGRAM + " --game " + game +
                     " --seconds 2 --out " + out + " 3dSound=1 --reverb 3 7.5 thunder1.aud@0,0,2");
  const Wave dry = readWave(out);
  // Checked first, since an empty or unreadable file would also have a tail of exactly 0.
  EXPECT_GT(peakIn(dry, 0, 0.0f, 0.3f), 0.05f) << "the thunder itself";
  EXPECT_EQ(energy(dry, 0.4f, 1.5f), 0.0);
  // The same reverb kind ends up in a different environment depending on the weather.
  EXPECT_NE(run("--weather 6 --reverb 5 7.5").find("reverb kind=5 environment=1 reverb=200"), std::string::npos);
  EXPECT_NE(run("--weather 0 --reverb 5 7.5").find("reverb kind=5 environment=15 reverb=200"), std::string::npos);

  // The bed plays from the start; the thunder only after its first interval.
  EXPECT_NE(run("--ambient caveambient.aud thunder1.aud").find("ambient set="), std::string::npos);
  const Wave w = readWave(out);
  // The first 0.1 s holds the bed alone, which makes it the level that the later, louder part is
  // measured against.
  const float bed = peakIn(w, 0, 0.0f, 0.1f);
  EXPECT_GT(bed, 0.2f) << "the loop is heard at once";
  EXPECT_GT(peakIn(w, 0, 0.5f, 2.0f), bed * 1.1f) << "thunder joins the bed";
  testing_support::removeFolder(folder);
}

}  // namespace

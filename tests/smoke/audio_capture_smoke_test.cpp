// The real program's sound, captured from its loopback mix: the Cancel
// click of the "Exit?" dialog is heard over the menu hall's own sounds, at
// the interface sound's level under the default master volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// Zero crossings per second of one channel over [from, to) frames.
double hertzOf(const std::vector<int16_t>& samples, int channel, size_t from, size_t to) {
  // Samples are interleaved stereo, so a frame's sample is at f * 2 + channel. A cycle crosses
  // zero twice, hence the halving: 880 crossings in 44100 frames are 440 Hz. The range must not be
  // empty, and the rate is taken as 44100.
  int crossings = 0;
  for (size_t f = from + 1; f < to; ++f) {
    crossings += (samples[(f - 1) * 2 + channel] < 0) != (samples[f * 2 + channel] < 0);
  }
  return crossings / 2.0 / ((to - from) / 44100.0);
}

// The zeros stay when the file can't be read, so the checks on rate or length fail instead of
// using stray values.
struct Capture {
  uint32_t rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Reads the fields at the fixed offsets of a plain 44-byte WAV header, with the samples straight
// after it. A file that is too short or lacks the RIFF mark gives an empty Capture.
Capture readCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Capture c;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return c;
  uint16_t channels, bits;
  std::memcpy(&channels, &bytes[22], 2);
  std::memcpy(&c.rate, &bytes[24], 4);
  std::memcpy(&bits, &bytes[34], 2);
  c.channels = channels;
  c.bits = bits;
  uint32_t size;
  std::memcpy(&size, &bytes[40], 4);
  // The size in the header is held to the bytes really present, so a file cut short can't make the
  // copy read past its end.
  c.samples.resize(std::min<size_t>(size, bytes.size() - 44) / 2);
  std::memcpy(c.samples.data(), &bytes[44], c.samples.size() * 2);
  return c;
}

}  // namespace

TEST(AudioCaptureSmoke, TheExitDialogsCancelClickIsHeardAndNothingBeforeIt) {
  // The menu hall's own sounds play in both runs, sample for sample the
  // same (fixed step and seed); what the dialog run adds is its click.
  auto capture = [](const std::string& events) {
    const std::string docs = testing_support::makeTempFolder("audio-smoke");
    testing_support::writeWholeFile(docs + "/events.txt", events);
    const std::string wav = docs + "/capture.wav";
    const auto r = testing_support::runProgram(
        // Without the menu's music.
        testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=800", "Height=600", "noMusic=1"},
        {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
         "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
         "VELMORROW_BOX_ANSWERS=no", "VELMORROW_AUDIO_CAPTURE=30:" + wav});
    // An ASSERT can't be used here, since it returns nothing and this lambda returns a value.
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
    const Capture c = readCapture(wav);
    // The samples are already in memory, so the folder can go before the next run makes its own.
    testing_support::removeFolder(docs);
    return std::make_pair(r.errorOutput, c);
  };
  // Alt+F4 brings up the dialog and the preset answer cancels it. The closing lines are the same
  // in both runs and come at 40, after the 30 captured frames, so they can't add a difference.
  const auto [output, c] =
      capture("5 key alt down\n6 key f4 down\n7 key f4 up\n8 key alt up\n40 close\n41 key Escape down\n");
  const auto [quietOutput, quiet] = capture("40 close\n41 key Escape down\n");
  ASSERT_NE(output.find("dialog answered: Exit? [cancel]\n"), std::string::npos) << output;
  EXPECT_EQ(c.rate, 44100u);
  EXPECT_EQ(c.channels, 2u);
  EXPECT_EQ(c.bits, 16u);
  const size_t frames = c.samples.size() / 2;
  // 30 steps of 0.0625 s make 1.875 s of sound.
  EXPECT_NEAR(frames / 44100.0, 30 * 0.0625, 0.01) << "each frame's real time";
  // The subtraction below pairs samples by index, so both runs must have the same length.
  ASSERT_EQ(quiet.samples.size(), c.samples.size());
  std::vector<int16_t> click(c.samples.size());
  for (size_t i = 0; i < click.size(); ++i) click[i] = static_cast<int16_t>(c.samples[i] - quiet.samples[i]);
  // Starting at frames means "not found": it stays so unless a sample in either channel passes 1%
  // of full scale.
  size_t first = frames;
  float peak[2] = {0.0f, 0.0f};
  for (size_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      const float v = std::fabs(click[f * 2 + ch] / 32767.0f);
      if (v > 0.01f && first == frames) first = f;
      peak[ch] = std::max(peak[ch], v);
    }
  }
  ASSERT_LT(first, frames) << "the click is heard";
  // The dialog's keys begin at step 5, which is 0.3125 s into the capture.
  EXPECT_GT(first / 44100.0, 5 * 0.0625) << "nothing before the dialog";
  // -193 hundredths of a decibel is a factor of about 0.80, so each channel must peak near 0.5 *
  // 0.80 = 0.40.
  for (const float p : peak) EXPECT_NEAR(p, 0.5 * std::pow(10.0, -193 / 2000.0), 0.005);
  // About 1000 Hz: zero crossings of the left channel over the 0.25 s tone.
  int crossings = 0;
  // 11025 frames are the 0.25 s, in which 1000 Hz crosses zero about 500 times. The end is held to
  // the capture's length.
  for (size_t f = first + 1; f < std::min(frames, first + 11025); ++f) {
    crossings += (click[(f - 1) * 2] < 0) != (click[f * 2] < 0);
  }
  EXPECT_NEAR(crossings / 2.0 / 0.25, 1000.0, 30.0);
}

// Run without noMusic, unlike the click test. The capture takes 24 steps, 1.5 s, and is over
// before the close at 30.
TEST(AudioCaptureSmoke, TheAttractStartPlaysTheMainMenuMusic) {
  const std::string docs = testing_support::makeTempFolder("audio-music");
  testing_support::writeWholeFile(docs + "/events.txt", "30 close\n31 key Escape down\n");
  const std::string wav = docs + "/capture.wav";
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=800", "Height=600"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_AUDIO_CAPTURE=24:" + wav});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("Can't find audio info"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("unable to open"), std::string::npos) << r.errorOutput;
  const Capture c = readCapture(wav);
  const size_t frames = c.samples.size() / 2;
  // The loop starts one second before the end; with fewer frames the unsigned subtraction would
  // wrap round.
  ASSERT_GT(frames, 44100u);
  // The music's two channels, 440 Hz left and 660 Hz right, over the last second.
  float peak = 0.0f;
  for (size_t f = frames - 44100; f < frames; ++f) peak = std::max(peak, std::fabs(c.samples[f * 2] / 32767.0f));
  EXPECT_GT(peak, 0.1f) << "the music is heard";
  // Each channel is measured alone, so swapped or mixed channels would miss their pitch.
  EXPECT_NEAR(hertzOf(c.samples, 0, frames - 44100, frames), 440.0, 15.0);
  EXPECT_NEAR(hertzOf(c.samples, 1, frames - 44100, frames), 660.0, 15.0);
  testing_support::removeFolder(docs);
}

// Starts straight in the keep and captures 36 steps, 2.25 s, ending before the close at 40. Level
// and pitch are taken from the left channel over the last second.
TEST(AudioCaptureSmoke, TheKeepPlaysItsCaveAmbience) {
  const std::string docs = testing_support::makeTempFolder("audio-keep");
  testing_support::writeWholeFile(docs + "/events.txt", "40 close\n41 key Escape down\n");
  const std::string wav = docs + "/capture.wav";
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=800", "Height=600"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_AUDIO_CAPTURE=36:" + wav});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("unable to open"), std::string::npos) << r.errorOutput;
  const Capture c = readCapture(wav);
  const size_t frames = c.samples.size() / 2;
  // As with the music, the last second must exist before it is counted back from the end.
  ASSERT_GT(frames, 44100u);
  float peak = 0.0f;
  for (size_t f = frames - 44100; f < frames; ++f) peak = std::max(peak, std::fabs(c.samples[f * 2] / 32767.0f));
  EXPECT_GT(peak, 0.1f) << "the ambience is heard";
  EXPECT_NEAR(hertzOf(c.samples, 0, frames - 44100, frames), 220.0, 10.0) << "the cave's 220 Hz bed";
  testing_support::removeFolder(docs);
}

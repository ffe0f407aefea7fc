// WAV and Ogg streams: sizes, reads past the end, the kinds of file names
// and data they take or refuse, and streamed sounds heard through the mix:
// memory play of short streams, seamless loops, pause and stop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/ogg_stream.h"
#include "audio/sound_2d.h"
#include "audio/sound_files.h"
#include "audio/wav_stream.h"
#include "core/game_file_system.h"
#include "tests/audio/sound_test_world.h"

namespace {

using audio_test::SoundTest;

// Checks the WAV and Ogg readers directly, then through sounds that play from them. Small helpers
// read and write raw bytes, so a test can damage a good file or compare a size with the file's own
// header. The stream fixture counts open files around each test, which obliges a test to close
// whatever it opens, even a stream that turned out to hold nothing. The later tests load streamed
// sounds through the sound manager and measure how long the rendered mix is audible.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The file object lasts for this statement only, so the bytes are flushed and the file closed
  // before anyone opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Walks the chunks after the 12-byte RIFF header and returns the size stored for "data", or 0 if
// there is none. Chunks of odd size are followed by a pad byte: one of size 5 moves on by 8 + 5 +
// 1 = 14.
uint32_t dataChunkSize(const std::vector<uint8_t>& wav) {
  for (size_t at = 12; at + 8 <= wav.size();) {
    uint32_t size;
    std::memcpy(&size, &wav[at + 4], 4);
    if (std::memcmp(&wav[at], "data", 4) == 0) return size;
    at += 8 + size + (size & 1);
  }
  return 0;
}

class SoundStreamTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    streamsBefore_ = core::gGameFileSystem().openStreamCount();
  }
  void TearDown() override {
    // Compared with the count at set-up instead of zero, so files already open before the test do
    // not matter.
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), streamsBefore_) << "every stream was closed";
    SoundTest::TearDown();
  }
  // Everything the stream delivers in reads of `chunk` bytes.
  static std::vector<uint8_t> readAll(audio::SoundStream* s, uint32_t chunk = 4096) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> part(chunk);
    // Stops at the end, on a failed read or on an empty one. The round limit keeps a stream that
    // never reports its end from hanging the test.
    for (int guard = 0; guard < 100000 && !s->fileStreamAtEnd(); ++guard) {
      uint32_t got = 0;
      if (!s->read(part.data(), chunk, &got) || got == 0) break;
      all.insert(all.end(), part.begin(), part.begin() + got);
    }
    return all;
  }
  uint32_t streamsBefore_ = 0;
};

TEST_F(SoundStreamTest, APcmWavDeliversItsDataChunkAndStopsAtItsEnd) {
  soundmake::Tone tone;
  writeTone("beep.wav", tone);
  audio::SoundStream* s = audio::openSoundFile(u"beep.wav");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(dynamic_cast<audio::WavStream*>(s), nullptr);
  const uint32_t chunk = dataChunkSize(readBytes(soundPath("beep.wav")));
  EXPECT_EQ(s->size(), chunk);
  const platform::WaveFormatEx f = s->format();
  EXPECT_EQ(f.nChannels, 1);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  // Asks for 100 bytes more than there are, with room for them, to show that the read is cut to
  // the remaining data.
  std::vector<uint8_t> all(chunk + 100);
  uint32_t got = 0;
  EXPECT_TRUE(s->read(all.data(), chunk + 100, &got));
  EXPECT_EQ(got, chunk) << "only what remains";
  EXPECT_TRUE(s->fileStreamAtEnd());
  // Reading at the end still succeeds and delivers 0 bytes, so a caller has to look at the count
  // and not only at the result.
  EXPECT_TRUE(s->read(all.data(), 100, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(s->rewind());
  EXPECT_FALSE(s->fileStreamAtEnd());
  EXPECT_EQ(readAll(s).size(), chunk);
  s->closeFileStream();
}

TEST_F(SoundStreamTest, NamesByExtensionAndMissingFiles) {
  soundmake::Tone tone;
  writeTone("Loud.WAV", tone);
  writeGameFile("sounds/notes.txt", "not a sound");
  audio::SoundStream* s = audio::openSoundFile(u"loud.wav");
  ASSERT_NE(s, nullptr) << "the extension in capitals";
  EXPECT_EQ(s->format().nChannels, 1);
  s->closeFileStream();

  system.boxes.clear();
  EXPECT_EQ(audio::openSoundFile(u"notes.txt"), nullptr);
  EXPECT_TRUE(system.boxes.empty()) << "another kind is refused without a report";
  EXPECT_EQ(audio::openSoundFile(u"none.wav"), nullptr);
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"Error - unable to open sound file <" + gameFolder + "/sounds/none.wav>"});
  EXPECT_EQ(audio::openMusicFile(u"loud.wav"), nullptr) << "music has its own folder";
  writeGameFile("outside.wav", "");
  // A proper sound replaces the empty file, so the refusal below is due to the path and not to bad
  // content.
  std::filesystem::copy_file(soundPath("Loud.WAV"), gameFolder + "/outside.wav",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(audio::openSoundFile(u"../outside.wav"), nullptr) << "a name from data stays in its folder";
  EXPECT_EQ(audio::openSoundFile(u"/etc/hostname.wav"), nullptr);
}

TEST_F(SoundStreamTest, BrokenWavFilesReadNothing) {
  soundmake::Tone tone;
  writeTone("good.wav", tone);
  const std::vector<uint8_t> good = readBytes(soundPath("good.wav"));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The header still promises the full length, so the data chunk now reaches 100 bytes past the
  // end of the file.
  std::vector<uint8_t> cut(good.begin(), good.end() - 100);
  std::vector<uint8_t> noChannels = good;
  // In this layout the channel count is at bytes 22 and 23 and the sample rate at bytes 24 to 27.
  noChannels[22] = noChannels[23] = 0;
  std::vector<uint8_t> noRate = good;
  std::memset(&noRate[24], 0, 4);
  std::vector<uint8_t> notRiff = good;
  std::memcpy(notRiff.data(), "RIFX", 4);
  const Case cases[] = {{"not RIFF", notRiff},        {"text", {'h', 'e', 'l', 'l', 'o'}},
                        {"chunks past the end", cut}, {"no channels", noChannels},
                        {"no rate", noRate},          {"empty", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(soundPath("bad.wav"), c.bytes);
    audio::SoundStream* s = audio::openSoundFile(u"bad.wav");
    // A broken file still gives a stream object. It shows its state by a format without channels
    // and a size of 0, and it has to be closed like any other.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format().nChannels, 0);
    EXPECT_EQ(s->size(), 0u);
    EXPECT_TRUE(readAll(s).empty());
    s->closeFileStream();
  }
}

TEST_F(SoundStreamTest, AdpcmAndEightBitDataArriveAsPcm) {
  soundmake::Tone tone;
  tone.seconds = 0.5f;
  writeTone("packed.wav", tone, soundmake::WavEncoding::ImaAdpcm);
  writeTone("eight.wav", tone, soundmake::WavEncoding::PcmU8);
  audio::SoundStream* packed = audio::openSoundFile(u"packed.wav");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(static_cast<audio::WavStream*>(packed)->sourceFormat().wFormatTag, platform::WAVE_FORMAT_IMA_ADPCM);
  const platform::WaveFormatEx f = packed->format();
  EXPECT_EQ(f.wFormatTag, platform::WAVE_FORMAT_PCM);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.nBlockAlign, 2);
  const std::vector<uint8_t> pcm = readAll(packed, 1000);
  // The size counts decoded bytes, not the packed ones in the file.
  EXPECT_EQ(pcm.size(), packed->size());
  // Half a second is 11025 samples of 2 bytes. More may arrive, because packed data comes in whole
  // blocks.
  EXPECT_GE(pcm.size(), 11025u * 2) << "at least the half second written";
  int16_t loudest = 0;
  for (size_t k = 0; k + 1 < pcm.size(); k += 2) {
    int16_t v;
    std::memcpy(&v, &pcm[k], 2);
    loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(v)));
  }
  EXPECT_NEAR(loudest / 32768.0, 0.5, 0.03);
  packed->closeFileStream();

  audio::SoundStream* eight = audio::openSoundFile(u"eight.wav");
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight->format().wBitsPerSample, 8);
  const std::vector<uint8_t> bytes = readAll(eight);
  EXPECT_EQ(bytes.size(), 11025u);
  // Half amplitude is 64 steps above the middle: 128 + 64 = 192.
  EXPECT_EQ(*std::max_element(bytes.begin(), bytes.end()), 192) << "unsigned, around 128";
  eight->closeFileStream();
}

TEST_F(SoundStreamTest, AChainedOggEndsWithItsFirstStream) {
  soundmake::Tone first;
  first.rate = 44100;
  first.seconds = 1.0f;
  first.hertz = {440.0f, 660.0f};
  std::filesystem::create_directories(gameFolder + "/music");
  ASSERT_TRUE(soundmake::writeOgg(soundPath("chain.ogg", true), first, 1));
  soundmake::Tone second = first;
  // The second link has a different length, so stopping after the first, reading only the second
  // and reading both give one, two and three seconds.
  second.seconds = 2.0f;
  ASSERT_TRUE(soundmake::writeOgg(soundPath("chain.ogg", true), second, 2, true));
  audio::SoundStream* s = audio::openMusicFile(u"chain.ogg");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(dynamic_cast<audio::OggStream*>(s), nullptr);
  const platform::WaveFormatEx f = s->format();
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 44100u);
  EXPECT_EQ(f.nAvgBytesPerSec, 44100u * 4);
  const std::vector<uint8_t> all = readAll(s);
  EXPECT_EQ(all.size(), 44100u * 4) << "one second, the first link only";
  EXPECT_TRUE(s->fileStreamAtEnd());
  EXPECT_TRUE(s->rewind());
  // A frame is 4 bytes, so a request for 3001 is served with at most 3000. No frame is split and
  // the total stays the same.
  EXPECT_EQ(readAll(s, 3001).size(), 44100u * 4) << "pieces of whole frames";
  EXPECT_TRUE(s->rewind());
  // Starts at 7 so that the 0 expected below must have been written by the read.
  uint32_t got = 7;
  std::vector<uint8_t> tiny(3);
  EXPECT_TRUE(s->read(tiny.data(), 3, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(s->fileStreamAtEnd()) << "less than a frame is not the end";
  s->closeFileStream();
  writeGameFile("music/junk.ogg", "OggS but not really");
  audio::SoundStream* junk = audio::openMusicFile(u"junk.ogg");
  ASSERT_NE(junk, nullptr);
  EXPECT_EQ(junk->format().nChannels, 0) << "vorbisfile refuses it";
  junk->closeFileStream();
}

class StreamedSoundTest : public SoundTest {
 protected:
  // Seconds, in steps of 0.05, during which the left channel is heard.
  static float heardSeconds(const audio_test::Mix& mix) {
    // Adds up the windows whose peak is above 0.2, so the result is only as fine as the 0.05 s
    // step. The small allowance in the loop keeps rounding from losing the last window.
    float heard = 0.0f;
    for (float t = 0.0f; t + 0.05f <= mix.frames() / 44100.0f + 1e-4f; t += 0.05f) {
      if (mix.peak(0, t, t + 0.05f) > 0.2f) heard += 0.05f;
    }
    return heard;
  }
};

TEST_F(StreamedSoundTest, AShortStreamPlaysFromMemory) {
  startSound();
  addSound("short", 800.0f, 0.25f, "stream=1\n");
  const int32_t h = audio::loadSoundInfo(u"short.aud", nullptr);
  auto* sound = dynamic_cast<audio::Sound2D*>(audio::soundByHandle(h));
  ASSERT_NE(sound, nullptr);
  // The file asked for streaming, but a quarter second is short enough to be held whole, so the
  // load clears the flag and the sound never joins the streaming list.
  EXPECT_EQ(sound->info.stream, 0);
  EXPECT_EQ(sound->stream, nullptr) << "its file is closed";
  audio::playSound(h, 1.0f);
  EXPECT_EQ(audio::gSoundManager().streaming.count, 0u);
  EXPECT_NEAR(render(0.4f).peak(0), 0.5f, 0.01f);
}

TEST_F(StreamedSoundTest, ALoopingStreamWrapsWithoutAGap) {
  startSound();
  soundmake::Tone tone;
  tone.rate = 44100;
  tone.seconds = 1.5f;
  tone.hertz = {440.0f, 660.0f};
  writeTone("loop.ogg", tone, soundmake::WavEncoding::Pcm16, true);
  writeAud("loop.aud", "filename=loop.ogg\nmusic=1\nstream=1\nloop=1\n");
  const int32_t h = audio::loadSoundInfo(u"loop.aud", nullptr);
  auto* sound = dynamic_cast<audio::Sound2D*>(audio::soundByHandle(h));
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->isStreaming());
  EXPECT_EQ(sound->caps.dwBufferBytes, 44100u * 4) << "a one-second ring";
  audio::playSound(h, 1.0f);
  // Four seconds of a 1.5 s loop pass the seam twice, at 1.5 and 3.0 s. Checking each 0.05 s
  // window in both channels would reveal a gap there.
  const audio_test::Mix mix = render(4.0f);
  for (float t = 0.0f; t < 3.95f; t += 0.05f) {
    SCOPED_TRACE(t);
    ASSERT_GT(mix.peak(0, t, t + 0.05f), 0.4f);
    ASSERT_GT(mix.peak(1, t, t + 0.05f), 0.4f);
  }
  EXPECT_LT(sound->playedBytes, sound->dataBytes) << "played bytes drop by the data length at each wrap";
  EXPECT_TRUE(sound->isPlaying());
}

TEST_F(StreamedSoundTest, AStreamPlaysOnceAPausedOneResumesAStoppedOneStartsOver) {
  startSound();
  soundmake::Tone tone;
  tone.seconds = 1.5f;
  tone.hertz = {600.0f};
  writeTone("long.wav", tone);
  writeAud("long.aud", "filename=long.wav\nstream=1\n");
  const int32_t h = audio::loadSoundInfo(u"long.aud", nullptr);
  ASSERT_TRUE(dynamic_cast<audio::Sound2D*>(audio::soundByHandle(h))->isStreaming());

  audio::playSound(h, 1.0f);
  EXPECT_NEAR(heardSeconds(render(2.5f)), 1.5f, 0.21f) << "once, to its end";
  EXPECT_FALSE(audio::soundByHandle(h)->isPlaying());

  audio::playSound(h, 1.0f);
  float heard = heardSeconds(render(0.6f));
  audio::pauseSound(h);
  const audio_test::Mix paused = render(1.0f);
  // The first 0.1 s is left out, so only the time well after the pause has to be silent.
  EXPECT_LT(paused.peak(0, 0.1f), 1e-6f) << "silent while paused";
  audio::playSound(h, 1.0f);
  heard += heardSeconds(render(2.0f));
  // About 0.6 s before the pause and 0.9 s after it make 1.5. Starting over would give about 2.1,
  // well outside the tolerance.
  EXPECT_NEAR(heard, 1.5f, 0.21f) << "the rest after the pause, not the whole again";

  audio::playSound(h, 1.0f);
  render(0.6f);
  audio::stopSound(h);
  render(0.3f);
  audio::playSound(h, 1.0f);
  // Had the stop kept its place, only about 0.9 s would be left to hear.
  EXPECT_NEAR(heardSeconds(render(2.5f)), 1.5f, 0.21f) << "from the start";
}

}  // namespace

// ".aud" files: the lines they accept and report, and the description each
// key gives; a missing file falls back to "default.aud".
#include "audio/sound_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/sound_2d.h"
#include "audio/sound_manager.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "tests/audio/sound_test_world.h"

namespace {

using audio_test::SoundTest;

// Writes small ".aud" texts to the game folder and checks the description read from them, together
// with the message boxes that bad lines raise. The table test feeds each text through the
// fixture's reader into a fresh description, so untouched fields show their defaults. The last
// test goes through the sound manager instead, where a missing file leads to the default
// description and then to no sound at all.
struct AudCase {
  const char* what;
  const char* text;
  bool loop, stream, music, is3D;
  float minDistance;
  std::vector<std::string> boxes;
};

class SoundInfoFiles : public SoundTest {
 protected:
  // Reads the file as loadSoundInfo does.
  void read(const std::string& text, audio::SoundInfo& info, bool& is3D) {
    // The same file name is written again for each case, so the name in the expected boxes stays
    // "x.aud".
    writeAud("x.aud", text);
    core::FileStream* stream = core::gGameFileSystem().openAudioFile(u"x.aud");
    ASSERT_NE(stream, nullptr);
    readSoundInfo(*stream, u"x.aud", info, is3D);
    // Reading the description leaves the stream open; closing it is the caller's part.
    stream->closeFileStream();
  }
};

TEST_F(SoundInfoFiles, LinesAndKeys) {
  // Switches count as on for any value but zero, so 7 and -3 both turn theirs on. Blanks are
  // dropped after a value but not before the equals sign: "loop " is then an unknown key. A bad
  // line is reported and skipped, and the lines after it still count.
  const AudCase cases[] = {
      {"no lines: the defaults", "", false, false, false, false, 4.0f, {}},
      {"a comment and an empty line", "// a comment\n\nloop=1\n", true, false, false, false, 4.0f, {}},
      {"trailing blanks after the value", "stream=1 \t \r\nmindistance=2.5  \n", false, true, false, false, 2.5f, {}},
      {"a key in capitals", "Loop=1\nMUSIC=7\n3D=1\n", true, false, true, true, 4.0f, {}},
      {"a blank before the equals sign",
       "loop =1\n",
       false,
       false,
       false,
       false,
       4.0f,
       {"Invalid line <loop > in x.aud"}},
      {"a key alone",
       "loop\nstream=1\n",
       false,
       true,
       false,
       false,
       4.0f,
       {"Error - malformed config entry <loop> in <x.aud>"}},
      {"a zero and a signed value", "loop=0\nstream= -3\n", false, true, false, false, 4.0f, {}},
      {"CR LF lines", "loop=1\r\nmusic=1\r\n", true, false, true, false, 4.0f, {}},
  };
  for (const AudCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Boxes pile up across cases, so each case starts with none and can compare the full list.
    system.boxes.clear();
    audio::SoundInfo info;
    bool is3D = false;
    read(c.text, info, is3D);
    EXPECT_EQ(info.loop != 0, c.loop);
    EXPECT_EQ(info.stream != 0, c.stream);
    EXPECT_EQ(info.music != 0, c.music);
    EXPECT_EQ(is3D, c.is3D);
    EXPECT_FLOAT_EQ(info.minDistance, c.minDistance);
    EXPECT_FLOAT_EQ(info.maxDistance, 10.0f);
    EXPECT_EQ(boxTexts(), c.boxes);
  }
}

TEST_F(SoundInfoFiles, TheFileNameIsKeptAsWritten) {
  audio::SoundInfo info;
  bool is3D = false;
  read("filename=Some Sound.WAV\nrestartIfPlayedAgain=1\nmaxdistance=25\n", info, is3D);
  EXPECT_EQ(platform::utf16ToUtf8(info.filename), "Some Sound.WAV");
  EXPECT_EQ(info.restartIfPlayedAgain, 1);
  EXPECT_FLOAT_EQ(info.maxDistance, 25.0f);
}

TEST_F(SoundInfoFiles, AMissingFileUsesTheDefaultAndAMissingDefaultGivesNoSound) {
  startSound();
  addSound("default", 440.0f);
  system.boxes.clear();
  const int32_t handle = audio::loadSoundInfo(u"nothere.aud", nullptr);
  ASSERT_NE(handle, -1);
  auto* sound = dynamic_cast<audio::Sound2D*>(audio::soundByHandle(handle));
  ASSERT_NE(sound, nullptr);
  // The name of the wave file shows which description was used, since only the default one refers
  // to it.
  EXPECT_EQ(platform::utf16ToUtf8(sound->info.filename), "default.wav");
  const auto boxes = boxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Error - unable to open audio file <" + gameFolder + "/audio/nothere.aud>");
  EXPECT_EQ(boxes[1], "Can't find audio info <nothere.aud> - using default instead");

  std::filesystem::remove(gameFolder + "/audio/default.aud");
  // The file system remembers folder contents; without clearing that, the deleted default could
  // still be taken as present.
  core::gGameFileSystem().folderCache().clear();
  EXPECT_EQ(audio::loadSoundInfo(u"nothere.aud", nullptr), -1) << "no description can be read";
}

}  // namespace

/*
 * Checks the table of typed settings and the ways values get into and out of it: setters,
 * command-line words, a binary chunk and text files. Loading applies the game folder's file first,
 * then the user's file, then the command line, so a later source overrides an earlier one. Bad
 * entries are reported in message boxes, which the headless system records, and loading goes on; a
 * missing game folder file ends it. Writing keeps the persistent keys, all of them in the text
 * file but just the changed ones in the chunk.
 */
#include "core/config_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

using core::ConfigTable;

// Rows stand in id order, because the loop below uses the id as the index into both the table and
// this list. A key added in the middle of the table needs its row at the same position here, or
// the rows after it stop matching.
TEST(ConfigTable, EveryRecordHasItsNameTypeDefaultAndPersistence) {
  constexpr auto I = core::ConfigType::Integer, F = core::ConfigType::Float, S = core::ConfigType::String;
  struct Row {
    uint32_t id;
    const char* name;
    core::ConfigType type;
    const char* value;  // the default as written; null for a string key with none
    bool persist;
  };
  const Row rows[] = {
      {cfg::kPlayerRun, "playerRun", I, "0", false},
      {cfg::k3rdPersonCamera, "3rdPersonCamera", I, "1", false},
      {cfg::kDebugCameraDistance, "DebugCameraDistance", I, "10", false},
      {cfg::kForceLogWrite, "forceLogWrite", I, "1", false},
      {cfg::kPerfInitialized, "PerfInitialized", I, "0", true},
      {cfg::kTerrainQuality, "terrainQuality", I, "2", true},
      {cfg::kTextureQuality, "textureQuality", I, "3", true},
      {cfg::kWidth, "Width", I, "1280", true},
      {cfg::kHeight, "Height", I, "960", true},
      {cfg::kMainWindowHeight, "MainWindowHeight", I, "1280", true},
      {cfg::kBPP, "BPP", I, "32", true},
      {cfg::kWindow, "Window", I, "0", true},
      {cfg::kWindowBorder, "WindowBorder", I, "0", true},
      {cfg::kRefresh, "Refresh", I, "60", true},
      {cfg::kCameraLimit, "CameraLimit", I, "1", false},
      {cfg::kEditorModeStart, "EditorModeStart", I, "0", false},
      {cfg::kGod, "god", I, "0", false},
      {cfg::kNoClipping, "NoClipping", I, "0", false},
      {cfg::kRunSim, "RunSim", I, "0", false},
      {cfg::kVsync, "vsync", I, "0", true},
      {cfg::kQuerysync, "querysync", I, "0", false},
      {cfg::kGammaLevel, "GammaLevel", I, "4", true},
      {cfg::kMultisample, "Multisample", I, "0", true},
      {cfg::kMultisampleQuality, "MultisampleQuality", I, "0", true},
      {cfg::kSoftwareGraphics, "SoftwareGraphics", I, "0", true},
      {cfg::kAudio, "Audio", I, "1", true},
      {cfg::kAdapter, "Adapter", I, "0", true},
      {cfg::kD3DFormat, "D3DFormat", I, "22", true},
      {cfg::kLightCount, "LightCount", I, "16", true},
      {cfg::kGameMode, "GameMode", I, "0", false},
      {cfg::k3dSound, "3dSound", I, "1", true},
      {cfg::kNoSound, "noSound", I, "0", false},
      {cfg::kNoMusic, "noMusic", I, "0", false},
      {cfg::kForceSoftwareSound, "forceSoftwareSound", I, "0", true},
      {cfg::kJoystick, "joystick", I, "0", true},
      {cfg::kDrawnormals, "drawnormals", I, "0", false},
      {cfg::kPortalDebug, "PortalDebug", I, "0", false},
      {cfg::kPostprocess, "postprocess", I, "0", false},
      {cfg::kExitPrompt, "ExitPrompt", I, "1", false},
      {cfg::kUserCamera, "UserCamera", I, "1", false},
      {cfg::kNoAI, "NoAI", I, "0", false},
      {cfg::kReticle, "Reticle", I, "0", true},
      {cfg::kMouseSensitivity, "MouseSensitivity", F, "1.0", true},
      {cfg::kMouseSmoothing, "MouseSmoothing", I, "1", true},
      {cfg::kMaxLightPasses, "MaxLightPasses", I, "1", true},
      {cfg::kMaxShadowPasses, "MaxShadowPasses", I, "1", true},
      {cfg::kZOnlyPass, "zOnlyPass", I, "0", false},
      {cfg::kArchiveOnly, "ArchiveOnly", I, "0", false},
      {cfg::kArchiveMustExist, "archiveMustExist", I, "0", false},
      {cfg::kVolume, "Volume", I, "8", true},
      {cfg::kMusicVolume, "MusicVolume", I, "6", true},
      {cfg::kPartialPrecision, "PartialPrecision", I, "0", false},
      {cfg::kNoPartialPrecision, "NoPartialPrecision", I, "0", false},
      {cfg::kLightingModel, "LightingModel", I, "0", true},
      {cfg::kNoHelp, "noHelp", I, "0", false},
      {cfg::kShader3, "shader3", I, "0", false},
      {cfg::kRandomSeed, "randomSeed", I, "0", false},
      {cfg::kGameType, "GameType", I, "0", false},
      {cfg::kGameGuid, "GameGuid", S, nullptr, true},
      {cfg::kSoftware3D, "Software3D", I, "0", false},
      {cfg::kShowBoundingBox, "showBoundingBox", I, "0", false},
      {cfg::kKForce16BitTextures, "kForce16BitTextures", I, "0", false},
      {cfg::kPlayerCharacter, "playerCharacter", I, "0", false},
      {cfg::kNomovie, "nomovie", I, "0", false},
      {cfg::kNoscreenshotclutter, "noscreenshotclutter", I, "0", false},
      {cfg::kAttractMode, "attractMode", I, "0", false},
      {cfg::kAutoRun, "autoRun", I, "0", false},
      {cfg::kLocaleStart, "localeStart", S, nullptr, false},
      {cfg::kShowTruePath, "showTruePath", I, "0", false},
      {cfg::kCubeMapSize, "cubeMapSize", I, "128", false},
      {cfg::kFixedTime, "fixedTime", I, "0", false},
      {cfg::kWidescreen, "widescreen", I, "1", false},
      {cfg::kShowVoxels, "showVoxels", I, "0", false},
      {cfg::kNoCulling, "noCulling", I, "0", false},
      {cfg::kEditorBonus, "editorBonus", I, "0", false},
      {cfg::kPointBonus, "pointBonus", I, "0", false},
      {cfg::kShowMinimap, "showMinimap", I, "0", false},
      {cfg::kShowPostSurfaces, "showPostSurfaces", I, "0", false},
      {cfg::kMaxMultiplayers, "maxMultiplayers", I, "2", false},
      {cfg::kAutoJoinNetworkGame, "autoJoinNetworkGame", I, "0", false},
      {cfg::kAutoStartNetworkGame, "autoStartNetworkGame", I, "0", false},
      {cfg::kServerIPAddress, "ServerIPAddress", S, "0.0.0.0", false},
      {cfg::kClientListenPort, "ClientListenPort", I, "2403", false},
      {cfg::kClientDataPort, "ClientDataPort", I, "2404", false},
      {cfg::kServerJoinPort, "ServerJoinPort", I, "2400", false},
      {cfg::kServerInfoPort, "ServerInfoPort", I, "2401", false},
      {cfg::kServerAdminPort, "ServerAdminPort", I, "2402", false},
      {cfg::kStartPlayerPort, "StartPlayerPort", I, "2405", false},
      {cfg::kEndPlayerPort, "EndPlayerPort", I, "2420", false},
      {cfg::kServerpassword, "serverpassword", S, "", false},
      {cfg::kGamepassword, "gamepassword", S, "", false},
      {cfg::kPasswordRequired, "PasswordRequired", I, "0", false},
      {cfg::kAllowLocalChars, "allowLocalChars", I, "0", false},
      {cfg::kBuildprocessing, "buildprocessing", I, "0", false},
      {cfg::kCameraRotateLeft, "CameraRotateLeft", I, "0", false},
      {cfg::kCameraRotateRight, "CameraRotateRight", I, "0", false},
  };
  ConfigTable t;
  // Fatal on a mismatch, since the loop runs to the table's count and would otherwise read past
  // the end of the rows.
  ASSERT_EQ(t.count(), std::size(rows));
  for (uint32_t id = 0; id < t.count(); ++id) {
    const Row& row = rows[id];
    SCOPED_TRACE(row.name);
    const core::ConfigEntry& e = t.entry(id);
    EXPECT_EQ(row.id, id) << "the key's id constant";
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(platform::utf16ToUtf8(e.name), row.name);
    EXPECT_EQ(e.type, row.type);
    EXPECT_EQ(e.persist != 0, row.persist);
    EXPECT_TRUE(e.isDefault);
    switch (row.type) {
      case I: EXPECT_EQ(t.getConfigInt(id), std::atoi(row.value)); break;
      // Exact comparison works because both sides should hold the same float, and 1.0 has an exact
      // representation.
      case F: EXPECT_EQ(t.getConfigFloat(id), std::strtof(row.value, nullptr)); break;
      case S:
        // A null default and an empty default differ: localeStart starts with no text at all,
        // while serverpassword starts with a non-null empty text.
        if (!row.value) {
          EXPECT_EQ(t.getConfigString(id), nullptr);
        } else {
          ASSERT_NE(t.getConfigString(id), nullptr);
          EXPECT_EQ(platform::utf16ToUtf8(t.getConfigString(id)), row.value);
        }
        break;
    }
  }
}

// Setters check the id and the declared type and drop a call that does not fit, without converting
// the value. Name lookups ignore case and give -1 for an unknown name.
TEST(ConfigTable, SettersKeepTypesAndDefaults) {
  ConfigTable t;
  t.setConfigInt(cfg::kWidth, 800);
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  t.setConfigFloat(cfg::kWidth, 2.0f);  // wrong type: ignored
  t.setConfigInt(500, 1);               // outside the table: ignored
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  t.resetConfigToDefault(cfg::kWidth);
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 1280);
  t.setConfigString(cfg::kServerIPAddress, u"");
  EXPECT_EQ(t.getConfigString(cfg::kServerIPAddress), nullptr) << "an empty text leaves no value, not the default";
  t.setConfigStringNarrow(cfg::kLocaleStart, "crypt");
  EXPECT_EQ(std::u16string(t.getConfigString(cfg::kLocaleStart)), u"crypt");
  EXPECT_EQ(t.configIdFromName(u"WIDTH"), static_cast<int32_t>(cfg::kWidth));
  EXPECT_EQ(t.configIdFromName(u"nothing"), -1);
  t.setConfigIntByName(u"window", 1);
  EXPECT_EQ(t.getConfigInt(cfg::kWindow), 1);

  ConfigTable copy;
  copy.copyConfigTable(t);
  EXPECT_EQ(copy.getConfigInt(cfg::kWindow), 1);
  EXPECT_EQ(std::u16string(copy.getConfigString(cfg::kLocaleStart)), u"crypt");
  // playerRun was never set in the source table, so the flag is changed by the copying itself and
  // not by a differing value.
  EXPECT_FALSE(copy.entry(cfg::kPlayerRun).isDefault) << "every copied record loses its default state";
  t.freeConfigStrings();
  EXPECT_EQ(t.getConfigString(cfg::kLocaleStart), nullptr);
}

// Words are split at single blanks and each is handled alone, so a bad word costs one message and
// the words after it still apply. With a null file name no config file is needed for the load to
// succeed.
TEST(ConfigTable, CommandLineWordsAndTheirErrors) {
  platform::HeadlessSystem s;
  s.install();
  ConfigTable t;
  // The three messages come from bogus, which has no equals sign, from the unknown NoKey, and from
  // the empty word between the two blanks. Height=x gives no message.
  ASSERT_TRUE(t.loadConfig("Width=800 window=1 MouseSensitivity=2.5 GameGuid=abc bogus NoKey=3  Height=x", nullptr));
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  EXPECT_EQ(t.getConfigInt(cfg::kWindow), 1);
  EXPECT_FLOAT_EQ(t.getConfigFloat(cfg::kMouseSensitivity), 2.5f);
  EXPECT_EQ(std::u16string(t.getConfigString(cfg::kGameGuid)), u"abc");
  EXPECT_EQ(t.getConfigInt(cfg::kHeight), 0) << "a value that is not a number converts to 0";
  ASSERT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[0].text, u"Error - malformed command-line config <bogus>");
  EXPECT_EQ(s.boxes[1].text, u"Error - config <NoKey> not found in table");
  EXPECT_EQ(s.boxes[2].text, u"Error - malformed command-line config <>") << "two blanks give an empty word";
}

namespace {

// Writes the low byte first: 0x1234 becomes 34 12. The chunk reader expects this order whatever
// the byte order of the machine running the test.
void putU16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v));
  b.push_back(static_cast<char>(v >> 8));
}
void putU32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
// One record is three 32-bit numbers (name length in units, type, value) followed by the name and
// then the text, both in UTF-16 without terminators. The types used here are 0 for string, 1 for
// float and 2 for integer. For a string the value field holds the text length, so it must match
// the text passed in.
void putRecord(std::string& b, const std::u16string& name, uint32_t type, uint32_t value,
               const std::u16string& text = u"") {
  putU32(b, static_cast<uint32_t>(name.size()));
  putU32(b, type);
  putU32(b, value);
  for (char16_t c : name) putU16(b, c);
  for (char16_t c : text) putU16(b, c);
}

// A binary file as a loose stream, read from the start.
std::unique_ptr<core::FileStream> streamOver(const std::string& bytes) {
  auto s = std::make_unique<core::FileStream>();
  // A temporary file is opened for both reading and writing and disappears when closed, so the
  // same helper serves tests that write a chunk and tests that read one.
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // C requires a reposition between writing and reading on one stream; this also puts the reader
  // at the first byte.
  std::rewind(f);
  s->initLooseFileStream(f);
  return s;
}

// Four keys are changed but the chunk holds three records, since god is not persistent. The header
// is first read by hand to fix the file format, and then the whole chunk goes through the real
// reader.
TEST(ConfigChunk, PersistentChangedRecordsRoundTrip) {
  ConfigTable t;
  t.setConfigInt(cfg::kWidth, 800);
  t.setConfigFloat(cfg::kMouseSensitivity, 0.5f);
  t.setConfigString(cfg::kGameGuid, u"id-1");
  t.setConfigInt(cfg::kGod, 1);  // not persistent: left out
  auto out = streamOver("");
  ASSERT_TRUE(t.writeConfigChunk(out.get()));
  ASSERT_TRUE(out->seekFileStreamTo(0));
  uint16_t id = 0, version = 0;
  uint32_t end = 0, count = 0;
  ASSERT_TRUE(out->readFileChunkHeader(&id, &version, &end));
  // The id is two letters with C in the low byte, so the file itself starts with the characters C
  // and S.
  EXPECT_EQ(id, uint16_t('C' | ('S' << 8)));
  EXPECT_EQ(version, 1u);
  // The chunk starts at offset 0 and nothing follows it, so its end equals the size of the file.
  EXPECT_EQ(end, out->fileStreamSize());
  ASSERT_TRUE(out->readFileStreamU32(&count));
  EXPECT_EQ(count, 3u);

  // The checks above consumed the header and the count, and readConfigChunk needs to start at the
  // header.
  ASSERT_TRUE(out->seekFileStreamTo(0));
  ConfigTable back;
  ASSERT_TRUE(back.readConfigChunk(out.get()));
  EXPECT_EQ(back.getConfigInt(cfg::kWidth), 800);
  EXPECT_FLOAT_EQ(back.getConfigFloat(cfg::kMouseSensitivity), 0.5f);
  EXPECT_EQ(std::u16string(back.getConfigString(cfg::kGameGuid)), u"id-1");
  EXPECT_TRUE(back.entry(cfg::kGod).isDefault);
}

// A record that cannot be used must still be consumed in full, or the reader would take its
// leftover bytes for the next record. The two bad records therefore come first and the two good
// ones after them.
TEST(ConfigChunk, ReadingSkipsUnknownAndMistypedRecordsAndRefusesOtherChunks) {
  std::string body;
  putU32(body, 4);
  putRecord(body, u"Nope", 2, 5);
  // The value is the bit pattern of 1.0f. The type does not match the key, so the record is
  // dropped instead of converted, and Width stays at its default.
  putRecord(body, u"width", 1, 0x3F800000);  // Width is an integer key
  // The value 5 is the length of crypt. Names match without regard to case, and a key that is not
  // persistent is still accepted when read.
  putRecord(body, u"localestart", 0, 5, u"crypt");
  putRecord(body, u"HEIGHT", 2, 600);
  auto chunk = [&](uint16_t id, uint16_t version) {
    std::string b;
    putU16(b, id);
    putU16(b, version);
    // The end counts the 8 header bytes as well: the body has 114 bytes, so the field holds 122.
    putU32(b, static_cast<uint32_t>(8 + body.size()));
    return b + body;
  };
  ConfigTable t;
  ASSERT_TRUE(t.readConfigChunk(streamOver(chunk(uint16_t('C' | ('S' << 8)), 1)).get()));
  EXPECT_TRUE(t.entry(cfg::kWidth).isDefault);
  EXPECT_EQ(std::u16string(t.getConfigString(cfg::kLocaleStart)), u"crypt");
  EXPECT_EQ(t.getConfigInt(cfg::kHeight), 600);

  ConfigTable other;
  // A wrong version or a wrong id fails before any record is applied, which the untouched Height
  // confirms.
  EXPECT_FALSE(other.readConfigChunk(streamOver(chunk(uint16_t('C' | ('S' << 8)), 2)).get()));
  EXPECT_FALSE(other.readConfigChunk(streamOver(chunk(uint16_t('M' | ('T' << 8)), 1)).get()));
  EXPECT_TRUE(other.entry(cfg::kHeight).isDefault);
  // Keeps the 8 header bytes and the count of 4, then adds a single record with a name of 5000
  // units. The file is now 10024 bytes long while the header still says 122, and the read has to
  // report failure.
  std::string damaged = chunk(uint16_t('C' | ('S' << 8)), 1).substr(0, 12);
  putRecord(damaged, std::u16string(5000, u'x'), 2, 1);
  EXPECT_FALSE(other.readConfigChunk(streamOver(damaged).get()));
}

// A game folder with its config folder and a user folder, for the files.
class ConfigFiles : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    // The folder has to exist before gameFile can put a file into it.
    std::filesystem::create_directories(gameFolder + "/config");
    // Loading and saving look for the user's copy in this folder. A failure here is fatal, so the
    // test body does not run without it.
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
  }
  void gameFile(const std::string& text) { testing_support::writeWholeFile(gameFolder + "/config/game.cfg", text); }
  // userFolder is joined without a slash, so it must already end in one, unlike gameFolder above.
  void userFile(const std::string& text) { testing_support::writeWholeFile(userFolder + "game.cfg", text); }
  // The boxes shown since the last call.
  std::vector<std::string> boxes() {
    std::vector<std::string> out = testing_support::boxTexts(system);
    system.boxes.clear();
    return out;
  }
  // Null gets a visible marker, so a missing text and an empty one give different results in
  // comparisons.
  static std::string text(const char16_t* t) { return t ? platform::utf16ToUtf8(t) : "<none>"; }
};

// Width goes through all three sources: 1280 from the game folder, 1024 from the user, 800 from
// the command line. Height and Window appear in the first file alone and keep its values, so a
// later source replaces single keys and not the whole table.
TEST_F(ConfigFiles, TheGameFoldersFileThenTheUsersThenTheCommandLine) {
  gameFile("Width=1280\nHeight=700\nWindow=1\nGameGuid=from game\n");
  // These lines end in CR LF. The carriage return has to be stripped, or it would become part of
  // the GameGuid text.
  userFile("Width=1024\r\nGameGuid=from user\r\n");
  // Taken before loading, so the later comparison detects a leaked stream even if others are
  // already open.
  const uint32_t streams = core::gGameFileSystem().openStreamCount();
  ConfigTable t;
  ASSERT_TRUE(t.loadConfig("Width=800", u"game.cfg"));
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 800);
  EXPECT_EQ(t.getConfigInt(cfg::kHeight), 700);
  EXPECT_EQ(t.getConfigInt(cfg::kWindow), 1);
  EXPECT_EQ(text(t.getConfigString(cfg::kGameGuid)), "from user");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(core::gGameFileSystem().openStreamCount(), streams) << "both files are closed";

  ConfigTable withoutCommandLine;
  ASSERT_TRUE(withoutCommandLine.loadConfig("", u"game.cfg"));
  EXPECT_EQ(withoutCommandLine.getConfigInt(cfg::kWidth), 1024);
  std::filesystem::remove(userFolder + "game.cfg");
  ConfigTable gameOnly;
  ASSERT_TRUE(gameOnly.loadConfig(nullptr, u"game.cfg")) << "a missing user file is no error";
  EXPECT_EQ(gameOnly.getConfigInt(cfg::kWidth), 1280);
  EXPECT_TRUE(boxes().empty());
}

// The load stops at the first step. The user's Width=1024 and the command line's Height=600 are
// both valid, yet the two keys keep their defaults because neither source is reached.
TEST_F(ConfigFiles, AMissingGameFolderFileFailsTheLoad) {
  userFile("Width=1024\n");
  ConfigTable t;
  EXPECT_FALSE(t.loadConfig("Height=600", u"game.cfg"));
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Error - Unable to open game config file 'game.cfg'\nThis file should be located in the "
                         "config\\ directory inside the game folder.\n\nDoes the directory exist?  Is the game "
                         "installed correctly?"});
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 1280);
  EXPECT_EQ(t.getConfigInt(cfg::kHeight), 960);
}

TEST_F(ConfigFiles, LineRulesAndTheirErrors) {
  // A line starting with two slashes and a line of nothing but blanks are skipped. Elsewhere the
  // key is everything before the first equals sign, blanks included, so "Height " is unknown.
  // Blanks at the end of a line are dropped, and the last line needs no line feed.
  gameFile(
      "// a comment\r\n"
      "\r\n"
      "   \t\r\n"
      "  // an indented comment is a line like any other\n"
      "width=640\n"
      "Height =480\n"
      "BPP= 16\n"
      "Refresh=0x3C\n"
      "Adapter=abc\n"
      "LightCount=-1\n"
      "MouseSensitivity=2.5\n"
      "GameGuid= spaced value \t\n"
      "ServerIPAddress=\n"
      "noequals\n"
      "Nope=1\n"
      "Window=1=2");
  ConfigTable t;
  ASSERT_TRUE(t.loadConfig(nullptr, u"game.cfg"));
  // Messages come in file order, and each bad line costs just itself: the load succeeds and the
  // lines after it are applied.
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Error - malformed config entry <  // an indented comment is a line like any other>",
                         "Error - config <Height > not found in table",
                         "Error - malformed config entry <noequals>",
                         "Error - config <Nope> not found in table",
                     }));
  EXPECT_EQ(t.getConfigInt(cfg::kWidth), 640) << "keys compare without regard to case";
  EXPECT_EQ(t.getConfigInt(cfg::kHeight), 960);
  // Number conversion skips the blank after the equals sign, whereas a string key keeps it, as
  // GameGuid shows below.
  EXPECT_EQ(t.getConfigInt(cfg::kBPP), 16);
  EXPECT_EQ(t.getConfigInt(cfg::kRefresh), 0) << "no hexadecimal";
  EXPECT_EQ(t.getConfigInt(cfg::kAdapter), 0);
  // Text that is not a number still counts as setting the key, so 0 replaces the default and the
  // flag is cleared.
  EXPECT_FALSE(t.entry(cfg::kAdapter).isDefault);
  EXPECT_EQ(t.getConfigInt(cfg::kLightCount), -1);
  EXPECT_FLOAT_EQ(t.getConfigFloat(cfg::kMouseSensitivity), 2.5f);
  EXPECT_EQ(text(t.getConfigString(cfg::kGameGuid)), " spaced value") << "blanks after = belong to the value";
  EXPECT_EQ(t.getConfigString(cfg::kServerIPAddress), nullptr) << "no text, not the default";
  // The line is split at its first equals sign, leaving "1=2" as the value, and conversion stops
  // after the 1.
  EXPECT_EQ(t.getConfigInt(cfg::kWindow), 1);

  gameFile("");
  ConfigTable empty;
  EXPECT_TRUE(empty.loadConfig(nullptr, u"game.cfg"));
  EXPECT_TRUE(boxes().empty());
}

// Messages quote the faulty entry, so whatever follows a password key in it is replaced by three
// stars. The separator stays visible, and the key is recognised in any case and even inside a
// longer word such as XgamePassword.
TEST_F(ConfigFiles, PasswordsNeverAppearInMessages) {
  gameFile("serverpassword hunter5\ngamepassword =hunter6\nGamePassword=hunter7\n");
  ConfigTable t;
  ASSERT_TRUE(
      t.loadConfig("gamepassword:hunter2 serverpassword=hunter3 XgamePasswordhunter4=1 SERVERPASSWORD", u"game.cfg"));
  // Only a value is hidden; a message that holds none keeps the key as written.
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Error - malformed config entry <serverpassword ***>",
                         "Error - config <gamepassword > not found in table",
                         "Error - malformed command-line config <gamepassword:***>",
                         "Error - config <XgamePassword***> not found in table",
                         "Error - malformed command-line config <SERVERPASSWORD>",
                     }));
  // The file's third line is well formed and sets this key. The command-line word for it uses a
  // colon, so it is malformed and changes nothing.
  EXPECT_EQ(text(t.getConfigString(cfg::kGamepassword)), "hunter7");
  EXPECT_EQ(text(t.getConfigString(cfg::kServerpassword)), "hunter3");
  // The debug output is searched as well, since a message could reach it apart from the boxes.
  EXPECT_EQ(platform::utf16ToUtf8(system.debugOutput).find("hunter"), std::string::npos);
  EXPECT_EQ(platform::utf16ToUtf8(t.maskSecrets(u"no secret here")), "no secret here");
}

// An untouched table still writes all its persistent keys, defaults included, one per line and in
// id order. The second half saves changed values and loads them into a new table to show that the
// text format loses nothing.
TEST_F(ConfigFiles, TheUsersFileGetsThePersistentKeys) {
  ConfigTable fresh;
  ASSERT_TRUE(fresh.writeUserConfig(u"game.cfg"));
  const std::string written = testing_support::readWholeFile(userFolder + "game.cfg");
  std::vector<std::string> lines;
  // Relies on the last line ending in a line feed too, because each start position is taken from
  // the line feed found before it.
  for (size_t at = 0; at < written.size();) {
    const size_t end = written.find('\n', at);
    lines.push_back(written.substr(at, end - at));
    at = end + 1;
  }
  // Fatal, since the loop below indexes the lines by the number of persistent keys.
  ASSERT_EQ(lines.size(), 31u) << written;
  EXPECT_EQ(lines.front(), "PerfInitialized=0");
  EXPECT_EQ(lines.back(), "GameGuid=") << "a key with no text gets an empty value";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MouseSensitivity=1.000000"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Width=1280"), lines.end());
  // Advances for persistent keys alone, so it stays in step with the file while the id runs over
  // the whole table.
  size_t next = 0;
  for (uint32_t id = 0; id < fresh.count(); ++id) {
    if (!fresh.entry(id).persist) continue;
    const std::string name = platform::utf16ToUtf8(fresh.entry(id).name);
    EXPECT_EQ(lines[next++].rfind(name + "=", 0), 0u) << "table order: " << name;
  }
  EXPECT_EQ(written.find("forceLogWrite"), std::string::npos);

  // Read back, values survive as written.
  gameFile("");
  ConfigTable t;
  t.setConfigInt(cfg::kWidth, 800);
  t.setConfigInt(cfg::kAdapter, -1);
  t.setConfigFloat(cfg::kMouseSensitivity, 0.25f);
  t.setConfigString(cfg::kGameGuid, u"abc def");
  t.setConfigInt(cfg::kGod, 1);  // not kept
  ASSERT_TRUE(t.writeUserConfig(u"game.cfg"));
  // Integers are written as unsigned 32-bit numbers, so -1 appears as 4294967295. Reading must
  // bring that back to -1 and not saturate it.
  EXPECT_NE(testing_support::readWholeFile(userFolder + "game.cfg").find("Adapter=4294967295\n"), std::string::npos);
  ConfigTable back;
  ASSERT_TRUE(back.loadConfig(nullptr, u"game.cfg"));
  EXPECT_EQ(back.getConfigInt(cfg::kWidth), 800);
  EXPECT_EQ(back.getConfigInt(cfg::kAdapter), -1) << "what %lu wrote reads as the same value";
  EXPECT_FLOAT_EQ(back.getConfigFloat(cfg::kMouseSensitivity), 0.25f);
  EXPECT_EQ(text(back.getConfigString(cfg::kGameGuid)), "abc def");
  EXPECT_EQ(back.getConfigInt(cfg::kGod), 0);
  EXPECT_TRUE(boxes().empty());
}

// Saving must be all or nothing: when the new text cannot be written completely, the previous file
// stays as it was and no temporary file is left.
TEST_F(ConfigFiles, AFailedWriteKeepsTheOldSettings) {
  userFile("Width=1024\n");
  // The file size limit applies to a whole process, so it is set in a child to keep it away from
  // the other tests.
  const auto r = testing_support::runInChild([&] {
    // Exceeding the limit raises this signal, which ends the process by default. Ignoring it makes
    // the write fail with an error that the code can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // The 31 lines of a default table are far longer than 64 bytes, so the write is sure to hit
    // the limit.
    const rlimit limit{64, 64};
    // Exit code 10 means the limit could not be set and 11 that the save claimed success, so a
    // failing run shows which of the two happened.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    const bool written = ConfigTable().writeUserConfig(u"game.cfg");
    // Boxes recorded in the child do not reach the parent's memory, so they are passed on through
    // the error output.
    for (const std::string& b : boxes()) std::fprintf(stderr, "%s\n", b.c_str());
    return written ? 11 : 0;
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.errorOutput.find("Unable to write settings to user.cfg file"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(testing_support::readWholeFile(userFolder + "game.cfg"), "Width=1024\n");
  EXPECT_FALSE(std::filesystem::exists(userFolder + "game.cfg.tmp"));

  // Without the folder the file cannot even be opened, which gives a different message from a
  // write that fails midway.
  testing_support::removeFolder(userFolder);
  EXPECT_FALSE(ConfigTable().writeUserConfig(u"game.cfg"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Unable to open user.cfg for writing"});
}

}  // namespace

// The game file system: data files loose or from archives in any letter
// case, ArchiveOnly, names that would leave their folder, lookup records,
// user-folder files, save games and their names, screenshots, and the
// multimedia I/O procedure.
#include "core/game_file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <utime.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/text_stream.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"
#include "tools/tmbpack/tmb_writer.h"

using core::FileStream;
using core::GameFileSystem;
using platform::utf16ToUtf8;
using platform::utf8ToUtf16;

namespace {

// 14:30:45 on 15 July 2004, UTC: the archive writer's default stamp.
constexpr time_t kStampTime = 1089901845;
// Stamp bytes are hour, minute, second, month, day and the year less 1900, so 2004 is stored as
// 104.
const std::vector<uint8_t> kStamp = {14, 30, 45, 7, 15, 104};

// Fixture around the one global file system. A test that leaves a stream open fails in TearDown,
// even if its own checks pass.
class FileSystemTest : public testing_support::HeadlessTest {
 protected:
  // The user folder has to be found before user files and saves can be opened. The stream count is
  // taken as a baseline, so streams already open before the test are not blamed on it.
  void SetUp() override {
    ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
    streamsBefore_ = files().openStreamCount();
  }
  void TearDown() override { EXPECT_EQ(files().openStreamCount(), streamsBefore_) << "every stream was closed"; }

  static GameFileSystem& files() { return core::gGameFileSystem(); }
  // Makes the parent folders first, because the file system under test does not create them.
  void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing_support::writeWholeFile(path, text);
  }
  // Packs entries into an archive in the game folder. The tests call openArchives afterwards, once
  // the file is there to be found. A failed assertion here ends only this helper, and the calling
  // test carries on.
  void pack(const std::string& archive, const std::vector<tmbpack::Entry>& entries) {
    std::string error;
    ASSERT_TRUE(tmbpack::writeArchive(gameFolder + "/" + archive, entries, tmbpack::kDefaultEpoch, &error)) << error;
  }
  // Everything the stream holds; the stream is closed. "<null>" for none.
  static std::string readAll(FileStream* s) {
    // A marker text for null makes a failed open show up as a readable mismatch in the caller's
    // comparison instead of a crash.
    if (!s) return "<null>";
    std::string out;
    char buffer[4096];
    // A read that fails or yields zero bytes ends the loop, so files longer than the buffer are
    // gathered piece by piece.
    uint32_t count = 0;
    while (s->readFileStream(buffer, sizeof buffer, &count) && count) out.append(buffer, count);
    s->closeFileStream();
    return out;
  }
  // The boxes shown since the last call.
  std::vector<std::string> takeBoxes() {
    // TearDown does not look at left-over boxes, so a test that expects silence has to call this
    // and check for an empty list.
    std::vector<std::string> out = testing_support::boxTexts(system);
    system.boxes.clear();
    return out;
  }
  // Directory iteration has no fixed order, so the names are sorted to make exact comparison
  // possible. Subfolders are listed too.
  static std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Open streams at the start of the test. The test that closes the whole file system sets it to 0
  // itself.
  uint32_t streamsBefore_ = 0;
};

// Runs one table over two kinds of file. dungeon.txt exists both loose and packed, extra.txt only
// packed and units.txt only loose, so the content read tells which source answered. With
// ArchiveOnly set, the packed dungeon wins and units.txt cannot be opened at all.
TEST_F(FileSystemTest, DataFilesAreLooseFirstInAnyLetterCaseThenFromTheArchive) {
  write(gameFolder + "/dungeon/dungeon.txt", "loose dungeon");
  write(gameFolder + "/Database/Units.TXT", "loose units");  // the folder in other letter case too
  // This file really exists, so the names below that climb to it fail because they leave the
  // dungeon folder, not because nothing is there.
  write(gameFolder + "/config/game.cfg", "secret");
  pack("dungeon.tmb", {{u"dungeon.txt", "packed dungeon"}, {u"extra.txt", "packed extra"}});
  ASSERT_TRUE(files().openArchives());
  auto dungeon = [](const char16_t* n) -> FileStream* { return files().openDungeonFile(n); };
  auto database = [](const char16_t* n) -> FileStream* { return files().openDatabaseFile(n); };
  struct Case {
    int archiveOnly;
    std::function<FileStream*(const char16_t*)> open;
    const char16_t* name;
    const char* content;  // null: not opened
    const char* box;      // the message after the game folder, or null
  } cases[] = {
      {0, dungeon, u"dungeon.txt", "loose dungeon", nullptr},
      {0, dungeon, u"DUNGEON.Txt", "loose dungeon", nullptr},
      {0, dungeon, u"Extra.TXT", "packed extra", nullptr},
      {0, database, u"units.txt", "loose units", nullptr},
      {1, dungeon, u"dungeon.txt", "packed dungeon", nullptr},
      {1, database, u"units.txt", nullptr, "Error - unable to open database file <GAME/database/units.txt>"},
      {0, dungeon, u"../config/game.cfg", nullptr,
       "Error - unable to open dungeon file <GAME/dungeon/../config/game.cfg>"},
      {0, dungeon, u"..\\config\\game.cfg", nullptr,
       "Error - unable to open dungeon file <GAME/dungeon/..\\config\\game.cfg>"},
      {0, dungeon, u"/etc/hostname", nullptr, "Error - unable to open dungeon file <GAME/dungeon//etc/hostname>"},
      {0, dungeon, u"", nullptr, "Error - unable to open dungeon file <GAME/dungeon/>"},
  };
  // Refused names appear in the message exactly as asked for, joined to the folder with a slash;
  // that is why the absolute name gives a double slash after dungeon.
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.name) + (c.archiveOnly ? " (archive only)" : ""));
    // Set for each row, because the setting stays in the global table until it is changed again.
    core::gConfig().setConfigInt(cfg::kArchiveOnly, c.archiveOnly);
    FileStream* s = c.open(c.name);
    if (c.content) {
      ASSERT_NE(s, nullptr) << takeBoxes().size();
      EXPECT_EQ(files().openStreamCount(), streamsBefore_ + 1);
      EXPECT_EQ(readAll(s), c.content);
    } else {
      EXPECT_EQ(s, nullptr);
      // Closes a stream that was opened against expectation, so the leak check in TearDown does
      // not add a second failure.
      readAll(s);
    }
    std::vector<std::string> boxes = takeBoxes();
    for (std::string& b : boxes) {
      // The game folder's path is not a fixed text, so it is replaced by GAME before comparing
      // with the table.
      if (const size_t at = b.find(gameFolder); at != std::string::npos) b.replace(at, gameFolder.size(), "GAME");
    }
    EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
  }
  // The stream reports the path asked for; database files are tokenized.
  core::gConfig().setConfigInt(cfg::kArchiveOnly, 0);
  core::TextStream* t = files().openDatabaseFile(u"UNITS.txt");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(utf16ToUtf8(t->filePath()), gameFolder + "/database/UNITS.txt");
  t->beginTokens(nullptr, 0);
  char16_t word[16];
  uint32_t type;
  int32_t id;
  ASSERT_TRUE(t->nextToken(&type, &id, word, 16));
  EXPECT_EQ(std::u16string(word), u"loose");
  t->closeFileStream();
}

// Each opener is tried twice, first with the file absent and then present. The word in the message
// need not match the folder: particle files are reported as a visual file.
TEST_F(FileSystemTest, EveryKindHasItsFolderAndMessage) {
  struct Case {
    std::function<FileStream*(const char16_t*)> open;
    const char* folder;
    const char* message;
  } cases[] = {
      {[](const char16_t* n) { return files().openMaterialFile(n); }, "materials", "material file"},
      {[](const char16_t* n) { return files().openAudioFile(n); }, "audio", "audio file"},
      {[](const char16_t* n) { return files().openParticleFile(n); }, "particles", "visual file"},
      {[](const char16_t* n) { return files().openDatabaseFile(n); }, "database", "database file"},
      {[](const char16_t* n) { return files().openDungeonFile(n); }, "dungeon", "dungeon file"},
      {[](const char16_t* n) { return files().openHelpFile(n); }, "Help", "Help file"},
      {[](const char16_t* n) { return files().openScriptFile(n); }, "Scripts", "Script file"},
      {[](const char16_t* n) { return files().openAudibleFile(n); }, "Audibles", "Audible file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(c.open(u"thing.txt"), nullptr);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{std::string("Error - unable to open ") + c.message + " <" +
                                                    gameFolder + "/" + c.folder + "/thing.txt>"});
    // The content is the folder's own name, so an opener that read from another kind's folder
    // would show the wrong text.
    write(gameFolder + "/" + c.folder + "/thing.txt", c.folder);
    EXPECT_EQ(readAll(c.open(u"thing.txt")), c.folder);
    EXPECT_TRUE(takeBoxes().empty());
  }
}

// A visual that is not found is replaced by debugsphere.vis, which is itself looked up loose first
// and then in the archive. No message is shown, even when the sphere is missing as well.
TEST_F(FileSystemTest, VisualsFallBackToTheDebugSphereSilently) {
  pack("visuals.tmb", {{u"debugsphere.vis", "sphere"}, {u"torch.vis", "torch"}});
  ASSERT_TRUE(files().openArchives());
  EXPECT_EQ(readAll(files().openVisualFile(u"TORCH.vis")), "torch");
  EXPECT_EQ(readAll(files().openVisualFile(u"missing.vis")), "sphere");
  // From here a loose and a packed sphere both exist, and the loose one has to win for the
  // fallback too.
  write(gameFolder + "/visuals/DebugSphere.vis", "loose sphere");
  EXPECT_EQ(readAll(files().openVisualFile(u"missing.vis")), "loose sphere");
  files().closeArchives();
  // closeArchives also empties the stored folder paths, so the user folder is looked up again
  // before more files are opened.
  ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
  std::filesystem::remove(gameFolder + "/visuals/DebugSphere.vis");
  EXPECT_EQ(files().openVisualFile(u"missing.vis"), nullptr);
  EXPECT_TRUE(takeBoxes().empty());
}

// The second argument of openMeshFile chooses writing. A written mesh goes loose into the mesh
// folder and can be read back byte for byte.
TEST_F(FileSystemTest, MeshFilesAreWrittenLooseAndReadBack) {
  std::filesystem::create_directories(gameFolder + "/mesh");
  FileStream* w = files().openMeshFile(u"Box.inf", true, false, false);
  ASSERT_NE(w, nullptr);
  const float box[6] = {-1, -2, -3, 1, 2, 3};
  EXPECT_TRUE(w->writeFileStreamBlock(box, sizeof box));
  w->closeFileStream();
  // Written again in other letter case: the same file is replaced.
  w = files().openMeshFile(u"BOX.INF", true, false, false);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->writeFileStreamBlock(box, sizeof box));
  w->closeFileStream();
  // On a disk that tells letter case apart, a careless second write would leave BOX.INF beside
  // Box.inf. The single entry shows that the existing name was reused.
  EXPECT_EQ(folderNames(gameFolder + "/mesh"), std::vector<std::string>{"Box.inf"});

  FileStream* r = files().openMeshFile(u"box.inf", false, false, false);
  ASSERT_NE(r, nullptr);
  float back[6] = {};
  EXPECT_TRUE(r->readFileStreamBlock(back, sizeof back));
  EXPECT_EQ(std::memcmp(back, box, sizeof box), 0);
  r->closeFileStream();

  write(gameFolder + "/mesh/chest.ase", "*3DSMAX_ASCIIEXPORT 200\r\n");
  auto* t = dynamic_cast<core::TextStream*>(files().openMeshFile(u"chest.ase", false, true, true));
  ASSERT_NE(t, nullptr) << "tokenized gives a text stream";
  t->closeFileStream();
  EXPECT_TRUE(takeBoxes().empty());

  // No opener makes folders.
  std::filesystem::remove_all(gameFolder + "/mesh");
  EXPECT_EQ(files().openMeshFile(u"new.inf", true, false, false), nullptr);
  EXPECT_EQ(takeBoxes(),
            std::vector<std::string>{"Error - unable to open mesh file <" + gameFolder + "/mesh/new.inf>"});
  EXPECT_FALSE(std::filesystem::exists(gameFolder + "/mesh"));
}

// The find functions hand out a record even when nothing was found, so callers look at its source
// and not for null. For textures the last argument picks the folder: true searches texturesEnv,
// false texturesEntity.
TEST_F(FileSystemTest, LookupRecordsSayWhereTheBytesAre) {
  write(gameFolder + "/texturesEnv/Wall.dds", "wall!");
  // Sets the loose file's time to the one the archive writer uses, so loose and packed records can
  // both be compared with kStamp.
  const utimbuf times{kStampTime, kStampTime};
  ASSERT_EQ(utime((gameFolder + "/texturesEnv/Wall.dds").c_str(), &times), 0);
  write(gameFolder + "/texturesEntity/red.dds", "loose red");
  // Red.dds is packed with other bytes than the loose red.dds, so the two can be told apart once
  // ArchiveOnly is set.
  pack("texturesEntity.tmb", {{u"Red.dds", "abc"}, {u"blue.dds", "blue"}});
  pack("mesh.tmb", {{u"pillar.gr2", "mesh"}});
  pack("shaders.tmb", {{u"diffuse.vsh", "shader"}});
  pack("sounds.tmb", {{u"hit.wav", "sound"}});
  ASSERT_TRUE(files().openArchives());

  core::DataFileRef* loose = files().findTextureFile(u"wall.DDS", true);
  EXPECT_EQ(loose->source, core::kDataFileLoose);
  EXPECT_EQ(utf16ToUtf8(loose->fullPath), gameFolder + "/texturesEnv/Wall.dds") << "the real name, for other libraries";
  // The name keeps the spelling that was asked for, while the full path has the spelling on disk.
  EXPECT_EQ(std::u16string(loose->name), u"wall.DDS");
  EXPECT_EQ(std::vector<uint8_t>(loose->stamp, loose->stamp + 6), kStamp);
  // Starts at a value no answer would give, to show that the size is written even when no bytes
  // come back. A loose file is not read through the record; its path is used instead.
  uint32_t size = 99;
  EXPECT_EQ(loose->readDataFileBytes(&size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(loose->dataFileSize(), 5u);
  ASSERT_NE(loose->dataFileNarrowPath(), nullptr);
  EXPECT_EQ(std::string(loose->dataFileNarrowPath()), gameFolder + "/texturesEnv/Wall.dds");

  core::DataFileRef* packed = files().findTextureFile(u"BLUE.dds", false);
  EXPECT_EQ(packed->source, core::kDataFileArchive);
  EXPECT_EQ(std::vector<uint8_t>(packed->stamp, packed->stamp + 6), kStamp);
  // The bytes are given back through the record that supplied them. Their length comes from the
  // reported size, as the text is not assumed to be terminated.
  uint8_t* bytes = packed->readDataFileBytes(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "blue");
  packed->freeDataFileBytes(bytes);
  EXPECT_EQ(packed->dataFileSize(), 4u);
  // A packed entry has no file of its own on disk, so there is no path to give to other libraries.
  EXPECT_EQ(packed->dataFileNarrowPath(), nullptr);

  core::DataFileRef* missing = files().findTextureFile(u"wall.dds", false);  // the other kind's folder
  EXPECT_EQ(missing->source, core::kDataFileMissing);
  EXPECT_EQ(missing->dataFileSize(), 0u);
  // The target exists, so the missing result comes from the name leaving its folder.
  EXPECT_EQ(files().findTextureFile(u"../texturesEnv/Wall.dds", false)->source, core::kDataFileMissing);

  EXPECT_EQ(files().findEntityTextureFileNarrow("red.DDS")->source, core::kDataFileLoose);
  core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
  core::DataFileRef* archived = files().findEntityTextureFileNarrow("red.DDS");
  EXPECT_EQ(archived->source, core::kDataFileArchive) << "ArchiveOnly ignores the loose copy";
  bytes = archived->readDataFileBytes(&size);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "abc");
  archived->freeDataFileBytes(bytes);
  // wall.dds exists only as a loose file, so under ArchiveOnly it counts as missing.
  EXPECT_EQ(files().findTextureFile(u"wall.dds", true)->source, core::kDataFileMissing);
  EXPECT_EQ(files().findMeshFile(u"Pillar.gr2")->source, core::kDataFileArchive);
  EXPECT_EQ(files().findShaderFile(u"diffuse.VSH")->source, core::kDataFileArchive);
  EXPECT_EQ(files().findSoundFile(u"hit.wav")->dataSize, 5u);
  // pillar.gr2 is in the mesh archive, and a sound lookup does not search there.
  EXPECT_EQ(files().findSoundFile(u"pillar.gr2")->source, core::kDataFileMissing);

  // Records go back to the pool and come out again reset.
  missing->releaseDataFileRef();
  // The same address comes back, so a record must not be used after its release: the next taker
  // would overwrite it.
  core::DataFileRef* again = files().takeDataFileRef();
  EXPECT_EQ(again, missing);
  EXPECT_EQ(again->source, core::kDataFileMissing);
  EXPECT_EQ(again->name[0], 0);

  // ArchiveOnly is still 1 here, yet the time stamp and the texture path are those of the loose
  // file. These two calls go to the disk whatever the setting is.
  uint8_t stamp[6] = {};
  EXPECT_TRUE(files().fileTimeStamp(files().rootFolder(), u"TEXTURESENV", u"wall.dds", stamp));
  EXPECT_EQ(std::vector<uint8_t>(stamp, stamp + 6), kStamp);
  EXPECT_FALSE(files().fileTimeStamp(files().rootFolder(), u"texturesEnv", u"none.dds", stamp));

  char16_t path[260];
  EXPECT_TRUE(files().textureFilePath(path, 260, u"Wall.dds", false, true));
  EXPECT_EQ(utf16ToUtf8(path), gameFolder + "/texturesEnv/Wall.dds");
  EXPECT_FALSE(files().textureFilePath(path, 260, u"Wall.dds", true, true)) << "deleting is refused";
  EXPECT_TRUE(std::filesystem::exists(gameFolder + "/texturesEnv/Wall.dds"));
}

// Lookups have to notice files that appear or vanish between calls, both in a folder changed
// moments ago and in one that looks long unchanged.
TEST_F(FileSystemTest, FolderListingsFollowChangesOnDisk) {
  const std::string folder = gameFolder + "/texturesEnv";
  auto found = [](const char16_t* name) {
    core::DataFileRef* ref = files().findTextureFile(name, true);
    // The source is read before the release, because a record that returns to the pool is reset
    // when it is taken again.
    const bool loose = ref->source == core::kDataFileLoose;
    ref->releaseDataFileRef();
    return loose;
  };
  // A folder changed just now.
  write(folder + "/a.dds", "a");
  EXPECT_TRUE(found(u"A.DDS"));
  write(folder + "/b.dds", "b");
  EXPECT_TRUE(found(u"B.DDS"));
  // A folder whose listing is trusted because it has not changed for long.
  const utimbuf old{kStampTime, kStampTime};
  // Back-dates the folder itself, not its files. Adding or removing a file later moves the
  // folder's time to now, which is how a kept listing can be recognised as stale.
  ASSERT_EQ(utime(folder.c_str(), &old), 0);
  EXPECT_TRUE(found(u"A.dds"));
  // This miss must not be remembered: c.dds is created right after and has to be found.
  EXPECT_FALSE(found(u"C.dds"));
  write(folder + "/c.dds", "c");
  EXPECT_TRUE(found(u"C.dds"));
  std::filesystem::remove(folder + "/a.dds");
  EXPECT_FALSE(found(u"A.dds"));
}

// Both openers report a missing file with a longer message of their own, and both look in the
// config folder of the game folder in any letter case.
TEST_F(FileSystemTest, ConfigAndConsoleFilesOfTheGameFolder) {
  EXPECT_EQ(files().openGameConfigFile(u"game.cfg"), nullptr);
  EXPECT_EQ(files().openGameConsoleFile(u"game.con"), nullptr);
  EXPECT_EQ(takeBoxes(),
            (std::vector<std::string>{
                "Error - Unable to open game config file 'game.cfg'\nThis file should be located in the config\\ "
                "directory inside the game folder.\n\nDoes the directory exist?  Is the game installed correctly?",
                "Error - Unable to open game console file 'game.con'\nThis file should be located in the config\\ "
                "directory inside the game folder.\n\nDoes the directory exist?  Is the game installed correctly?"}));
  write(gameFolder + "/Config/Game.CFG", "Width=1\r\n");
  // config2 begins with the same letters as config. A check that compared only the start of the
  // path, without the separator, would let the ../config2 name below through.
  write(gameFolder + "/config2/game.con", "x");
  FileStream* s = files().openConfigFile(u"game.cfg");  // through the interface slot
  ASSERT_NE(s, nullptr);
  char16_t line[32];
  ASSERT_NE(s->readFileStreamLine(line, 32), nullptr);
  EXPECT_EQ(std::u16string(line), u"Width=1\n") << "text mode reads CR LF as LF";
  s->closeFileStream();
  // Always loose, whatever ArchiveOnly says.
  core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
  EXPECT_EQ(readAll(files().openGameConfigFile(u"GAME.cfg")), "Width=1\r\n") << "raw reads keep the bytes";
  EXPECT_EQ(files().openGameConfigFile(u"../config2/game.con"), nullptr);
  EXPECT_EQ(takeBoxes().size(), 1u);
}

// User files are written under a temporary name and take their real one on closing. Missing or
// refused user files give null without a message, unlike data files.
TEST_F(FileSystemTest, UserFolderFiles) {
  EXPECT_EQ(files().openUserFile(u"game.cfg"), nullptr);
  EXPECT_FALSE(files().userFileExists(u"game.cfg"));
  FileStream* w = files().createUserFile(u"game.cfg");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->printFileStream(u"Width=%ld\n", 800));
  EXPECT_FALSE(files().userFileExists(u"game.cfg")) << "in place only once closed";
  EXPECT_TRUE(w->closeFileStream());
  // Only the finished file is left, so the temporary one was renamed and not copied.
  EXPECT_EQ(folderNames(userFolder), std::vector<std::string>{"game.cfg"});
  EXPECT_TRUE(files().userFileExists(u"GAME.cfg"));
  EXPECT_EQ(readAll(files().openUserFile(u"game.cfg")), "Width=800\n");
  EXPECT_EQ(readAll(files().openUserFileAlt(u"game.cfg")), "Width=800\n");

  // openTextFile takes a full path and accepts it only inside the game folder or the user folder.
  // The name within the game folder may differ in letter case.
  write(gameFolder + "/Help/notes.txt", "root text");
  EXPECT_EQ(readAll(files().openTextFile(utf8ToUtf16(gameFolder + "/help/NOTES.txt").c_str())), "root text");
  // userFolder already ends in a slash, unlike gameFolder and documentsFolder, so names are
  // appended to it directly.
  EXPECT_EQ(readAll(files().openTextFile(utf8ToUtf16(userFolder + "game.cfg").c_str())), "Width=800\n");
  EXPECT_EQ(readAll(files().openTextFileNarrow((userFolder + "game.cfg").c_str())), "Width=800\n");
  // The file lies one level above the user folder and exists, so the null results below come from
  // the folder check.
  write(documentsFolder + "/outside.txt", "outside");
  EXPECT_EQ(files().openTextFile(utf8ToUtf16(documentsFolder + "/outside.txt").c_str()), nullptr);
  EXPECT_EQ(files().openTextFile(utf8ToUtf16(userFolder + "../outside.txt").c_str()), nullptr);
  EXPECT_EQ(files().openUserFile(u"../outside.txt"), nullptr);
  EXPECT_EQ(files().createUserFile(u"../outside.txt"), nullptr);
  // The text is unchanged, so the refused createUserFile did not even empty the file.
  EXPECT_EQ(testing_support::readWholeFile(documentsFolder + "/outside.txt"), "outside");
  EXPECT_TRUE(takeBoxes().empty());
}

// A character name becomes a file name, so separators, colons, wildcards, control characters, a
// leading dot and double dots are refused. So are the device names Windows reserves, in any letter
// case and with an extension. Only whole device names count: Conan and COM10 pass.
TEST_F(FileSystemTest, CharacterNamesAreCheckedBeforeTheyNameASave) {
  const struct {
    const char16_t* name;
    bool acceptable;
  } cases[] = {
      {u"Bob", true},         {u"Sir Galahad the Pure", true},
      {u"\u00c9lodie", true}, {u"Mr. Smith", true},
      {u"a", true},           {u"", false},
      {u"../evil", false},    {u"..", false},
      {u"a..b", false},       {u"a/b", false},
      {u"a\\b", false},       {u"C:evil", false},
      {u".hidden", false},    {u"tab\tname", false},
      {u"bell\u0007", false}, {u"what?", false},
      {u"star*", false},      {u"<tag>", false},
      {u"pipe|", false},      {u"quote\"", false},
      {u"CON", false},        {u"con.txt", false},
      {u"Lpt1", false},       {u"Conan", true},
      {u"COM10", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::isAcceptableCharacterName(c.name), c.acceptable) << utf16ToUtf8(c.name);
  }
  // The longest accepted name has 64 units; one more is refused.
  EXPECT_TRUE(core::isAcceptableCharacterName(std::u16string(64, u'x').c_str()));
  EXPECT_FALSE(core::isAcceptableCharacterName(std::u16string(65, u'x').c_str()));
  EXPECT_FALSE(core::isAcceptableCharacterName(nullptr));

  // Refused names never reach the disk, and say why.
  for (const char16_t* bad : {u"../../escaped", u"/tmp/abs", u"bad\nname"}) {
    SCOPED_TRACE(utf16ToUtf8(bad));
    EXPECT_EQ(files().createSavedGame(bad), nullptr);
    EXPECT_EQ(files().openSavedGame(bad), nullptr);
    EXPECT_FALSE(files().savedGameExists(bad));
    const std::vector<std::string> boxes = takeBoxes();
    // Creating and opening each show a box, while savedGameExists answers false silently, which
    // makes two.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], boxes[1]);
    EXPECT_EQ(boxes[0].rfind("Error - the name <", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("cannot be used for a save game"), std::string::npos) << boxes[0];
    // The first line break must be the one in the message itself, directly after the full stop. If
    // the break in bad\nname were copied raw, it would be found earlier.
    EXPECT_EQ(boxes[0].find('\n'), boxes[0].find(".\nA character name") + 1) << "a control character is shown as ?";
  }
  EXPECT_EQ(files().createSavedGame(u"bad\nname"), nullptr);
  EXPECT_NE(takeBoxes().at(0).find("<bad?name>"), std::string::npos);
  EXPECT_TRUE(folderNames(userFolder).empty());
  EXPECT_EQ(folderNames(documentsFolder), std::vector<std::string>{"Velmorrow"});
}

// The save is asked for as bob while Bob.velmorrow is on disk, so this checks both the late
// replacement and the reuse of the existing spelling.
TEST_F(FileSystemTest, ASaveReplacesTheOldOneOnlyWhenClosed) {
  write(userFolder + "Bob.velmorrow", "old save");
  FileStream* s = files().createSavedGame(u"bob");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->printFileStream(u"new save"));
  // Until the close, a reader still gets the complete old save, so a crash while writing would not
  // lose it.
  EXPECT_EQ(testing_support::readWholeFile(userFolder + "Bob.velmorrow"), "old save");
  EXPECT_EQ(files().countSavedGames(), 1u) << "the file being written is no save yet";
  EXPECT_TRUE(s->closeFileStream());
  EXPECT_EQ(folderNames(userFolder), std::vector<std::string>{"Bob.velmorrow"}) << "replaced in its own letter case";
  EXPECT_EQ(readAll(files().openSavedGame(u"Bob")), "new save");
  // A name that already has the extension is accepted as it is, and the extension is not added
  // twice.
  EXPECT_EQ(readAll(files().openSavedGame(u"BOB.VELMORROW")), "new save");
  EXPECT_TRUE(files().savedGameExists(u"bob"));

  // A new character's save shows up at once.
  s = files().createSavedGame(u"Ann");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->closeFileStream());
  EXPECT_EQ(files().countSavedGames(), 2u);
  EXPECT_EQ(files().openSavedGame(u"Cid"), nullptr);
  EXPECT_TRUE(takeBoxes().empty()) << "a missing save is no error here";
}

// Forces a write error in the middle of a save and checks that the close reports it, drops the new
// data and keeps the old file.
TEST_F(FileSystemTest, AFailedSaveLeavesTheOldOne) {
  write(userFolder + "Bob.velmorrow", "old save");
  // A child process keeps the file size limit and the ignored signal away from the other tests.
  // Exit code 0 means that the close failed as it should; 10, 11 and 12 tell which step went
  // wrong.
  const auto r = testing_support::runInChild([&] {
    // Writes beyond 16 bytes fail as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    FileStream* s = files().createSavedGame(u"Bob");
    if (!s) return 11;
    // The result of printing is not checked here: the close is the call that must report the loss.
    // 5000 characters are far more than the 16 bytes allowed.
    s->printFileStream(u"%s", std::u16string(5000, u'x').c_str());
    return s->closeFileStream() ? 12 : 0;
  });
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(testing_support::readWholeFile(userFolder + "Bob.velmorrow"), "old save");
  EXPECT_EQ(folderNames(userFolder), std::vector<std::string>{"Bob.velmorrow"}) << "the temporary file is gone";
}

TEST_F(FileSystemTest, SavesAreListedAsFoundAndScreenshotsNumbered) {
  for (const char* f : {"bob.VELMORROW", "Ann.velmorrow", "notes.txt", "Cid.velmorrow.tmp", "screenshot0.jpg",
                        "screenshot1.jpg", "Screenshot2.JPG", "screenshot4.jpg"}) {
    write(userFolder + f, "x");
  }
  EXPECT_EQ(files().countSavedGames(), 2u);
  core::PtrArray<char16_t> names;
  files().listSavedGames(names);
  ASSERT_EQ(names.count, 2u);
  EXPECT_EQ(std::u16string(names.items[0]), u"Ann.velmorrow");
  EXPECT_EQ(std::u16string(names.items[1]), u"bob.VELMORROW");
  // The listed strings belong to the caller and were made with new[], so each is freed here; the
  // array does not do it.
  for (uint32_t i = 0; i < names.count; ++i) delete[] names.items[i];
  EXPECT_TRUE(files().savedGameExists(u"BOB"));
  EXPECT_FALSE(files().savedGameExists(u"Cid"));

  char16_t shot[260];
  // The lowest free number is taken. 0 and 1 are used, 2 is used in other letter case, and the gap
  // at 3 comes before 4.
  ASSERT_TRUE(files().makeScreenshotName(shot, 260, u"jpg"));
  EXPECT_EQ(utf16ToUtf8(shot), userFolder + "screenshot3.jpg");
  // Numbers are counted separately for each extension. There is no bmp yet, so it starts at 0.
  ASSERT_TRUE(files().makeScreenshotName(shot, 260, u"bmp"));
  EXPECT_EQ(utf16ToUtf8(shot), userFolder + "screenshot0.bmp");
}

// A file system that has not looked up its user folder refuses these calls with null, zero or
// false. Otherwise an empty folder path would turn a name into a file in the current directory.
TEST_F(FileSystemTest, UserFilesNeedTheUserFolder) {
  GameFileSystem fresh;
  EXPECT_EQ(fresh.createUserFile(u"game.cfg"), nullptr);
  EXPECT_EQ(fresh.openUserFile(u"game.cfg"), nullptr);
  EXPECT_EQ(fresh.createSavedGame(u"Bob"), nullptr);
  EXPECT_EQ(fresh.countSavedGames(), 0u);
  char16_t shot[260];
  EXPECT_FALSE(fresh.makeScreenshotName(shot, 260, u"jpg"));
}

// closeArchives ends more than its name says: it also clears both folder paths and brings the
// stream count to zero. Here a record is still out when it is called.
TEST_F(FileSystemTest, ClosingTheArchivesEndsTheFileSystem) {
  pack("help.tmb", {{u"_help.txt", "help"}});
  ASSERT_TRUE(files().openArchives());
  core::DataFileRef* ref = files().findTextureFile(u"x.dds", false);
  (void)ref;
  files().closeArchives();
  EXPECT_FALSE(files().archive(core::kHelpArchive).isOpen());
  EXPECT_TRUE(files().rootFolder().empty());
  EXPECT_TRUE(files().userFolder().empty());
  EXPECT_EQ(files().openStreamCount(), 0u);
  ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
  // The count is now zero whatever it was in SetUp, so the baseline has to follow or TearDown
  // would report a difference.
  streamsBefore_ = 0;
}

// Globals, because the factory is a plain function that has no other way to get a stream from the
// test or to pass back the path it was given.
FileStream* gFactoryStream = nullptr;
std::u16string gFactoryPath;
// While gFactoryStream is null this acts as a sound layer that could not open the file.
FileStream* makeWavStream(const char16_t* path) {
  gFactoryPath = path;
  return gFactoryStream;
}

// Goes through three states in turn: no factory set, a factory that returns null, and one that
// returns a stream.
TEST_F(FileSystemTest, WavStreamsComeFromTheSoundLayersFactory) {
  EXPECT_EQ(files().openWavStream(u"/x/hit.wav"), nullptr) << "no sound layer yet";
  GameFileSystem::setWavStreamFactory(&makeWavStream);
  EXPECT_EQ(files().openWavStreamNarrow("/x/hit.wav"), nullptr) << "the stream could not open";
  gFactoryStream = new FileStream();
  FileStream* s = files().openWavStream(u"/x/hit.wav");
  EXPECT_EQ(s, gFactoryStream);
  EXPECT_EQ(gFactoryPath, u"/x/hit.wav");
  // makeWavStream does not set a path on the stream, so openWavStream must have done it. The
  // stream is also counted as open, though it was made elsewhere.
  EXPECT_EQ(std::u16string(s->filePath()), u"/x/hit.wav");
  EXPECT_EQ(files().openStreamCount(), streamsBefore_ + 1);
  s->closeFileStream();
  // Takes the factory out again, since it is shared by the whole class and would otherwise stay
  // for later tests.
  GameFileSystem::setWavStreamFactory(nullptr);
  gFactoryStream = nullptr;
}

TEST_F(FileSystemTest, TheWavIoProcedureReadsAndSeeksAStream) {
  // hit.wav is 16 bytes long and shares its archive with another entry, so positions must be
  // counted from the entry and reads must stop at its end.
  pack("sounds.tmb", {{u"pad.bin", "--"}, {u"hit.wav", "RIFF0123WAVEfmt "}});
  ASSERT_TRUE(files().openArchives());
  core::DataFileRef* ref = files().findSoundFile(u"hit.wav");
  FileStream stream;
  stream.initArchiveFileStream(ref->archiveFile, ref->dataOffset, ref->dataSize);
  platform::MmioInfo info;
  core::attachWavFileStream(info, &stream);
  using core::wavFileIoProc;
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_OPEN, 0, 0), 0);
  char buffer[32] = {};
  // For a read, the first parameter carries the buffer's address as an integer and the second the
  // byte count. The result is the number of bytes delivered.
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_READ, reinterpret_cast<intptr_t>(buffer), 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "RIFF");
  EXPECT_EQ(info.diskOffset, 4);
  // Skips the four bytes 0123: from 4, four onward is 8. A seek returns the new position and
  // diskOffset follows it.
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_SEEK, 4, platform::MMIO_SEEK_CUR), 8);
  EXPECT_EQ(info.diskOffset, 8);
  // Asks for 32 bytes with 8 left, so the read is cut short without being an error.
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_READ, reinterpret_cast<intptr_t>(buffer), 32), 8);
  EXPECT_EQ(std::string(buffer, 8), "WAVEfmt ");
  EXPECT_EQ(info.diskOffset, 16);
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_READ, reinterpret_cast<intptr_t>(buffer), 32), 0) << "the end";
  // Twelve before the end of 16 is 4. The next seek would land at -2, so it returns -1 and leaves
  // the position at 4.
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_SEEK, -12, platform::MMIO_SEEK_END), 4);
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_SEEK, -6, platform::MMIO_SEEK_CUR), -1) << "before the entry";
  EXPECT_EQ(info.diskOffset, 4);
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_SEEK, 0, platform::MMIO_SEEK_SET), 0);
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_WRITE, reinterpret_cast<intptr_t>(buffer), 4), 0);
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_CLOSE, 0, 0), 0);
  // Closing clears the slot that holds the stream, and a read after that gives -1 instead of using
  // the old pointer.
  EXPECT_EQ(info.info[0], 0u);
  EXPECT_EQ(wavFileIoProc(&info, platform::MMIOM_READ, reinterpret_cast<intptr_t>(buffer), 4), -1);
  ref->releaseDataFileRef();
}

}  // namespace

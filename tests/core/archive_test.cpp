// Reading .tmb archives: lookups without regard to case, first of equal names,
// stamps, streams over entries, missing and damaged archives, and the file
// system's fifteen archives.
#include "core/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tools/tmbpack/tmb_writer.h"

using core::Archive;

namespace {

// Overwrites four existing bytes, lowest first: 41 becomes 29 00 00 00 in hex. The string is not
// grown, so at + 3 must lie inside it.
void putU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

class ArchiveTest : public testing_support::HeadlessTest {
 protected:
  // The trailing slash matters: folder and file name are passed separately, and the messages
  // checked below quote the folder with its slash.
  void SetUp() override { wideFolder_ = platform::utf8ToUtf16(gameFolder + "/"); }

  std::string build(const std::vector<tmbpack::Entry>& entries) {
    std::string bytes, error;
    EXPECT_TRUE(tmbpack::buildArchive(entries, tmbpack::kDefaultEpoch, &bytes, &error)) << error;
    return bytes;
  }
  // Returns what openArchive returns, which is not the same as the archive being open: a damaged
  // file also gives true while archives are optional. Tests therefore check isOpen as well.
  bool open(Archive& a, const std::string& bytes, const char16_t* name = u"test.tmb") {
    testing_support::writeWholeFile(gameFolder + "/" + platform::utf16ToUtf8(name), bytes);
    return a.openArchive(wideFolder_.c_str(), name);
  }
  // The whole entry read through a stream over it.
  static std::string entryText(const Archive& a, const char16_t* name) {
    std::FILE* file = nullptr;
    uint32_t offset = 0, size = 0;
    // Misses and failed reads come back as marker texts, so one string comparison covers them. An
    // entry of size 0 skips the read and gives an empty string, which stays distinct from a miss.
    if (!a.findArchiveEntry(name, &file, &offset, &size, nullptr)) return "<missing>";
    core::FileStream s;
    s.initArchiveFileStream(file, offset, size);
    std::string out(size, '\0');
    if (size && !s.readFileStreamBlock(out.data(), size)) return "<unreadable>";
    return out;
  }
  std::string debugText() const { return platform::utf16ToUtf8(system.debugOutput); }

  std::u16string wideFolder_;
};

TEST_F(ArchiveTest, FindsEntriesWithoutRegardToCaseAndTheFirstOfEqualNames) {
  Archive a;
  ASSERT_TRUE(open(a, build({{u"dungeon.txt", "level one\n"},
                             {u"Walls.TXT", "stone"},
                             {u"DUNGEON.txt", "shadowed"},
                             {u"empty.dat", ""}})));
  ASSERT_TRUE(a.isOpen());
  EXPECT_EQ(entryText(a, u"dungeon.txt"), "level one\n");
  EXPECT_EQ(entryText(a, u"Dungeon.TXT"), "level one\n") << "the first of equal names wins";
  EXPECT_EQ(entryText(a, u"walls.txt"), "stone");
  EXPECT_EQ(entryText(a, u"empty.dat"), "");
  EXPECT_EQ(entryText(a, u"dungeon"), "<missing>");
  // The shadowed duplicate still takes up a name, so four names are counted although only three
  // can be reached.
  EXPECT_EQ(a.names.count, 4u);

  // The outputs start with non-zero junk so that the checks below prove a miss clears them, rather
  // than leaving them as they were.
  std::FILE* file = reinterpret_cast<std::FILE*>(1);
  uint32_t offset = 1, size = 1;
  uint8_t stamp[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(a.findArchiveEntry(u"absent", &file, &offset, &size, stamp));
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(offset + size, 0u);
  EXPECT_EQ(std::memcmp(stamp, "\0\0\0\0\0\0", 6), 0);
  EXPECT_TRUE(debugText().empty()) << debugText();

  a.closeArchive();
  EXPECT_FALSE(a.isOpen());
  EXPECT_EQ(a.file, nullptr);
  // A lookup in a closed archive is an ordinary miss, although the same name was found before the
  // close.
  EXPECT_EQ(entryText(a, u"walls.txt"), "<missing>");
}

TEST_F(ArchiveTest, StampsUnpackHourMinuteSecondMonthDayYear) {
  uint8_t stamp[6];
  // The first word holds hour, minute, second and month from the top byte down. The second holds
  // the day, then the year counted from 1900 (104 is 2004); its low 16 bits, 0xBEEF here, must not
  // reach the stamp.
  core::unpackArchiveStamp((14u << 24) | (30u << 16) | (45u << 8) | 7u, (15u << 24) | (104u << 16) | 0xBEEFu, stamp);
  EXPECT_EQ(std::vector<int>(stamp, stamp + 6), (std::vector<int>{14, 30, 45, 7, 15, 104}));

  Archive a;
  ASSERT_TRUE(open(a, build({{u"a", "x"}})));
  // A caller after the stamp alone may pass null for the file, offset and size.
  ASSERT_TRUE(a.findArchiveEntry(u"A", nullptr, nullptr, nullptr, stamp));
  // tmbpack's default time: 14:30:45 on 15 July 2004.
  EXPECT_EQ(std::vector<int>(stamp, stamp + 6), (std::vector<int>{14, 30, 45, 7, 15, 104}));
}

TEST_F(ArchiveTest, EntryLinesKeepTheirCarriageReturns) {
  Archive a;
  ASSERT_TRUE(open(a, build({{u"first.txt", "one\r\ntwo"}, {u"second.txt", "three\n"}})));
  std::FILE* file = nullptr;
  uint32_t offset = 0, size = 0;
  ASSERT_TRUE(a.findArchiveEntry(u"first.txt", &file, &offset, &size, nullptr));
  core::FileStream s;
  // The stream is bounded by the entry's 8 bytes, not by the end of the archive file. The first
  // line loses its \n but keeps the \r; the second has no line end and stops at the bound, and the
  // third read gives null.
  s.initArchiveFileStream(file, offset, size);
  char16_t line[64];
  ASSERT_NE(s.readFileStreamLine(line, 64), nullptr);
  EXPECT_EQ(std::u16string(line), u"one\r");
  ASSERT_NE(s.readFileStreamLine(line, 64), nullptr);
  EXPECT_EQ(std::u16string(line), u"two") << "the next entry's bytes are not part of it";
  EXPECT_EQ(s.readFileStreamLine(line, 64), nullptr);
}

TEST_F(ArchiveTest, AnEmptyArchiveOpensAndFindsNothing) {
  Archive a;
  ASSERT_TRUE(open(a, build({})));
  EXPECT_TRUE(a.isOpen());
  EXPECT_EQ(entryText(a, u"anything"), "<missing>");
}

TEST_F(ArchiveTest, AMissingArchiveFailsOnlyWhenItMustExist) {
  // The address is the tail of the message box text compared below. The file system object is
  // global, so the test empties the address again at its end.
  core::gGameFileSystem().setSupportAddress(u"help@example.org");
  Archive a;
  // While archives are optional, a missing one counts as success: the call returns true, the
  // archive stays closed and nothing is reported.
  EXPECT_TRUE(a.openArchive(wideFolder_.c_str(), u"absent.tmb"));
  EXPECT_FALSE(a.isOpen());
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_TRUE(debugText().empty()) << "silent unless it must exist";

  // With this setting the same absence gives false, a debug line and exactly one message box.
  core::gConfig().setConfigInt(cfg::kArchiveMustExist, 1);
  EXPECT_FALSE(a.openArchive(wideFolder_.c_str(), u"absent.tmb"));
  EXPECT_NE(debugText().find("Can't find archive file - '" + gameFolder + "/' 'absent.tmb'\r\n"), std::string::npos)
      << debugText();
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(platform::utf16ToUtf8(system.boxes[0].text),
            "Error - missing required file.  Directory '" + gameFolder +
                "/'. File 'absent.tmb'It appears that your game is missing required files.  Please re-install or "
                "contact technical support at help@example.org");
  core::gGameFileSystem().setSupportAddress(u"");
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedLikeMissingOnes) {
  const std::string good = build({{u"alpha.txt", "alpha"}, {u"beta.txt", "beta!"}});
  // The writer's layout: header 0..23, entries 24..63, names 64..101 ("alpha.txt" at unit 0,
  // "beta.txt" at unit 10, the last terminator at bytes 100..101), data 102..111.
  ASSERT_EQ(good.size(), 112u);
  // Each case breaks one field of the good file. Entries are 20 bytes: name offset at 0, data
  // offset at 4, size at 8. The name table is sized in two-byte units, 19 here, so a size of 30
  // ends at 64 + 60 = 124, past byte 112, and a name offset of 20 is out of range. A second entry
  // of 11 bytes would end at 107 + 11 = 118. In 32 bits, name table offset 0xFFFFFFF0 plus 38
  // bytes wraps to 22, so a plain end check would let it through.
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"short header", [](std::string& b) { b.resize(20); }},
      {"entry table size", [](std::string& b) { putU32(b, 12, 41); }},
      {"entry count overflows",
       [](std::string& b) {
         // The true product is 4294967300, so a check done in 32 bits would agree with the table
         // size of 4 set next.
         putU32(b, 4, 0x0CCCCCCDu);  // times 20 is 4 in 32 bits
         putU32(b, 12, 4);
       }},
      {"entry table past the end", [](std::string& b) { putU32(b, 8, 100); }},
      {"name table past the end", [](std::string& b) { putU32(b, 20, 30); }},
      {"name table offset wraps", [](std::string& b) { putU32(b, 16, 0xFFFFFFF0u); }},
      {"name offset past the table", [](std::string& b) { putU32(b, 24, 20); }},
      {"name without terminator", [](std::string& b) { b[100] = 'x'; }},
      {"data past the end", [](std::string& b) { putU32(b, 24 + 20 + 8, 11); }},
      {"data offset wraps", [](std::string& b) { putU32(b, 24 + 4, 0xFFFFFFFFu); }},
      {"file cut short", [](std::string& b) { b.resize(108); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(bytes);
    // Both logs are emptied for each case, so a report left by the previous one can't satisfy the
    // checks.
    system.debugOutput.clear();
    system.boxes.clear();
    Archive a;
    EXPECT_TRUE(open(a, bytes));
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.file, nullptr);
    // One bad field refuses the whole archive: alpha.txt is lost even where only beta.txt's data
    // was damaged.
    EXPECT_EQ(entryText(a, u"alpha.txt"), "<missing>");
    EXPECT_NE(debugText().find("Error - damaged archive file - '" + gameFolder + "/' 'test.tmb'"), std::string::npos)
        << debugText();
    EXPECT_TRUE(system.boxes.empty());

    // The same bytes are opened again under the strict setting, where damage turns into a false
    // return and one box. The reset afterwards lets the next case start with optional archives.
    core::gConfig().setConfigInt(cfg::kArchiveMustExist, 1);
    EXPECT_FALSE(open(a, bytes));
    EXPECT_EQ(system.boxes.size(), 1u);
    core::gConfig().resetConfigToDefault(cfg::kArchiveMustExist);
  }
  // The undamaged bytes are fine, and the header's first word is never looked at.
  std::string bytes = good;
  putU32(bytes, 0, 0xDEADBEEFu);
  Archive a;
  ASSERT_TRUE(open(a, bytes));
  EXPECT_TRUE(a.isOpen());
  EXPECT_EQ(entryText(a, u"beta.txt"), "beta!");
}

TEST_F(ArchiveTest, TheFileSystemOpensItsArchivesInOrderAndClosesThem) {
  // These folders are set before findUserFolder runs, and the two archives are then written to the
  // same game folder.
  system.moduleFileName = platform::utf8ToUtf16(gameFolder + "/velmorrow");
  system.documentsFolder = platform::utf8ToUtf16(gameFolder);
  auto& files = core::gGameFileSystem();
  ASSERT_TRUE(files.findUserFolder(u"Velmorrow"));
  testing_support::writeWholeFile(gameFolder + "/database.tmb", build({{u"compat.txt", "// none\n"}}));
  testing_support::writeWholeFile(gameFolder + "/help.tmb", "damaged");

  ASSERT_TRUE(files.openArchives());
  for (uint32_t slot = 0; slot < core::kArchiveSlots; ++slot) {
    // Just the database slot opens: help.tmb is 7 bytes, shorter than the 24-byte header, and the
    // other archives are absent. Neither stops openArchives from succeeding while archives are
    // optional.
    EXPECT_EQ(files.archive(slot).isOpen(), slot == core::kDatabaseArchive) << slot;
  }
  EXPECT_EQ(entryText(files.archive(core::kDatabaseArchive), u"COMPAT.TXT"), "// none\n");
  EXPECT_NE(debugText().find("'help.tmb' (short header)"), std::string::npos) << debugText();
  files.closeArchives();
  EXPECT_FALSE(files.archive(core::kDatabaseArchive).isOpen());
  EXPECT_TRUE(files.rootFolder().empty()) << "closing the archives ends the file system";

  // Must exist: the first in the fixed order that is missing ends it.
  ASSERT_TRUE(files.findUserFolder(u"Velmorrow"));
  // findUserFolder had to run again just above, because closeArchives emptied the root folder.
  core::gConfig().setConfigInt(cfg::kArchiveMustExist, 1);
  system.debugOutput.clear();
  EXPECT_FALSE(files.openArchives());
  EXPECT_EQ(system.boxes.size(), 1u);
  EXPECT_NE(debugText().find("'visuals.tmb'"), std::string::npos);
  // The walk ends at the first failure, so audibles.tmb is never reported and there is a single
  // box.
  EXPECT_EQ(debugText().find("'audibles.tmb'"), std::string::npos);
  files.closeArchives();
}

}  // namespace

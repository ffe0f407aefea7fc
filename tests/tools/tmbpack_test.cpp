// The packer as the build runs it: a folder in, an archive out that the
// game's reader opens, the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/file_stream.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

// Runs the packer as a child process on a scratch folder, then opens the resulting archive with
// the game's own reader and compares names, stamps and bytes. SetUp makes in/sub below the test's
// game folder; a test fills in/ with files, calls pack and opens the output through core::Archive.
// One case instead reads the archive and loose file that the build itself produced. Results pass
// between packer and reader only as files on disk, so a test has to write its inputs before it
// calls pack.
class TmbpackTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override { std::filesystem::create_directories(gameFolder + "/in/sub"); }

  // An empty epoch adds no SOURCE_DATE_EPOCH entry at all, which is how a test asks for the
  // packer's default stamp.
  testing_support::ChildResult pack(const std::string& epoch, const std::string& out) {
    std::vector<std::string> env;
    if (!epoch.empty()) env.push_back("SOURCE_DATE_EPOCH=" + epoch);
    return testing_support::runProgram(TMBPACK_PROGRAM, {gameFolder + "/in", out}, env);
  }

  // Every line of a stream, as UTF-8.
  static std::vector<std::string> lines(core::FileStream& s) {
    std::vector<std::string> out;
    char16_t line[256];
    while (s.readFileStreamLine(line, 256)) out.push_back(platform::utf16ToUtf8(line));
    return out;
  }
};

TEST_F(TmbpackTest, PacksTheFolderSortedWithStampsFromSourceDateEpoch) {
  // The explicit length 6 is needed because the data starts with a zero byte, which would
  // otherwise end the string at once. The closing CR LF shows that packing and reading leave line
  // ends alone.
  const std::string binary("\x00\x01\x02\xff\r\n", 6);
  testing_support::writeWholeFile(gameFolder + "/in/b.txt", "bee\n");
  testing_support::writeWholeFile(gameFolder + "/in/A.dat", binary);
  testing_support::writeWholeFile(gameFolder + "/in/c.txt", "");
  // Files in subfolders stay out: the entry count of 3 and the failed lookup further down both
  // depend on this one.
  testing_support::writeWholeFile(gameFolder + "/in/sub/skipped.txt", "not packed");
  const std::string out = gameFolder + "/out.tmb";
  // 1 March 2021, 08:09:10 UTC.
  const auto r = pack("1614586150", out);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;

  core::Archive a;
  const std::u16string wideFolder = platform::utf8ToUtf16(gameFolder + "/");
  ASSERT_TRUE(a.openArchive(wideFolder.c_str(), u"out.tmb"));
  ASSERT_TRUE(a.isOpen());
  ASSERT_EQ(a.entryCount(), 3u);
  EXPECT_EQ(std::u16string(a.entryName(0)), u"A.dat");
  EXPECT_EQ(std::u16string(a.entryName(1)), u"b.txt");
  EXPECT_EQ(std::u16string(a.entryName(2)), u"c.txt");

  std::FILE* file = nullptr;
  uint32_t offset = 0, size = 0;
  uint8_t stamp[6];
  // The lookup ignores case: a.DAT finds the entry stored as A.dat.
  ASSERT_TRUE(a.findArchiveEntry(u"a.DAT", &file, &offset, &size, stamp));
  // A stamp is hour, minute, second, month, day and years since 1900, so 2021 is stored as 121.
  EXPECT_EQ(std::vector<int>(stamp, stamp + 6), (std::vector<int>{8, 9, 10, 3, 1, 121}));
  core::FileStream s;
  s.initArchiveFileStream(file, offset, size);
  std::string bytes(size, '\0');
  ASSERT_TRUE(s.readFileStreamBlock(bytes.data(), size));
  EXPECT_EQ(bytes, binary);
  EXPECT_FALSE(a.findArchiveEntry(u"skipped.txt", nullptr, nullptr, nullptr, nullptr));

  // The same folder and epoch give the same bytes; another epoch only other stamps.
  const auto again = pack("1614586150", gameFolder + "/again.tmb");
  ASSERT_EQ(again.exitCode, 0) << again.errorOutput;
  EXPECT_EQ(testing_support::readWholeFile(gameFolder + "/again.tmb"), testing_support::readWholeFile(out));
  ASSERT_EQ(pack("", gameFolder + "/default.tmb").exitCode, 0);
  core::Archive d;
  ASSERT_TRUE(d.openArchive(wideFolder.c_str(), u"default.tmb"));
  ASSERT_TRUE(d.findArchiveEntry(u"b.txt", nullptr, nullptr, nullptr, stamp));
  // With no epoch given, the stamp is a fixed 15 July 2004, 14:30:45 (104 + 1900), not the time of
  // the run.
  EXPECT_EQ(std::vector<int>(stamp, stamp + 6), (std::vector<int>{14, 30, 45, 7, 15, 104}));
}

TEST_F(TmbpackTest, ExtentFilesAreStampedAMinuteAfterTheOtherEntries) {
  testing_support::writeWholeFile(gameFolder + "/in/box.ase", "mesh");
  testing_support::writeWholeFile(gameFolder + "/in/box.inf", std::string(24, '\0'));
  // The upper-case extension checks that the rule for .inf ignores case; notinf.txt has the
  // letters in its name only and must keep the plain stamp.
  testing_support::writeWholeFile(gameFolder + "/in/BIG.INF", std::string(24, '\0'));
  testing_support::writeWholeFile(gameFolder + "/in/notinf.txt", "x");
  // 31 December 2021, 23:59:30 UTC: the minute after is the next year.
  ASSERT_EQ(pack("1640995170", gameFolder + "/out.tmb").exitCode, 0);
  core::Archive a;
  const std::u16string wideFolder = platform::utf8ToUtf16(gameFolder + "/");
  ASSERT_TRUE(a.openArchive(wideFolder.c_str(), u"out.tmb"));
  struct Case {
    const char16_t* name;
    std::vector<int> stamp;
  };
  // Adding 60 seconds to 23:59:30 on 31 December carries through every field but the seconds,
  // giving 00:00:30 on 1 January and year 122.
  for (const Case& c : {Case{u"box.ase", {23, 59, 30, 12, 31, 121}}, Case{u"notinf.txt", {23, 59, 30, 12, 31, 121}},
                        Case{u"box.inf", {0, 0, 30, 1, 1, 122}}, Case{u"big.inf", {0, 0, 30, 1, 1, 122}}}) {
    uint8_t stamp[6];
    ASSERT_TRUE(a.findArchiveEntry(c.name, nullptr, nullptr, nullptr, stamp));
    EXPECT_EQ(std::vector<int>(stamp, stamp + 6), c.stamp) << platform::utf16ToUtf8(c.name);
  }
}

TEST_F(TmbpackTest, RefusesABadEpochOrFolderAndLeavesNoArchive) {
  testing_support::writeWholeFile(gameFolder + "/in/x.txt", "x");
  // A word, a negative number, a trailing space and a value too large for 64 bits: the whole
  // string has to be a number in range.
  for (const char* epoch : {"yesterday", "-5", "12 ", "99999999999999999999"}) {
    SCOPED_TRACE(epoch);
    const auto r = pack(epoch, gameFolder + "/bad.tmb");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errorOutput.find("SOURCE_DATE_EPOCH"), std::string::npos) << r.errorOutput;
    EXPECT_FALSE(std::filesystem::exists(gameFolder + "/bad.tmb"));
  }
  const auto missing =
      testing_support::runProgram(TMBPACK_PROGRAM, {gameFolder + "/none", gameFolder + "/bad.tmb"}, {});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(gameFolder + "/bad.tmb"));
  // A missing argument exits with 2, while a bad epoch or folder exits with 1.
  EXPECT_EQ(testing_support::runProgram(TMBPACK_PROGRAM, {gameFolder + "/in"}, {}).exitCode, 2);
}

TEST_F(TmbpackTest, TheGameFolderHoldsTheSampleDataLooseAndPacked) {
  const std::string game = testing_support::builtGameFolder();
  const std::u16string wideGame = platform::utf8ToUtf16(game + "/");
  core::Archive a;
  ASSERT_TRUE(a.openArchive(wideGame.c_str(), u"database.tmb"));
  ASSERT_TRUE(a.isOpen());
  std::FILE* file = nullptr;
  uint32_t offset = 0, size = 0;
  ASSERT_TRUE(a.findArchiveEntry(u"Compat.txt", &file, &offset, &size, nullptr));
  core::FileStream packed;
  packed.initArchiveFileStream(file, offset, size);

  const std::u16string loosePath = wideGame + u"database/compat.txt";
  core::FileStream loose;
  loose.initLooseFileStream(core::openFile(loosePath.c_str(), "rt"), true);
  ASSERT_NE(loose.file, nullptr);

  // The loose copy keeps its line feeds; the packed one ends lines without them.
  const std::vector<std::string> packedLines = lines(packed);
  std::vector<std::string> looseLines = lines(loose);
  // Two empty lists would compare equal, and front() below needs at least one line.
  ASSERT_FALSE(packedLines.empty());
  for (std::string& line : looseLines) {
    // This holds for the last line too, so the loose sample has to end with a line feed.
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
  }
  EXPECT_EQ(packedLines, looseLines);
  EXPECT_EQ(packedLines.front().rfind("//", 0), 0u) << packedLines.front();
}

}  // namespace

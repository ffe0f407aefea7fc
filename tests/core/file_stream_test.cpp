// File streams over loose files and over archive entries: lines, typed reads,
// seeking, chunks and writes. An archive entry here is a byte range of a file
// with guard bytes on both sides that no read may return.
#include "core/file_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

using core::FileStream;

namespace {

// Stored before and after the content of an entry, so a read that crosses either edge brings back
// these letters and fails the comparison.
constexpr char kGuard[] = "GUARD";
// The length of kGuard without its terminating zero. It is also the offset at which an entry
// starts in its file, so the two constants must change together.
constexpr uint32_t kGuardBytes = 5;

// Gives each test a temporary folder and three ways to get a stream: entry for a byte range of an
// archive, loose for an existing file, and created for a file to be written.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("streams"); }
  void TearDown() override {
    // The fixture owns the archive handles, since several streams may read through one of them.
    // They are closed before the folder is removed.
    for (std::FILE* f : archiveFiles_) std::fclose(f);
    testing_support::removeFolder(folder_);
  }

  std::string pathOf(const std::string& name) const { return folder_ + "/" + name; }

  // A stream over `content` stored as an entry between guard bytes.
  std::unique_ptr<FileStream> entry(const std::string& content) {
    // Numbered by the handles kept so far, so several entries in one test get separate files; the
    // first is archive0.
    const std::string name = "archive" + std::to_string(archiveFiles_.size());
    testing_support::writeWholeFile(pathOf(name), kGuard + content + kGuard);
    std::FILE* f = std::fopen(pathOf(name).c_str(), "rb");
    archiveFiles_.push_back(f);
    auto s = std::make_unique<FileStream>();
    // The range starts after the leading guard and covers the content alone: "abc" gives offset 5
    // and size 3.
    s->initArchiveFileStream(f, kGuardBytes, static_cast<uint32_t>(content.size()));
    return s;
  }

  std::unique_ptr<FileStream> loose(const std::string& content, const char* mode) {
    testing_support::writeWholeFile(pathOf("loose.txt"), content);
    const std::u16string wide = platform::utf8ToUtf16(pathOf("loose.txt"));
    auto s = std::make_unique<FileStream>();
    // The text flag comes from the second letter of the mode: "rt" sets it and "rb" does not. A
    // mode such as "r+t" would leave it unset.
    s->initLooseFileStream(core::openFile(wide.c_str(), mode), mode[1] == 't');
    // The stream needs its path to open the file again for appending.
    s->setFileStreamPath(wide.c_str());
    return s;
  }

  // The file name is fixed and the "w" modes empty the file, so a second call in one test starts
  // over. The text flag stays false, even for "wt".
  std::unique_ptr<FileStream> created(const char* mode) {
    const std::u16string wide = platform::utf8ToUtf16(pathOf("written.bin"));
    auto s = std::make_unique<FileStream>();
    s->initLooseFileStream(core::openFile(wide.c_str(), mode), false);
    s->setFileStreamPath(wide.c_str());
    return s;
  }

  // Every line until null, as UTF-8.
  static std::vector<std::string> lines(FileStream& s, uint32_t units = 256) {
    std::vector<std::string> out;
    // The count includes the terminator, so 4 units give pieces of at most three characters.
    std::vector<char16_t> buffer(units);
    while (s.readFileStreamLine(buffer.data(), units)) out.push_back(platform::utf16ToUtf8(buffer.data()));
    return out;
  }

  std::string folder_;
  std::vector<std::FILE*> archiveFiles_;
};

using Lines = std::vector<std::string>;

TEST_F(FileStreamTest, LineRulesOfArchiveEntriesAndLooseFiles) {
  struct Case {
    const char* name;
    std::string content;
    // The two kinds differ at the line end: an archive entry drops the LF and keeps a CR before
    // it, while loose text turns CR LF into one LF and keeps that.
    Lines archived, looseText;
  } cases[] = {
      {"empty line between", "a\n\nb", {"a", "", "b"}, {"a\n", "\n", "b"}},
      {"CR LF ends", "one\r\ntwo\r\n", {"one\r", "two\r"}, {"one\n", "two\n"}},
      {"lone CR stays", "a\rb\n", {"a\rb"}, {"a\rb\n"}},
      {"zero byte ends the text", std::string("ab\0cd\nef", 8), {"ab"}, {}},  // archives only
      {"nothing", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto archived = entry(c.content);
    EXPECT_EQ(lines(*archived), c.archived);
    // The end stays the end: a zero byte is never consumed.
    char16_t buffer[16];
    EXPECT_EQ(archived->readFileStreamLine(buffer, 16), nullptr);
    // Skips the case with a zero byte, so the empty looseText in its row is a filler and not an
    // expected result.
    if (c.content.find('\0') == std::string::npos) {
      EXPECT_EQ(lines(*loose(c.content, "rt")), c.looseText);
    }
  }
  // Binary loose files keep their CR.
  EXPECT_EQ(lines(*loose("one\r\ntwo", "rb")), (Lines{"one\r\n", "two"}));
}

TEST_F(FileStreamTest, LongLinesAreCutToTheBufferAndGoOnInTheNextRead) {
  auto archived = entry("abcdefg\nh");
  // Three characters fit beside the terminator: "abc", "def", then "g", where the line feed ends
  // the piece early. The loose file returns that line feed as part of "g\n".
  EXPECT_EQ(lines(*archived, 4), (Lines{"abc", "def", "g", "h"}));
  EXPECT_EQ(lines(*loose("abcdefg\nh", "rt"), 4), (Lines{"abc", "def", "g\n", "h"}));
  // A buffer of one unit has no room for any byte.
  char16_t one[1] = {u'x'};
  EXPECT_EQ(entry("abc")->readFileStreamLine(one, 1), nullptr);
  // The buffer began as 'x', so the zero shows that the terminator is written even when the call
  // returns null.
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(archived->readFileStreamLine(nullptr, 10), nullptr);
}

TEST_F(FileStreamTest, ArchiveReadsStayInsideTheEntry) {
  std::string content(9000, 'x');
  // The letters repeat every 26 bytes, so a read that starts a few bytes off returns different
  // text.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  auto s = entry(content);
  ASSERT_TRUE(s->seekFileStreamTo(8900));
  std::vector<char> buffer(8500, 0);
  uint32_t count = 0;
  // 9000 - 8900 leaves 100 bytes. A short read still succeeds and reports its count; it fails only
  // when nothing is left, as the next read shows.
  EXPECT_TRUE(s->readFileStream(buffer.data(), 8500, &count));
  EXPECT_EQ(count, 100u);
  EXPECT_EQ(std::string(buffer.data(), count), content.substr(8900));
  EXPECT_TRUE(s->fileStreamAtEnd());
  EXPECT_FALSE(s->readFileStream(buffer.data(), 10, &count));
  EXPECT_EQ(count, 0u);

  // A block or a value that does not fit reads nothing and keeps the place.
  ASSERT_TRUE(s->seekFileStreamTo(8997));
  // Three bytes remain at 8997, so a block of 4 and a 4-byte value are both refused whole, unlike
  // readFileStream, which hands over what there is. The block of 3 then fits exactly.
  EXPECT_FALSE(s->readFileStreamBlock(buffer.data(), 4));
  uint32_t value = 0;
  EXPECT_FALSE(s->readFileStreamU32(&value));
  EXPECT_EQ(s->fileStreamTell(), 8997u);
  EXPECT_TRUE(s->readFileStreamBlock(buffer.data(), 3));
  EXPECT_EQ(std::string(buffer.data(), 3), content.substr(8997));
  EXPECT_EQ(s->fileStreamSize(), 9000u);
}

TEST_F(FileStreamTest, TypedReadsAreLittleEndianAndAdvanceByTheirWidth) {
  // In order: 34 12 is 0x1234, 78 56 34 12 is 0x12345678, fe ff ff ff is -2, then come four
  // floats: 2 + 4 + 4 + 16 = 26 bytes. The length is passed because the data holds zero bytes,
  // which would end a plain literal.
  const std::string content(
      "\x34\x12\x78\x56\x34\x12\xfe\xff\xff\xff\x00\x00\x80\x3f"
      "\x00\x00\x00\x40\x00\x00\x40\x40\x00\x00\x80\xc0",
      26);
  for (bool archived : {true, false}) {
    SCOPED_TRACE(archived ? "archive" : "loose");
    auto s = archived ? entry(content) : loose(content, "rb");
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    float f = 0, v[3] = {};
    ASSERT_TRUE(s->readFileStreamU16(&u16));
    EXPECT_EQ(u16, 0x1234);
    ASSERT_TRUE(s->readFileStreamU32(&u32));
    EXPECT_EQ(u32, 0x12345678u);
    if (archived) {
      // position counts from the start of the archive file, not of the entry: 5 guard bytes plus
      // the 2 and 4 bytes read give 11.
      EXPECT_EQ(s->position, kGuardBytes + 6);
    }
    ASSERT_TRUE(s->readFileStreamInt(&i32));
    EXPECT_EQ(i32, -2);
    ASSERT_TRUE(s->readFileStreamFloat(&f));
    EXPECT_EQ(f, 1.0f);
    ASSERT_TRUE(s->readFileStreamVector(v));
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[1], 3.0f);
    EXPECT_EQ(v[2], -4.0f);
    // The 26 bytes are used up, so one more read has to fail for both kinds of stream.
    EXPECT_FALSE(s->readFileStreamU16(&u16));
  }
}

TEST_F(FileStreamTest, ArchiveSeekingHasCSemanticsAndRefusesLeavingTheEntry) {
  struct Case {
    // Origins 0, 1 and 2 count from the start, the current place and the end; 3 is refused. From
    // place 10, an offset of 30 reaches 40, the end itself, which is allowed, while -11 would land
    // at -1.
    int32_t origin, offset;
    bool ok;
    uint32_t reported;  // 0 when refused
    uint32_t tellAfter;
  } cases[] = {
      // Every case starts at offset 10 of a 40-byte entry.
      {0, 0, true, 0, 0},     {0, 40, true, 40, 40}, {0, 41, false, 0, 10},  {0, -1, false, 0, 10},
      {1, -4, true, 6, 6},    {1, 30, true, 40, 40}, {1, -11, false, 0, 10}, {2, 0, true, 40, 40},
      {2, -15, true, 25, 25}, {2, 1, false, 0, 10},  {3, 0, false, 0, 10},
  };
  auto s = entry(std::string(40, 'z'));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin << " " << c.offset);
    ASSERT_TRUE(s->seekFileStreamTo(10));
    // Starts at a value no case expects, so a reported 0 must have been written by the call, also
    // when the seek is refused.
    uint32_t reported = 99;
    EXPECT_EQ(s->seekFileStream(c.origin, c.offset, &reported), c.ok);
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(s->fileStreamTell(), c.tellAfter);
  }
  EXPECT_FALSE(s->seekFileStreamTo(41));
  EXPECT_TRUE(s->seekFileStreamTo(40));
  EXPECT_TRUE(s->fileStreamAtEnd());
}

TEST_F(FileStreamTest, StreamsOfOneArchiveReadInTurn) {
  testing_support::writeWholeFile(pathOf("shared"), "first\nline\nsecond\nline\n");
  std::FILE* f = std::fopen(pathOf("shared").c_str(), "rb");
  archiveFiles_.push_back(f);
  FileStream a, b;
  // "first\nline\n" is 11 bytes and "second\nline\n" is 12, so the ranges touch without
  // overlapping. Both streams move the same file handle, so each must go back to its own place
  // before it reads.
  a.initArchiveFileStream(f, 0, 11);
  b.initArchiveFileStream(f, 11, 12);
  char16_t line[32];
  EXPECT_EQ(platform::utf16ToUtf8(a.readFileStreamLine(line, 32)), "first");
  EXPECT_EQ(platform::utf16ToUtf8(b.readFileStreamLine(line, 32)), "second");
  EXPECT_EQ(platform::utf16ToUtf8(a.readFileStreamLine(line, 32)), "line");
  char word[4] = {};
  ASSERT_TRUE(b.readFileStreamBlock(word, 4));
  EXPECT_EQ(std::string(word, 4), "line");
  // The bytes of b follow directly in the file, yet a ends after its own 11.
  EXPECT_EQ(a.readFileStreamLine(line, 32), nullptr);
}

TEST_F(FileStreamTest, LooseSeekTellAndSize) {
  auto s = loose("0123456789", "rb");
  uint32_t at = 0;
  // 10 - 3 gives 7, and the relative seek after it gives 7 - 2 = 5.
  EXPECT_TRUE(s->seekFileStream(2, -3, &at));
  EXPECT_EQ(at, 7u);
  EXPECT_TRUE(s->seekFileStream(1, -2, &at));
  EXPECT_EQ(at, 5u);
  EXPECT_EQ(s->fileStreamSize(), 10u);
  EXPECT_EQ(s->fileStreamTell(), 5u) << "measuring the size keeps the place";
  EXPECT_TRUE(s->isAtFilePosition(5));
  EXPECT_FALSE(s->seekFileStream(7, 0, &at));
  // A stream that was given no file answers with zeroes but does not count as being at its end, so
  // a loop that tests only fileStreamAtEnd would not stop on it.
  FileStream none;
  EXPECT_EQ(none.fileStreamSize(), 0u);
  EXPECT_EQ(none.fileStreamTell(), 0u);
  EXPECT_FALSE(none.fileStreamAtEnd());
}

TEST_F(FileStreamTest, WritesOnlyToLooseFiles) {
  auto s = entry("abcdefgh");
  const float v[3] = {1, 2, 3};
  EXPECT_FALSE(s->writeFileStreamBlock("x", 1));
  EXPECT_FALSE(s->writeFileStreamU16(1));
  EXPECT_FALSE(s->writeFileStreamInt(1));
  EXPECT_FALSE(s->writeFileStreamU32(1));
  EXPECT_FALSE(s->writeFileStreamFloat(1));
  EXPECT_FALSE(s->writeFileStreamVector(v));
  EXPECT_FALSE(s->writeFileStreamVectorAlt(v));
  EXPECT_FALSE(s->printFileStream(u"x"));
  EXPECT_FALSE(s->beginFileChunk(1, 1));
  EXPECT_FALSE(s->reopenFileStreamForAppend());
  // Compares the whole file, guards included, so a write that reached the archive at any offset
  // would show.
  EXPECT_EQ(testing_support::readWholeFile(pathOf("archive0")), "GUARDabcdefghGUARD");

  auto w = created("wb");
  EXPECT_FALSE(w->writeFileStreamBlock(nullptr, 4));
  EXPECT_FALSE(w->writeFileStreamBlock("x", 0));
  EXPECT_TRUE(w->writeFileStreamU16(0x4142));
  EXPECT_TRUE(w->writeFileStreamInt(-1));
  EXPECT_TRUE(w->writeFileStreamFloat(1.0f));
  EXPECT_TRUE(w->writeFileStreamVector(v));
  // Destroying the stream finishes the file, so the bytes are on disk when it is read back by
  // name.
  w.reset();
  // 2 + 4 + 4 + 12 = 22 bytes, low byte first: 0x4142 is stored as 42 41.
  EXPECT_EQ(
      testing_support::readWholeFile(pathOf("written.bin")),
      std::string("\x42\x41\xff\xff\xff\xff\x00\x00\x80\x3f\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40", 22));
}

TEST_F(FileStreamTest, PrintedTextIsNarrowAndCutAt4095) {
  auto w = created("wt");
  // In the wide format %s takes a wide string and %S a narrow one.
  EXPECT_TRUE(w->printFileStream(u"%s=%ld %S\n", u"Width", 1280, "narrow"));
  // This call takes plain text, not a format, so the percent signs must come out unchanged.
  EXPECT_TRUE(w->writeFileStreamText(u"100% %d %s\n"));
  EXPECT_TRUE(w->writeFileStreamText(u"\u00e9\u4e2d\n"));  // Latin-1 fits, the rest becomes '?'
  const std::u16string longText(5000, u'q');
  EXPECT_TRUE(w->printFileStream(u"%s", longText.c_str()));
  w.reset();
  const std::string text = testing_support::readWholeFile(pathOf("written.bin"));
  EXPECT_EQ(text, "Width=1280 narrow\n100% %d %s\n\xe9?\n" + std::string(4095, 'q'));
}

TEST_F(FileStreamTest, ChunkHeadersRecordTheirEnd) {
  auto w = created("w+b");
  // Two letters are packed into the id with the first in the low byte, so the file shows them as
  // "CS".
  ASSERT_TRUE(w->beginFileChunk('C' | ('S' << 8), 1));
  ASSERT_TRUE(w->writeFileStreamBlock("0123456789ab", 12));
  EXPECT_FALSE(w->endFileChunk('X' | ('X' << 8))) << "another id closes nothing";
  EXPECT_EQ(w->chunks.size(), 1u);
  // The first header takes 8 bytes and the block 12, so this header starts at 20 and ends at 28.
  // Closing the first chunk then writes 28, the current end, into its header and returns there.
  ASSERT_TRUE(w->beginFileChunk('M' | ('T' << 8), 2));
  ASSERT_TRUE(w->endFileChunk('C' | ('S' << 8))) << "the oldest open chunk closes";
  EXPECT_EQ(w->fileStreamTell(), 28u) << "back at the end";
  EXPECT_FALSE(w->endFileChunk('C' | ('S' << 8)));
  ASSERT_TRUE(w->seekFileStreamTo(0));
  uint16_t id = 0, version = 0;
  uint32_t at = 0;
  ASSERT_TRUE(w->readFileChunkHeader(&id, &version, &at));
  EXPECT_EQ(id, 'C' | ('S' << 8));
  EXPECT_EQ(version, 1);
  EXPECT_EQ(at, 28u) << "past the second header, written before the first closed";
  ASSERT_TRUE(w->seekFileStreamTo(20));
  ASSERT_TRUE(w->readFileChunkHeader(&id, &version, &at));
  EXPECT_EQ(at, 20u) << "still open: its own offset";
  // The file ends at 28, so no header is left. The id and offset are overwritten with all ones and
  // do not keep the values of the chunk read before.
  EXPECT_FALSE(w->readFileChunkHeader(&id, &version, &at));
  EXPECT_EQ(id, 0xFFFF);
  EXPECT_EQ(at, 0xFFFFFFFFu);

  // The next stream empties the same file, so this one is closed first; bytes it still held could
  // otherwise land in the new content.
  w.reset();
  auto single = created("w+b");
  ASSERT_TRUE(single->beginFileChunk(7, 1));
  ASSERT_TRUE(single->writeFileStreamBlock("0123456789ab", 12));
  ASSERT_TRUE(single->endFileChunk(7));
  single.reset();
  // Id 7, version 1, then the end offset: 8 header bytes plus 12 of data is 20, or 0x14.
  EXPECT_EQ(testing_support::readWholeFile(pathOf("written.bin")).substr(0, 8),
            std::string("\x07\x00\x01\x00\x14\x00\x00\x00", 8));
}

TEST_F(FileStreamTest, ReopeningForAppendKeepsWhatWasWritten) {
  auto w = created("wt");
  ASSERT_TRUE(w->writeFileStreamText(u"one\n"));
  // Closing the file keeps the path in the stream. Writes fail until it is reopened, which is why
  // "lost" is missing from the result.
  w->closeFileStreamFile();
  EXPECT_EQ(w->file, nullptr);
  EXPECT_FALSE(w->writeFileStreamText(u"lost\n"));
  ASSERT_TRUE(w->reopenFileStreamForAppend());
  ASSERT_TRUE(w->writeFileStreamText(u"two\n"));
  // The stream stays open while the file is read back, so its buffered text has to be pushed out
  // first.
  w->flushFileStream();
  EXPECT_EQ(testing_support::readWholeFile(pathOf("written.bin")), "one\ntwo\n");
  FileStream noPath;
  EXPECT_FALSE(noPath.reopenFileStreamForAppend());
}

TEST_F(FileStreamTest, ClosingLeavesTheOpenStreamList) {
  auto& files = core::gGameFileSystem();
  // The list belongs to the whole process and may already hold streams, so the test compares
  // against this count and not against zero.
  const size_t before = files.openStreamCount();
  auto* s = new FileStream();
  testing_support::writeWholeFile(pathOf("x"), "x");
  s->initLooseFileStream(std::fopen(pathOf("x").c_str(), "rb"));
  files.addOpenStream(s);
  EXPECT_EQ(files.openStreamCount(), before + 1);
  EXPECT_TRUE(s->closeFileStream());
  EXPECT_EQ(files.openStreamCount(), before);
}

}  // namespace

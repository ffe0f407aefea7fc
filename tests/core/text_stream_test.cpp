// The tokenizer: the token kinds and their edge cases, comments and line
// counting, keyword tables, the typed readers, and the common error line.
#include "core/text_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tools/tmbpack/tmb_writer.h"

using core::KeywordEntry;
using core::TextStream;

namespace {

// Lookup ignores case and takes the first match, so "unit", "UNIT" and "Unit" all give 10 and the
// last entry's 99 is not returned. ">=" is listed but "<=" is not, which is why the first comes
// back as a keyword and the second as a plain symbol with id -1.
const KeywordEntry kTable[] = {
    {u"unit", 10}, {u"base", 11}, {u"{", 20}, {u"}", 21}, {u"=", 22}, {u";", 23}, {u">=", 24}, {u"Unit", 99},
};

// A stream over text as a loose file read in text mode.
struct Text {
  explicit Text(const std::string& bytes) {
    // tmpfile opens in binary update mode, so "\r\n" in a test's text reaches the stream as
    // written on every platform.
    file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Writing leaves the position at the end; without the rewind the stream would find no text.
    std::rewind(file);
    stream = std::make_unique<TextStream>();
    stream->initLooseFileStream(file, true);
    stream->setFileStreamPath(u"units.txt");
    // Tokens need a table and a fresh line count, so this comes last. A test may call it again to
    // change the table.
    stream->beginTokens(kTable, sizeof kTable / sizeof kTable[0]);
  }
  TextStream& operator*() { return *stream; }
  TextStream* operator->() { return stream.get(); }
  std::FILE* file = nullptr;
  std::unique_ptr<TextStream> stream;  // closes the file
};

struct Token {
  uint32_t type;
  std::string text;
  int32_t id;
  bool operator==(const Token&) const = default;
};
// gtest prints tokens through this when two lists differ.
std::ostream& operator<<(std::ostream& o, const Token& t) {
  return o << "{" << t.type << ",\"" << t.text << "\"," << t.id << "}";
}

std::vector<Token> tokens(TextStream& s, uint32_t max = 64) {
  std::vector<Token> out;
  // The 77s match no expected type or id, so a first token whose outputs were not written would
  // stand out in the list.
  uint32_t type = 77;
  int32_t id = 77;
  char16_t text[1024];
  while (s.nextToken(&type, &id, text, max)) out.push_back({type, platform::utf16ToUtf8(text), id});
  return out;
}

// A number takes one point at most, so 1.2.3 splits into 1.2, a symbol and 3. A minus sign starts
// a number, even directly after another one or with no digits behind it. An x after digits makes
// the token hexadecimal, and g, not being a hexadecimal digit, ends it. An unclosed quote runs to
// the end of the text, and an unclosed comment swallows what follows it.
TEST(TextStream, TokenTable) {
  using core::kTokenFloat, core::kTokenHex, core::kTokenInteger, core::kTokenKeyword, core::kTokenSymbol,
      core::kTokenWord;
  struct Case {
    const char* text;
    std::vector<Token> expected;
  } cases[] = {
      {"0x1Fa 1.5 -42 7",
       {{kTokenHex, "0x1Fa", -1}, {kTokenFloat, "1.5", -1}, {kTokenInteger, "-42", -1}, {kTokenInteger, "7", -1}}},
      {"1.2.3", {{kTokenFloat, "1.2", -1}, {kTokenSymbol, ".", -1}, {kTokenInteger, "3", -1}}},
      {".5", {{kTokenSymbol, ".", -1}, {kTokenInteger, "5", -1}}},
      {"5-3", {{kTokenInteger, "5", -1}, {kTokenInteger, "-3", -1}}},
      {"- x", {{kTokenInteger, "-", -1}, {kTokenWord, "x", -1}}},
      {"12xg 3.x", {{kTokenHex, "12x", -1}, {kTokenWord, "g", -1}, {kTokenFloat, "3.", -1}, {kTokenWord, "x", -1}}},
      {"a>=b", {{kTokenWord, "a", -1}, {kTokenKeyword, ">=", 24}, {kTokenWord, "b", -1}}},
      {"a<=b!=c==d<e",
       {{kTokenWord, "a", -1},
        {kTokenSymbol, "<=", -1},
        {kTokenWord, "b", -1},
        {kTokenSymbol, "!=", -1},
        {kTokenWord, "c", -1},
        {kTokenSymbol, "==", -1},
        {kTokenWord, "d", -1},
        {kTokenSymbol, "<", -1},
        {kTokenWord, "e", -1}}},
      {"UNIT kName { x = 1; }",
       {{kTokenKeyword, "UNIT", 10},
        {kTokenWord, "kName", -1},
        {kTokenKeyword, "{", 20},
        {kTokenWord, "x", -1},
        {kTokenKeyword, "=", 22},
        {kTokenInteger, "1", -1},
        {kTokenKeyword, ";", 23},
        {kTokenKeyword, "}", 21}}},
      {"\"unit base\" \"open", {{kTokenWord, "unit base", -1}, {kTokenWord, "open", -1}}},
      {"_a1_b2c unitx", {{kTokenWord, "_a1_b2c", -1}, {kTokenWord, "unitx", -1}}},
      {"/* one */ /* two */ word", {{kTokenWord, "word", -1}}},
      {"a // b c\nd", {{kTokenWord, "a", -1}, {kTokenWord, "d", -1}}},
      {"a/*b*/c", {{kTokenWord, "a", -1}, {kTokenWord, "c", -1}}},
      {"a / b", {{kTokenWord, "a", -1}, {kTokenSymbol, "/", -1}, {kTokenWord, "b", -1}}},
      {"", {}},
      {"  \t\r\n\n  ", {}},
      {"a /* never closed\nb", {{kTokenWord, "a", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets a new stream, so neither position nor line count carries over from the one
    // before.
    Text t(c.text);
    EXPECT_EQ(tokens(*t), c.expected);
  }
}

// Small and large tables find the same entries: the first of a repeated
// word, in any letter case, and nothing for a prefix or a longer word.
TEST(TextStream, KeywordLookupInTablesOfAnySize) {
  for (uint32_t size : {3u, 200u, 300u}) {
    SCOPED_TRACE(size);
    std::vector<std::u16string> words;
    // All words are stored before the table takes their c_str() pointers. Growing this vector
    // later could move the short strings and leave the entries pointing at old storage.
    for (uint32_t i = 0; i < size; ++i) words.push_back(u"w" + platform::utf8ToUtf16(std::to_string(i)));
    std::vector<KeywordEntry> table;
    for (uint32_t i = 0; i < size; ++i) table.push_back({words[i].c_str(), 1000 + i});
    table.push_back({u"W1", 7});  // a repeat: the earlier entry wins
    Text t("W1 w" + std::to_string(size - 1) + " w w10000 x");
    // Replaces the table set by the constructor before any token has been read.
    t->beginTokens(table.data(), static_cast<uint32_t>(table.size()));
    const std::vector<Token> got = tokens(*t);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].id, 1001);
    // The last word of the numbered run is looked up too: with size 300 that is w299, id 1299.
    EXPECT_EQ(got[1].id, static_cast<int32_t>(1000 + size - 1));
    EXPECT_EQ(got[2].id, -1);
    EXPECT_EQ(got[3].id, -1);
    EXPECT_EQ(got[4].id, -1);
  }
}

TEST(TextStream, LinesAreCountedAcrossCommentsAndBlankLines) {
  Text t("first\r\n/* a comment\n   spanning\n three */ after\n\n  // only a comment\nlast");
  uint32_t type;
  int32_t id;
  char16_t text[64];
  ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  EXPECT_EQ(t->textLineNumber(), 1u);
  ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  EXPECT_EQ(std::u16string(text), u"after");
  EXPECT_EQ(t->textLineNumber(), 4u) << "the comment's three lines count";
  ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  EXPECT_EQ(std::u16string(text), u"last");
  EXPECT_EQ(t->textLineNumber(), 7u);
  EXPECT_FALSE(t->nextToken(&type, &id, text, 64));
  EXPECT_EQ(std::u16string(text), u"") << "nothing is left in the text at the end";

  t->beginTokens(kTable, 1);
  // A new start puts the count back to 0; it becomes 1 once the first line is read.
  EXPECT_EQ(t->textLineNumber(), 0u);
}

TEST(TextStream, ALongPhysicalLineContinuesAsTheNextLine) {
  const std::string word(1500, 'w');
  Text t(word + "\nnext");
  const auto got = tokens(*t, 2000);
  ASSERT_EQ(got.size(), 3u);
  // The stream takes a line in pieces of at most 1023 units, so 1500 units come back as two words
  // of 1023 and 477.
  EXPECT_EQ(got[0].text.size(), 1023u);
  EXPECT_EQ(got[1].text.size(), 477u);
  EXPECT_EQ(got[2].text, "next");
  EXPECT_EQ(t->textLineNumber(), 3u);
}

TEST(TextStream, TokenTextIsCutButTheTokenConsumed) {
  Text t("abcdefgh \"a quoted string\" 123456789 tail");
  // A size of 4 leaves three units and the terminator. The following token starts after the whole
  // source token, not after the cut copy, so no leftover such as "defgh" appears.
  EXPECT_EQ(tokens(*t, 4), (std::vector<Token>{{0, "abc", -1}, {0, "a q", -1}, {2, "123", -1}, {0, "tai", -1}}));
  // A keyword is found by its whole text even when the copy is cut.
  Text k("unit");
  EXPECT_EQ(tokens(*k, 2), (std::vector<Token>{{5, "u", 10}}));
}

TEST(TextStream, TypedReaders) {
  // The readers below take these tokens strictly in order. A reader that fails has still consumed
  // the token it rejected, so adding or removing one here shifts all the later checks.
  Text t("12 12.5 0x10 -7 word 3 1.5 2.5 1.0 2 3.0 4.0 unit unit bare BARE \"str\" 9 1.5 2.5 3.5");
  float f = -1;
  int32_t i = -1;
  char16_t s[32] = u"junk";
  EXPECT_FALSE(t->readTokenFloat(&f)) << "an integer without a point is not a float";
  // A failed read writes 0 over the -1 set above, so callers cannot rely on a default placed in
  // the output beforehand.
  EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(t->readTokenFloat(&f));
  EXPECT_FLOAT_EQ(f, 12.5f);
  EXPECT_FALSE(t->readTokenInt(&i)) << "hexadecimal is not an integer to the reader";
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(t->readTokenInteger(&i));
  EXPECT_EQ(i, -7);
  EXPECT_TRUE(t->readTokenString(s, 32));
  EXPECT_EQ(std::u16string(s), u"word");

  float v[4] = {9, 9, 9, 9};
  EXPECT_TRUE(t->readTokenVector3(v)) << "an integer and two numbers with points";
  EXPECT_FLOAT_EQ(v[0], 3.0f);
  EXPECT_FLOAT_EQ(v[2], 2.5f);
  // Reads 1.0, then stops at the 2 it rejects. 3.0 and 4.0 stay in the stream, and the two float
  // reads below take them.
  EXPECT_FALSE(t->readTokenVector4(v)) << "the second component has no point";
  EXPECT_FLOAT_EQ(v[0], 1.0f) << "earlier components stay written";

  EXPECT_TRUE(t->readTokenFloat(&f));  // 3.0
  EXPECT_TRUE(t->readTokenFloat(&f));  // 4.0
  EXPECT_TRUE(t->expectToken(10));
  // Uses up the second "unit", so the next check meets "bare".
  EXPECT_FALSE(t->expectWord(u"unit")) << "a keyword never matches a word";
  EXPECT_TRUE(t->expectWord(u"BaRe"));
  // "BARE" is a word without a table id; it is consumed here, which leaves "str" for the string
  // reader.
  EXPECT_FALSE(t->expectToken(10));
  EXPECT_TRUE(t->readTokenString(s, 32));
  EXPECT_EQ(std::u16string(s), u"str");
  // Meets the 9, which is consumed as well, so the vector below starts at 1.5.
  EXPECT_FALSE(t->readTokenString(s, 32));
  EXPECT_EQ(std::u16string(s), u"") << "a number empties the text";
  EXPECT_FALSE(t->readTokenVector4(v)) << "three values, then the end";
  EXPECT_FALSE(t->readTokenInt(&i)) << "at the end";
}

TEST(TextStream, ReadTokenStringFillsTheCallersBufferUpToItsSize) {
  const std::string word(300, 'w');
  Text t("\"" + word + "\" " + word + " \"short\" tail");
  // The filler shows whether a terminator is written: without one, the text compared below would
  // run on into question marks.
  std::u16string buffer(400, u'?');
  ASSERT_TRUE(t->readTokenString(buffer.data(), 400));
  EXPECT_EQ(platform::utf16ToUtf8(buffer.c_str()), word) << "a 300-unit string comes back whole";
  ASSERT_TRUE(t->readTokenString(buffer.data(), 400));
  EXPECT_EQ(platform::utf16ToUtf8(buffer.c_str()), word) << "and so does a 300-unit word";
  char16_t small[4];
  ASSERT_TRUE(t->readTokenString(small, 4));
  EXPECT_EQ(std::u16string(small), u"sho") << "cut to max - 1 units";
  ASSERT_TRUE(t->readTokenString(small, 4));
  EXPECT_EQ(std::u16string(small), u"tai") << "the cut token was consumed whole";
}

TEST(TextStream, RestOfTextLine) {
  Text t("name = The Long Name  // a comment\nnext");
  uint32_t type = 9;
  int32_t id = 9;
  char16_t text[64];
  ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  // "name" and "=" are already taken, so the rest begins right behind the equals sign, with its
  // leading space kept.
  ASSERT_TRUE(t->restOfTextLine(&type, &id, text, 64));
  EXPECT_EQ(std::u16string(text), u" The Long Name  ") << "unchanged, cut at its comment";
  EXPECT_EQ(type, 0u);
  // The id is 0 here, not the -1 that nextToken gives a word outside the table.
  EXPECT_EQ(id, 0);
  // An empty rest still counts as success, and the call does not move to the next line; the
  // nextToken below does that.
  ASSERT_TRUE(t->restOfTextLine(&type, &id, text, 64));
  EXPECT_EQ(std::u16string(text), u"") << "the line was used up";
  ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  EXPECT_EQ(std::u16string(text), u"next");
  Text cut("x abcdefgh");
  ASSERT_TRUE(cut->nextToken(&type, &id, text, 64));
  ASSERT_TRUE(cut->restOfTextLine(&type, &id, text, 5));
  // A size of 5 leaves four units, and the leading space is one of them.
  EXPECT_EQ(std::u16string(text), u" abc");
}

TEST(TextStream, ArchiveEntriesTokenizeLikeLooseFiles) {
  const std::string text = "base {\r\n  x = 0x0A;\r\n}\r\n";
  std::string bytes, error;
  ASSERT_TRUE(tmbpack::buildArchive({{u"a.txt", text}}, tmbpack::kDefaultEpoch, &bytes, &error)) << error;
  const std::string folder = testing_support::makeTempFolder("tokens");
  testing_support::writeWholeFile(folder + "/a.tmb", bytes);
  std::FILE* archive = std::fopen((folder + "/a.tmb").c_str(), "rb");
  ASSERT_NE(archive, nullptr);
  // The entry's text starts after the 24-byte header, one entry and the name table.
  const uint32_t offset = static_cast<uint32_t>(bytes.size() - text.size());
  TextStream entry;
  entry.initArchiveFileStream(archive, offset, static_cast<uint32_t>(text.size()));
  entry.beginTokens(kTable, sizeof kTable / sizeof kTable[0]);
  Text loose(text);
  const std::vector<Token> fromEntry = tokens(entry);
  // The seven tokens are base, {, x, =, 0x0A, ; and }.
  EXPECT_EQ(fromEntry.size(), 7u);
  EXPECT_EQ(fromEntry, tokens(*loose));
  EXPECT_EQ(entry.textLineNumber(), 3u);
  // An archive stream does not own its file, unlike a loose stream, so the test closes it, and
  // does so before the folder is removed.
  std::fclose(archive);
  testing_support::removeFolder(folder);
}

TEST(TextStream, TheCommonErrorLine) {
  platform::HeadlessSystem s;
  // Must come before the error is shown, because the message box is then recorded in s.boxes
  // instead of appearing on screen.
  s.install();
  Text t("a\nb\n\nc 100%");
  uint32_t type;
  int32_t id;
  char16_t text[64];
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(t->nextToken(&type, &id, text, 64));
  char16_t line[128];
  core::formatTextStreamError(*t, line, 128, u"expected %s, got <%s>", u"a number", text);
  EXPECT_EQ(std::u16string(line), u"units.txt(4): error - expected a number, got <c>");
  core::formatTextStreamError(*t, line, 20, u"cut %s", u"here");
  // These are 19 units plus the terminator, so the size limits the whole line, including the path
  // and line number in front of the message.
  EXPECT_EQ(std::u16string(line), u"units.txt(4): error");

  // The %s inside this path must come out as plain text and must not use up the 7 meant for the
  // message.
  t->setFileStreamPath(u"100%s.txt");  // a path is never a format
  core::showTextStreamError(*t, u"bad value %ld", 7);
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].text, u"100%s.txt(4): error - bad value 7");
}

TEST(TextStream, DecimalConversions) {
  // Leading spaces are skipped and reading stops at the first unit that does not fit. That is why
  // 0x1F gives 0: the x ends the number after its zero.
  EXPECT_EQ(core::decimalTextToInt(u"  -12abc"), -12);
  EXPECT_EQ(core::decimalTextToInt(u"0x1F"), 0);
  EXPECT_EQ(core::decimalTextToInt(u"-"), 0);
  // Values out of range stop at the nearest limit instead of wrapping around.
  EXPECT_EQ(core::decimalTextToInt(u"99999999999"), INT32_MAX);
  EXPECT_EQ(core::decimalTextToInt(u"-99999999999"), INT32_MIN);
  EXPECT_FLOAT_EQ(core::decimalTextToFloat(u" 2.5e2x"), 250.0f);
  EXPECT_FLOAT_EQ(core::decimalTextToFloat(u"-.5"), -0.5f);
  EXPECT_EQ(core::decimalTextToFloat(u"0x10"), 0.0f) << "no hexadecimal floats";
  EXPECT_EQ(core::decimalTextToFloat(u"inf"), 0.0f);
  // An e without digits behind it is not an exponent, so the 3 before it stands.
  EXPECT_FLOAT_EQ(core::decimalTextToFloat(u"3e"), 3.0f);
}

}  // namespace

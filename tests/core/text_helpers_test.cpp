/*
 * Checks small text and bit helpers: splitting paths, converting and copying text, stripping
 * quotes, counting bits and comparing without case. Buffer sizes include the terminator, so an
 * output of size n holds at most n - 1 units and the rest is cut.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;

TEST(SplitPath, FolderNameAndExtension) {
  // The last slash or backslash ends the folder and stays in it; the last dot after that starts
  // the extension. So the dot in a.b belongs to the folder, and .hidden is all extension.
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
    const char16_t* ext;
  } cases[] = {
      {u"C:\\Games\\Velmorrow\\velmorrow.exe", u"C:\\Games\\Velmorrow\\", u"velmorrow", u".exe"},
      {u"/opt/velmorrow/velmorrow", u"/opt/velmorrow/", u"velmorrow", u""},
      {u"readme", u"", u"readme", u""},
      {u"data\\a.b\\file", u"data\\a.b\\", u"file", u""},
      {u"mixed/sep\\arch.tar.tmb", u"mixed/sep\\", u"arch.tar", u".tmb"},
      {u"folder/", u"folder/", u"", u""},
      {u".hidden", u"", u"", u".hidden"},
  };
  for (const Case& c : cases) {
    char16_t folder[kPathSize], name[kPathSize], ext[kPathSize];
    splitPath(c.path, folder, kPathSize, name, kPathSize, ext, kPathSize);
    EXPECT_EQ(std::u16string(folder), c.folder);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_EQ(std::u16string(ext), c.ext);
  }
  // Optional outputs and cut outputs.
  char16_t ext[3];
  // Null outputs are skipped. The size of 3 leaves two units and the terminator, so .long becomes
  // .l here.
  splitPath(u"a/b.long", nullptr, 0, nullptr, 0, ext, 3);
  EXPECT_EQ(std::u16string(ext), u".l");
  char16_t folder[kPathSize], name[kPathSize];
  splitPath(u"x/y.z", folder, name, ext, 3);
  EXPECT_EQ(std::u16string(folder), u"x/");
  EXPECT_EQ(std::u16string(name), u"y");
}

TEST(TextHelpers, ConversionsCopiesAndQuotes) {
  char16_t wide[8];
  // The byte 0xE9 becomes the single unit U+00E9; it is not read as UTF-8.
  narrowToWide(wide, "caf\xE9", 8);
  EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
  narrowToWide(wide, "abc", 1);
  EXPECT_EQ(wide[0], 0);
  narrowToWide(wide, nullptr, 8);
  EXPECT_EQ(wide[0], 0);
  narrowToWide(nullptr, "abc", 8);  // nothing happens
  char narrow[4];
  wideToNarrow(narrow, u"abcdef", 4);
  EXPECT_STREQ(narrow, "abc");
  wideToNarrow(narrow, u"\u20AC", 4);
  EXPECT_STREQ(narrow, "?");

  copyText(wide, 4, u"abcdef");
  EXPECT_EQ(std::u16string(wide), u"abc");
  copyText(wide, 4, nullptr);
  EXPECT_EQ(wide[0], 0);

  struct Q {
    const char16_t* in;
    const char16_t* out;
  } quotes[] = {{u"\"word\"", u"word"}, {u"\"", u""}, {u"\"open", u"open"}, {u"close\"", u"close\""}, {u"", u""}};
  // Only a leading quote triggers stripping, and the closing one is then optional, so close" keeps
  // its quote.
  for (const Q& q : quotes) {
    char16_t buf[16];
    copyText(buf, 16, q.in);
    stripQuotes(buf);
    EXPECT_EQ(std::u16string(buf), q.out);
  }
}

TEST(TextHelpers, BitsAndCase) {
  // Zero passes as a power of two, so a caller that needs a nonzero value must check that
  // separately.
  EXPECT_TRUE(isPowerOfTwo(0));
  EXPECT_TRUE(isPowerOfTwo(64));
  EXPECT_FALSE(isPowerOfTwo(96));
  EXPECT_EQ(countBits(0), 0u);
  EXPECT_EQ(countBits(0xFFFFFFFFu), 32u);
  EXPECT_EQ(countBits(0x80000001u), 2u);
  EXPECT_TRUE(equalNoCase(u"Wall.TEX", u"wall.tex"));
  // Without folding the sign would be reversed here, since 'c' is 99 and 'D' is 68.
  EXPECT_LT(compareNoCase(u"abc", u"ABD"), 0);
  EXPECT_GT(compareNoCase(u"abc", u"AB"), 0);
}

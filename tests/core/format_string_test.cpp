/*
 * Checks formatString and formatNarrow against literal expected text: conversions, flags, widths,
 * precisions, truncation and argument text that itself holds percent signs. The fmt helper formats
 * into a fixed UTF-16 buffer and hands back UTF-8, so expectations can be plain narrow literals.
 */
#include "core/format_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/system/utf8.h"

using core::formatString;

namespace {
// Taking the arguments by value turns string literals into pointers before they reach
// formatString.
template <typename... A>
std::string fmt(const char16_t* format, A... args) {
  char16_t out[512];
  formatString(out, 512, format, args...);
  return platform::utf16ToUtf8(out);
}
}  // namespace

TEST(FormatString, ConversionTable) {
  EXPECT_EQ(fmt(u"%s startup", u"Velmorrow"), "Velmorrow startup");
  EXPECT_EQ(fmt(u"<%S>", "narrow"), "<narrow>");
  EXPECT_EQ(fmt(u"<%hs>", "narrow"), "<narrow>");
  EXPECT_EQ(fmt(u"%c%c", u'A', 0x20AC), "A\u20AC");
  EXPECT_EQ(fmt(u"%d %i %ld", -5, 7, int32_t(-2147483647 - 1)), "-5 7 -2147483648");
  EXPECT_EQ(fmt(u"%u %lu", uint32_t(4294967295u), uint32_t(1)), "4294967295 1");
  EXPECT_EQ(fmt(u"%x %X %#x %08X", 255u, 255u, 255u, 0xBEEFu), "ff FF 0xff 0000BEEF");
  EXPECT_EQ(fmt(u"0x%X", uint32_t(0x8876086C)), "0x8876086C");
  EXPECT_EQ(fmt(u"%lld %I64u", (long long)-9000000000LL, (unsigned long long)18000000000ULL),
            "-9000000000 18000000000");
  EXPECT_EQ(fmt(u"%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42), "   42|42   |00042|+42| 42");
  // A precision on an integer is a minimum digit count, applied before the width: %5.3d turns 5
  // into 005, then pads it to five columns.
  EXPECT_EQ(fmt(u"%2.2ld:%.3d:%5.3d", 7, 5, 5), "07:005:  005");
  EXPECT_EQ(fmt(u"%.0d|%.0d", 0, 1), "|1");
  EXPECT_EQ(fmt(u"%*d|%-*d|%.*s", 4, 1, 3, 2, 2, u"abc"), "   1|2  |ab");
  // 2.5 lies exactly between two integers and goes to the even one, 2.
  EXPECT_EQ(fmt(u"%f %.2f %8.3f %.0f", 1.5, 2.345, -3.14159, 2.5), "1.500000 2.35   -3.142 2");
  EXPECT_EQ(fmt(u"%e %E", 12345.678, 0.00012), "1.234568e+004 1.200000E-004");
  EXPECT_EQ(fmt(u"%g %g %g %G", 0.0001, 100000.0, 1e20, 1e-10), "0.0001 100000 1e+020 1E-010");
  EXPECT_EQ(fmt(u"%10s|%-6s|", u"right", u"left"), "     right|left  |");
  EXPECT_EQ(fmt(u"100%% %s", static_cast<const char16_t*>(nullptr)), "100% (null)");
  EXPECT_EQ(fmt(u"%q stays"), "%q stays");
}

TEST(FormatString, CutsAtTheBufferAndTerminates) {
  char16_t out[5] = {u'x', u'x', u'x', u'x', u'x'};
  // Five units hold four characters and the terminator, which the returned count leaves out.
  EXPECT_EQ(formatString(out, 5, u"%s", u"0123456789"), 4u);
  EXPECT_EQ(std::u16string(out), u"0123");
  char16_t one[1] = {u'x'};
  EXPECT_EQ(formatString(one, 1, u"abc"), 0u);
  EXPECT_EQ(one[0], 0);
  // Sizes from 2^31 upward are refused and the buffer keeps its text.
  char16_t keep[8] = u"old";
  // Both texts are three units long, so the count alone can't tell them apart; the comparison
  // below does.
  EXPECT_EQ(formatString(keep, size_t(1) << 31, u"new"), 3u);
  EXPECT_EQ(std::u16string(keep), u"old");
}

TEST(FormatString, ArgumentTextIsNeverAFormat) { EXPECT_EQ(fmt(u"%s", u"%d %s %n"), "%d %s %n"); }

TEST(FormatNarrow, NarrowFormatsTakeNarrowText) {
  char out[64];
  core::formatNarrow(out, sizeof out, "%s(%lu) %ls", "file.cpp", 12u, u"wide");
  EXPECT_STREQ(out, "file.cpp(12) wide");
  core::formatNarrow(out, sizeof out, "%ls", u"\u20AC");
  EXPECT_STREQ(out, "?");
}

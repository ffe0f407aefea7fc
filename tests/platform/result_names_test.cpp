// Result codes to " <name>: 0x<code>" texts.
#include "platform/d3d9/result_names.h"

#include <gtest/gtest.h>

#include "platform/system/utf8.h"

using platform::d3d9::dxErrorName;

namespace {
// Runs dxErrorName on a buffer filled with '#', so that a character it failed to write, or a
// missing terminator, shows in the returned text. The size is what dxErrorName is told and must
// not exceed the 128 units that exist.
std::string named(uint32_t code, size_t size = 128) {
  char16_t buffer[128];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  dxErrorName(static_cast<int32_t>(code), buffer, size);
  return platform::utf16ToUtf8(buffer);
}
}  // namespace

TEST(DxErrorName, NamesEveryKindOfCode) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0x88760868, " D3DERR_DEVICELOST: 0x88760868"},
      {0x0, " OK. No Error: 0x0"},
      {0x13, " DI_WRITEPROTECT: 0x13"},
      {0x876086F, " D3DOK_NOAUTOGEN: 0x876086F"},
      {0x8000000A, " E_PENDING: 0x8000000A"},
      {0x80004005, " E_FAIL: 0x80004005"},
      {0x8007000E, " E_OUTOFMEMORY: 0x8007000E"},
      {0x80070057, " E_INVALIDARG: 0x80070057"},
      // Codes DirectInput shares with COM take DirectInput's name.
      {0x80004001, " DIERR_UNSUPPORTED: 0x80004001"},
      {0x80070005, " DIERR_OTHERAPPHASPRIO: 0x80070005"},
      {0x8004020B, " DIERR_MAPFILEFAIL: 0x8004020B"},
      {0x800704DF, " DIERR_ALREADYINITIALIZED: 0x800704DF"},
      {0x8876017C, " D3DERR_OUTOFVIDEOMEMORY: 0x8876017C"},
      {0x88760827, " D3DERR_DRIVERINTERNALERROR: 0x88760827"},
      {0x88760869, " D3DERR_DEVICENOTRESET: 0x88760869"},
      {0x8876086C, " D3DERR_INVALIDCALL: 0x8876086C"},
      // Between two listed codes, and codes no table holds.
      {0x88760820, " Unknown error: 0x88760820"},
      {0x3, " Unknown error: 0x3"},
      {0xFFFFFFFF, " Unknown error: 0xFFFFFFFF"},
  };
  // The expected texts also fix the format: a leading space, and upper-case hexadecimal digits
  // without zero padding, so 0x13 stays two digits long.
  for (const Case& c : cases) EXPECT_EQ(named(c.code), c.text);
}

TEST(DxErrorName, AShortBufferIsCutAndTerminated) {
  // The size counts the terminator: 8 units hold seven characters and the closing zero.
  EXPECT_EQ(named(0x88760868, 8), " D3DERR");
  // One unit has room for the terminator alone, which gives an empty text.
  EXPECT_EQ(named(0x0, 1), "");
  char16_t untouched[2] = {u'x', 0};
  EXPECT_EQ(dxErrorName(0, untouched, 0), untouched);  // no room at all: nothing written
  EXPECT_EQ(untouched[0], u'x');
  // A null buffer is handed back as it came, even with a size that claims room.
  EXPECT_EQ(dxErrorName(0, nullptr, 10), nullptr);
}

/*
 * Turns 32-bit result codes into readable text from one constant table. dxErrorText searches the
 * table, and dxErrorName builds on it, adding the code in hexadecimal and writing into the
 * caller's buffer. Nothing is allocated and no state changes between calls.
 */
#include "platform/d3d9/result_names.h"

#include <algorithm>
#include <iterator>

namespace platform::d3d9 {

namespace {

// The code is unsigned because failure codes have the top bit set: 0x80004005 does not fit in an
// int32_t and would be a narrowing error in the table's braces.
struct NamedCode {
  uint32_t code;
  const char16_t* name;
};

// Where DirectInput and COM share a code, DirectInput's name is given.
constexpr NamedCode kNames[] = {
    {0x0, u"OK. No Error"},
    {0x1, u"DI_NOTATTACHED"},
    {0x2, u"DI_POLLEDDEVICE"},
    {0x4, u"DI_EFFECTRESTARTED"},
    {0x8, u"DI_TRUNCATED"},
    {0xB, u"DI_SETTINGSNOTSAVED"},
    {0xC, u"DI_TRUNCATEDANDRESTARTED"},
    {0x13, u"DI_WRITEPROTECT"},
    {0x876086F, u"D3DOK_NOAUTOGEN"},
    {0x8000000A, u"E_PENDING"},
    {0x80004001, u"DIERR_UNSUPPORTED"},
    {0x80004002, u"DIERR_NOINTERFACE"},
    {0x80004005, u"E_FAIL"},
    {0x80040110, u"DIERR_NOAGGREGATION"},
    {0x80040154, u"DIERR_DEVICENOTREG"},
    {0x80040201, u"DIERR_DEVICEFULL"},
    {0x80040202, u"DIERR_MOREDATA"},
    {0x80040203, u"DIERR_NOTDOWNLOADED"},
    {0x80040204, u"DIERR_HASEFFECTS"},
    {0x80040205, u"DIERR_NOTEXCLUSIVEACQUIRED"},
    {0x80040206, u"DIERR_INCOMPLETEEFFECT"},
    {0x80040207, u"DIERR_NOTBUFFERED"},
    {0x80040208, u"DIERR_EFFECTPLAYING"},
    {0x80040209, u"DIERR_UNPLUGGED"},
    {0x8004020A, u"DIERR_REPORTFULL"},
    {0x8004020B, u"DIERR_MAPFILEFAIL"},
    {0x80070002, u"DIERR_NOTFOUND"},
    {0x80070005, u"DIERR_OTHERAPPHASPRIO"},
    {0x8007000C, u"DIERR_NOTACQUIRED"},
    {0x8007000E, u"E_OUTOFMEMORY"},
    {0x80070015, u"DIERR_NOTINITIALIZED"},
    {0x8007001E, u"DIERR_INPUTLOST"},
    {0x80070057, u"E_INVALIDARG"},
    {0x80070077, u"DIERR_BADDRIVERVER"},
    {0x800700AA, u"DIERR_ACQUIRED"},
    {0x8007047E, u"DIERR_OLDDIRECTINPUTVERSION"},
    {0x80070481, u"DIERR_BETADIRECTINPUTVERSION"},
    {0x800704DF, u"DIERR_ALREADYINITIALIZED"},
    {0x8876017C, u"D3DERR_OUTOFVIDEOMEMORY"},
    {0x88760818, u"D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819, u"D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081A, u"D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081B, u"D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081C, u"D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081D, u"D3DERR_TOOMANYOPERATIONS"},
    {0x8876081E, u"D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081F, u"D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821, u"D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822, u"D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826, u"D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827, u"D3DERR_DRIVERINTERNALERROR"},
    {0x88760866, u"D3DERR_NOTFOUND"},
    {0x88760867, u"D3DERR_MOREDATA"},
    {0x88760868, u"D3DERR_DEVICELOST"},
    {0x88760869, u"D3DERR_DEVICENOTRESET"},
    {0x8876086A, u"D3DERR_NOTAVAILABLE"},
    {0x8876086B, u"D3DERR_INVALIDDEVICE"},
    {0x8876086C, u"D3DERR_INVALIDCALL"},
};
// Adding or removing an entry stops the build until this number is changed to match.
static_assert(std::size(kNames) == 58);

}  // namespace

// The cast lets negative codes match the table: -2147467259 becomes 0x80004005 and gives E_FAIL.
// The text is a string literal, so the caller may keep the pointer and must not free it.
const char16_t* dxErrorText(int32_t code) {
  const uint32_t value = static_cast<uint32_t>(code);
  const auto* it =
      std::find_if(std::begin(kNames), std::end(kNames), [value](const NamedCode& n) { return n.code == value; });
  return it == std::end(kNames) ? u"Unknown error" : it->name;
}

// For 0x80004005 the buffer receives " E_FAIL: 0x80004005", given room for it.
char16_t* dxErrorName(int32_t code, char16_t* buffer, size_t size) {
  // With size 0 there is no room even for the terminator, so nothing is written.
  if (!buffer || size == 0) return buffer;
  size_t used = 0;
  auto put = [&](char16_t c) {
    // Holds one place back for the terminator and drops what does not fit. With size 4 the result
    // is " E_" and the closing zero.
    if (used + 1 < size) buffer[used++] = c;
  };
  put(u' ');
  for (const char16_t* name = dxErrorText(code); *name; ++name) put(*name);
  // The loop runs over the whole literal array including its final zero, which the test skips;
  // otherwise the text would end before the digits.
  for (char16_t c : u": 0x") {
    if (c) put(c);
  }
  const uint32_t value = static_cast<uint32_t>(code);
  // Starts at the top hex digit and moves down past zeros, but stops at the last digit so that
  // code 0 still prints "0". For 0x876086F it stops at shift 24 and seven digits follow.
  int shift = 28;
  while (shift > 0 && ((value >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) put(u"0123456789ABCDEF"[(value >> shift) & 0xF]);
  buffer[used] = 0;
  return buffer;
}

}  // namespace platform::d3d9

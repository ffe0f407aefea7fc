/*
 * Works out which DirectX version is installed and packs it into one number and a short text.
 * getDirectXVersion asks the DxDiag provider first and turns to file versions in the system folder
 * when that route can't give major, minor and letter together. The file route walks kRows in
 * order, reads each library's version through getFileVersion and keeps the row that matched last.
 * COM references and buffers are released in the function that took them.
 */
#include "app/directx_version.h"

#include <new>

#include "core/format_string.h"
#include "platform/system/system_layer.h"

namespace app {

using platform::HResult;
using platform::sys;

uint64_t makeFileVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | uint64_t(d);
}

// Compares instead of subtracting, since a 64-bit difference need not fit an int.
int compareFileVersion(uint64_t left, uint64_t right) {
  if (left > right) return 1;
  return left < right ? -1 : 0;
}

HResult getFileVersion(const char16_t* path, uint64_t* version) {
  if (!path || !version) return platform::E_INVALIDARG;
  auto& s = sys();
  const uint32_t size = s.getFileVersionInfoSize(path);
  if (size == 0) return platform::E_FAIL;
  char* buffer = new (std::nothrow) char[size];
  if (!buffer) return platform::E_OUTOFMEMORY;
  HResult result = platform::E_FAIL;
  const void* fixed = nullptr;
  uint32_t length = 0;
  if (s.getFileVersionInfo(path, size, buffer) &&
      platform::SystemLayer::verQueryValue(buffer, u"\\", &fixed, &length) && fixed) {
    // Each half holds two 16-bit parts: 0x00040009 and 0x00000086 together give 4.9.0.134. The
    // value is copied out before the buffer is freed, because fixed points into it.
    const auto* info = static_cast<const platform::FixedFileInfo*>(fixed);
    *version = (uint64_t(info->fileVersionMS) << 32) | info->fileVersionLS;
    result = platform::S_OK;
  }
  delete[] buffer;
  return result;
}

HResult getDirectXVersionViaDxDiag(uint32_t* major, uint32_t* minor, char16_t* letter) {
  auto& s = sys();
  // Balanced at the end only if it succeeded, so a refused start does not undo the caller's own
  // COM initialization.
  const HResult com = s.coInitialize();
  platform::DxDiagProvider* provider = nullptr;
  platform::DxDiagContainer* root = nullptr;
  platform::DxDiagContainer* info = nullptr;
  bool gotMajor = false, gotMinor = false, gotLetter = false;
  if (s.coCreateDxDiagProvider(&provider) >= 0 && provider) {
    platform::DxDiagInitParams params;
    params.size = 16;
    params.headerVersion = platform::DXDIAG_DX9_SDK_VERSION;
    params.allowWhqlChecks = false;
    params.reserved = nullptr;
    if (provider->initialize(&params) >= 0 && provider->getRootContainer(&root) >= 0 && root &&
        root->getChildContainer(u"DxDiag_SystemInfo", &info) >= 0 && info) {
      platform::Variant v;
      if (info->getProp(u"dwDirectXVersionMajor", &v) >= 0 && v.type == platform::VT_UI4) {
        if (major) *major = v.ulVal;
        gotMajor = true;
      }
      // Reset so that the type and value of the previous property cannot pass for this one.
      v = {};
      if (info->getProp(u"dwDirectXVersionMinor", &v) >= 0 && v.type == platform::VT_UI4) {
        if (minor) *minor = v.ulVal;
        gotMinor = true;
      }
      v = {};
      // An empty letter text leaves gotLetter false, so a version reported without a letter fails
      // here and getDirectXVersion goes on to the file versions.
      if (info->getProp(u"szDirectXVersionLetter", &v) >= 0 && v.type == platform::VT_BSTR && !v.bstrVal.empty()) {
        if (letter) *letter = v.bstrVal[0];
        gotLetter = true;
      }
    }
  }
  if (info) info->release();
  if (root) root->release();
  if (provider) provider->release();
  if (com >= 0) s.coUninitialize();
  return gotMajor && gotMinor && gotLetter ? platform::S_OK : platform::E_FAIL;
}

namespace {

struct VersionRow {
  const char16_t* file;
  uint64_t threshold4;  // the only threshold of a one-threshold row
  uint64_t threshold5;  // 0: the row has one threshold
  uint32_t major, minor;
  char16_t letter;
};

// A constexpr twin of makeFileVersion, which lets the table be built at compile time.
constexpr uint64_t v(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return (uint64_t(a) << 48) | (uint64_t(b) << 32) | (uint64_t(c) << 16) | uint64_t(d);
}

// Rows rise from 1.0 to 9.0 and the last match wins, so a new row must be placed by its DirectX
// version. The highest result is 9.0 without a letter.
constexpr VersionRow kRows[] = {
    {u"ddraw.dll", v(4, 2, 0, 95), 0, 1, 0, u' '},
    {u"ddraw.dll", v(4, 3, 0, 1096), 0, 2, 0, u' '},
    {u"ddraw.dll", v(4, 4, 0, 68), 0, 3, 0, u' '},
    {u"d3drg8x.dll", v(4, 4, 0, 70), 0, 3, 0, u'a'},
    {u"ddraw.dll", v(4, 5, 0, 155), 0, 5, 0, u' '},
    {u"ddraw.dll", v(4, 6, 0, 318), 0, 6, 0, u' '},
    {u"ddraw.dll", v(4, 6, 0, 436), 0, 6, 1, u' '},
    {u"dplayx.dll", v(4, 6, 3, 518), 0, 6, 1, u'a'},
    {u"ddraw.dll", v(4, 7, 0, 700), 0, 7, 0, u' '},
    {u"dinput.dll", v(4, 7, 0, 716), 0, 7, 0, u'a'},
    {u"ddraw.dll", v(4, 8, 0, 400), v(5, 1, 2258, 400), 8, 0, u' '},
    {u"d3d8.dll", v(4, 8, 1, 881), v(5, 1, 2600, 881), 8, 1, u' '},
    {u"d3d8.dll", v(4, 8, 1, 901), v(5, 1, 2600, 901), 8, 1, u'a'},
    {u"mpg2splt.ax", v(6, 3, 1, 885), 0, 8, 1, u'b'},
    {u"dpnet.dll", v(4, 9, 0, 134), v(5, 2, 3677, 134), 8, 2, u' '},
    {u"d3d9.dll", 0, 0, 9, 0, u' '},  // any readable version
};

}  // namespace

HResult getDirectXVersionViaFileVersions(uint32_t* major, uint32_t* minor, char16_t* letter) {
  uint32_t resultMajor = 0, resultMinor = 0;
  char16_t resultLetter = u' ';
  char16_t folder[260];
  if (sys().getSystemDirectory(folder, 260) != 0) {
    for (const VersionRow& row : kRows) {
      char16_t path[260];
      core::formatString(path, 260, u"%s\\%s", folder, row.file);
      uint64_t version = 0;
      if (getFileVersion(path, &version) < 0) continue;
      uint64_t threshold = row.threshold4;
      // A first part of 4 or 5 picks the threshold, and another one rules the row out. A d3d8.dll
      // of 5.1.2600.881 reaches the 8.1 row but not 8.1a, which asks for 901; held against the 4.x
      // thresholds it would pass both.
      if (row.threshold5 != 0) {
        const uint64_t first = version >> 48;
        if (first == 5) {
          threshold = row.threshold5;
        } else if (first != 4) {
          continue;
        }
      }
      if (compareFileVersion(version, threshold) < 0) continue;
      resultMajor = row.major;
      resultMinor = row.minor;
      resultLetter = row.letter;
    }
  }
  if (major) *major = resultMajor;
  if (minor) *minor = resultMinor;
  if (letter) *letter = resultLetter;
  return platform::S_OK;
}

HResult getDirectXVersion(uint32_t* version, char16_t* text, int capacity) {
  if (version) *version = 0;
  if (text && capacity >= 1) text[0] = 0;
  uint32_t major = 0, minor = 0;
  char16_t letter = u' ';
  // The file route writes all three values, so anything a partly failed DxDiag query left behind
  // is replaced. It returns S_OK even without a match, which gives version 0 and the text "0.0".
  if (getDirectXVersionViaDxDiag(&major, &minor, &letter) < 0 &&
      getDirectXVersionViaFileVersions(&major, &minor, &letter) < 0) {
    return platform::E_FAIL;
  }
  if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter + 32);
  if (version) {
    *version = ((major << 8) | minor) << 8;
    // 'b' is 98, so 8.1b becomes 0x80100 + 2 = 0x80102.
    if (letter >= u'a' && letter <= u'z') *version += letter - 96;
  }
  if (text && capacity >= 1) {
    if (letter == u' ') {
      core::formatString(text, static_cast<size_t>(capacity), u"%d.%d", major, minor);
    } else {
      core::formatString(text, static_cast<size_t>(capacity), u"%d.%d%c", major, minor, letter);
    }
  }
  return platform::S_OK;
}

}  // namespace app

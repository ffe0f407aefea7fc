// The DirectX version: the diagnostic provider's answer, the fall-back to
// the file versions of the system folder's libraries, and the encodings.
#include "app/directx_version.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

using platform::HeadlessSystem;
using platform::Variant;

namespace {

// Each test gets a new fixture, so answers changed in one test never reach the next. The tests
// edit the recorded answers through info() and setFile(), then call ask() to see what the lookup
// makes of them.
struct DirectXVersion : ::testing::Test {
  HeadlessSystem system;
  void SetUp() override { system.install(); }
  auto& info() { return system.answers().dxDiag.containers[u"DxDiag_SystemInfo"]; }
  // The four parts run from the most to the least significant. The name goes behind the system
  // folder's path, so the lookup finds the file only while that folder is known.
  void setFile(const char16_t* name, std::array<uint16_t, 4> version) {
    system.answers().fileVersions[std::u16string(u"c:\\windows\\system32\\") + name] = version;
  }
  struct Answer {
    platform::HResult result;
    uint32_t number;
    std::string text;
  };
  // Number and text start with junk values, so an output the call leaves alone shows up in the
  // comparison. The capacity must not exceed the 16 characters of the array.
  Answer ask(int capacity = 16) {
    uint32_t number = 0xDEAD;
    char16_t text[16] = u"junk";
    const platform::HResult r = app::getDirectXVersion(&number, text, capacity);
    return {r, number, platform::utf16ToUtf8(text)};
  }
};

TEST_F(DirectXVersion, DiagnosticProviderAnswersFirst) {
  const int before = platform::ComObject::liveObjects();
  Answer a = ask();
  EXPECT_EQ(a.result, platform::S_OK);
  // The major version sits above bit 16, the minor in bits 8 to 15 and the letter in the low byte,
  // counted from a = 1. So 9, 0 and c give 0x90003, and 8.1b gives 0x80102.
  EXPECT_EQ(a.number, 0x90003u);
  EXPECT_EQ(a.text, "9.0c");
  EXPECT_EQ(platform::ComObject::liveObjects(), before) << "every object obtained is released";
  EXPECT_EQ(system.coInitializeCalls, 1);
  EXPECT_EQ(system.coUninitializeCalls, 1);

  // A blank is a valid letter that means none: the low byte becomes 0 and the text gets no suffix.
  // An empty string is different and counts as a provider failure in the fall-back test.
  info()[u"szDirectXVersionLetter"].bstrVal = u" ";
  a = ask();
  EXPECT_EQ(a.number, 0x90000u);
  EXPECT_EQ(a.text, "9.0");

  info()[u"szDirectXVersionLetter"].bstrVal = u"B";  // lowered
  info()[u"dwDirectXVersionMajor"].ulVal = 8;
  info()[u"dwDirectXVersionMinor"].ulVal = 1;
  a = ask();
  EXPECT_EQ(a.number, 0x80102u);
  EXPECT_EQ(a.text, "8.1b");
  // Four characters leave room for three and the terminator, so "8.1b" loses its letter.
  a = ask(4);  // the text is cut at the capacity
  EXPECT_EQ(a.text, "8.1");
}

TEST_F(DirectXVersion, OutputsAreOptionalAndClearedFirst) {
  EXPECT_EQ(app::getDirectXVersion(nullptr, nullptr, 0), platform::S_OK);
  char16_t text[8] = u"junk";
  // With the provider and the system folder both gone there is no source left to ask, yet the call
  // still succeeds and reports zero.
  system.answers().dxDiag.createFails = true;
  system.answers().systemFolder.clear();
  uint32_t number = 7;
  EXPECT_EQ(app::getDirectXVersion(&number, text, 8), platform::S_OK);
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(platform::utf16ToUtf8(text), "0.0") << "no system folder: 0.0 without a letter";
}

// Any failure of the provider, or a property of another type, sends the
// check to the file versions.
TEST_F(DirectXVersion, ProviderFailuresFallBackToFileVersions) {
  // This version stands for 9.0, while the provider's untouched answer is 9.0c. The two results
  // differ, so the test can tell which source was used.
  setFile(u"d3d9.dll", {5, 3, 2600, 2180});
  struct Case {
    const char* name;
    std::function<void(DirectXVersion&)> change;
  } cases[] = {
      {"not created", [](DirectXVersion& t) { t.system.answers().dxDiag.createFails = true; }},
      {"not initialised", [](DirectXVersion& t) { t.system.answers().dxDiag.initializeFails = true; }},
      {"no system info", [](DirectXVersion& t) { t.system.answers().dxDiag.containers.clear(); }},
      {"major signed", [](DirectXVersion& t) { t.info()[u"dwDirectXVersionMajor"].type = platform::VT_I4; }},
      {"minor missing", [](DirectXVersion& t) { t.info().erase(u"dwDirectXVersionMinor"); }},
      {"letter empty", [](DirectXVersion& t) { t.info()[u"szDirectXVersionLetter"].bstrVal.clear(); }},
      {"letter a number",
       [](DirectXVersion& t) {
         t.info()[u"szDirectXVersionLetter"] = Variant{platform::VT_UI4, 3, {}};
       }},
  };
  const int before = platform::ComObject::liveObjects();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh provider answers undo the change of the case before, so each case has a single fault.
    // The file version set above lies outside dxDiag and stays.
    system.answers().dxDiag = platform::DxDiagAnswers();
    c.change(*this);
    const Answer a = ask();
    EXPECT_EQ(a.result, platform::S_OK);
    // Only d3d9.dll is readable: 9.0, below 9.0c.
    EXPECT_EQ(a.number, 0x90000u);
    EXPECT_EQ(a.text, "9.0");
    EXPECT_EQ(platform::ComObject::liveObjects(), before);
  }
}

TEST_F(DirectXVersion, FileVersionTable) {
  struct File {
    const char16_t* name;
    std::array<uint16_t, 4> version;
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    uint32_t major, minor;
    char16_t letter;
  } cases[] = {
      {"nothing readable", {}, 0, 0, u' '},
      {"below the first row", {{u"ddraw.dll", {4, 2, 0, 94}}}, 0, 0, u' '},
      {"first row exactly", {{u"ddraw.dll", {4, 2, 0, 95}}}, 1, 0, u' '},
      {"3.0a by d3drg8x", {{u"ddraw.dll", {4, 4, 0, 68}}, {u"d3drg8x.dll", {4, 4, 0, 70}}}, 3, 0, u'a'},
      {"6.1a", {{u"ddraw.dll", {4, 6, 0, 436}}, {u"dplayx.dll", {4, 6, 3, 518}}}, 6, 1, u'a'},
      {"8.0 on the 4 branch", {{u"ddraw.dll", {4, 8, 0, 400}}}, 8, 0, u' '},
      {"8.0 on the 5 branch", {{u"ddraw.dll", {5, 1, 2258, 400}}}, 8, 0, u' '},
      // A 5.x ddraw below the second threshold stays at the best one-threshold
      // row it passes (every 4.x row, as 5 > 4).
      {"5 branch below", {{u"ddraw.dll", {5, 1, 2258, 399}}}, 7, 0, u' '},
      {"6.0.0.0 matches no two-threshold row", {{u"ddraw.dll", {6, 0, 0, 0}}}, 7, 0, u' '},
      {"8.1a", {{u"ddraw.dll", {5, 1, 2600, 0}}, {u"d3d8.dll", {5, 1, 2600, 901}}}, 8, 1, u'a'},
      {"8.1b", {{u"d3d8.dll", {5, 1, 2600, 901}}, {u"mpg2splt.ax", {6, 3, 1, 885}}}, 8, 1, u'b'},
      {"8.2", {{u"dpnet.dll", {5, 2, 3677, 134}}}, 8, 2, u' '},
      {"later rows win", {{u"dpnet.dll", {4, 9, 0, 134}}, {u"d3d9.dll", {0, 0, 0, 1}}}, 9, 0, u' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.answers().fileVersions.clear();
    for (const File& f : c.files) setFile(f.name, f.version);
    // The start values appear in no expected row, so the "nothing readable" case also proves that
    // zeros and a blank letter are written when no row matches.
    uint32_t major = 99, minor = 99;
    char16_t letter = u'?';
    EXPECT_EQ(app::getDirectXVersionViaFileVersions(&major, &minor, &letter), platform::S_OK);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(letter, c.letter);
  }
}

TEST_F(DirectXVersion, FileVersionsEncodeAndCompareAsUnsigned) {
  // Each part takes sixteen bits: 5, 1, 2600 and 881 are 0005, 0001, 0A28 and 0371 in hexadecimal.
  EXPECT_EQ(app::makeFileVersion(5, 1, 2600, 881), 0x000500010A280371ull);
  // The first value has its top bit set. A signed comparison would take it for negative and answer
  // -1 instead of 1.
  EXPECT_EQ(app::compareFileVersion(app::makeFileVersion(0xFFFF, 0, 0, 0), app::makeFileVersion(1, 0, 0, 0)), 1);
  EXPECT_EQ(app::compareFileVersion(app::makeFileVersion(4, 8, 0, 400), app::makeFileVersion(4, 8, 0, 400)), 0);
  EXPECT_EQ(app::compareFileVersion(app::makeFileVersion(4, 7, 0xFFFF, 0xFFFF), app::makeFileVersion(4, 8, 0, 0)), -1);

  uint64_t version = 0;
  EXPECT_EQ(app::getFileVersion(nullptr, &version), platform::E_INVALIDARG);
  EXPECT_EQ(app::getFileVersion(u"c:\\windows\\system32\\ddraw.dll", nullptr), platform::E_INVALIDARG);
  EXPECT_EQ(app::getFileVersion(u"c:\\windows\\system32\\ddraw.dll", &version), platform::E_FAIL);
  setFile(u"ddraw.dll", {5, 3, 2600, 2180});
  // The path differs from the stored one in case and in one slash, and the file must still be
  // found.
  EXPECT_EQ(app::getFileVersion(u"C:\\WINDOWS/System32\\DDRAW.DLL", &version), platform::S_OK);
  EXPECT_EQ(version, 0x000500030A280884ull);
}

}  // namespace

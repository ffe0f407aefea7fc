#include "platform/system/system_layer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/system/builtin_exports.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

using namespace platform;

TEST(Uuid, FormatsWithoutBracesAndParsesStrictly) {
  Uuid id;
  id.data1 = 0x4D1E55B2;
  id.data2 = 0xF16F;
  id.data3 = 0x11CF;
  // The first two bytes form the fourth group of the text and the other six the last group.
  const uint8_t tail[8] = {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
  std::copy(std::begin(tail), std::end(tail), id.data4);
  EXPECT_EQ(SystemLayer::uuidToString(id), u"4d1e55b2-f16f-11cf-88cb-001111000030");
  Uuid parsed;
  // Upper-case digits are accepted on input, while uuidToString writes lower case.
  ASSERT_TRUE(SystemLayer::uuidFromString(u"4D1E55B2-F16F-11CF-88CB-001111000030", &parsed));
  EXPECT_EQ(parsed, id);
  // In order: empty, in braces, a digit short, a digit too long, a missing hyphen, and a letter
  // that is no hexadecimal digit. The one without the hyphen has an extra digit, so its length is
  // still 36 and a check of the length alone would let it through.
  for (const char16_t* bad : {u"", u"{4d1e55b2-f16f-11cf-88cb-001111000030}", u"4d1e55b2-f16f-11cf-88cb-00111100003",
                              u"4d1e55b2-f16f-11cf-88cb-0011110000300", u"4d1e55b2f16f-11cf-88cb-0011110000300",
                              u"4d1e55b2-f16f-11cf-88cb-00111100003g"}) {
    // The result pointer may be null when only validity matters.
    EXPECT_FALSE(SystemLayer::uuidFromString(bad, nullptr)) << utf16ToUtf8(bad);
  }
}

TEST(Uuid, CreatedIdsAreVersion4AndDiffer) {
  SystemLayer s;
  Uuid a, b;
  ASSERT_TRUE(s.uuidCreate(&a));
  ASSERT_TRUE(s.uuidCreate(&b));
  EXPECT_FALSE(a == b);
  // The top four bits of data3 carry the version, and the top two bits of data4[0] must be binary
  // 10, the variant of standard UUIDs.
  EXPECT_EQ(a.data3 >> 12, 4);
  EXPECT_EQ(a.data4[0] & 0xC0, 0x80);
  const std::u16string text = SystemLayer::uuidToString(a);
  EXPECT_TRUE(SystemLayer::uuidFromString(text.c_str(), nullptr));
}

TEST(Utf8, RoundTripsAndReplacesBrokenInput) {
  const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001F600";
  EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(text)), text);
  // A high surrogate without its partner becomes U+FFFD, and the character after it is kept.
  EXPECT_EQ(utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  // A lead byte whose continuation is missing gives one replacement character at the end of the
  // text.
  EXPECT_EQ(utf8ToUtf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
}

TEST(Utf8, CodePointsOnEitherSideOfEachLengthRoundTrip) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"U+007F", "\x7F", u"\u007F"},
      {"U+0080", "\xC2\x80", u"\u0080"},
      {"U+07FF", "\xDF\xBF", u"\u07FF"},
      {"U+0800", "\xE0\xA0\x80", u"\u0800"},
      {"U+D7FF", "\xED\x9F\xBF", u"\uD7FF"},
      {"U+E000", "\xEE\x80\x80", u"\uE000"},
      {"U+FFFF", "\xEF\xBF\xBF", u"\uFFFF"},
      {"U+10000", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Between other characters, so a sequence read too long or too short shows.
    EXPECT_EQ(utf16ToUtf8(u"a" + c.utf16 + u"z"), "a" + c.utf8 + "z");
    EXPECT_EQ(utf8ToUtf16("a" + c.utf8 + "z"), u"a" + c.utf16 + u"z");
  }
}

TEST(Utf8, OverlongAndOutOfRangeFormsBecomeReplacementCharacters) {
  // One replacement for each byte that cannot begin or continue a valid
  // sequence, so nothing hides behind a longer form (no NUL, no '/').
  struct Case {
    const char* what;
    std::string utf8;
    size_t replacements;
  } cases[] = {
      {"NUL in two bytes", "\xC0\x80", 2},
      {"U+007F in two bytes", "\xC1\xBF", 2},
      {"'/' in three bytes", "\xE0\x80\xAF", 3},
      {"U+07FF in three bytes", "\xE0\x9F\xBF", 3},
      {"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", 4},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
      {"a surrogate", "\xED\xA0\x80", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The letters on both sides must survive, so a decoder that swallows the byte after a broken
    // sequence fails here as well.
    EXPECT_EQ(utf8ToUtf16("a" + c.utf8 + "z"), u"a" + std::u16string(c.replacements, u'\uFFFD') + u"z");
  }
}

TEST(WindowsAnswers, DefaultsPassAndCanBeChanged) {
  SystemLayer s;
  OsVersionInfo v;
  ASSERT_TRUE(s.getVersionEx(v));
  EXPECT_EQ(v.platformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.majorVersion, 5u);
  // A structure size that does not fit is refused, as a caller must fill in the size before
  // asking.
  v.structSize = 12;
  EXPECT_FALSE(s.getVersionEx(v));

  SystemLayer::RegistryKey* key = nullptr;
  ASSERT_EQ(s.regOpenKeyEx(RegistryRoot::LocalMachine, u"SOFTWARE\\MICROSOFT\\Direct3D", &key), ERROR_SUCCESS);
  // Starts at something other than 0, so the 0 read below is known to come from the registry
  // answer.
  uint32_t value = 7;
  EXPECT_EQ(s.regQueryDword(key, u"LoadDebugRuntime", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(s.regQueryDword(key, u"Missing", &value), ERROR_FILE_NOT_FOUND);
  s.regCloseKey(key);
  EXPECT_EQ(s.regOpenKeyEx(RegistryRoot::LocalMachine, u"SOFTWARE\\Nothing", &key), ERROR_FILE_NOT_FOUND);
  // A failed open also clears the key, so the handle closed above is not left in the variable.
  EXPECT_EQ(key, nullptr);

  // Missing library and missing export are different answers.
  ModuleHandle strings = s.loadLibrary(u"/opt/game/STRINGS.DLL");
  ASSERT_NE(strings, nullptr);
  auto getString = reinterpret_cast<GetStringFn>(s.getProcAddress(strings, "getString"));
  ASSERT_NE(getString, nullptr);
  EXPECT_NE(getString(1), nullptr);
  EXPECT_EQ(s.getProcAddress(strings, "other"), nullptr);
  EXPECT_TRUE(s.freeLibrary(strings));
  // The first call gave up the only load, so a second one has nothing to free.
  EXPECT_FALSE(s.freeLibrary(strings));
  EXPECT_EQ(s.loadLibrary(u"dxsetup\\dsetup.dll"), nullptr);
  s.answers().modules[u"strings.dll"].present = false;
  EXPECT_EQ(s.loadLibrary(u"strings.dll"), nullptr);

  EXPECT_TRUE(s.probeFileForRead(u"C:\\WINDOWS\\system32\\d3dx9_28.dll"));
  // Paths compare without regard to letter case, and both kinds of slash count as the same.
  EXPECT_TRUE(s.probeFileForRead(u"c:\\windows/SYSTEM32/D3DX9_28.DLL"));
  EXPECT_FALSE(s.probeFileForRead(u"C:\\WINDOWS\\system32\\other.dll"));
}

TEST(SystemLayer, AffinityIsRecordedAndTheOldMaskReturned) {
  SystemLayer s;
  const uintptr_t before = s.setThreadAffinityMask(1);
  // Before a mask is set, the old one is reported as all processors allowed.
  EXPECT_EQ(before, ~uintptr_t(0));
  EXPECT_EQ(s.threadAffinityMask(), 1u);
  EXPECT_EQ(s.setThreadAffinityMask(0), 0u);  // refused, as an empty mask is
  EXPECT_EQ(s.threadAffinityMask(), 1u);
}

TEST(SystemLayer, ClocksAdvance) {
  SystemLayer s;
  int64_t f = 0, a = 0, b = 0;
  ASSERT_TRUE(s.queryPerformanceFrequency(&f));
  EXPECT_EQ(f, 1000000000);
  ASSERT_TRUE(s.queryPerformanceCounter(&a));
  s.sleep(2);
  ASSERT_TRUE(s.queryPerformanceCounter(&b));
  // The counter runs at 1,000,000,000 ticks a second, so a sleep of 2 milliseconds must move it by
  // at least 2,000,000.
  EXPECT_GE(b - a, 2000000);
}

TEST(SystemLayer, FoldersAreCreatedWithTheirParentsAndFilesDeleted) {
  const std::string root = testing_support::makeTempFolder("sys");
  SystemLayer s;
  // Mixes both separators and ends in one, and neither a nor b exists yet, so the call has to
  // normalise the path and create three folders.
  const std::u16string deep = utf8ToUtf16(root) + u"\\a\\b/c/";
  EXPECT_EQ(s.shCreateDirectory(deep.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b/c"));
  // Creating a folder that is already there is reported with a code of its own, not as success.
  EXPECT_EQ(s.shCreateDirectory(deep.c_str()), 183);
  testing_support::writeWholeFile(root + "/a/f.txt", "x");
  const std::u16string file = utf8ToUtf16(root + "/a/f.txt");
  EXPECT_TRUE(s.probeFileForRead(file.c_str()));
  EXPECT_FALSE(s.probeFileForRead(utf8ToUtf16(root + "/a").c_str())) << "a folder is not a file";
  EXPECT_TRUE(s.deleteFile(file.c_str()));
  EXPECT_FALSE(s.probeFileForRead(file.c_str()));
  testing_support::removeFolder(root);
}

TEST(DocumentsFolder, FollowsTheXdgRules) {
  const std::string home = testing_support::makeTempFolder("home");
  testing_support::writeWholeFile(home + "/.config/user-dirs.dirs",
                                  "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  // Runs in a child because setenv and unsetenv change the whole process and would reach the tests
  // after this one. The three answers come back on its error output.
  const auto r = testing_support::runInChild([&] {
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    std::fprintf(stderr, "A=%s\n", utf16ToUtf8(documentsFolderFromEnvironment()).c_str());
    // The variable wins over the user-dirs file, and its trailing slash is dropped.
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs/", 1);
    std::fprintf(stderr, "B=%s\n", utf16ToUtf8(documentsFolderFromEnvironment()).c_str());
    unsetenv("XDG_DOCUMENTS_DIR");
    // Points to a folder that does not exist, so no user-dirs file is found and the answer falls
    // back to Documents under HOME.
    setenv("XDG_CONFIG_HOME", (home + "/nowhere").c_str(), 1);
    std::fprintf(stderr, "C=%s\n", utf16ToUtf8(documentsFolderFromEnvironment()).c_str());
    return 0;
  });
  EXPECT_EQ(r.errorOutput, "A=" + home + "/Papers\nB=/srv/docs\nC=" + home + "/Documents\n");
  testing_support::removeFolder(home);
}

TEST(MessageBoxes, NonInteractiveBoxesTakeScriptedOrDefaultAnswers) {
  const auto r = testing_support::runInChild([] {
    setenv("VELMORROW_NONINTERACTIVE", "1", 1);
    // Two answers for four boxes. They are used in order, without regard to case or the space
    // after the comma; the third and fourth boxes then take their defaults, abort and ok.
    setenv("VELMORROW_BOX_ANSWERS", "cancel, No", 1);
    SystemLayer s;
    const int a = s.messageBox(nullptr, u"first", u"Velmorrow", MB_OKCANCEL | MB_ICONEXCLAMATION);
    const int b = s.messageBox(nullptr, u"second", u"Velmorrow", MB_YESNO);
    const int c = s.messageBox(nullptr, u"third", u"ERROR", MB_ABORTRETRYIGNORE);
    const int d = s.messageBox(nullptr, u"fourth", u"Velmorrow", MB_OK);
    // The comparison has to happen in the child, where the answers are; only the exit code carries
    // the verdict out.
    return (a == IDCANCEL && b == IDNO && c == IDABORT && d == IDOK) ? 0 : 1;
  });
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput,
            "message box \"Velmorrow\": first [cancel]\nmessage box \"Velmorrow\": second [no]\n"
            "message box \"ERROR\": third [abort]\nmessage box \"Velmorrow\": fourth [ok]\n");
}

TEST(HeadlessSystem, RecordsBoxesAndShellOpensAndAnswersFromItsScript) {
  HeadlessSystem s;
  s.install();
  // One answer for two boxes: the first takes it, and the second falls back to IDOK.
  s.boxAnswers = {IDCANCEL};
  EXPECT_EQ(sys().messageBox(nullptr, u"q", u"Velmorrow", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(sys().messageBox(nullptr, u"r", u"Velmorrow", MB_OKCANCEL), IDOK);
  ASSERT_EQ(s.boxes.size(), 2u);
  EXPECT_EQ(s.boxes[0].text, u"q");
  // ShellExecute reports success with a value above 32.
  EXPECT_GT(sys().shellExecute(u"open", u"https://example.org/", SW_SHOWNORMAL), 32);
  ASSERT_EQ(s.shellOpens.size(), 1u);
  sys().outputDebugString(u"line\r\n");
  EXPECT_EQ(s.debugOutput, u"line\r\n");
  s.frequencyFails = true;
  int64_t f = 5;
  EXPECT_FALSE(sys().queryPerformanceFrequency(&f));
  // A failed query leaves the caller's variable untouched.
  EXPECT_EQ(f, 5);
}

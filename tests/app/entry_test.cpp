// Start-up checks, failure texts and exit codes of the entry function, each
// run in a child process with the recording system layer.
#include "app/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "app/crash_handler.h"
#include "app/main_window.h"
#include "core/config_table.h"
#include "core/debug_stats.h"
#include "core/process_globals.h"
#include "platform/dbghelp/crash_dump_file.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "platform/window/headless_window_layer.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"
#include "ui/screen_manager.h"

using platform::HeadlessSystem;
using testing_support::ChildResult;

namespace {

// The shared headless world's folders, holding what start-up requires: the
// configuration and the console script in the game folder, the database's
// two list files (here naming no files) and the graphics compatibility
// file, read when Direct3D loads. The entry function itself runs in a child
// process on layers of its own.
struct Folders : testing_support::HeadlessWorld {
  // Both names are references to the base's strings, not copies. The base is constructed first, so
  // they are already usable in the constructor below.
  const std::string& game = gameFolder;
  const std::string& documents = documentsFolder;
  Folders() {
    // Marked as detected: the first-start detection has tests of its own.
    writeGameFile("config/game.cfg", "// defaults only\nPerfInitialized=2\n");
    writeGameFile("config/game.con", "// start-up lines\n");
    writeGameFile("database/directory.txt", "// no unit files\n");
    writeGameFile("database/spells.txt", "// no spell files\n");
    writeGameFile("database/compat.txt", "// no card is marked\n");
    // The attract-mode locale: a zone whose rooms are not built yet.
    writeGameFile("dungeon/dungeon.txt",
                  "zone \"hall\" \"hall.txt\" \"Hall\" ;\nlocale \"mainmenu\" \"mainmenu.txt\" \"Main Menu\" ;\n");
    // The names agree across three files: dungeon.txt lists the zone "hall" and the locale
    // "mainmenu", this file makes "hall" the locale's parent, and hall.txt gives that zone its one
    // room.
    writeGameFile("dungeon/mainmenu.txt", "parentZone \"hall\" ;\n");
    writeGameFile("dungeon/hall.txt", "room \"hall\" house GENERAL { }\n");
    // The default texture's info file (its image may be missing: that is only logged).
    writeGameFile("materials/default.tex", "texture=default.dds\n");
  }
};

// What the run said, in the order it can be told: the debugger output (lines
// written before the log opened), the log file, then the boxes shown.
void printBoxes(const HeadlessSystem& s, const std::string& documents) {
  // Everything goes to the error stream, because that is what the parent test gets back as
  // errorOutput. Boxes come last whatever the moment they were shown, so their place after a log
  // line says nothing about timing.
  std::fputs(testing_support::debugText(s).c_str(), stderr);
  const std::string logFile = documents + "/Velmorrow/system0.txt";
  // A run that ends before the log is opened leaves no such file, so its absence is normal here.
  if (std::filesystem::exists(logFile)) std::fputs(testing_support::readWholeFile(logFile).c_str(), stderr);
  for (const auto& b : s.boxes) {
    // The brackets hold caption, type and answer. Type 48 is a lone OK button with the exclamation
    // icon, 49 adds Cancel, and answer 1 is OK, so "BOX[Velmorrow|48|1]" is a plain warning that
    // was acknowledged.
    std::fprintf(stderr, "BOX[%s|%u|%d]%s\n", platform::utf16ToUtf8(b.caption).c_str(), b.type, b.answer,
                 platform::utf16ToUtf8(b.text).c_str());
  }
}

// Runs the entry function with a recording layer that `setup` may change;
// `after` may print what the test wants to see. The window is closed by the
// user before the first frame, so the loop ends at once.
ChildResult runEntry(const Folders& f, const std::function<void(HeadlessSystem&)>& setup, const char* commandLine = "",
                     const std::function<void(HeadlessSystem&)>& after = nullptr,
                     const char* events = "1 close\n1 key Escape down\n") {
  // The body runs in the child, so its globals and both layers end with it and no run disturbs
  // another. For the same reason `setup` and `after` cannot hand values back through captured
  // variables; what a test wants to know must be printed or returned.
  return testing_support::runInChild([&] {
    HeadlessSystem s;
    s.moduleFileName = platform::utf8ToUtf16(f.game + "/velmorrow");
    s.documentsFolder = platform::utf8ToUtf16(f.documents);
    // The change comes after the default paths, so it can replace them, and before install(), so
    // the entry function sees it from its first call.
    if (setup) setup(s);
    s.install();
    platform::HeadlessWindowLayer windows;
    windows.setEventScript(events);
    windows.install();
    const int code = app::winMain(nullptr, nullptr, commandLine, 1);
    printBoxes(s, f.documents);
    // This runs after the entry function has returned but while both layers still exist, so it
    // sees the state the program left behind, even when start-up was refused.
    if (after) after(s);
    return code;
  });
}

constexpr int kFailed = 255;  // -1 as a process exit status

}  // namespace

TEST(EntryFunction, RunsStartUpInOrderAndExitsWithTheLoopsCode) {
  Folders f;
  const ChildResult r = runEntry(f, nullptr);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const char* lines[] = {"Velmorrow startup",
                         "version Version 0.1.1.0",
                         "Creating renderer",
                         "Initializing renderer",
                         "Initializing animation system",
                         "Initializing input system",
                         "Initializing database",
                         "Creating game client",
                         "Initializing main game loop",
                         "Initializing console system",
                         "Initializing UI",
                         "Initialization complete.  Entering main game loop",
                         "Shutting down"};
  std::vector<std::string> ended;
  // The line end is part of the text searched for, so a longer message that merely begins with the
  // same words does not count.
  for (const char* line : lines) ended.push_back(std::string(line) + "\n");
  EXPECT_TRUE(testing_support::inThisOrder(r.errorOutput, ended));
  EXPECT_EQ(r.errorOutput.find("BOX["), std::string::npos) << r.errorOutput;
}

// The recording window layer has no window to draw in, so no device can be
// made: start-up still completes, and the first frame ends the program.
TEST(EntryFunction, WithoutADeviceTheFirstFrameEndsTheProgram) {
  Folders f;
  // The close event comes later than in the default script, so the loop gets to draw a frame. The
  // program then ends through the failed draw with -1 and not through the window's closing with 0.
  const ChildResult r = runEntry(f, nullptr, "", nullptr, "5 close\n5 key Escape down\n");
  EXPECT_EQ(r.exitCode, kFailed) << r.errorOutput;
  const std::string creationFailed = "Device creation failed resetting to defaults - exiting";
  const size_t failed = r.errorOutput.find(creationFailed);
  const size_t complete = r.errorOutput.find("Initialization complete.  Entering main game loop\n");
  ASSERT_NE(failed, std::string::npos) << r.errorOutput;
  ASSERT_NE(complete, std::string::npos) << r.errorOutput;
  // The frame's begin finds no device, says so and fails without calling one.
  const size_t noDevice = r.errorOutput.find("d3d error. d3d9_renderer.cpp(28)\n", complete);
  EXPECT_NE(noDevice, std::string::npos) << r.errorOutput;
  // The interface exists by then: the errors go to the log (and its dialog), not to boxes.
  const size_t drawFailed = r.errorOutput.find(
      "Draw dungeon failed\nAn unrecoverable error occurred.  The program will "
      "now exit\n",
      noDevice);
  EXPECT_NE(drawFailed, std::string::npos) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("Shutting down\n"), std::string::npos) << r.errorOutput;
}

// The refused rows are Windows 95 (4.0 of the 9x family) and NT 4.0. The accepted ones are 98
// (4.10), Me (4.90) and 2000 (NT 5.0), the lowest versions on the permitted side of each limit and
// one above.
TEST(EntryFunction, WindowsVersionChecks) {
  struct Case {
    uint32_t platformId, major, minor;
    int exitCode;
    const char* box;
  } cases[] = {
      {platform::VER_PLATFORM_WIN32_WINDOWS, 4, 0, kFailed, "Microsoft Windows 98, 2000, XP or later is required"},
      {platform::VER_PLATFORM_WIN32_NT, 4, 0, kFailed, "Microsoft Windows 2000 or later is required"},
      {platform::VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, nullptr},
      {platform::VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0, nullptr},
      {platform::VER_PLATFORM_WIN32_NT, 5, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    Folders f;
    const ChildResult r = runEntry(
        f,
        [&](HeadlessSystem& s) {
          s.answers().version.platformId = c.platformId;
          s.answers().version.majorVersion = c.major;
          s.answers().version.minorVersion = c.minor;
        },
        "", [](HeadlessSystem&) { std::fprintf(stderr, "isWin9x=%d\n", core::isWin9x); });
    SCOPED_TRACE(testing::Message() << c.platformId << " " << c.major << "." << c.minor);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errorOutput;
    if (c.box) {
      EXPECT_NE(r.errorOutput.find(std::string("BOX[Velmorrow|48|1]") + c.box), std::string::npos) << r.errorOutput;
      // The version is checked before the start-up title is written, so a refused run must not
      // contain it.
      EXPECT_EQ(r.errorOutput.find("Velmorrow startup"), std::string::npos);
    } else {
      EXPECT_NE(r.errorOutput.find(c.platformId == platform::VER_PLATFORM_WIN32_NT ? "isWin9x=0" : "isWin9x=1"),
                std::string::npos);
      if (c.platformId != platform::VER_PLATFORM_WIN32_NT) {
        // The 9x family keeps its user folder inside the game folder.
        EXPECT_TRUE(std::filesystem::is_directory(f.game + "/player")) << r.errorOutput;
      }
    }
  }
}

namespace {
// The test sets this before it starts the child, which works on its own copy of the value. Setting
// it afterwards would have no effect on that run.
int setupResult = 0;
int fakeDirectXSetup(void*, const char16_t*, uint32_t) { return setupResult; }
}  // namespace

TEST(EntryFunction, DirectXCheckAndSetUp) {
  const std::string question = "This application requires the December 2005 DirectX 9.0c or later.";
  struct Case {
    const char* name;
    bool d3dxPresent;
    int answer;       // to the question
    int setupModule;  // 0 missing, 1 without the export, 2 with it
    // Zero lets start-up go on. One means success that needs a restart, and the program still ends
    // with the failure code. Of the two negative results, -21 has a text of its own and -99 has
    // none.
    int result;       // of the set-up
    int exitCode;
    const char* box;  // second box, or null
  } cases[] = {
      {"present", true, platform::IDOK, 0, 0, 0, nullptr},
      {"cancel", false, platform::IDCANCEL, 0, 0, kFailed, nullptr},
      {"no set-up file", false, platform::IDOK, 0, 0, kFailed,
       "Error - Can't find DX setup file (dxsetup\\dsetup.dll)"},
      {"no export", false, platform::IDOK, 1, 0, kFailed, "Error - Unable to find DirectXSetupW function in installer"},
      {"set-up ok", false, platform::IDOK, 2, 0, 0, nullptr},
      {"restart", false, platform::IDOK, 2, 1, kFailed,
       "Setup was successfully completed.  Please restart your computer before attempting to run the game"},
      {"unsigned", false, platform::IDOK, 2, -21, kFailed,
       "Error - DirectX Setup could not be completed.\nThe cabinet (.cab) file is not signed"},
      {"unknown result", false, platform::IDOK, 2, -99, kFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    setupResult = c.result;
    const ChildResult r = runEntry(f, [&](HeadlessSystem& s) {
      // With no files in the Windows folders d3dx9_28.dll cannot be found, which is what brings up
      // the question.
      if (!c.d3dxPresent) s.answers().windowsFiles.clear();
      s.boxAnswers.push_back(c.answer);
      if (c.setupModule > 0) {
        // Looking up the entry is done only for values above 0, so the "no set-up file" case
        // leaves the module unset. Value 1 makes it present without the export, and value 2 adds
        // the function as well.
        auto& m = s.answers().modules[u"dsetup.dll"];
        m.present = true;
        if (c.setupModule == 2) m.exports["DirectXSetupW"] = reinterpret_cast<void*>(&fakeDirectXSetup);
      }
    });
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errorOutput;
    const bool asked = r.errorOutput.find(question) != std::string::npos;
    EXPECT_EQ(asked, !c.d3dxPresent) << r.errorOutput;
    if (!c.d3dxPresent) {
      EXPECT_NE(r.errorOutput.find("info: d3dx9_28.dll not found"), std::string::npos);
      EXPECT_NE(r.errorOutput.find("BOX[Velmorrow|49|"), std::string::npos) << "OK/Cancel with the exclamation icon";
    }
    // Null and an empty text differ here. The "unknown result" row has an empty text, so a second
    // box without words is expected: "|49|1]" followed directly by the line end, which the
    // question's own box cannot match.
    if (c.box) {
      EXPECT_NE(r.errorOutput.find(std::string("|49|1]") + c.box + "\n"), std::string::npos) << r.errorOutput;
    }
  }
}

TEST(EntryFunction, DebugRuntimeIsRefusedUnlessADebuggerIsAttached) {
  const std::string refusal = "Cannot run with Direct3D Debug Mode enabled.";
  for (bool debugger : {false, true}) {
    Folders f;
    const ChildResult r = runEntry(f, [&](HeadlessSystem& s) {
      // The value is an unsigned 1, as the registry would hold a number, under key and value names
      // in lower case.
      s.answers().registry[u"software\\microsoft\\direct3d"][u"loaddebugruntime"] = 1u;
      s.debuggerPresent = debugger;
    });
    EXPECT_EQ(r.exitCode, debugger ? 0 : kFailed) << r.errorOutput;
    EXPECT_EQ(r.errorOutput.find(refusal) != std::string::npos, !debugger) << r.errorOutput;
  }
  // A missing key passes.
  Folders f;
  // This empties the whole registry, not just the Direct3D key, so start-up must also manage
  // without the processor speed entry.
  const ChildResult r = runEntry(f, [](HeadlessSystem& s) { s.answers().registry.clear(); });
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
}

TEST(EntryFunction, ComFailureEndsWithZeroAndNoMessage) {
  Folders f;
  const ChildResult r = runEntry(f, [](HeadlessSystem& s) { s.answers().coInitializeResult = platform::E_FAIL; });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errorOutput.find("BOX["), std::string::npos) << r.errorOutput;
  // The exit code is 0 as after a normal run, so it cannot show that start-up stopped. The absent
  // title line does.
  EXPECT_EQ(r.errorOutput.find("startup"), std::string::npos) << r.errorOutput;
}

TEST(EntryFunction, MissingLibrariesEndStartUp) {
  struct Case {
    const char* name;
    std::function<void(HeadlessSystem&)> setup;
    const char* box;
  } cases[] = {
      {"strings.dll missing", [](HeadlessSystem& s) { s.answers().modules[u"strings.dll"].present = false; },
       "Failed to load strings.dll!\nPlease reinstall"},
      {"getString missing", [](HeadlessSystem& s) { s.answers().modules[u"strings.dll"].exports.clear(); },
       "Failed to load strings.dll!\nPlease reinstall"},
      {"unicows.dll missing on 9x",
       [](HeadlessSystem& s) {
         // Version 4.10 is one the Windows check accepts. A lower one would end the run there,
         // before unicows.dll is asked for.
         s.answers().version.platformId = platform::VER_PLATFORM_WIN32_WINDOWS;
         s.answers().version.majorVersion = 4;
         s.answers().version.minorVersion = 10;
         s.answers().modules[u"unicows.dll"].present = false;
       },
       "Failed to load unicows.dll!\nPlease reinstall"},
      {"shell32 missing", [](HeadlessSystem& s) { s.answers().modules[u"shell32.dll"].present = false; },
       "File system initialization failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    const ChildResult r = runEntry(f, c.setup);
    EXPECT_EQ(r.exitCode, kFailed) << r.errorOutput;
    EXPECT_NE(r.errorOutput.find(std::string("BOX[Velmorrow|48|1]") + c.box + "\n"), std::string::npos)
        << r.errorOutput;
    // These failures return from start-up directly and do not pass through the ordinary shutdown,
    // unlike the failed first frame, which does log this line.
    EXPECT_EQ(r.errorOutput.find("Shutting down"), std::string::npos);
  }
}

TEST(EntryFunction, AMissingGameConfigurationEndsStartUpBeforeTheLog) {
  Folders f;
  std::filesystem::remove(f.game + "/config/game.cfg");
  // The user's own configuration exists and is readable, which shows that it does not stand in for
  // the missing one in the game folder.
  testing_support::writeWholeFile(f.documents + "/Velmorrow/game.cfg", "Width=800\n");
  const ChildResult r = runEntry(f, nullptr);
  EXPECT_EQ(r.exitCode, kFailed);
  const size_t opener = r.errorOutput.find("BOX[Velmorrow|48|1]Error - Unable to open game config file 'game.cfg'");
  const size_t failed = r.errorOutput.find(
      "BOX[Velmorrow|48|1]Config system initialization failed due to missing files\nWas this installed correctly?  "
      "Does the config\\ directory exist?\n");
  ASSERT_NE(opener, std::string::npos) << r.errorOutput;
  ASSERT_NE(failed, std::string::npos) << r.errorOutput;
  // Two boxes are expected: first the one naming the file that could not be opened, then the
  // general one from the step that needed it. Boxes are printed in the order they were shown, so
  // the positions can be compared.
  EXPECT_LT(opener, failed);
  EXPECT_FALSE(std::filesystem::exists(f.documents + "/Velmorrow/system0.txt")) << "the log was never opened";
}

TEST(EntryFunction, Software3DEndsAfterCreatingRenderer) {
  Folders f;
  // The setting arrives on the command line and takes effect when the renderer is created.
  // Start-up stops between the "Creating" and "Initializing" lines, so the second must be absent.
  const ChildResult r = runEntry(f, nullptr, "Software3D=1");
  EXPECT_EQ(r.exitCode, kFailed);
  const size_t creating = r.errorOutput.find("Creating renderer\n");
  const size_t failed = r.errorOutput.find("BOX[Velmorrow|48|1]Create renderer failed\n");
  ASSERT_NE(creating, std::string::npos) << r.errorOutput;
  ASSERT_NE(failed, std::string::npos) << r.errorOutput;
  EXPECT_LT(creating, failed);
  EXPECT_EQ(r.errorOutput.find("Initializing renderer"), std::string::npos);
}

TEST(EntryFunction, ADatabaseFileThatFailsEndsStartUp) {
  Folders f;
  // This replaces the list that named no files, so the loader now goes on to units.txt.
  testing_support::writeWholeFile(f.game + "/database/directory.txt", "units.txt\n");
  testing_support::writeWholeFile(f.game + "/database/units.txt", "unit kPlayerWarrior { level = 2 }\n");
  const ChildResult r = runEntry(f, nullptr);
  EXPECT_EQ(r.exitCode, kFailed);
  EXPECT_TRUE(testing_support::inThisOrder(
      r.errorOutput, {"Initializing database\n", "BOX[Velmorrow|48|1]Failed to load database file 'units.txt\n",
                      "BOX[Velmorrow|48|1]Database initialization failed\n"}));
  EXPECT_NE(r.errorOutput.find("Dbase(2101): error - units.txt(1) '}'\n"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("Creating game client"), std::string::npos);
}

TEST(EntryFunction, GameGuidIsKeptWhenValidAndReplacedAndWrittenOtherwise) {
  const std::string valid = "0f1e2d3c-4b5a-4987-8a6b-5c4d3e2f1a0b";
  {
    Folders f;
    // The joined string is a temporary that lives until the end of this statement. That is long
    // enough, because runEntry returns only when the child has finished.
    const ChildResult r = runEntry(f, nullptr, ("GameGuid=" + valid).c_str());
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_FALSE(std::filesystem::exists(f.documents + "/Velmorrow/game.cfg")) << "nothing is written";
    // The key itself stays as it was.
    const ChildResult direct = testing_support::runInChild([&] {
      HeadlessSystem s;
      s.documentsFolder = platform::utf8ToUtf16(f.documents);
      s.install();
      const std::u16string wide = platform::utf8ToUtf16(valid);
      core::gConfig().setConfigString(cfg::kGameGuid, wide.c_str());
      app::createGameGuid();
      return std::u16string(core::gConfig().getConfigString(cfg::kGameGuid)) == wide ? 0 : 1;
    });
    EXPECT_EQ(direct.exitCode, 0);
  }
  // The three cases are no key at all, a text of the wrong form, and a GUID whose last group has
  // 11 digits instead of 12.
  for (const char* bad : {"", "GameGuid=not-a-guid", "GameGuid=0f1e2d3c-4b5a-4987-8a6b-5c4d3e2f1a0"}) {
    SCOPED_TRACE(bad);
    Folders f;
    const ChildResult r = runEntry(f, nullptr, bad);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    const std::string saved = testing_support::readWholeFile(f.documents + "/Velmorrow/game.cfg");
    const size_t at = saved.find("GameGuid=");
    ASSERT_NE(at, std::string::npos) << saved;
    // Nine is the length of "GameGuid=", so the cut starts right behind the equals sign and its
    // length is the distance from there to the line end.
    const std::string guid = saved.substr(at + 9, saved.find('\n', at) - at - 9);
    const std::u16string wide = platform::utf8ToUtf16(guid);
    // The new value cannot be known in advance, so it is checked by parsing it. The null output
    // asks only whether the text is a valid GUID.
    EXPECT_TRUE(platform::SystemLayer::uuidFromString(wide.c_str(), nullptr)) << guid;
    // Width was never set by the test. Its presence shows that the save writes other persistent
    // keys too, with their default values, and not the new GUID alone.
    EXPECT_NE(saved.find("Width=1280\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("forceLogWrite"), std::string::npos) << "only persistent keys are written";
  }
}

TEST(EntryFunction, EditorModeStartChoosesTheStartKeys) {
  auto print = [](HeadlessSystem&) {
    auto& c = core::gConfig();
    std::fprintf(stderr, "NoAI=%d attractMode=%d UserCamera=%d editor=%d cursor=%d\n", c.getConfigInt(cfg::kNoAI),
                 c.getConfigInt(cfg::kAttractMode), c.getConfigInt(cfg::kUserCamera), ui::editorMode ? 1 : 0,
                 ui::gScreenManager().lastCursorMode());
  };
  Folders f1;
  ChildResult r = runEntry(f1, nullptr, "EditorModeStart=1", print);
  EXPECT_NE(r.errorOutput.find("NoAI=1 attractMode=0 UserCamera=1 editor=1"), std::string::npos) << r.errorOutput;
  // The second run needs folders of its own. A run without a valid GUID saves its configuration to
  // the user folder, and sharing it would let the first run's settings reach the second.
  Folders f2;
  r = runEntry(f2, nullptr, "", print);
  // The attract-mode game behind the main menu runs without AI.
  EXPECT_NE(r.errorOutput.find("NoAI=1 attractMode=1 UserCamera=0 editor=0 cursor=-1"), std::string::npos)
      << r.errorOutput;
}

TEST(EntryFunction, CrashDumpPathIsInTheUserFolderAndAnOldDumpIsDeleted) {
  Folders f;
  // The content is plain text and not a crash record. The file must be deleted all the same.
  testing_support::writeWholeFile(f.documents + "/Velmorrow/crash.mdmp", "old dump");
  const ChildResult r = runEntry(f, nullptr, "", [](HeadlessSystem&) {
    // The path is a global set inside the child, so it has to be printed there; the parent's copy
    // is never filled in.
    std::fprintf(stderr, "DUMP=%s\n", platform::utf16ToUtf8(app::gCrashDumpPath).c_str());
  });
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("DUMP=" + f.documents + "/Velmorrow/crash.mdmp\n"), std::string::npos) << r.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(f.documents + "/Velmorrow/crash.mdmp"));
}

TEST(EntryFunction, TheLastCrashsTextIsShownOnceBeforeItsDumpIsDeleted) {
  Folders f;
  const std::string dump = f.documents + "/Velmorrow/crash.mdmp";
  // open() creates the file but not the folders above it, so the user folder is made first.
  std::filesystem::create_directories(f.documents + "/Velmorrow");
  const int fd = open(dump.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  platform::dbghelp::CrashRecord record;
  // Signal 11 is a segmentation fault on Linux. The test looks only for the message below, which
  // must appear in the box word for word.
  record.signal = 11;
  record.message = "Velmorrow has stopped because of an error.";
  ASSERT_TRUE(platform::dbghelp::writeCrashRecord(fd, record));
  close(fd);
  const ChildResult r = runEntry(f, nullptr);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("BOX[Velmorrow|48|1]Velmorrow has stopped because of an error.\n"), std::string::npos)
      << r.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST(EntryFunction, StartUpRecordsAffinityCpuSpeedWindowAndNotifications) {
  Folders f;
  const ChildResult r = runEntry(
      f,
      [](HeadlessSystem& s) {
        // The registry gives the speed in megahertz and the program keeps ticks per second: 2400
        // times 1,000,000 is 2400000000. That is beyond a signed 32-bit number, hence the wide
        // type in the print below.
        s.answers().registry[u"hardware\\description\\system\\centralprocessor\\0"][u"~mhz"] = 2400u;
      },
      "",
      [](HeadlessSystem& s) {
        // The cast holds because runEntry installed a headless window layer, and that layer is
        // still in place when this function runs.
        const auto& w = static_cast<platform::HeadlessWindowLayer&>(platform::win());
        const bool focused = std::find(w.calls.begin(), w.calls.end(), "focus Velmorrow") != w.calls.end();
        // The empty list is handled apart, since reading its first element would be undefined. The
        // run then prints a zero GUID and the comparison fails with a readable text.
        const platform::Uuid hid = w.notificationClasses.empty() ? platform::Uuid{} : w.notificationClasses[0];
        std::fprintf(stderr, "affinity=%lu ticks=%llu focused=%d show=%d paints=%u registered=%d hid=%s\n",
                     static_cast<unsigned long>(s.threadAffinityMask()),
                     static_cast<unsigned long long>(core::gDebugStats().ticksPerSecond), focused ? 1 : 0,
                     w.lastShowCommand, app::mainWindowRecord().paintMessages,
                     static_cast<int>(w.notificationClasses.size()),
                     platform::utf16ToUtf8(platform::SystemLayer::uuidToString(hid)).c_str());
      });
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The shown command 1 is the last argument runEntry passes to winMain, affinity 1 is the mask
  // for the first processor alone, and the GUID is the Windows device interface class for HID
  // devices.
  EXPECT_NE(r.errorOutput.find("affinity=1 ticks=2400000000 focused=1 show=1 paints=1 registered=1 "
                               "hid=4d1e55b2-f16f-11cf-88cb-001111000030"),
            std::string::npos)
      << r.errorOutput;
}

TEST(ExitAction, OpensOnlyChosenSafeAddressesThroughTheShell) {
  struct Case {
    // Action 0 opens WebPage and action 1 opens FeedbackAddress; 2 and 5 open nothing even with a
    // page set. An address is dropped when it starts with file: or contains backquotes, and a
    // missing setting opens nothing either.
    int action;
    const char* settings;
    const char* opened;  // null: nothing
  } cases[] = {
      {2, "WebPage=https://example.org/\n", nullptr},
      {0, "WebPage=https://example.org/news\n", "https://example.org/news"},
      {1, "FeedbackAddress=mailto:a@example.org?subject=Hi\n", "mailto:a@example.org?subject=Hi"},
      {0, "WebPage=file:///etc/passwd\n", nullptr},
      {0, "WebPage=https://example.org/`reboot`\n", nullptr},
      {1, "", nullptr},
      {5, "WebPage=https://example.org/\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Folders f;
    testing_support::writeWholeFile(f.game + "/config/install.cfg", c.settings);
    const ChildResult r = testing_support::runInChild([&] {
      HeadlessSystem s;
      s.moduleFileName = platform::utf8ToUtf16(f.game + "/velmorrow");
      s.install();
      // The action is set in the child just before the call. The rest of the entry function does
      // not run, so no window layer or user folder is needed.
      core::ExitAction = c.action;
      app::performExitAction();
      for (const auto& o : s.shellOpens) {
        std::fprintf(stderr, "OPEN[%s|%d]%s\n", platform::utf16ToUtf8(o.verb).c_str(), o.showCommand,
                     platform::utf16ToUtf8(o.file).c_str());
      }
      return 0;
    });
    if (c.opened) {
      // The whole output is compared, not searched, so exactly one address was opened, with the
      // verb "open" and show command 1, and nothing else was printed.
      EXPECT_EQ(r.errorOutput, std::string("OPEN[open|1]") + c.opened + "\n");
    } else {
      EXPECT_EQ(r.errorOutput, "");
    }
  }
}

TEST(CommandLine, ArgumentsJoinedByBlanksAndCut) {
  // These are arrays and not literals because argv holds pointers to characters that may be
  // changed.
  char a0[] = "velmorrow", a1[] = "Width=800", a2[] = "Window=1";
  char* argv[] = {a0, a1, a2};
  char out[1024];
  app::buildCommandLine(3, argv, out, sizeof out);
  // The program's own name, argv[0], is left out, and a single blank separates the rest.
  EXPECT_STREQ(out, "Width=800 Window=1");
  std::string longArg(2000, 'x');
  char* argv2[] = {a0, longArg.data()};
  app::buildCommandLine(2, argv2, out, sizeof out);
  // Of the 2000 characters 1023 remain, because the last of the 1024 places is kept for the
  // terminator.
  EXPECT_EQ(std::string(out).size(), 1023u);
}

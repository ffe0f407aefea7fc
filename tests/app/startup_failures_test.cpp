// What a user meets when start-up fails part way (a damaged game or user
// folder, a missing graphics library, no window, the DirectX set-up's
// answers), the first game's player, and the order of the shutdown where
// one step relies on another. Each run is a child process over the
// recording layers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/game_client.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "database/dbase.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "platform/window/headless_window_layer.h"
#include "render/renderer_base.h"
#include "tests/support/child_process.h"

using platform::HeadlessSystem;
using platform::HeadlessWindowLayer;
using testing_support::ChildResult;

namespace {

constexpr int kFailed = 255;  // -1 as a process exit status

// A game folder with what start-up needs: the configuration, the console
// script, the database lists (one spell file) and the compatibility file.
struct Folders {
  std::string game, documents;
  Folders() : game(testing_support::makeTempFolder("game")), documents(testing_support::makeTempFolder("docs")) {
    std::filesystem::create_directories(game + "/config");
    testing_support::writeWholeFile(game + "/config/game.cfg", "// defaults only\nPerfInitialized=2\n");
    testing_support::writeWholeFile(game + "/config/game.con", "// start-up lines\n");
    testing_support::writeWholeFile(game + "/config/install.cfg", "WebPage=https://example.org/\n");
    std::filesystem::create_directories(game + "/database");
    testing_support::writeWholeFile(game + "/database/directory.txt", "// no unit files\n");
    testing_support::writeWholeFile(game + "/database/spells.txt", "magic.txt\n");
    testing_support::writeWholeFile(game + "/database/magic.txt", "spell kFireBall { name = Fire; }\n");
    testing_support::writeWholeFile(game + "/database/compat.txt", "// no card is marked\n");
  }
  ~Folders() {
    testing_support::removeFolder(game);
    testing_support::removeFolder(documents);
  }
  std::string userFolder() const { return documents + "/Velmorrow/"; }
  std::string logText() const {
    const std::string file = userFolder() + "system0.txt";
    return std::filesystem::exists(file) ? testing_support::readWholeFile(file) : std::string();
  }
};

// One line of what the program holds at a moment: which subsystems are up.
void printState(const char* moment, const HeadlessSystem& s) {
  auto& config = core::gConfig();
  std::fprintf(stderr, "%s: client=%d renderer=%d log=%d database=%d config=%d files=%d com=%d\n", moment,
               app::gGameClient != nullptr, render::gRenderer != nullptr, core::gLog().enabled(),
               database::gDatabase().spellById(38) != nullptr, config.getConfigString(cfg::kGameGuid) != nullptr,
               !core::gGameFileSystem().rootFolder().empty(), s.coInitializeCalls > s.coUninitializeCalls);
}

// Says what the program holds when COM is given up and when the exit
// action opens its page.
struct WatchingSystem : HeadlessSystem {
  void coUninitialize() override {
    HeadlessSystem::coUninitialize();
    printState("COM uninitialised", *this);
  }
  intptr_t shellExecute(const char16_t* verb, const char16_t* file, int showCommand) override {
    printState("exit action", *this);
    return HeadlessSystem::shellExecute(verb, file, showCommand);
  }
};

// Says who the player of the running game is, and what is up, when the
// main window goes at the end of the loop; chooses the exit action there,
// as the exit screen's link buttons do.
struct WatchingWindows : HeadlessWindowLayer {
  const HeadlessSystem* system = nullptr;
  int exitAction = 2;
  void nativeDestroy(WindowRecord& window) override {
    core::ExitAction = exitAction;
    if (app::gGameClient) {
      std::fprintf(stderr, "player: class=%d name=%s\n", app::gGameClient->playerClass,
                   platform::utf16ToUtf8(app::gGameClient->playerName).c_str());
    }
    if (system) printState("window closed", *system);
    HeadlessWindowLayer::nativeDestroy(window);
  }
};

// The boxes shown, one a line.
std::string boxes(const HeadlessSystem& s) {
  std::string out;
  for (const auto& b : s.boxes) {
    out += "BOX[" + platform::utf16ToUtf8(b.caption) + "|" + std::to_string(b.type) + "|" + std::to_string(b.answer) +
           "]" + platform::utf16ToUtf8(b.text) + "\n";
  }
  return out;
}

struct EntryRun {
  std::function<void(HeadlessSystem&)> system;
  std::function<void(HeadlessWindowLayer&)> windows;
  const char* commandLine = "";
  int exitAction = 2;
};

// The entry function with the window closed by the user at once; standard
// error holds the watchers' lines, then "AFTER:" with what is still up, then
// the boxes.
ChildResult runEntry(const Folders& f, const EntryRun& run) {
  return testing_support::runInChild([&] {
    WatchingSystem s;
    s.moduleFileName = platform::utf8ToUtf16(f.game + "/velmorrow");
    s.documentsFolder = platform::utf8ToUtf16(f.documents);
    if (run.system) run.system(s);
    s.install();
    WatchingWindows windows;
    windows.system = &s;
    windows.exitAction = run.exitAction;
    windows.setEventScript("1 close\n1 key Escape down\n");
    if (run.windows) run.windows(windows);
    windows.install();
    core::ExitAction = run.exitAction;
    const int code = app::winMain(nullptr, nullptr, run.commandLine, 1);
    printState("AFTER", s);
    std::fputs(boxes(s).c_str(), stderr);
    std::fprintf(stderr, "opened=%zu\n", s.shellOpens.size());
    return code;
  });
}

}  // namespace

TEST(StartUpFailures, EachEndsWithItsTextAndExitCodeMinusOneWithoutShuttingDown) {
  struct Case {
    const char* name;
    std::function<void(Folders&)> damage;
    EntryRun run;
    std::vector<std::string> boxes;  // in order, each a prefix of its box's text
    const char* stillUp;             // what was made before the step and is not shut down
  } cases[] = {
      {"14: the log file cannot be made",
       [](Folders& f) { std::filesystem::create_directories(f.userFolder() + "system0.txt"); },
       {},
       {"Failed to open log file 'system0'", "Log system initialization failed"},
       "client=0 renderer=0 log=0 database=0 config=0 files=1 com=1"},
      {"15: a required archive is missing",
       [](Folders& f) {
         testing_support::writeWholeFile(f.game + "/config/game.cfg", "PerfInitialized=2\narchiveMustExist=1\n");
       },
       {},
       {"Error - missing required file.  Directory '", "Game file system initialization failed"},
       "client=0 renderer=0 log=1 database=0 config=0 files=1 com=1"},
      {"18: no window can be made",
       nullptr,
       {nullptr, [](HeadlessWindowLayer& w) { w.failCreate = true; }, ""},
       {"Create window failed"},
       "client=0 renderer=0 log=1 database=0 config=1 files=1 com=1"},
      {"20: the graphics library is missing",
       nullptr,
       {[](HeadlessSystem& s) { s.answers().modules[u"d3d9.dll"].present = false; }, nullptr, ""},
       {"Error - Can't load d3d9.dll.  DirectX 9 is not installed", "Initialize renderer failed"},
       "client=0 renderer=1 log=1 database=0 config=1 files=1 com=1"},
      {"28: the console script is missing",
       [](Folders& f) { std::filesystem::remove(f.game + "/config/game.con"); },
       {},
       {"Error - Unable to open game console file 'game.con'",
        "Initializing console system failed due to missing files\nWas this installed correctly?  Does the config\\ "
        "directory exist?"},
       "client=1 renderer=1 log=1 database=1 config=1 files=1 com=1"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    if (c.damage) c.damage(f);
    c.run.exitAction = 0;  // a link the exit action would open
    const ChildResult r = runEntry(f, c.run);
    EXPECT_EQ(r.exitCode, kFailed) << r.errorOutput;
    size_t at = 0;
    for (const std::string& box : c.boxes) {
      const size_t found = r.errorOutput.find("BOX[Velmorrow|48|1]" + box, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << box << "\n" << r.errorOutput;
      at = found;
    }
    EXPECT_NE(r.errorOutput.find(std::string("AFTER: ") + c.stillUp + "\n"), std::string::npos) << r.errorOutput;
    EXPECT_NE(r.errorOutput.find("opened=0\n"), std::string::npos) << "no exit action\n" << r.errorOutput;
    EXPECT_EQ(r.errorOutput.find("Shutting down"), std::string::npos) << r.errorOutput;
    EXPECT_EQ(f.logText().find("Shutting down"), std::string::npos);
    if (c.boxes.size() > 0 && std::string(c.name).rfind("14", 0) != 0) {
      // From the log on, the failure text is logged as well.
      EXPECT_NE(f.logText().find(c.boxes.back()), std::string::npos) << f.logText();
    }
  }
}

namespace {
int setupResult = 0;
int fakeDirectXSetup(void*, const char16_t*, uint32_t) { return setupResult; }
}  // namespace

TEST(StartUpFailures, EveryDirectXSetUpResultHasItsOutcome) {
  const std::string failed = "Error - DirectX Setup could not be completed.\n";
  struct Case {
    int result;
    std::string text;  // of the box after the set-up; empty: none
    int answer = platform::IDOK;
  } cases[] = {
      {0, ""},
      {1, "Setup was successfully completed.  Please restart your computer before attempting to run the game"},
      {-1, failed + "Microsoft DirectX does not support the Microsoft Windows version on the system"},
      {-2, failed + "One of the required source files could not be found. "},
      {-5, failed + "A file's version could not be verified or was incorrect. "},
      {-6, failed + "The setup program ran out of disk space during installation"},
      {-7, failed + "A required .inf file could not be found"},
      {-8, failed + "The setup program could not find the working directory"},
      {-9, failed + "An internal error occurred"},
      {-11, failed + "The operating system is unknown"},
      {-15, failed + "The current user does not have administrative privileges. On Windows 2000 systems, the user "
                     "may need administrative privileges for some setup operations"},
      {-16, failed + "The processor type is unsupported. DirectX supports only Pentium or K6-compatible or higher "
                     "processors"},
      {-19, failed + "The cabinet (.cab) file failed to load"},
      {-20, failed + "The cabinet (.cab) file was in use"},
      {-21, failed + "The cabinet (.cab) file is not signed", platform::IDCANCEL},
      {-3, ""},  // any other: the box with an empty text
      {2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    Folders f;
    setupResult = c.result;
    EntryRun run;
    run.system = [&](HeadlessSystem& s) {
      s.answers().windowsFiles.clear();  // no d3dx9_28.dll
      s.boxAnswers = {platform::IDOK, c.answer};
      auto& m = s.answers().modules[u"dsetup.dll"];
      m.present = true;
      m.exports["DirectXSetupW"] = reinterpret_cast<void*>(&fakeDirectXSetup);
    };
    const ChildResult r = runEntry(f, run);
    const size_t question = r.errorOutput.find("BOX[Velmorrow|49|1]This application requires the December 2005");
    ASSERT_NE(question, std::string::npos) << r.errorOutput;
    if (c.result == 0) {
      EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
      EXPECT_NE(f.logText().find("Shutting down"), std::string::npos) << "start-up went on";
      continue;
    }
    EXPECT_EQ(r.exitCode, kFailed) << r.errorOutput;
    const std::string box = "BOX[Velmorrow|49|" + std::to_string(c.answer) + "]" + c.text + "\n";
    EXPECT_NE(r.errorOutput.find(box, question + 1), std::string::npos) << box << "\n" << r.errorOutput;
    EXPECT_EQ(r.errorOutput.find("Velmorrow startup"), std::string::npos) << r.errorOutput;
  }
}

TEST(StartUp, TheFirstGamesPlayerIsTheWarriorNamedNoplayer) {
  Folders f;
  const ChildResult r = runEntry(f, {});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("player: class=136 name=noplayer\n"), std::string::npos) << r.errorOutput;
}

// The pairs of shutdown steps where the later one relies on the earlier:
// the log is still open for "Shutting down"; COM goes only after the game
// client, the renderer, the log, the database, the configuration's texts and
// the file system are gone; the exit action comes last of all.
TEST(Shutdown, StepsThatRelyOnOthersComeAfterThem) {
  Folders f;
  EntryRun run;
  run.exitAction = 0;
  const ChildResult r = runEntry(f, run);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string up = "client=1 renderer=1 log=1 database=1 config=1 files=1 com=1";
  const std::string moments[] = {
      "window closed: " + up,
      "COM uninitialised: client=0 renderer=0 log=0 database=0 config=0 files=0 com=0",
      "exit action: client=0 renderer=0 log=0 database=0 config=0 files=0 com=0",
  };
  size_t at = 0;
  for (const std::string& moment : moments) {
    const size_t found = r.errorOutput.find(moment + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << moment << "\n" << r.errorOutput;
    at = found;
  }
  EXPECT_NE(r.errorOutput.find("opened=1\n"), std::string::npos) << r.errorOutput;
  const std::string log = f.logText();
  EXPECT_NE(log.find("Shutting down\n"), std::string::npos) << log;
}

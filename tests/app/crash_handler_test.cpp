// The crash handler, in child processes that crash on purpose: how each ends,
// what crash.mdmp holds, what tools/crashdump names from it, and the text the
// next start shows once.
#include "app/crash_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/console_command_table.h"
#include "core/console.h"
#include "platform/dbghelp/crash_dump_file.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

namespace dbg = platform::dbghelp;

namespace {

// The test binary plays both sides. crash() starts it again with this variable set to
// "mode:folder" and a filter for CrashesAsTold, the child dies there, and the parent then checks
// the ending signal, the stderr text and the dump left in the folder.
constexpr char kChildVariable[] = "CRASH_TEST_CHILD";

// Kept out of line so that it has a stack frame and a name of its own, which the tool's output is
// searched for. Address 16 is also the fault address expected in the dump.
__attribute__((noinline)) void crashInANamedFunction() {
  // An address the compiler cannot see through.
  static volatile uintptr_t where = 16;
  // Volatile, so the store is carried out although nothing reads its result.
  volatile int* bad = reinterpret_cast<volatile int*>(where);
  *bad = 1;
  asm volatile("" ::: "memory");
}

// Serves both to start the child and to find the program in the dump's module list. Empty if the
// link cannot be read.
std::string selfPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminator, so the string is built from the returned length.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The tool's error output is merged into the result, so a failed check can print it. If the tool
// cannot be started the result is empty and the searches in it fail.
std::string runTool(const std::string& dump) {
  std::string out;
  FILE* p = popen((std::string(CRASHDUMP_PROGRAM) + " '" + dump + "' 2>&1").c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The crashing side: "mode:folder" in the environment. A test binary run
// without it skips this case.
TEST(CrashChild, CrashesAsTold) {
  const char* order = std::getenv(kChildVariable);
  if (!order) GTEST_SKIP() << "runs only as the child of the crash tests";
  const std::string text = order;
  // Split at the first colon: "segv:/tmp/x" gives mode "segv" and folder "/tmp/x". Later colons
  // stay in the folder.
  const std::string mode = text.substr(0, text.find(':')), folder = text.substr(text.find(':') + 1);
  static platform::HeadlessSystem system;  // outlives the crash
  // Places the program in the run's folder, where crash() may have written config/install.cfg.
  system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
  system.install();
  const std::string dump = mode == "nopath"    ? ""
                           : mode == "badpath" ? folder + "/missing/crash.mdmp"
                                               : folder + "/crash.mdmp";
  const std::u16string wide = platform::utf8ToUtf16(dump);
  std::copy(wide.begin(), wide.end(), app::gCrashDumpPath);
  // The copy brings no terminator along. For "nopath" nothing is copied and this zero alone makes
  // the path empty.
  app::gCrashDumpPath[wide.size()] = 0;
  app::installCrashHandler();
  if (mode == "console") {
    // The line below can only find the crash command once the table is installed.
    app::installConsoleCommands();
    core::executeConsoleLine(u"crash", nullptr, 0);
  }
  // If one of these signals did not end the process, control would reach the bad store at the end
  // and the parent would see SIGSEGV instead of the signal it expects.
  if (mode == "abort") std::abort();
  if (mode == "fpe") std::raise(SIGFPE);
  if (mode == "bus") std::raise(SIGBUS);
  if (mode == "ill") std::raise(SIGILL);
  if (mode == "threads") {
    // A spin barrier: each thread counts itself in and waits for the other, so the two faults fall
    // as close together as possible.
    std::atomic<int> ready{0};
    auto fault = [&] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      crashInANamedFunction();
    };
    std::thread a(fault), b(fault);
    a.join();
    b.join();
  }
  // The fault for "segv", "nopath" and "badpath", which have no branch of their own above.
  crashInANamedFunction();
  FAIL() << "still running";
}

struct CrashRun {
  std::string folder;
  testing_support::ChildResult result;
  std::string dumpPath() const { return folder + "/crash.mdmp"; }
};

// Runs one child to its end and returns its result with the folder it wrote to. An empty
// supportAddress leaves install.cfg unwritten, which is how the text without an address is tested.
CrashRun crash(const std::string& mode, const std::string& supportAddress = "help@velmorrow.example") {
  CrashRun run;
  run.folder = testing_support::makeTempFolder("crash");
  if (!supportAddress.empty()) {
    testing_support::writeWholeFile(run.folder + "/config/install.cfg", "SupportAddress=" + supportAddress + "\n");
  }
  // The sanitizer's own handlers would take these signals first.
  const std::string sanitizer =
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0";
  // The filter keeps the child to the single crashing case, so it does not start children itself.
  run.result = testing_support::runProgram(selfPath(), {"--gtest_filter=CrashChild.CrashesAsTold"},
                                           {std::string(kChildVariable) + "=" + mode + ":" + run.folder, sanitizer});
  return run;
}

struct CrashHandler : ::testing::Test {
  std::vector<std::string> folders;
  // The folder is noted before the caller checks anything, so TearDown removes it even when an
  // ASSERT leaves the test early. A test may call this several times.
  CrashRun crashed(const std::string& mode, const std::string& address = "help@velmorrow.example") {
    CrashRun run = crash(mode, address);
    folders.push_back(run.folder);
    return run;
  }
  void TearDown() override {
    for (const auto& f : folders) testing_support::removeFolder(f);
  }
};

TEST_F(CrashHandler, TheConsolesCrashCommandFaultsIntoTheHandler) {
  const CrashRun run = crashed("console");
  EXPECT_EQ(run.result.signal, SIGSEGV) << run.result.errorOutput;
  const auto dump = dbg::readCrashDump(run.dumpPath());
  ASSERT_TRUE(dump) << run.result.errorOutput;
  EXPECT_EQ(dump->signal, SIGSEGV);
}

TEST_F(CrashHandler, FaultInANamedFunctionLeavesADumpTheToolNames) {
  const CrashRun run = crashed("segv");
  EXPECT_EQ(run.result.signal, SIGSEGV) << run.result.errorOutput;
  const auto dump = dbg::readCrashDump(run.dumpPath());
  ASSERT_TRUE(dump) << run.result.errorOutput;
  EXPECT_EQ(dump->signal, SIGSEGV);
  // SEGV_MAPERR means nothing is mapped at the address, as opposed to a mapping that forbids the
  // access.
  EXPECT_EQ(dump->code, SEGV_MAPERR);
  EXPECT_EQ(dump->faultAddress, 16u);
#if defined(__x86_64__)
  ASSERT_EQ(dump->registers.size(), 23u);
  // In Linux's x86-64 register list, entry 16 of the 23 is RIP.
  EXPECT_EQ(dump->registers[16], dump->frames.at(0)) << "the faulting frame is the instruction pointer itself";
#endif
  ASSERT_GE(dump->frames.size(), 3u);
  bool selfListed = false;
  for (const auto& m : dump->modules) {
    if (m.path == selfPath()) {
      selfListed = true;
      // A module covers base up to but not including end.
      EXPECT_GE(dump->frames[0], m.base);
      EXPECT_LT(dump->frames[0], m.end);
    }
  }
  EXPECT_TRUE(selfListed) << "the module map lists the crashed program";
  // Inside the handler frames carry their module only.
  EXPECT_NE(dump->stackText.find("app_tests: <unknown symbol>\n"), std::string::npos) << dump->stackText;
  EXPECT_NE(run.result.errorOutput.find(dump->stackText), std::string::npos) << "the stack also went to stderr";

  // The message the next start shows went to stderr and into the dump.
  EXPECT_NE(dump->message.find("send the file crash.mdmp to help@velmorrow.example"), std::string::npos)
      << dump->message;
  EXPECT_NE(dump->message.find(run.folder), std::string::npos);
  EXPECT_NE(run.result.errorOutput.find(dump->message), std::string::npos);

  const std::string printed = runTool(run.dumpPath());
  // Code 1 is SEGV_MAPERR and 0x10 is the address 16 checked above.
  EXPECT_NE(printed.find("signal 11 (SIGSEGV), code 1, fault address 0x0000000000000010"), std::string::npos)
      << printed;
  const size_t first = printed.find("  #0 ");
  ASSERT_NE(first, std::string::npos) << printed;
  // Cuts out the line of frame 0 alone, so the function and the source file must both be named for
  // that frame and not somewhere further down the stack.
  const std::string firstLine = printed.substr(first, printed.find('\n', first) - first);
  EXPECT_NE(firstLine.find("crashInANamedFunction()"), std::string::npos) << printed;
  EXPECT_NE(firstLine.find("crash_handler_test.cpp, Line "), std::string::npos) << printed;
  // The caller's frame, under the class name gtest builds from suite and case.
  EXPECT_NE(printed.find("CrashChild_CrashesAsTold_Test::TestBody()"), std::string::npos) << printed;
}

TEST_F(CrashHandler, EveryFatalSignalEndsTheProcessByItselfAfterTheDump) {
  for (const auto& [mode, signal] : std::vector<std::pair<std::string, int>>{
           {"abort", SIGABRT}, {"fpe", SIGFPE}, {"bus", SIGBUS}, {"ill", SIGILL}}) {
    SCOPED_TRACE(mode);
    const CrashRun run = crashed(mode);
    // The process must die by the signal itself, not by an exit code, so whoever started it still
    // sees the true cause.
    EXPECT_EQ(run.result.signal, signal) << run.result.errorOutput;
    const auto dump = dbg::readCrashDump(run.dumpPath());
    ASSERT_TRUE(dump) << run.result.errorOutput;
    EXPECT_EQ(dump->signal, signal);
    EXPECT_FALSE(dump->frames.empty());
  }
}

TEST_F(CrashHandler, TwoThreadsFaultingMakeOneDump) {
  const CrashRun run = crashed("threads");
  EXPECT_EQ(run.result.signal, SIGSEGV) << run.result.errorOutput;
  const auto dump = dbg::readCrashDump(run.dumpPath());
  ASSERT_TRUE(dump) << "one whole dump";
  // Exactly one: the second thread's fault must not print the message again.
  EXPECT_EQ(occurrences(run.result.errorOutput, "has stopped because of an error"), 1u) << run.result.errorOutput;
}

TEST_F(CrashHandler, DumpPathProblems) {
  // No path: no file anywhere, the stack still on stderr.
  CrashRun run = crashed("nopath");
  EXPECT_EQ(run.result.signal, SIGSEGV);
  EXPECT_NE(run.result.errorOutput.find("app_tests: <unknown symbol>"), std::string::npos) << run.result.errorOutput;
  // Without a path no write is even tried, so neither its success nor its failure is told.
  EXPECT_EQ(run.result.errorOutput.find("Writing exception"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(run.dumpPath()));
  // On Linux this is a plain file name in the working directory, not a drive path.
  EXPECT_FALSE(std::filesystem::exists("c:\\crash.mdmp"));
  EXPECT_FALSE(std::filesystem::exists("/crash.mdmp"));

  // A folder that does not exist: the failure is told, the process still ends by its signal.
  run = crashed("badpath");
  EXPECT_EQ(run.result.signal, SIGSEGV);
  EXPECT_NE(run.result.errorOutput.find("Writing exception: Failed to create minidump crash file\n"), std::string::npos)
      << run.result.errorOutput;
  // The text sends the user to crash.mdmp, so it is left out when that file could not be made.
  EXPECT_EQ(run.result.errorOutput.find("has stopped because of an error"), std::string::npos);
}

TEST_F(CrashHandler, NextStartShowsTheTextOnce) {
  // The empty address means no install.cfg in the folder.
  const CrashRun run = crashed("segv", "");
  const auto dump = dbg::readCrashDump(run.dumpPath());
  ASSERT_TRUE(dump) << run.result.errorOutput;
  EXPECT_EQ(dump->message.find("send"), std::string::npos) << "no support address, no such sentence";

  platform::HeadlessSystem system;
  // From here on message boxes land in system.boxes instead of on a screen.
  system.install();
  const std::u16string path = platform::utf8ToUtf16(run.dumpPath());
  app::showPreviousCrashReport(path.c_str());
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(platform::utf16ToUtf8(system.boxes[0].text), dump->message);
  EXPECT_EQ(platform::utf16ToUtf8(system.boxes[0].caption), "Velmorrow");
  EXPECT_EQ(system.boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);

  // Anything else at that path (an old or cut file) shows nothing.
  testing_support::writeWholeFile(run.dumpPath(), testing_support::readWholeFile(run.dumpPath()).substr(0, 60));
  app::showPreviousCrashReport(path.c_str());
  EXPECT_EQ(system.boxes.size(), 1u);
}

TEST(CrashReportText, NamesTheAddressOnlyWhenThereIsOne) {
  // Calls the text builder directly, without a crash, so that both forms can be compared from the
  // same folder.
  const std::string with = platform::utf16ToUtf8(app::crashReportText(u"/home/a/Documents/Velmorrow", u"x@y.example"));
  EXPECT_NE(with.find("Please send the file crash.mdmp to x@y.example"), std::string::npos) << with;
  EXPECT_NE(with.find("/home/a/Documents/Velmorrow"), std::string::npos);
  EXPECT_NE(with.find("Version 0.1.1.0"), std::string::npos);
  const std::string without = platform::utf16ToUtf8(app::crashReportText(u"/home/a/Documents/Velmorrow", u""));
  EXPECT_EQ(without.find("send"), std::string::npos) << without;
  EXPECT_NE(without.find("crash.mdmp in the folder /home/a/Documents/Velmorrow"), std::string::npos) << without;
}

}  // namespace

// Stack dumps: frame lines over a fake symbol source, the bounds of the
// formatted text, the walk's skip, limit and frame cap on a real stack, and
// names from libdw for this process.
#include "app/stack_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dbghelp/symbol_handler.h"
#include "platform/system/utf8.h"

namespace dbg = platform::dbghelp;

namespace {

// Modules and symbols by range; source lines only at the exact address
// where a line starts, so that the step back shows.
class FakeSymbols : public dbg::SymbolSource {
 public:
  struct Range {
    uint64_t start, end;
    std::string name;
  };
  std::vector<Range> modules, symbols;
  std::map<uint64_t, std::pair<std::string, uint32_t>> lines;

  bool moduleInfo(uint64_t a, dbg::ModuleInfo* out) override {
    for (const Range& r : modules) {
      if (a >= r.start && a < r.end) {
        out->base = r.start;
        std::strncpy(out->imageName, r.name.c_str(), sizeof out->imageName - 1);
        return true;
      }
    }
    return false;
  }
  bool symbolFromAddress(uint64_t a, uint64_t* displacement, dbg::SymbolInfo* out) override {
    for (const Range& r : symbols) {
      if (a >= r.start && a < r.end) {
        out->address = r.start;
        std::strncpy(out->name, r.name.c_str(), sizeof out->name - 1);
        *displacement = a - r.start;
        return true;
      }
    }
    return false;
  }
  bool lineFromAddress(uint64_t a, uint32_t* displacement, dbg::LineInfo* out) override {
    const auto it = lines.find(a);
    if (it == lines.end()) return false;
    std::strncpy(out->fileName, it->second.first.c_str(), sizeof out->fileName - 1);
    out->lineNumber = it->second.second;
    out->address = a;
    *displacement = 0;
    return true;
  }
};

struct StackDump : ::testing::Test {
  FakeSymbols fake;
  void SetUp() override {
    fake.modules = {{0x1000, 0x2000, "/usr/lib/libfake.so"}, {0x5000, 0x6000, "C:\\Games\\velmorrow.exe"}};
    fake.symbols = {{0x1100, 0x1180, "drawRoom"}, {0x1400, 0x1600, "bigFunction"}, {0x5000, 0x5100, "main"}};
    fake.lines = {{0x1100, {"room.cpp", 12}},
                  {0x1400, {"big.cpp", 7}},
                  {0x5000, {"main.cpp", 3}},
                  {0x1500 - 99, {"big.cpp", 30}}};
    dbg::setSymbolSource(&fake);
    app::setSymbolOptions();  // source lines are looked up only with the option set
  }
  void TearDown() override { dbg::setSymbolSource(nullptr); }

  static std::string frame(uint64_t address, int indent = 0) {
    char16_t line[app::kStackLineSize];
    const size_t n = app::formatStackFrame(address, indent, line);
    const std::string text = platform::utf16ToUtf8(line);
    EXPECT_EQ(n, text.size());
    return text;
  }
};

TEST_F(StackDump, FrameLinesNameModuleSymbolAndLine) {
  struct Case {
    uint64_t address;
    int indent;
    const char* line;
  } cases[] = {
      {0x1100, 0, "0x0000000000001100 libfake.so: drawRoom -- room.cpp, Line 12\r\n"},
      // No line starts at the address: the line 40 bytes back.
      {0x1128, 0, "0x0000000000001128 libfake.so: drawRoom + 40 bytes -- room.cpp, Line 12 + 40 bytes\r\n"},
      {0x1500, 0, "0x0000000000001500 libfake.so: bigFunction + 256 bytes -- big.cpp, Line 30 + 99 bytes\r\n"},
      // 100 bytes past the nearest line: no line at all.
      {0x1400 + 100, 0, "0x0000000000001464 libfake.so: bigFunction + 100 bytes\r\n"},
      {0x1200, 0, "0x0000000000001200 libfake.so: <unknown symbol>\r\n"},
      {0x5000, 2, "  0x0000000000005000 velmorrow.exe: main -- main.cpp, Line 3\r\n"},
      {0x7FFFDEADBEEF0000, 0, "0x7FFFDEADBEEF0000 <unknown module>: <unknown symbol>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(frame(c.address, c.indent), c.line);
  }
}

TEST_F(StackDump, LineSearchStepsBackAtMost99Bytes) {
  dbg::LineInfo line;
  uint32_t displacement = 7;
  ASSERT_TRUE(app::lineOfAddress(0x1100 + 99, &displacement, &line));
  EXPECT_EQ(displacement, 99u);
  EXPECT_EQ(line.lineNumber, 12u);
  EXPECT_FALSE(app::lineOfAddress(0x1100 + 100, &displacement, &line));
}

TEST_F(StackDump, TextStopsBeforeALineThatDoesNotFitAndEndsInCrLf) {
  const uint64_t frames[] = {0x1100, 0x5000, 0x1128};
  const std::string first = frame(0x1100), second = frame(0x5000), third = frame(0x1128);
  char16_t text[512];

  app::formatStack(frames, sizeof frames, text, 512, 0);
  EXPECT_EQ(platform::utf16ToUtf8(text), first + second + third + "\r\n");

  // Room for the first line and part of the second: the second is left out.
  const size_t capacity = first.size() + second.size();
  app::formatStack(frames, sizeof frames, text, capacity, 0);
  EXPECT_EQ(platform::utf16ToUtf8(text), first + "\r\n");

  // Less than three units left after the first line: CR LF end the text
  // inside the capacity.
  const size_t tight = first.size() + 2;
  std::fill(std::begin(text), std::end(text), u'#');
  app::formatStack(frames, sizeof frames, text, tight, 0);
  const std::string cut = platform::utf16ToUtf8(text);
  EXPECT_EQ(cut.size(), tight - 1);
  EXPECT_EQ(cut.substr(cut.size() - 2), "\r\n");
  EXPECT_EQ(text[tight], u'#') << "nothing written past the capacity";

  text[0] = u'x';
  text[1] = 0;
  app::formatStack(frames, sizeof frames, text, 3, 0);  // below four units: nothing
  EXPECT_EQ(platform::utf16ToUtf8(text), "x");
  app::formatStack(nullptr, 8, text, 512, 0);
  EXPECT_EQ(platform::utf16ToUtf8(text), "x");
}

// A real stack of 600 nested calls, walked from its innermost frame.
struct Walk {
  std::vector<uint64_t> all, window;
  uint32_t allBytes = 0, windowBytes = 0;
};

__attribute__((noinline)) int nest(int depth, Walk& walk) {
  if (depth == 0) {
    const uint64_t* frames = app::walkStack(&walk.allBytes, 0, nullptr, 0);
    if (frames) walk.all.assign(frames, frames + walk.allBytes / 8);
    frames = app::walkStack(&walk.windowBytes, 2, nullptr, 5);
    if (frames) walk.window.assign(frames, frames + walk.windowBytes / 8);
    return 0;
  }
  const int r = nest(depth - 1, walk);
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
  return r + 1;
}

TEST(StackWalk, StopsAt512FramesAndAppliesSkipAndLimit) {
  Walk walk;
  ASSERT_EQ(nest(600, walk), 600);
  EXPECT_EQ(walk.allBytes, 512u * 8) << "eight bytes an address";
  ASSERT_EQ(walk.all.size(), 512u);
  // Skip 2, limit 5: frames 2, 3 and 4 of the same stack (the recursion's).
  ASSERT_EQ(walk.window.size(), 3u);
  EXPECT_EQ(walk.windowBytes, 24u);
  EXPECT_EQ(walk.window[0], walk.all[2]);
  EXPECT_EQ(walk.window[2], walk.all[4]);
  EXPECT_EQ(walk.all[10], walk.all[11]) << "the same call site at each level";
}

__attribute__((noinline)) std::string dumpFromANamedFunction() {
  char16_t text[4096];
  app::dumpStack(text, 4096, 0, 1, nullptr, 0);
  asm volatile("" ::: "memory");
  return platform::utf16ToUtf8(text);
}

TEST(StackWalk, ThisProcessIsNamedByLibdw) {
  const std::string text = dumpFromANamedFunction();
  EXPECT_NE(text.find(" 0x"), std::string::npos) << text;
  EXPECT_NE(text.find("app_tests: (anonymous namespace)::dumpFromANamedFunction() + "), std::string::npos) << text;
  EXPECT_NE(text.find("stack_dump_test.cpp, Line "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

}  // namespace

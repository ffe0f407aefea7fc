// The event script's limits: the numbers each kind of line takes, at the
// edge and one past it.
#include "platform/window/event_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The events of one script line; none when the line was refused.
std::vector<ScriptEvent> played(const std::string& line) {
  EventScript script;
  testing::internal::CaptureStderr();
  script.parse(line);
  const std::string errors = testing::internal::GetCapturedStderr();
  std::vector<ScriptEvent> events = script.take(UINT32_MAX);
  EXPECT_EQ(events.empty(), errors.find("line 1 skipped") != std::string::npos) << line << ": " << errors;
  return events;
}

}  // namespace

TEST(EventScript, NumbersAreTakenUpToTheirLimitsAndRefusedPastThem) {
  struct Case {
    const char* line;
    bool accepted;
  } cases[] = {
      // A wheel turns at most 100 notches either way in one line.
      {"1 wheel 100", true},
      {"1 wheel -100", true},
      {"1 wheel 101", false},
      {"1 wheel -101", false},
      {"1 wheel 2147483648", false},
      {"1 wheel 0", true},
      // Client coordinates travel in 16 signed bits.
      {"1 move -32768 32767", true},
      {"1 move -32769 0", false},
      {"1 move 0 32768", false},
      {"1 mouse 32767 -32768 left up", true},
      {"1 mouse 32768 0 left up", false},
      {"1 mouse 0 -32769 right down", false},
      // Frames count in 32 bits, from 0.
      {"0 close", true},
      {"4294967295 close", true},
      {"4294967296 close", false},
      {"-1 close", false},
      // Character codes name Unicode scalar values.
      {"1 char 1114111", true},
      {"1 char 1114112", false},
      {"1 char 55295", true},
      {"1 char 55296", false},
      {"1 char 57343", false},
      {"1 char 57344", true},
      // One sign at most, and nothing after the digits.
      {"1 wheel +5", true},
      {"1 wheel +-5", false},
      {"1 move 3x 4", false},
      {"1 wheel", false},
      {"1 wheel 1 2", false},
      {"1 screen 23", true},
      {"1 screen -1", false},
      {"1 screen 256", false},
      {"1 screen", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(played(c.line).size(), c.accepted ? 1u : 0u) << c.line;
  }
}

TEST(EventScript, AcceptedNumbersArriveUnchanged) {
  auto one = [](const std::string& line) {
    const std::vector<ScriptEvent> e = played(line);
    EXPECT_EQ(e.size(), 1u) << line;
    return e.empty() ? ScriptEvent{} : e.front();
  };
  EXPECT_EQ(one("1 wheel -100").delta, -100);
  EXPECT_EQ(one("1 wheel +7").delta, 7);
  const ScriptEvent shop = one("3 screen 23");
  EXPECT_EQ(shop.kind, ScriptEvent::Kind::Screen);
  EXPECT_EQ(shop.screen, 23);
  const ScriptEvent m = one("9 mouse 32767 -32768 x2 double");
  EXPECT_EQ(m.frame, 9u);
  EXPECT_EQ(m.x, 32767);
  EXPECT_EQ(m.y, -32768);
  EXPECT_EQ(m.button, 4);
  EXPECT_TRUE(m.doubleClick);
  EXPECT_EQ(one("4294967295 close").frame, 4294967295u);
  EXPECT_EQ(one("1 char 1114111").text, u"\xDBFF\xDFFF");
  EXPECT_EQ(one("1 char 57344").text, u"\uE000");
  EXPECT_EQ(one("1 char \xF4\x8F\xBF\xBF").text, u"\xDBFF\xDFFF");  // the character itself
}

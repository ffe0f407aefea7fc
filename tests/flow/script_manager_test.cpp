// The interpreter: builtins and their effects, conditions, flags, waits and
// their resumption, and streams that end early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/script_manager.h"
#include "support/script_world.h"

namespace {

using flow_testing::ScriptTest;
using Lines = std::vector<std::string>;

// Runs hand-written token streams through runScript, two hex digits to a byte. Tokens and string
// lengths are two bytes, low byte first, so "0c00" is token 12 (givexp) and "01006100" is a string
// of one character, "a". "ffff" ends a stream.
class ScriptInterpreter : public ScriptTest {
 protected:
  // Runs a stream given in hex; the result and flags.
  int32_t run(const std::string& hex) {
    stream_ = bytes(hex);
    // flags_ goes in with what the previous run left and comes back with this run's outcome, so a
    // test reads it right after the call.
    return flow::gScriptManager().runScript(flow::kNoQuest, -1, -1, stream_.data(),
                                            static_cast<uint32_t>(stream_.size()), flags_);
  }
  std::vector<uint8_t> stream_;
  flow::ScriptRunFlags flags_;
};

TEST_F(ScriptInterpreter, AStreamOfOnlyTheEndGivesZeroAndNoFlag) {
  // The flags start out set, so the zeros below show that the run clears them itself.
  flags_.retire = flags_.returned = flags_.wait = 1;
  EXPECT_EQ(run("ffff"), 0);
  EXPECT_EQ(flags_.retire + flags_.returned + flags_.wait, 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScriptInterpreter, BuiltinsActOnThePlayerAndShowTheirTexts) {
  // givexp(0) giveGold(12) giveMasteryPoints(2) giveTalentPoints(3) rejuvenate() giveunit(#260)
  EXPECT_EQ(run("0c0000000000"
                "0f000c000000"
                "0d0002000000"
                "0e0003000000"
                "1100"
                "10000401"
                "ffff"),
            0);
  // givexp(0) is still sent and announced: a zero amount is not skipped. The amounts take four
  // bytes, but giveunit's type takes two: "0401" is 0x0104 = 260. Unit 7 is the player of the
  // recording world.
  EXPECT_EQ(log_, (Lines{"message 70 unit=7 points=0", "text \"You recieve 0 experience points\"", "gold +12",
                         "text \"You recieve 12 gold\"", "mastery +2", "talent +3", "rejuvenate",
                         "text \"You feel rejuvenated!\"", "giveunit type=260 holder=7"}));
}

TEST_F(ScriptInterpreter, RetireGoesOnAndReturnStops) {
  EXPECT_EQ(run("2b00"
                "0c0001000000"
                "2a00"
                "0c0002000000"
                "ffff"),
            0);
  EXPECT_EQ(flags_.retire, 1);
  EXPECT_EQ(flags_.returned, 1);
  EXPECT_EQ(log_.front(), "message 70 unit=7 points=1");
  // The two lines are the message and the text of givexp(1). Had the stream run on past the
  // return, givexp(2) would have made them four.
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(ScriptInterpreter, AWaitStopsTheStreamAndLeavesARecord) {
  EXPECT_EQ(run("1900"
                "01006100"
                "0c0001000000"
                "ffff"),
            0);
  EXPECT_EQ(flags_.wait, 1);
  EXPECT_EQ(log_, (Lines{"play \"a\" volume=1.0"}));
  ASSERT_EQ(flow::gScriptManager().waiting.size(), 1u);
  // Two bytes of token, two of length and two of text make 6, so the record points at the givexp
  // that has not run yet.
  EXPECT_EQ(flow::gScriptManager().waiting[0].resumePosition, 6u);
  EXPECT_EQ(flow::gScriptManager().waiting[0].soundHandle, 1);
  // showWithWait shows nothing and waits too.
  log_.clear();
  EXPECT_EQ(run("1700"
                "01006100"
                "0c0001000000"
                "ffff"),
            0);
  // A run begins with cleared flags, so this 1 comes from the second stream and is no leftover of
  // the first.
  EXPECT_EQ(flags_.wait, 1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScriptInterpreter, PlayChoose2PlaysTheFirstSoundBelowAHalfOnly) {
  // The draws sit on both sides of the limit: 0.4999 still takes the first sound, and 0.5 itself
  // already takes the second.
  const struct {
    float draw;
    const char* played;
  } cases[] = {{0.0f, "play \"a\" volume=1.0"},
               {0.4999f, "play \"a\" volume=1.0"},
               {0.5f, "play \"b\" volume=1.0"},
               {0.9f, "play \"b\" volume=1.0"}};
  for (const auto& c : cases) {
    log_.clear();
    world_.draw = c.draw;
    run("1a00"
        "01006100"
        "01006200"
        "ffff");
    // One line only: both names are read from the stream, but a single one is played.
    EXPECT_EQ(log_, (Lines{c.played})) << c.draw;
  }
}

TEST_F(ScriptInterpreter, ZoneCountsAndQuestTestsGiveTheirResults) {
  EXPECT_EQ(run("1d00"
                "07006e006f0077006800650072006500"
                "ffff"),
            -1);  // "nowhere"
  // The count of the zone comes back as the result of the whole run. Token 29 asks for the living,
  // 5 here, and token 28 below for the dead, 2.
  EXPECT_EQ(run("1d00"
                "04006b00650065007000"
                "ffff"),
            5);
  EXPECT_EQ(run("1c00"
                "04006b00650065007000"
                "ffff"),
            2);
  // No quest table: a quest builtin does nothing and gives 0.
  EXPECT_EQ(run("0400ffffffff"
                "ffff"),
            0);
  EXPECT_EQ(run("0700ffffffff"
                "ffff"),
            0);
  EXPECT_EQ(run("1400"
                "03000000"
                "ffff"),
            0);
  EXPECT_TRUE(log_.empty());
}

// Zero is also what an empty stream gives, so the result alone proves little. The empty log shows
// that a builtin with a cut operand did not act: "0c000500" holds two of givexp's four bytes, and
// no message 70 may go out. In the zone case the length 4 asks for 8 bytes while 6 are left, the
// end token included.
TEST_F(ScriptInterpreter, ACutOrUnknownStreamEndsTheRunWithZero) {
  const char* const cases[] = {
      "0c000500",  // givexp with half its operand
      "1300"
      "0500610062",  // a string longer than the stream
      "",            // nothing at all
      "0c",          // half a token
      "1d00"
      "04006b006500"
      "ffff",  // count past the end... ends inside the text
      "3000"
      "ffff",  // not a token
      "2700"
      "0000",  // an if with no condition
  };
  for (const char* hex : cases) {
    log_.clear();
    EXPECT_EQ(run(hex), 0) << hex;
    EXPECT_TRUE(log_.empty()) << hex;
  }
}

TEST_F(ScriptInterpreter, SetNotifyStateNeedsARunningUnitScript) {
  run("150003"
      "ffff");
  EXPECT_TRUE(log_.empty());
  // run() calls runScript directly and no unit script is under way, so the test names the unit by
  // hand.
  flow::gScriptManager().currentUnit = 9;
  run("150003"
      "ffff");
  // The manager is global, so the unit would outlive this run; -1 means that no unit script is
  // running.
  flow::gScriptManager().currentUnit = -1;
  EXPECT_EQ(log_, (Lines{"notify unit=9 state=3"}));
}

// An if: token 39, the body's length, the condition, then the body.
TEST_F(ScriptInterpreter, IfRunsItsBodyOnlyWhenItsConditionHolds) {
  const std::string body = "0c0003000000";  // givexp(3), 6 bytes
  const struct {
    // A condition closes with its own "ffff". Token 40 ("2800") brings a four-byte integer and
    // token 41 ("2900") a float, so "0000003f" is 0x3f000000 = 0.5. A value without a comparison
    // holds when it is not 0, negative ones included.
    const char* condition;
    bool holds;
  } cases[] = {
      {"280001000000ffff", true},   // 1
      {"280000000000ffff", false},  // 0
      {"29000000003fffff", true},   // 0.5
      {"290000000000ffff", false},  // 0.0
      {"1d00"
       "04006b00650065007000"
       "ffff",
       true},  // ZoneLiveMonsterCount("keep") = 5
      {"1d00"
       "010078"
       "00"
       "ffff",
       true},  // "x": -1 is not 0
      {"0700ffffffff"
       "ffff",
       false},  // no quest: 0
      {"2800050000002000"
       "280005000000ffff",
       true},  // 5 == 5
      {"2800050000002100"
       "280005000000ffff",
       false},  // 5 != 5
      {"2800040000002200"
       "280005000000ffff",
       true},  // 4 < 5
      {"2800050000002300"
       "280005000000ffff",
       true},  // 5 <= 5
      {"2800050000002400"
       "280005000000ffff",
       false},  // 5 > 5
      {"2800050000002500"
       "280006000000ffff",
       false},  // 5 >= 6
      {"2800010000002000"
       "29000000803fffff",
       true},  // 1 == 1.0
      {"290000000000"
       "2000"
       "290077cc2b32"
       "ffff",
       true},  // 0 == 1e-8: within the epsilon
      {"2900000080bf2200"
       "280000000000ffff",
       true},  // -1.0 < 0
      {"28000100000026"
       "00"
       "280001000000ffff",
       false},  // not a comparison
  };
  for (const auto& c : cases) {
    log_.clear();
    // "0600" is the length of the body alone; the condition stands between it and the body and is
    // not counted. A false condition must skip exactly those 6 bytes to land on givexp(4).
    run("2700"
        "0600" +
        std::string(c.condition) + body +
        "0c0004000000"
        "ffff");
    // givexp(4) shows up in both outcomes, which proves that reading goes on at the right byte
    // after a body that was run as well as after one that was skipped.
    const Lines expected = c.holds ? Lines{"message 70 unit=7 points=3", "text \"You recieve 3 experience points\"",
                                           "message 70 unit=7 points=4", "text \"You recieve 4 experience points\""}
                                   : Lines{"message 70 unit=7 points=4", "text \"You recieve 4 experience points\""};
    EXPECT_EQ(log_, expected) << c.condition;
  }
}

TEST_F(ScriptInterpreter, WaitsResumeEveryTwoSecondsOnceTheirSoundEnds) {
  // play("p") playWithWait("w") givexp(8)
  run("1800"
      "01007000"
      "1900"
      "01007700"
      "0c0008000000"
      "ffff");
  flow::ScriptManager& manager = flow::gScriptManager();
  // The run stopped at playWithWait, so givexp(8) is still ahead. "p" got handle 1 and "w" handle
  // 2, and they are kept in separate lists.
  ASSERT_EQ(manager.waiting.size(), 1u);
  ASSERT_EQ(manager.playSounds.size(), 1u);
  log_.clear();
  manager.advance(2.0f);  // both sounds still play
  EXPECT_TRUE(log_.empty());
  // Ends both sounds at once: soundEnded() is true for a handle that is not in this set.
  world_.playing.clear();
  // The check at 2.0 started a new interval, so 1.75 seconds are too few, although the sounds are
  // over. The next 0.25 completes the two seconds.
  manager.advance(1.75f);
  EXPECT_TRUE(log_.empty());
  manager.advance(0.25f);
  // A record of no unit script has nothing to run on; the sounds go.
  EXPECT_EQ(log_, (Lines{"release 2", "release 1"}));
  EXPECT_TRUE(manager.waiting.empty());
  EXPECT_TRUE(manager.playSounds.empty());
}

}  // namespace

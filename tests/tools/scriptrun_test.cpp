// scriptrun: calls and world files compiled, streams and unit scripts run
// with their builtins, effects and flags, waits resumed, scripts removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"

namespace {

// Drives the script tool from outside: a test writes commands as text, run() feeds them to a new
// process, and the printed trace is compared whole or searched for phrases. The whole-trace
// comparisons pin the order of calls and effects as well as their values. Loaded scripts, quests
// and the clock live in that process, so commands within one run() build on each other, while two
// runs share nothing but the files in folder_.
class ScriptrunTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("scriptrun"); }
  // gtest calls this after a failed assertion too, so the folder goes away even when a test body
  // returns early.
  void TearDown() override { testing_support::removeFolder(folder_); }

  // The tool with its commands on standard input and --scripts when asked.
  std::string run(const std::string& commands, bool ownScripts = false) {
    testing_support::writeWholeFile(folder_ + "/commands.txt", commands);
    // Single quotes keep spaces in the paths intact, so the paths themselves must hold no single
    // quote. VELMORROW_GAME_DIR has to be set, because getenv otherwise gives null, which cannot
    // be joined to a string.
    std::string command =
        std::string("exec '") + SCRIPTRUN_PROGRAM + "' --game '" + std::getenv("VELMORROW_GAME_DIR") + "' --seed 3 ";
    if (ownScripts) command += "--scripts '" + folder_ + "' ";
    command += "- < '" + folder_ + "/commands.txt' > '" + folder_ + "/out.txt'";
    const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder_});
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // method returns a string. Standard output went to out.txt, so only the error text is left to
    // explain a failure.
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    return testing_support::readWholeFile(folder_ + "/out.txt");
  }

  std::string folder_;
};

TEST_F(ScriptrunTest, CompilesCallsToTheirBytes) {
  // Numbers are little-endian: givexp(5) is the 16-bit code 0c00 followed by the 32-bit argument
  // 05000000. The state name questReward takes a single byte, 03. Names match in either case, but
  // the parentheses are required: return() compiles and return does not.
  EXPECT_EQ(run("compile givexp(5)\ncompile GIVEXP(5)\ncompile return()\ncompile return\n"
                "compile setNotifyState(questReward)\ncompile playChoose2(\"a\")\n"),
            "bytes=0c0005000000\nbytes=0c0005000000\nbytes=2a00\nfail\nbytes=150003\nfail\n");
}

TEST_F(ScriptrunTest, TheChestsPlayerScriptRewardsOnceAndItsWorldScriptCompiles) {
  // The first run ends with retire=1, so the second finds nothing left to do and prints only its
  // end line. That is what keeps the reward from being given twice.
  EXPECT_EQ(run("player chest.wld\nrun 1\nrun 1\nworld chestworld.wld\nremove\n"),
            "script 1 clauses=1\n"
            "clause 0 cond=default body=0c000a0000000f000500000011002b00ffff\n"
            "call givexp(10) -> 0\n"
            "message 70 unit=1 points=10\n"
            "text \"You recieve 10 experience points\"\n"
            "call giveGold(5) -> 0\n"
            "gold +5\n"
            "text \"You recieve 5 gold\"\n"
            "call rejuvenate() -> 0\n"
            "rejuvenate unit=1\n"
            "text \"You feel rejuvenated!\"\n"
            "end result=0 retire=1 return=0 wait=0\n"
            "end result=0 retire=0 return=0 wait=0\n"
            "script 2 clauses=1\n"
            "clause 0 cond=1d0004006b006500650070002000280000000000ffff "
            "body=18000f00630068006500730074005f0063007200650061006b002e007700610076002700"
            "03001c0004006b00650065007000240028000a000000ffff150003ffff\n"
            "scripts=0 scripted=0\n");
}

TEST_F(ScriptrunTest, AWaitBlocksUntilItsSoundEndsAndErrorsAreLines) {
  testing_support::writeWholeFile(folder_ + "/wait.wld",
                                  "default { playWithWait(\"bell\"); givexp(2); }\n"
                                  "if (ZoneLiveMonsterCount(\"nowhere\")) { oops(); }\n");
  // A wait stops its own clause only: the second clause's condition is still evaluated in the same
  // run. Running again while sound 1 plays calls nothing. Once the sound is released the body
  // resumes after the wait, at givexp(2), without playing the bell again. The last run starts
  // sound 2, which remove then has to release.
  EXPECT_EQ(run("player wait.wld\nrun 1\nrun 1\nadvance 2\nadvance 2\nrun 1\nworld missing.wld\nremove\n", true),
            "error Error parsing wait.wld file.  Invalid line 2\n"
            "error Error parsing wait.wld file.  Invalid line 2\n"
            "error Error parsing wait.wld file.  Invalid line 2\n"
            "script 1 clauses=2\n"
            "clause 0 cond=default body=19000400620065006c006c000c0002000000ffff\n"
            "clause 1 cond=1d0007006e006f0077006800650072006500ffff body=ffff\n"
            "call playWithWait(\"bell\") -> 0\n"
            "play \"bell\" sound=1\n"
            "call ZoneLiveMonsterCount(\"nowhere\") -> -1\n"
            "end result=0 retire=0 return=0 wait=1\n"
            "end result=0 retire=0 return=0 wait=0\n"
            "release sound=1\n"
            "call givexp(2) -> 0\n"
            "message 70 unit=1 points=2\n"
            "text \"You recieve 2 experience points\"\n"
            "call playWithWait(\"bell\") -> 0\n"
            "play \"bell\" sound=2\n"
            "call ZoneLiveMonsterCount(\"nowhere\") -> -1\n"
            "end result=0 retire=0 return=0 wait=1\n"
            "error Unable to find world file\n"
            "release sound=2\n"
            "scripts=0 scripted=0\n");
}

}  // namespace

namespace {

TEST_F(ScriptrunTest, TheSampleQuestsAndStoryRunTheirScripts) {
  // A quest's state does not go back: asking for keepChest 1 after 2 still prints state=2. A
  // call's line is printed when the call returns, so the effects of the script run inside
  // createQuest(1) come before createQuest's own line.
  EXPECT_EQ(run("quests _quests.txt\nstate cellarRats 3\nstate keepChest 2\nstate keepChest 1\n"
                "stories _story.txt\nstory\nquests nosuch.txt\n"),
            "quest 1 keepChest state=1\n"
            "quest 2 cellarRats state=1\n"
            "call makequestavailable(1) -> 1\n"
            "quest 2 cellarRats state=3\n"
            "quest 1 keepChest state=2\n"
            "quest 1 keepChest state=2\n"
            "story 1 keepStory\n"
            "start=1\n"
            // createQuest puts the chest quest in progress: its give script runs inside the call.
            "call givexp(5) -> 0\n"
            "message 70 unit=1 points=5\n"
            "text \"You recieve 5 experience points\"\n"
            "call createQuest(1) -> 0\n"
            "call givexp(1) -> 0\n"
            "message 70 unit=1 points=1\n"
            "text \"You recieve 1 experience points\"\n"
            "hud \"The Wizard's Keep\"\n"
            "error Error - unable to open Script file <" +
                std::string(std::getenv("VELMORROW_GAME_DIR")) +
                "/Scripts/nosuch.txt>\n"
                "error Unable to find quest file\n");
}

// Hook names match in either case, and an unknown one answers none. The paused frame does not
// count towards the delay. The hook is accepted a second time before the bonus is performed, yet
// the text, the points and the secret count appear once.
TEST_F(ScriptrunTest, ASecretHookGivesItsBonusOneFrameLaterOncePerGame) {
  // The first unpaused frame is the list's frame of entry; the next performs it.
  EXPECT_EQ(run("hook secretBonus\nframes 1 paused\nframes 1\nhook SECRETBONUS\nframes 2\nhook openGate\n"),
            "hook 1\n"
            "hook 1\n"
            "text \"Exploration bonus! You have discovered a secret area\"\n"
            "message 70 unit=1 points=100\n"
            "audible 36 unit=1 secrets+1\n"
            "hook none\n");
}

TEST_F(ScriptrunTest, TheClockTurnsHoursAndTheWeatherRollsByItsTable) {
  // Seconds to run, then seconds per frame: this is a single frame.
  const std::string clock = run("clock 0.5 0.5\n");
  // The first frame turns 9 into 10; the weather's first roll comes at once.
  EXPECT_NE(clock.find("hour=10 day=0 phase=0 month=0 season=2 year=17 state="), std::string::npos) << clock;
  // An hour ends strictly above 60 minutes: 61 frames of 0.5 s, so about 49 hours.
  const std::string day = run("clock 1500 0.5\n");
  // 1500 s in steps of 0.5 s are 3000 frames. Hour 9 of day 2 lies 48 hours after the start at 9,
  // so it is passed on the way and need not be the last line printed.
  EXPECT_NE(day.find("hour=9 day=2 phase=0"), std::string::npos) << day;
  EXPECT_NE(day.find("notice \"Night falls\""), std::string::npos) << day;
  // A new process starts from the opening date again, whatever the clock runs above did. Starting
  // from the same state 0, different arguments lead to 1 or to 5. A roll that leaves the state as
  // it was gives no notice.
  EXPECT_EQ(run("date\nweather 0 0.1 1\nweather 0 0.7 2\nweather 3 0.5 3\nweather 5 0.2 3\nweather 1 0.9 1\n"
                "weather 4 0.0 1 indoors\nsky\n"),
            "notice \"Morning, first day of the new moon.  First month of autumn.  The 17th year of the Reign of "
            "Darkness\"\n"
            "state 0 -> 1 notice \"Looks like a clear day\"\n"
            "state 0 -> 5 notice \"Snow threatens\"\n"
            "state 3 -> 2 notice \"The storm blows over\"\n"
            "state 5 -> 6 notice \"It starts to snow\"\n"
            "state 1 -> 1 notice none\n"
            "state 4 -> 4 notice none\n"
            "notice \"It's raining\"\n");
}

}  // namespace

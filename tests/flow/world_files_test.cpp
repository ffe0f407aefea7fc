// World files: compiled clauses, how a unit script runs them, errors and
// their recovery, waits and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/world_files.h"
#include "support/script_world.h"

namespace {

using flow_testing::ScriptTest;
using Lines = std::vector<std::string>;

// Adds the two shortcuts used throughout: the log lines that given experience points should leave,
// and one run of a script with a log of its own.
class WorldFiles : public ScriptTest {
 protected:
  // Builds the message and the text line for each award, in order. The message carries unit 7, not
  // unit 5 that runs the script, and the spelling in the text has to match the program's output
  // exactly.
  Lines xp(std::initializer_list<int> points) {
    Lines out;
    for (int p : points) {
      out.push_back("message 70 unit=7 points=" + std::to_string(p));
      out.push_back("text \"You recieve " + std::to_string(p) + " experience points\"");
    }
    return out;
  }
  Lines runOnce(int32_t handle, int32_t unit = 5) {
    // Cleared first, so the returned lines come from this run alone and not from compiling or from
    // an earlier run.
    log_.clear();
    flow::runUnitScript(unit, handle);
    // Checked after each run: the manager must not be left pointing at a unit, whether the script
    // finished, returned early or began to wait.
    EXPECT_EQ(flow::gScriptManager().currentUnit, -1);
    return log_;
  }
};

TEST_F(WorldFiles, ClausesCompileToConditionAndBodyStreams) {
  const int32_t h = worldFile(
      "if (1) { givexp(2); }\n"
      "if (ZoneLiveMonsterCount(\"keep\") >= 2.5) { retire(); }\n"
      "default { return(); }\n",
      true);
  // An assertion, because the lookups below index the clauses and would go out of range if one
  // were missing.
  ASSERT_EQ(script(h).clauses.size(), 3u);
  // Streams are compared as hex text, ending in ffff. Numbers are stored low byte first, so the
  // argument of givexp(2) appears as 02000000.
  EXPECT_EQ(condition(h, 0), "280001000000ffff");
  EXPECT_EQ(body(h, 0), "0c0002000000ffff");
  EXPECT_EQ(condition(h, 1),
            "1d0004006b00650065007000"
            "2500"
            "290000002040"
            "ffff");
  EXPECT_EQ(body(h, 1), "2b00ffff");
  // A default clause has no condition to compile, and the helper reports it by this word.
  EXPECT_EQ(condition(h, 2), "default");
  EXPECT_EQ(body(h, 2), "2a00ffff");
  EXPECT_EQ(world_.scripted, (std::vector<int32_t>{5}));
  EXPECT_TRUE(errors_.errors.empty());
}

TEST_F(WorldFiles, MatchingIfClausesAllRunAndALaterDefaultDoesNot) {
  const int32_t h = worldFile(
      "if (1) { givexp(1); } if (0) { givexp(9); } if (2 > 1) { givexp(2); }\n"
      "default { givexp(3); }",
      true);
  // The two true clauses both run, and having run they rule out the default: 1 and 2, but neither
  // 9 nor 3.
  EXPECT_EQ(runOnce(h), xp({1, 2}));
}

TEST_F(WorldFiles, ADefaultFirstRunsAndTheClausesAfterItAreStillTried) {
  const int32_t h = worldFile("default { givexp(3); } if (1) { givexp(1); } default { givexp(4); }", true);
  // Nothing has matched when the first default is reached, so it runs. It does not end the search,
  // so the if clause still gives 1, and the last default is skipped because something ran before
  // it.
  EXPECT_EQ(runOnce(h), xp({3, 1}));
  const int32_t none = worldFile("if (0) { givexp(1); } default { givexp(4); }", true);
  EXPECT_EQ(runOnce(none), xp({4}));
}

TEST_F(WorldFiles, ARetiredBodyNeverRunsAgainAndReturnStopsTheRest) {
  const int32_t h = worldFile("if (1) { givexp(1); retire(); givexp(2); } if (1) { givexp(5); }", true);
  // Retiring takes effect from the next run on: the body that calls it still continues to
  // givexp(2), and the second run is left with 5.
  EXPECT_EQ(runOnce(h), xp({1, 2, 5}));
  EXPECT_EQ(runOnce(h), xp({5}));
  const int32_t r = worldFile("if (1) { givexp(1); return(); givexp(2); } if (1) { givexp(5); }", true);
  // Returning ends the whole script and not just its clause, so 5 is never given; it retires
  // nothing, so the second run repeats the first.
  EXPECT_EQ(runOnce(r), xp({1}));
  EXPECT_EQ(runOnce(r), xp({1}));
}

TEST_F(WorldFiles, TheSamplePlayerScriptRunsOnce) {
  const int32_t h = worldFile("default { givexp(10); giveGold(5); rejuvenate(); retire(); }", true);
  EXPECT_EQ(runOnce(h), (Lines{"message 70 unit=7 points=10", "text \"You recieve 10 experience points\"", "gold +5",
                               "text \"You recieve 5 gold\"", "rejuvenate", "text \"You feel rejuvenated!\""}));
  EXPECT_TRUE(runOnce(h).empty());
}

TEST_F(WorldFiles, NestedIfsJumpTheirBodiesWhenFalse) {
  const int32_t h = worldFile(
      "default { if (1) { givexp(1); if (0) { givexp(2); } givexp(3); }\n"
      "  if (ZoneLiveMonsterCount(\"nowhere\") == -1) { givexp(4); } givexp(5); }",
      true);
  // 39, the body's length (6 + 18 for the inner if + 6 = 30 bytes), the condition, the body.
  EXPECT_EQ(body(h, 0).substr(0, 8), "27001e00");
  // The inner false if skips just 2. An unknown zone name counts as -1, so the comparison holds
  // and gives 4.
  EXPECT_EQ(runOnce(h), xp({1, 3, 4, 5}));
}

TEST_F(WorldFiles, ADefaultInAWorldScriptIsAnErrorAndItsBodyIsDropped) {
  // The false marks a world script; the same default clause is accepted in a player script.
  const int32_t h = worldFile("default { givexp(1); }\ndefault\n{ givexp(2); }", false);
  EXPECT_TRUE(script(h).clauses.empty());
  // Each default, then each token skipped up to the ";": "{", "givexp", "(", "1", ")".
  const std::string clause = "Error 'test.wld' has invalid default clause.  Invalid line ";
  const std::string parse = "Error parsing test.wld file.  Invalid line ";
  EXPECT_EQ(errors_.errors, (Lines{clause + "1", parse + "1", parse + "1", parse + "1", parse + "1", parse + "1",
                                   clause + "2", parse + "3", parse + "3", parse + "3", parse + "3", parse + "3"}));
  EXPECT_TRUE(runOnce(h).empty());
}

TEST_F(WorldFiles, AFailedStatementIsReportedAndLeavesNoBytes) {
  const int32_t h =
      worldFile("if (1) {\n givexp(1);\n nosuch(4); givexp(2);\n givexp(x);\n givexp(3) givexp(4); }", true);
  // givexp(3) was well formed up to the missing ";" and still leaves nothing behind, so a
  // statement's bytes count only once it is complete.
  EXPECT_EQ(body(h, 0),
            "0c0001000000"
            "0c0002000000"
            "ffff");
  // Each failed statement, then each token skipped up to its ";".
  EXPECT_EQ(errors_.errors.size(), 4u + 2u + 4u);
  EXPECT_EQ(errors_.errors.front(), "Error parsing test.wld file.  Invalid line 3");
  // A nested if cut short by a ";" keeps the statement after it.
  const int32_t cut = worldFile("default { if ; givexp(1); }", true);
  EXPECT_EQ(body(cut, 0), "0c0001000000ffff");
}

TEST_F(WorldFiles, AFileLevelErrorGivesTheNextStatementsToTheClauseOpenedLast) {
  const int32_t h = worldFile("if (1) { givexp(1); }\n stray; givexp(2); }\n if (1) { givexp(3); }", true);
  ASSERT_EQ(script(h).clauses.size(), 2u);
  // The statements after the stray word replace the first body instead of extending it: givexp(1)
  // is gone and givexp(2) stands alone.
  EXPECT_EQ(body(h, 0), "0c0002000000ffff");
  EXPECT_EQ(runOnce(h), xp({2, 3}));
  // A condition that failed never holds; the statements after its error form its body.
  const int32_t bad = worldFile("if (nosuch()) ; givexp(7); }\n if (1) { givexp(8); }", true);
  // The failed condition is an empty stream, just the end mark. Its clause still takes givexp(7)
  // as its body, but since it never holds, only 8 is given.
  EXPECT_EQ(condition(bad, 0), "ffff");
  EXPECT_EQ(runOnce(bad), xp({8}));
}

TEST_F(WorldFiles, AWaitBlocksTheScriptUntilItsSoundEndsThenRunsOn) {
  const int32_t h = worldFile("default { givexp(1); playWithWait(\"door\"); givexp(2); retire(); }", true);
  // The first run stops at the wait, so givexp(2) is not in the log yet.
  EXPECT_EQ(runOnce(h), (Lines{"message 70 unit=7 points=1", "text \"You recieve 1 experience points\"",
                               "play \"door\" volume=1.0"}));
  EXPECT_TRUE(runOnce(h).empty());  // blocked while it waits
  log_.clear();
  flow::gScriptManager().advance(2.0f);
  // Still playing: the script waits on.
  EXPECT_TRUE(log_.empty());
  // Emptying the list is how the test ends the sound; the next advance notices it, releases the
  // sound and resumes the body after the wait.
  world_.playing.clear();
  flow::gScriptManager().advance(2.0f);
  EXPECT_EQ(log_, (Lines{"release 1", "message 70 unit=7 points=2", "text \"You recieve 2 experience points\""}));
  EXPECT_TRUE(flow::gScriptManager().waiting.empty());
  EXPECT_TRUE(runOnce(h).empty());  // the resumed body retired the clause
}

TEST_F(WorldFiles, RemovalEmptiesTheTableTheScriptedListAndTheWaits) {
  int32_t world = worldFile("if (1) { playWithWait(\"a\"); }", false, 5);
  int32_t player = worldFile("default { givexp(1); }", true, 5);
  EXPECT_EQ(player, world + 1);
  // Leaves the world script waiting, so removal has a pending wait and a playing sound to clear
  // up.
  runOnce(world);
  ASSERT_EQ(flow::gScriptManager().waiting.size(), 1u);
  // The handle is passed by reference and becomes -1 on removal, so a second removal through it
  // cannot hit another script.
  flow::removeUnitScript(5, world);
  flow::removeUnitScript(5, player);
  EXPECT_EQ(world, -1);
  EXPECT_EQ(player, -1);
  EXPECT_EQ(flow::gScriptManager().scripts.count, 0u);
  EXPECT_TRUE(world_.scripted.empty());
  EXPECT_TRUE(flow::gScriptManager().waiting.empty());
  EXPECT_TRUE(world_.playing.empty());
  // An unregistered handle is left as it is and not turned into -1, which tells "nothing removed"
  // from "removed".
  int32_t gone = 99;
  flow::removeUnitScript(5, gone);  // not registered: nothing
  EXPECT_EQ(gone, 99);
}

TEST_F(WorldFiles, AMissingOrUnsafeFileGivesNoScript) {
  for (const char16_t* name : {u"nosuch.wld", u"../outside.wld", u"/etc/passwd", u""}) {
    // Emptied for each name, so an error from the previous one cannot satisfy the checks.
    errors_.errors.clear();
    EXPECT_EQ(flow::readWorldFile(5, name, true), -1);
    ASSERT_FALSE(errors_.errors.empty());
    EXPECT_EQ(errors_.errors.back(), "Unable to find world file");
  }
  // A failed read must not leave the unit on the scripted list either.
  EXPECT_TRUE(world_.scripted.empty());
}

}  // namespace

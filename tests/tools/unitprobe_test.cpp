// The unit probe over the game folder's sample database: units arrive at the
// pump with their class, die only in the flush, and ids go on after a reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

class UnitprobeTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("unitprobe"); }
  void TearDown() override { testing_support::removeFolder(folder_); }

  struct Run {
    int exitCode;
    std::string output, errorOutput;
  };
  // The probe with its standard output kept in a file.
  Run run(const std::string& script) {
    testing_support::writeWholeFile(folder_ + "/script.txt", script);
    const std::string command = std::string("exec '") + UNITPROBE_PROGRAM + "' --game '" +
                                std::getenv("VELMORROW_GAME_DIR") + "' --script '" + folder_ + "/script.txt' > '" +
                                folder_ + "/out.txt'";
    const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder_});
    return {result.exitCode, testing_support::readWholeFile(folder_ + "/out.txt"), result.errorOutput};
  }

  // A run with its own arguments in place of a script.
  Run runWith(const std::string& arguments) {
    const std::string command = std::string("exec '") + UNITPROBE_PROGRAM + "' --game '" +
                                std::getenv("VELMORROW_GAME_DIR") + "' " + arguments + " > '" + folder_ + "/out.txt'";
    const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder_});
    return {result.exitCode, testing_support::readWholeFile(folder_ + "/out.txt"), result.errorOutput};
  }

  std::string folder_;
};

// A unit line up to its type: the class and identity of each slot.
std::string identity(const std::string& line) {
  const size_t type = line.find(" type=");
  if (type == std::string::npos) return line;
  const size_t end = line.find(' ', type + 1);
  return end == std::string::npos ? line : line.substr(0, end);
}

// The value of a field of a unit line ("" when missing).
std::string field(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + name.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

// The three numbers of a field such as pos=x,y,z.
std::vector<float> numbers(const std::string& value) {
  std::vector<float> out;
  std::stringstream in(value);
  for (std::string part; std::getline(in, part, ',');) out.push_back(std::stof(part));
  return out;
}

// The line of the slot.
std::string slot(const std::string& out, int id) {
  const std::string start = "id=" + std::to_string(id) + " ";
  const size_t at = out.find(start);
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The count lines, the slots that hold a unit and slots 1 to 3 either way.
std::string firstSlots(const std::string& out) {
  std::string kept;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // The pump's calls and sounds have cases of their own.
    const bool call = line.rfind("call ", 0) == 0 || line.rfind("uisound ", 0) == 0;
    if (!call && (line.rfind("count=", 0) == 0 || line.find("class=none") == std::string::npos ||
                  line.rfind("id=1 ", 0) == 0 || line.rfind("id=2 ", 0) == 0 || line.rfind("id=3 ", 0) == 0)) {
      kept += identity(line) + "\n";
    }
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return kept;
}

TEST_F(UnitprobeTest, UnitsArriveAtThePumpAndDieInTheFlush) {
  const auto result =
      run("create kChest\n"
          "create kPotionHealth reason 9 holder 1\n"
          "print\n"
          "pump\n"
          "print\n"
          "release 1\n"
          "pump\n"
          "print\n"
          "flush\n"
          "pump\n"
          "flush\n"
          "print\n"
          "reset\n"
          "create kGolemRock\n"
          "pump\n"
          "print\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  EXPECT_EQ(firstSlots(result.output),
            "count=0\n"
            "count=16\nid=1 class=ContainerUnit kind=47 type=255\nid=2 class=ItemUnit kind=21 type=71\n"
            "id=3 class=none\n"
            "count=16\nid=1 class=ContainerUnit kind=47 type=255\nid=2 class=ItemUnit kind=21 type=71\n"
            "id=3 class=none\n"
            "count=16\nid=1 class=none\nid=2 class=none\nid=3 class=none\n"
            "count=18\nid=1 class=none\nid=2 class=none\nid=3 class=CreatureUnit kind=39 type=161\n");
}

// Units of the sample database take their types' values and stand on the
// probe room's floor or on each other.
TEST_F(UnitprobeTest, CreatedUnitsAreInitialisedAndPlaced) {
  const auto result =
      run("create kChest at 4 0 4\n"
          "create kChest at 4 0 4\n"
          "create kSkeletonSword at 10 0 10 yaw 1.5 scale 2 2 2\n"
          "create kSkeletonSword at 14 0 14 affix1 303\n"
          "create kChest at 20 3 20 mode 1\n"
          "create kChest at 24 3 24 settle 0\n"
          "pump\n"
          "print\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  const std::string first = slot(result.output, 1), second = slot(result.output, 2);
  const float height = std::stof(field(first, "height"));
  ASSERT_GT(height, 0.0f) << first;
  EXPECT_FLOAT_EQ(numbers(field(first, "pos"))[1], height / 2) << "on the floor";
  EXPECT_FLOAT_EQ(numbers(field(second, "pos"))[1], height * 1.5f) << "on the first chest";
  EXPECT_EQ(field(second, "pos").substr(0, 2), "4,");
  EXPECT_FLOAT_EQ(numbers(field(slot(result.output, 5), "pos"))[1], 3.0f - height / 2) << "mode 1";
  EXPECT_EQ(field(slot(result.output, 6), "pos"), "24,3,24") << "not settled";
  EXPECT_EQ(field(first, "shadow"), "entityShadow.tex");

  // hitpoints (30, 6) at level 2, attackrange 1.4, attackangle 40 degrees, legtopspeed 3.5
  const std::string skeleton = slot(result.output, 3);
  EXPECT_EQ(field(skeleton, "level"), "2") << skeleton;
  EXPECT_EQ(field(skeleton, "healthMax"), "36");
  EXPECT_EQ(field(skeleton, "reach"), "1.4,0,0");
  EXPECT_EQ(field(skeleton, "arc"), "0.698132,0,0");
  EXPECT_EQ(field(skeleton, "scale"), "2,2,2");
  EXPECT_EQ(field(skeleton, "contact"), "0");
  const float mass = std::stof(field(skeleton, "mass"));
  EXPECT_GT(mass, 0.0f);
  EXPECT_NEAR(std::stof(field(skeleton, "legDrive")), 0.2f * mass * 3.5f * 3.5f, 1e-2f);
  EXPECT_NEAR(std::stof(field(skeleton, "speedDamping")), 0.2f * mass, 1e-3f);
  EXPECT_EQ(field(slot(result.output, 4), "shadow"), "bossIndicator.tex") << "a monster with a first affix";
}

TEST_F(UnitprobeTest, RefusedLinesAreReportedAndTheRestRuns) {
  const auto result =
      run("create kNoSuchThing\ncreate kChest level x\nfly\ncreate kChest settle 2\ncreate kChest\npump\nprint\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorOutput.find("no unit type -1"), std::string::npos) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("line 2 not understood"), std::string::npos);
  EXPECT_NE(result.errorOutput.find("line 3 not understood: fly"), std::string::npos);
  EXPECT_NE(result.errorOutput.find("line 4 not understood"), std::string::npos) << "settle is 0 or 1";
  EXPECT_NE(result.output.find("id=1 class=ContainerUnit"), std::string::npos) << result.output;
}

}  // namespace

namespace {

// The last print's line of the slot.
std::string lastSlot(const std::string& out, int id) {
  const size_t last = out.rfind("count=");
  return slot(out.substr(last == std::string::npos ? 0 : last), id);
}

}  // namespace

// Ticks move units by the simulation: a lifted item falls to the floor and
// slides to a stop, a unit thrown at a wall stays inside the room.
TEST_F(UnitprobeTest, TicksDropSlideAndBounceUnitsInTheRoom) {
  const auto result =
      run("room 10 4 10\n"
          "create kPotionHealth at 5 0 5\n"
          "create kPotionHealth at 3 0 3\n"
          "pump\n"
          "move 1 5 2 5\n"
          "velocity 2 -20 0 0\n"
          "tick 2 0.05\n"
          "print\n"
          "tick 60 0.05\n"
          "print\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  const size_t firstEnd = result.output.rfind("count=");
  const std::string early = result.output.substr(0, firstEnd);
  const std::vector<float> fallingVelocity = numbers(field(slot(early, 1), "vel"));
  ASSERT_EQ(fallingVelocity.size(), 3u);
  // The first tick finds it in the air, the second pulls it down.
  EXPECT_NEAR(fallingVelocity[1], -15.0f * 0.05f, 1e-4f) << "gravity alone";
  EXPECT_EQ(field(slot(early, 1), "mode"), "3");

  const std::string dropped = lastSlot(result.output, 1);
  const std::vector<float> at = numbers(field(dropped, "pos"));
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1], std::stof(field(dropped, "halfHeight")), 0.03f) << "landed";
  EXPECT_EQ(field(dropped, "mode"), "2");
  EXPECT_EQ(field(dropped, "speed"), "0");
  const std::string thrown = lastSlot(result.output, 2);
  const std::vector<float> wall = numbers(field(thrown, "pos"));
  ASSERT_EQ(wall.size(), 3u);
  EXPECT_GE(wall[0], std::stof(field(thrown, "radius")) - 1e-4f) << "kept inside the wall at x = 0";
  EXPECT_EQ(field(thrown, "room"), "0");
  EXPECT_EQ(field(thrown, "vel"), "0,0,0") << "it came to rest";
}

// Answers sent to the client run their rows at the next pump; the player's
// attacks fill the command history only while the game runs.
TEST_F(UnitprobeTest, SentAnswersRunAtThePumpAndShowTheirCalls) {
  const auto result =
      run("create kChest\n"
          "create kPotionHealth\n"
          "pump\n"
          "local 1\n"
          "time 2.5\n"
          "send 47 16\n"
          "send 58 28 1 2\n"
          "history\n"
          "pump\n"
          "send 86 52 1 0 0 30 4 2\n"
          "send 87 52 1.5 0.0 2.0 0.0 0.0 1.0\n"
          "send 80 52 2 9 1.0 0.0 1.0\n"
          "paused 1\n"
          "send 48 16\n"
          "pump\n"
          "history\n"
          "send 47 20\n"
          "send 58 28 1 2 3 4\n"
          "paused 2\n");
  EXPECT_EQ(result.exitCode, 1);
  std::string calls, history;
  // From the first history line on: the creation's own calls come before.
  std::istringstream lines(result.output.substr(result.output.find("history")));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("call ", 0) == 0) calls += line + "\n";
    if (line.rfind("history", 0) == 0 || line.rfind("entry", 0) == 0) history += line + "\n";
  }
  // The swing and the attack act on the unit and record no call.
  // The potion's own spell (a kind-51 record of its type) goes out with
  // the first pump and arrives with the second.
  // The open plays the container's warning and counts it destroyed, whose
  // death opens it again for its last attacker: already opening, nothing.
  EXPECT_EQ(calls,
            "call openContainer unit=1 opener=2\n"
            "call playUnitAudible 1 2 0\n"
            "call updateLifeState 1\n"
            "call openContainer unit=1 opener=-1\n"
            "call applyItemSkill caster=2 source=2 user=2 target=-1 dungeon=1 room=0 skill=129 level=1 "
            "position=0,0,0 direction=0,0,1\n"
            "call applyCastSkill caster=1 source=1 user=1 target=2 dungeon=0 room=0 skill=30 level=4 "
            "position=1.5,0,2 direction=0,0,1\n")
      << "80 into a room the probe lacks changes nothing";
  EXPECT_EQ(history,
            "history next=0 last=0.000\n"
            "history next=1 last=2.500\n"
            "entry 0 command=2 time=2.500\n")
      << "nothing recorded while paused";
  for (int line : {17, 18, 19}) {
    EXPECT_NE(result.errorOutput.find("line " + std::to_string(line) + " not understood"), std::string::npos) << line;
  }
}

TEST_F(UnitprobeTest, BadMotionLinesAreRefused) {
  const auto result = run("room 0 4 4\nmove 9 1 1 1\nvelocity 1 x\ntick -1\ntick 2 y\n");
  EXPECT_EQ(result.exitCode, 1);
  for (int line = 1; line <= 5; ++line) {
    EXPECT_NE(result.errorOutput.find("line " + std::to_string(line) + " not understood"), std::string::npos) << line;
  }
}

namespace {

// The lines of the output that start with the word.
std::vector<std::string> linesOf(const std::string& out, const std::string& word) {
  std::vector<std::string> lines;
  std::stringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A warrior of the sample data takes a shrine's fire resistance for a second,
// a lasting strength bonus and a hit; the stats follow, and the buff runs out.
TEST_F(UnitprobeTest, StatsFollowTheEffectsAUnitIsGiven) {
  const auto result =
      run("seed 7\n"
          "create kPlayerWarrior level 3 at 5 0 5\n"
          "create kSkeletonSword at 10 0 10\n"
          "create kShrineResistFire at 2 0 2\n"
          "pump\n"
          "stats 1\n"
          "stats 2\n"
          "effect 1 48 20 damage 7 duration 1 timed source 3\n"
          "effect 1 5 10 permanent\n"
          "effect 1 18 -30\n"
          "effects 1\n"
          "tick 1 0.5\n"
          "stats 1\n"
          "tick 2 0.5\n"
          "effects 1\n"
          "stats 1\n"
          "effect 1 18 -5 chance 0\n"
          "stats 1\n"
          "effect 9 5 1\n"
          "effect 1 5\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorOutput.find("line 19 not understood"), std::string::npos) << "no unit 9";
  EXPECT_NE(result.errorOutput.find("line 20 not understood"), std::string::npos) << "no magnitude";
  const std::vector<std::string> stats = linesOf(result.output, "stats");
  ASSERT_EQ(stats.size(), 5u) << result.output;
  // Health 100 and 2.0 a level; Intelligence 6 gives -2 to every resistance.
  EXPECT_EQ(field(stats[0], "level"), "3");
  EXPECT_EQ(field(stats[0], "life"), "104/104");
  EXPECT_EQ(field(stats[0], "stamina"), "102") << "100 and 1.0 a level";
  EXPECT_EQ(field(stats[0], "resist"), "-2,-2,-2,-2,-2");
  EXPECT_EQ(field(stats[0], "crit"), "0.2");
  EXPECT_EQ(field(stats[0], "flags"), std::string(17, '0'));
  // The skeleton: 30 + 6 hit points at level 2, worth 2.5 times that.
  EXPECT_EQ(field(stats[1], "life"), "36/36");
  EXPECT_EQ(field(stats[1], "xp"), "90");
  EXPECT_EQ(field(stats[1], "crit"), "0.05");
  EXPECT_EQ(field(stats[1], "delay"), "0.75");

  EXPECT_EQ(linesOf(result.output, "message"), (std::vector<std::string>{"message You feel resistant to fire"}));
  const std::vector<std::string> handed = linesOf(result.output, "effect");
  ASSERT_GE(handed.size(), 5u);
  EXPECT_EQ(field(handed[3], "kind"), "48");
  EXPECT_EQ(field(handed[3], "source"), "3");
  EXPECT_EQ(field(handed[3], "timed"), "1");
  EXPECT_EQ(field(handed[4], "kind"), "5");
  ASSERT_EQ(handed.size(), 7u) << "three handles, two listed, one listed, the fourth handle";
  EXPECT_EQ(field(handed[5], "kind"), "5");
  // The shrine's own spell took a handle when it was made.
  EXPECT_EQ(handed[6], "effect handle=5");

  EXPECT_EQ(field(stats[2], "life"), "74/104");
  EXPECT_EQ(field(stats[2], "resist"), "18,-2,-2,-2,-2");
  // Attack 8 + 1.5 a level, times (Strength 14 + 10 + 100) / 100.
  EXPECT_EQ(field(stats[2], "attack"), "13.64-13.64");
  EXPECT_EQ(field(stats[3], "resist"), "-2,-2,-2,-2,-2") << "the buff ran out";
  EXPECT_EQ(field(stats[4], "life"), "74/104") << "a failed chance changes nothing";
}

// A warrior strikes a skeleton in front of it, then a heavy hit knocks it out
// with 25 gold and 1000 experience points.
TEST_F(UnitprobeTest, StrikesHitChancesAndAKnockOut) {
  const auto result =
      run("seed 3\n"
          "create kPlayerWarrior at 5 0 5\n"
          "create kSkeletonSword at 5 0 6\n"
          "pump\n"
          "local 1\n"
          "target 1 2\n"
          "hitchance 1 2\n"
          "strike 1\n"
          "strike 9\n"
          "gold 1 25\n"
          "experience 1 1000\n"
          "effect 1 18 -100000\n"
          "tick 1\n"
          "gold 1 x\n");
  EXPECT_EQ(result.exitCode, 1);
  const auto chance = linesOf(result.output, "hitchance");
  ASSERT_EQ(chance.size(), 1u);
  const float p = std::stof(chance[0].substr(10));
  EXPECT_GE(p, 0.05f);
  EXPECT_LE(p, 0.95f);
  const auto strikes = linesOf(result.output, "strike");
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_TRUE(strikes[0] == "strike id=1 hit=0" || strikes[0] == "strike id=1 hit=1") << strikes[0];
  EXPECT_EQ(linesOf(result.output, "message"),
            (std::vector<std::string>{"message You've been knocked out", "message 3 of your gold pieces vanish",
                                      "message 100 of your experience points vanish"}));
  for (int line : {9, 14}) {
    EXPECT_NE(result.errorOutput.find("line " + std::to_string(line) + " not understood"), std::string::npos) << line;
  }
}

// Whole frames, each followed by a line per unit in id order.
TEST_F(UnitprobeTest, RunPrintsEveryUnitAfterEachFrame) {
  const auto result =
      run("create kPlayerWarrior at 5 0 5\n"
          "create kSkeletonSword at 5 0 9\n"
          "local 1\n"
          "run 2\n"
          "target 2 1\n"
          "run 1 0.1\n"
          "run -1\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(linesOf(result.output, "t=1").size(), 2u);
  std::vector<std::string> frames;
  std::stringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("t=", 0) == 0) frames.push_back(line.substr(0, line.find(" hp=")));
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"t=1 id=1", "t=1 id=2", "t=2 id=1", "t=2 id=2", "t=3 id=1", "t=3 id=2"}));
  ASSERT_EQ(frames.size(), 6u);
  std::stringstream again(result.output);
  std::string last;
  for (std::string line; std::getline(again, line);) {
    if (line.rfind("t=3 id=2", 0) == 0) last = line;
  }
  EXPECT_NE(last.find(" target=1 "), std::string::npos) << last;
  EXPECT_NE(last.find(" life=0 "), std::string::npos) << last;
  EXPECT_NE(result.errorOutput.find("line 7 not understood"), std::string::npos);
}

// With trace on the records the client sends are written before they go.
TEST_F(UnitprobeTest, TraceWritesWhatTheClientSends) {
  const auto result =
      run("create kPlayerWarrior at 5 0 5\n"
          "pump\n"
          "trace on\n"
          "release 1\n"
          "pump\n"
          "trace off\n"
          "create kPlayerWarrior at 5 0 5\n"
          "pump\n"
          "trace maybe\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(linesOf(result.output, "sent"), (std::vector<std::string>{"sent 102 1 1 0"}))
      << "the release asks for deletion 1 in the probe's dungeon 1, and nothing is written once off";
  EXPECT_NE(result.errorOutput.find("line 9 not understood"), std::string::npos);
}

// A warrior swinging at a skeleton a metre away wears it down and kills it;
// without --swing nobody is hurt.
TEST_F(UnitprobeTest, AFightWithSwingsKillsTheSkeleton) {
  auto lastOf = [](const std::string& out, const std::string& prefix) {
    std::string last;
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) last = line;
    }
    return last;
  };
  const auto fight = runWith("--fight kPlayerWarrior kSkeletonSword --distance 1 --ticks 80 --swing --seed 4");
  ASSERT_EQ(fight.exitCode, 0) << fight.errorOutput;
  EXPECT_EQ(lastOf(fight.output, "t=1 id=2").find("pos=16.00,"), lastOf(fight.output, "t=1 id=2").find("pos="));
  EXPECT_NE(lastOf(fight.output, "t=80 id=2").find(" life=2 "), std::string::npos) << "dead";
  EXPECT_FALSE(linesOf(fight.output, "sent").empty()) << "the hits go through the client";
  const auto calm = runWith("--fight kPlayerWarrior kSkeletonSword --distance 1 --ticks 20");
  ASSERT_EQ(calm.exitCode, 0) << calm.errorOutput;
  const std::string last = lastOf(calm.output, "t=20 id=2");
  EXPECT_NE(last.find(" life=0 "), std::string::npos) << last;
  const std::string first = lastOf(calm.output, "t=1 id=2");
  EXPECT_EQ(first.substr(first.find(" hp="), 16), last.substr(last.find(" hp="), 16)) << "no one hurt";
  EXPECT_EQ(runWith("--fight kPlayerWarrior").exitCode, 2) << "a fight needs two types";
}

// Without --swing the skeleton still fights: it walks up to the warrior,
// stops within its reach and strikes until the warrior is knocked out.
TEST_F(UnitprobeTest, AnEngagingSkeletonClosesInAndKnocksTheWarriorOut) {
  const auto fight = runWith("--fight kPlayerWarrior kSkeletonSword --ticks 300 --seed 4");
  ASSERT_EQ(fight.exitCode, 0) << fight.errorOutput;
  float z = 0.0f;
  std::string skeleton, warrior;
  std::stringstream in(fight.output);
  for (std::string line; std::getline(in, line);) {
    // Half-way the warrior still stands and the skeleton engages it; once
    // the warrior is down, the skeleton's AI turns to other things.
    if (line.rfind("t=150 id=2 ", 0) == 0) skeleton = line;
    if (line.rfind("t=300 id=1 ", 0) == 0) warrior = line;
  }
  ASSERT_EQ(std::sscanf(skeleton.c_str() + skeleton.find("pos="), "pos=%*f,%*f,%f", &z), 1) << skeleton;
  // The warrior stands at z = 8; the skeleton's reach is 1.2.
  EXPECT_GT(z, 8.3f) << skeleton;
  EXPECT_LT(z, 9.2f) << skeleton;
  EXPECT_NE(skeleton.find("\"Engage\""), std::string::npos) << skeleton;
  EXPECT_NE(warrior.find(" life=1 "), std::string::npos) << warrior;
}

// config sets and prints a key; with NoAI set no monster takes a target.
TEST_F(UnitprobeTest, ConfigKeysAndTheStatesARunShows) {
  const std::string script =
      "create kPlayerWarrior at 5 0 5\n"
      "create kSkeletonSword at 5 0 9\n"
      "local 1\n";
  const auto still = run(script + "config NoAI 1\nconfig NoAI\nrun 3\nconfig NoSuchKey\n");
  EXPECT_EQ(still.exitCode, 1);
  EXPECT_EQ(linesOf(still.output, "config"), std::vector<std::string>{"config NoAI=1"}) << still.output;
  EXPECT_NE(still.errorOutput.find("line 7 not understood"), std::string::npos) << still.errorOutput;
  const auto stillLines = linesOf(still.output, "t=3 id=2");
  ASSERT_EQ(stillLines.size(), 1u);
  EXPECT_NE(stillLines[0].find(" target=-1 "), std::string::npos) << stillLines[0];
  const auto firstLines = linesOf(still.output, "t=1 id=2");
  ASSERT_EQ(firstLines.size(), 1u);
  EXPECT_EQ(field(stillLines[0], "ai"), field(firstLines[0], "ai")) << "its default behaviour, unchanged";

  const auto awake = run(script + "run 3\n");
  const auto awakeLines = linesOf(awake.output, "t=3 id=2");
  ASSERT_EQ(awakeLines.size(), 1u);
  EXPECT_NE(awakeLines[0].find(" target=1 "), std::string::npos) << awakeLines[0];
  // The sample skeleton sees nothing (no perception radius), but it takes
  // the player as its target and the player's level at first sight.
  EXPECT_NE(field(awakeLines[0], "hp"), field(stillLines[0], "hp")) << awakeLines[0];
}

// The sample traps, bolts, blasts and casket show what they draw with; a
// cast without mana fizzles; a casket the player walks up to bursts into
// one ettin; tooltips and the stat sheet print after "> ".
TEST_F(UnitprobeTest, HazardsShowTheirEffectsAndACasketReleasesAnEttin) {
  const auto result =
      run("create kTrapFireEmitter at 4 0 4\n"
          "create kTrapPoisonEmitter at 6 0 4\n"
          "create kProjectileFlameBolt at 8 1 4\n"
          "create kFireExplosion at 9 1 4\n"
          "create kCasketExplode at 12 0 12\n"
          "create kMissingLink at 12 0 20\n"
          "pump\n"
          "show 1\nshow 2\nshow 3\nshow 4\nshow 5\n"
          "describe skill 40 2\n"
          "statsheet 6\n"
          "select 6 40 level 3\n"
          "cast 6\n"
          "local 6\n"
          "move 6 12 0 15.9\n"
          "tick 2 0.1\n"
          "show 5\n"
          "pump\n"
          "print\n"
          "show 6\n");
  ASSERT_EQ(result.exitCode, 1) << "show 6 names no hazard";
  EXPECT_EQ(linesOf(result.output, "trap"),
            (std::vector<std::string>{"trap particles=fireTrap.prt", "trap particles=fireTrap.prt"}));
  EXPECT_EQ(linesOf(result.output, "projectile"), std::vector<std::string>{"projectile halo=fireballhalo.tex"});
  EXPECT_EQ(linesOf(result.output, "blast"), std::vector<std::string>{"blast flare=flare.tex"});
  EXPECT_EQ(linesOf(result.output, "explode"), (std::vector<std::string>{"explode triggered=0 started=0 time=0.0000",
                                                                         "explode triggered=1 started=1 time=0.0000"}));
  const std::vector<std::string> text = linesOf(result.output, ">");
  ASSERT_EQ(text.size(), 32u);
  EXPECT_EQ(text[0], "> +14 Fire Damage ") << "12 + 2 per level, the mana price left out";
  EXPECT_EQ(text[1], "> Stat             Base   Current");
  EXPECT_EQ(text[2], "> Level:             3        3");
  EXPECT_EQ(linesOf(result.output, "uisound"), std::vector<std::string>{"uisound 2"}) << "no mana to pay";
  size_t ettins = 0;
  for (size_t at = result.output.find(" type=206 "); at != std::string::npos;
       at = result.output.find(" type=206 ", at + 1)) {
    ++ettins;
  }
  EXPECT_EQ(ettins, 1u) << "one ettin in the table";
}

}  // namespace

namespace {

// The lines of the output that start with one of the prefixes.
std::string linesStarting(const std::string& out, const std::vector<std::string>& prefixes) {
  std::string kept;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    for (const std::string& prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        kept += line.substr(0, line.find(" health=")) + "\n";  // the pools depend on the class
        break;
      }
    }
  }
  return kept;
}

TEST_F(UnitprobeTest, ItemsArePickedUpNamedAndTheWarriorLevels) {
  const auto result =
      run("create kPlayerWarrior\n"
          "create kSwordBasic\n"
          "create kSwordBasic unidentified 1\n"
          "create kPotionHealth stack 1\n"
          "create kGold stack 40\n"
          "pump\n"
          "local 1\n"
          "pickup 1 2\n"
          "pickup 1 3\n"
          "pickup 1 4\n"
          "pickup 1 5\n"
          "inventory 1\n"
          "name 3\n"
          "describe item 2\n"
          "player 1\n"
          "xp 1 500\n"
          "player 1\n"
          "spend 1 attribute 16\n"
          "spend 1 attribute 17\n"
          "player 1\n"
          "skillrange 1 312\n"
          "weaponskill 1 12\n"
          "weaponskill 1 13\n"
          "swapsets 1\n"
          "inventory 1\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  EXPECT_EQ(linesStarting(result.output, {"placed=", "gold=", "container ", "name ", "> ", "announce ",
                                          "level=", "reach=", "allowed="}),
            "placed=1\nplaced=1\nplaced=1\nplaced=1\n"
            "gold=40 quick=1\ncontainer 6 items=2\ncontainer 12 items=3\ncontainer 13 items=4\n"
            "name Sword (Unidentified)\n"
            "> Short Sword \n> One-handed Damage :  4 to  4\n> Sword Class - Fast Attack Speed\n"
            "level=1 xp=0 attributePoints=0 talentPoints=0 masteryPoints=0\n"
            "announce Congratulations! You have reached level 2\n"
            "level=2 xp=500 attributePoints=4 talentPoints=1 masteryPoints=0\n"
            "level=2 xp=500 attributePoints=3 talentPoints=1 masteryPoints=0\n"
            "reach=10 arc=0.25 usable=1\nallowed=1\nallowed=0\n"
            "gold=40 quick=1\ncontainer 3 items=2\ncontainer 12 items=3\ncontainer 13 items=4\n");
}

// Saving, loading and moving between instances: the save goes to the probe's
// user folder under the display name, the sword comes back as a new unit in
// the hand, and the warrior returns from the second instance where it left.
TEST_F(UnitprobeTest, TheWarriorIsSavedLoadedAndMovedBetweenInstances) {
  const auto result =
      run("create kPlayerWarrior at 5 0 6\n"
          "create kSwordBasic\n"
          "pump\n"
          "local 1\n"
          "pickup 1 2\n"
          "rename 1 Bo\n"
          "instance 16 8 16\n"
          "movedungeon 1 1 2 0\n"
          "movedungeon 1 2 1 0\n"
          "movedungeon 1 1 7 0\n"
          "save 1\n"
          "save 1 ../x\n"
          "load 1 Bo\n"
          "load 1 Nobody\n"
          "pump\n"
          "inventory 1\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  EXPECT_EQ(linesStarting(result.output, {"instance=", "moved ", "saved ", "loaded ", "container "}),
            "instance=2 room=0\n"
            "moved 1 dungeon=2 room=0 at=8,0,8\n"
            "moved 1 dungeon=1 room=0 at=5,0.1,6\n"
            "moved 1 dungeon=1 room=0 at=5,0.1,6\n"
            "saved Bo ok\nsaved ../x failed\nloaded Bo ok\nloaded Nobody failed\n"
            "container 6 items=3\n");
  const std::string saved = testing_support::readWholeFile(folder_ + "/unitprobe/Velmorrow/Bo.velmorrow");
  EXPECT_EQ(saved.rfind("version=2\nplayerName=<66,111,>\nplayerClass=Warrior\nlevelBase=1\n", 0), 0u) << saved;
  EXPECT_NE(result.errorOutput.find("Error - Failed to open save game 'Nobody'"), std::string::npos);
}

}  // namespace

namespace {

// Lines of the output that start with the prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// The drawing and sound lines: the standing torch's light is a point light
// with its type's colour; the player's model paints bare body parts; the
// torch's ambient sound plays near the player and stops 20 m or more away.
TEST_F(UnitprobeTest, DrawingAndSoundLinesShowLightsBodyTexturesAndTheAmbient) {
  const Run r =
      run("create kPlayerWarrior at 4 0 4\ncreate kTorchStanding at 2 0 2\npump\nlocal 1\nlight 2\nlight 1\n"
          "bodytextures 1\nattachments 1\nsounds on\nambient 2 1\nmove 2 30 0 4\nambient 2 1\nsounds off\n"
          "ambient 2 1\n");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const auto lights = linesStarting(r.output, "light ");
  ASSERT_EQ(lights.size(), 2u) << r.output;
  EXPECT_NE(lights[0].find(" point=1"), std::string::npos) << lights[0];
  EXPECT_NE(lights[0].find(",8.0000 "), std::string::npos) << "the torch's strength: " << lights[0];
  EXPECT_NE(lights[1].find(" point=0"), std::string::npos) << "the player lights as a diffuse light: " << lights[1];
  const std::vector<std::string> bodies = {"body 1 player-headnone.tex", "body 2 player-chestnone.tex",
                                           "body 7 player-feetnone.tex", "body 8 player-handsnone.tex"};
  EXPECT_EQ(linesStarting(r.output, "body "), bodies);
  EXPECT_TRUE(linesStarting(r.output, "attach ").empty()) << "nothing equipped";
  const auto sounds = linesStarting(r.output, "sound 2 ");
  ASSERT_EQ(sounds.size(), 1u) << r.output;
  EXPECT_EQ(sounds[0].rfind("sound 2 0 2.0000,", 0), 0u) << sounds[0];
  EXPECT_EQ(linesStarting(r.output, "stopped "), std::vector<std::string>{"stopped 2"});
}

}  // namespace

// Held records come back first registered first; the first drop of a kind
// in a run always has a gold pile, made through the factory at the pump.
TEST_F(UnitprobeTest, LootLinesTierHeldPriceAndADrop) {
  const auto result =
      run("tier 5\ntier 6\ntier 61\n"
          "held next\nheld next\n"
          "held add 1000 17 5 0\nheld add 1001 432 7 7\nheld add 1000 99 6 0\n"
          "held take 1000\nheld take 1000\nheld take 1000\n"
          "held reset\nheld next\nheld take 1001\n"
          "price 999\n"
          "seed 5\nloot 4 10 10\npump\nprint\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  const std::string& out = result.output;
  EXPECT_NE(out.find("tier=0\ntier=1\ntier=12\nheld next=1000\nheld next=1001\n"
                     "held id=1000 type=17 level=5 flags=0\nheld id=1000 type=99 level=6 flags=0\nheld none\n"
                     "held next=1000\nheld none\nprice=0 sell=0\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("class=GoldUnit kind=31 type=119 level=1"), std::string::npos) << out;
}
namespace {

TEST_F(UnitprobeTest, FixturesAreUsedOperatedAndShown) {
  const auto result =
      run("create kPlayerWarrior at 5 0 5\n"
          "create kPoolRefillHealth at 8 0 8\n"
          "create kShrineIdentify at 10 0 8\n"
          "create kGateVertical at 12 0 12\n"
          "create kSquareDoor at 14 0 12\n"
          "create kTorch at 2 1 2\n"
          "pump\n"
          "vitals 1 health 1\n"
          "use 1 2\n"
          "show 2\n"
          "vitals 1 health 1000\n"
          "use 1 2\n"
          "use 1 3\n"
          "use 1 3\n"
          "show 3\n"
          "gate 4\n"
          "tick 6 0.1\n"
          "show 4\n"
          "door 5 lock key\n"
          "door 5 open\n"
          "show 5\n"
          "doorblock 5\n"
          "extinguish 6\n"
          "tick 11 0.5\n"
          "show 6\n"
          "vitals 1 luck 3\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorOutput.find("line 26 not understood"), std::string::npos) << "no such pool";
  const std::vector<std::string> pool = linesOf(result.output, "pool");
  ASSERT_EQ(pool.size(), 1u) << result.output;
  EXPECT_EQ(field(pool[0], "charges"), "2");
  EXPECT_EQ(linesOf(result.output, "message"),
            (std::vector<std::string>{"message You are fully healed!", "message Your health is already full",
                                      "message Your items have been identified"}));
  EXPECT_EQ(linesOf(result.output, "identify"), std::vector<std::string>{"identify charged=0"});
  const std::vector<std::string> gate = linesOf(result.output, "gate");
  ASSERT_EQ(gate.size(), 1u);
  EXPECT_EQ(field(gate[0], "state"), "2") << "unlocked after 0.5 s, now rising";
  const std::vector<std::string> door = linesOf(result.output, "door");
  ASSERT_EQ(door.size(), 1u);
  EXPECT_EQ(field(door[0], "locked"), "1");
  EXPECT_EQ(field(door[0], "state"), "0");
  const std::vector<std::string> prop = linesOf(result.output, "prop");
  ASSERT_EQ(prop.size(), 1u);
  EXPECT_EQ(field(prop[0], "torch"), "2");
  EXPECT_EQ(field(prop[0], "light"), "0.0000,0.0000,0.0000,0.0000");
  // The block: locked, open, key-locked, started, then the portal index -1.
  EXPECT_NE(result.output.find("\n01000100ffffffff00000000"), std::string::npos) << result.output;
}

// The reward chest opens for its player through the open message (twice:
// the second changes nothing) and goes, the crate breaks in smoke,
// and the cabinet's restock fills its stock with identified wares.
TEST_F(UnitprobeTest, ContainersOpenAndTheCabinetRestocks) {
  const auto result =
      run("create kPlayerWarrior at 5 0 5\n"
          "create kChestTreasure at 8 0 8\n"
          "create kCrate at 10 0 8\n"
          "create kTradeCabinet at 12 0 12\n"
          "pump\n"
          "local 1\n"
          "seed 3\n"
          "show 2\n"
          "send 58 28 2 1\n"
          "send 58 28 2 1\n"
          "pump\n"
          "show 2\n"
          "open 3 1\n"
          "show 3\n"
          "tick 20 0.5\n"
          "pump\n"
          "flush\n"
          "show 2\n"
          "restock 4\n"
          "pump\n"
          "stock 4\n"
          "show 4\n"
          "print\n");
  ASSERT_EQ(result.exitCode, 1) << "the opened chest is gone";
  EXPECT_NE(result.errorOutput.find("line 18 not understood"), std::string::npos) << result.errorOutput;
  EXPECT_EQ(linesOf(result.output, "container"),
            (std::vector<std::string>{"container state=0 inert=0 opening=0.0000 particles=treasure.prt",
                                      "container state=1 inert=0 opening=0.0000 particles=treasure.prt",
                                      "container state=1 inert=0 opening=0.0000 particles=smoke.prt"}));
  EXPECT_EQ(linesOf(result.output, "message"), std::vector<std::string>{"message Your reward is at hand!"});
  const std::vector<std::string> wares = linesOf(result.output, "ware");
  EXPECT_GE(wares.size(), 22u);
  EXPECT_LE(wares.size(), 47u);
  for (const std::string& w : wares) {
    EXPECT_EQ(field(w, "identified"), "1") << w;
    EXPECT_NE(field(w, "price"), "0") << w;
  }
  const std::vector<std::string> cabinet = linesOf(result.output, "cabinet");
  ASSERT_EQ(cabinet.size(), 1u);
  EXPECT_EQ(field(cabinet[0], "open"), "0");
  EXPECT_EQ(field(cabinet[0], "paused"), "0");
  // The chest and the crate gave up loot: the first drop of each kind has gold.
  EXPECT_NE(result.output.find("class=GoldUnit"), std::string::npos);
}

}  // namespace

// The player's control lines: the camera before and after the tick keeps
// its distance, a click's walk, object use by kind with what it sends and
// the level move a dungeon exit asks for.
TEST_F(UnitprobeTest, PlayerLinesShowTheCameraTheWalkAndObjectUse) {
  const auto result =
      run("create kPlayerWarrior at 5 0.9 5\n"
          "create kChest at 8 0 5\n"
          "create kDungeonExit at 10 0 10\n"
          "pump\n"
          "local 1\n"
          "config DebugCameraDistance 30\n"
          "camera 1\n"
          "tick 1\n"
          "camera 1\n"
          "act 1 311 point 12 0 5\n"
          "tick 1\n"
          "steer 1\n"
          "intent 1 3\n"
          "mouse 1 10 20\n"
          "trace on\n"
          "activate 1 2\n"
          "activate 1 3\n"
          "activate 1 77\n"
          "pump\n"
          "act 1 311 unit 99\n"
          "act 1 311 somewhere 1 2 3\n"
          "anim 42\n");
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<std::string> cameras = linesOf(result.output, "camera");
  ASSERT_EQ(cameras.size(), 2u) << result.output;
  EXPECT_EQ(field(cameras[0], "distance"), "0.0000") << "no tick has set it yet";
  EXPECT_EQ(field(cameras[1], "distance"), "20.0000") << "the tick keeps it within 8 to 20";
  EXPECT_EQ(field(cameras[1], "third"), "1");
  const std::vector<float> eye = numbers(field(cameras[1], "eye"));
  const std::vector<float> listener = numbers(field(cameras[1], "listener"));
  ASSERT_EQ(eye.size(), 3u);
  ASSERT_EQ(listener.size(), 3u);
  EXPECT_NEAR(eye[0] - listener[0], 0.95f, 1e-3f) << "the listener stands at the unit, the eye beside and above";
  EXPECT_NEAR(eye[1] - listener[1], 20.0f, 1e-3f);
  EXPECT_NEAR(eye[2] - listener[2], -20.0f, 1e-3f);

  const std::vector<std::string> steer = linesOf(result.output, "steer");
  ASSERT_EQ(steer.size(), 1u);
  EXPECT_EQ(numbers(field(steer[0], "goal"))[0], 12.0f) << steer[0];
  EXPECT_EQ(field(steer[0], "hold"), "0") << "walking to a floor point";
  EXPECT_EQ(field(steer[0], "pending"), "1");
  EXPECT_EQ(field(steer[0], "target"), "-1");
  EXPECT_GT(numbers(field(steer[0], "command"))[0], 0.5f) << "toward the point";

  // The chest is opened with the player's id; the exit sends nothing and
  // asks to go up; an id that names no unit does nothing.
  EXPECT_EQ(linesOf(result.output, "sent"), std::vector<std::string>{"sent 58 2 1 0"}) << result.output;
  EXPECT_EQ(linesOf(result.output, "levelmove"), std::vector<std::string>{"levelmove 1 -1"});
  for (int line : {20, 21, 22}) {
    EXPECT_NE(result.errorOutput.find("line " + std::to_string(line) + " not understood"), std::string::npos) << line;
  }
  EXPECT_EQ(result.errorOutput.find("line 19 not understood"), std::string::npos);
}

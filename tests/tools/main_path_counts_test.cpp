// A stronghold's main path counted level by level from the openings a walk
// made, and the chain and cluster bounds levelgen --check holds levels to.
#include "tools/levelgen/main_path_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/levelgen/level_checks.h"

namespace {

using levelgen::Crossing;

Crossing room(int32_t type, bool mainPath = true) {
  Crossing c;
  c.mainPath = mainPath;
  c.enteredType = type;
  c.roomTypes = {type};
  return c;
}

Crossing group(int32_t entered, std::vector<int32_t> types) {
  Crossing c;
  c.mainPath = true;
  c.enteredType = entered;
  c.roomTypes = std::move(types);
  return c;
}

// A spiral stair of one turn: flights and landings.
Crossing spiral() { return group(19, {19, 21, 19, 21, 19, 21, 19, 21}); }

Crossing greatRoomAtTheEnd() {
  Crossing c = room(3);
  c.mainPathCleared = true;
  return c;
}

void addRooms(std::vector<Crossing>& path, int n, int32_t type = 1) {
  for (int k = 0; k < n; ++k) path.push_back(room(type));
}

TEST(MainPathCounts, GroupsCountAsTheGeneratorCountsThem) {
  struct Case {
    const char* what;
    Crossing crossing;
    int extra;
  } cases[] = {
      {"a corridor", room(5), 0},
      {"a jog counts 2 with its crossing", group(7, {7, 7, 7}), 1},
      {"a cross", group(15, {15, 15, 15}), 1},
      {"a loop counts 3", group(16, {16, 16, 16, 16}), 2},
      {"a loop with stairs", group(17, {17, 19, 17, 17, 19, 17, 17, 19, 17, 17}), 2},
      {"a cluster of 9 counts 4", group(29, {29, 4, 4, 4, 4, 4, 4, 4, 4}), 4},
      {"a cluster of one counts 1", group(4, {4}), 1},
      {"a spiral stair", spiral(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(levelgen::groupExtraCount(levelgen::crossingKind(c.crossing), c.crossing.roomTypes.size()), c.extra);
  }
  // The entry, three rooms, a jog and a loop, a side room, then the stair.
  std::vector<Crossing> path;
  addRooms(path, 3);
  path.push_back(group(9, {9, 9, 9}));
  path.push_back(room(1, false));
  path.push_back(group(16, {16, 16, 16, 16}));
  path.push_back(spiral());
  const auto levels = levelgen::mainPathLevels(path);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].count, 1 + 3 + 2 + 3);
  EXPECT_TRUE(levels[0].complete);
  EXPECT_EQ(levels[0].lastGroupExtra, 2);
  EXPECT_EQ(levels[1].count, 1) << "the stair begins the next level";
  EXPECT_FALSE(levels[1].complete);
}

TEST(MainPathCounts, EachLevelIsHeldToItsBounds) {
  struct Case {
    const char* what;
    std::vector<int> levels;  // main-path single rooms after each level's first room
    int lastCluster;          // rooms of a cluster closing the entry level, 0 none
    int levelCount;
    std::vector<std::string> failures;
  } cases[] = {
      {"the least and the most", {12, 29, 14}, 0, 3, {}},
      {"an entry level too short", {11, 20, 20}, 0, 3, {"main path level 0 of 12 rooms"}},
      {"an entry level too long", {23, 20, 20}, 0, 3, {"main path level 0 of 24 rooms"}},
      {"a later level too short", {15, 13, 20}, 0, 3, {"main path level 1 of 14 rooms"}},
      {"a later level too long", {15, 20, 30}, 0, 3, {"main path level 2 of 31 rooms"}},
      // 1 + 20 + 1 + 5: the cluster brought the count past 23 as it closed the level.
      {"a last group past the bound", {20, 20, 20}, 10, 3, {}},
      {"a group past the bound before the last", {23, 20, 20}, 10, 3, {"main path level 0 of 30 rooms"}},
      {"fewer levels than drawn", {15, 20, 20}, 0, 4, {"main path reaches its great room on level 2, of 4 levels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Crossing> path;
    for (size_t k = 0; k < c.levels.size(); ++k) {
      addRooms(path, c.levels[k]);
      if (k == 0 && c.lastCluster > 0) {
        std::vector<int32_t> types(static_cast<size_t>(c.lastCluster), 4);
        path.push_back(group(4, types));
      }
      path.push_back(k + 1 < c.levels.size() ? spiral() : greatRoomAtTheEnd());
    }
    EXPECT_EQ(levelgen::checkStrongholdCrossings(path, c.levelCount), c.failures);
  }
}

TEST(MainPathCounts, AWalkThatStoppedEarlyHoldsOnlyItsWholeLevels) {
  std::vector<Crossing> path;
  addRooms(path, 14);
  path.push_back(spiral());
  addRooms(path, 40);  // past any bound, but the walk stopped before the stair
  EXPECT_EQ(levelgen::checkStrongholdCrossings(path, -1), std::vector<std::string>{});
  EXPECT_EQ(levelgen::checkStrongholdCrossings(path, 3),
            std::vector<std::string>{"main path ends before its great room on level 1, of 3 levels"});
  // A great room drawn on the way is a room of the level, not its end.
  std::vector<Crossing> onTheWay;
  addRooms(onTheWay, 13);
  onTheWay.push_back(room(3));
  onTheWay.push_back(spiral());
  EXPECT_EQ(levelgen::mainPathLevels(onTheWay)[0].count, 15);
}

TEST(MainPathCounts, AClusterHasAtMostThirtyRectangles) {
  std::vector<int32_t> thirty(30, 4);
  thirty.push_back(29);  // the entry corridor is no rectangle
  std::vector<int32_t> more(31, 4);
  Crossing side = group(4, more);
  side.mainPath = false;
  EXPECT_EQ(levelgen::checkStrongholdCrossings({group(29, thirty)}, -1), std::vector<std::string>{});
  EXPECT_EQ(levelgen::checkStrongholdCrossings({side}, -1), std::vector<std::string>{"cluster of 31 rectangles"});
}

TEST(OutdoorChain, TwoRoomsBelowRecordedLevelThree) {
  struct Case {
    size_t rooms;
    int32_t recorded;
    bool allowed;
  } cases[] = {{2, 1, true}, {3, 2, false}, {4, 1, false}, {1, 5, false}, {2, 3, true}, {4, 3, true}, {5, 9, false}};
  for (const Case& c : cases)
    EXPECT_EQ(levelgen::outdoorChainLengthAllowed(c.rooms, c.recorded), c.allowed) << c.rooms << " " << c.recorded;
}

}  // namespace

/*
 * Turns the record of a walk into level counts and failure messages. mainPathLevels folds the
 * main-path crossings, in the order given, into levels by way of crossingKind and groupExtraCount.
 * checkStrongholdCrossings then tests the levels' sizes, and separately tests the clusters of all
 * crossings, on the main path or off it.
 */
#include "tools/levelgen/main_path_counts.h"

#include <algorithm>

namespace levelgen {

namespace {

constexpr int32_t kGreatRoom = 3;
constexpr int32_t kCluster = 4;
constexpr int32_t kSpiralLanding = 21;
constexpr int32_t kClusterCorridor = 29;
constexpr int kMostRectangles = 30;

bool holds(const std::vector<int32_t>& types, int32_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

int32_t crossingKind(const Crossing& c) {
  if (holds(c.roomTypes, kSpiralLanding)) return kSpiralLanding;
  if (holds(c.roomTypes, kCluster) || holds(c.roomTypes, kClusterCorridor)) return kCluster;
  return c.enteredType;
}

int groupExtraCount(int32_t kind, size_t roomsBuilt) {
  if (kind >= 7 && kind <= 15) return 1;
  if (kind >= 16 && kind <= 18) return 2;
  // Halves the rooms built, rounding down but never below one: 9 rooms add 4, a single room adds
  // 1.
  if (kind == kCluster) return std::max(1, static_cast<int>(roomsBuilt / 2));
  return 0;
}

std::vector<MainPathLevel> mainPathLevels(const std::vector<Crossing>& crossings) {
  std::vector<MainPathLevel> levels(1);
  for (const Crossing& c : crossings) {
    if (!c.mainPath) continue;
    const int32_t kind = crossingKind(c);
    // A great room that did not clear the mark falls through and counts as an ordinary room.
    if (kind == kSpiralLanding || (kind == kGreatRoom && c.mainPathCleared)) {
      levels.back().complete = true;
      if (kind == kGreatRoom) break;
      // The new level stays incomplete until another stair or the great room, so the last entry's
      // flag tells whether the path ended.
      levels.emplace_back();
      continue;
    }
    const int extra = groupExtraCount(kind, c.roomTypes.size());
    levels.back().count += 1 + extra;
    levels.back().lastGroupExtra = extra;
  }
  return levels;
}

std::vector<std::string> checkStrongholdCrossings(const std::vector<Crossing>& crossings, int levelCount) {
  std::vector<std::string> failures;
  const std::vector<MainPathLevel> levels = mainPathLevels(crossings);
  const bool ended = levels.back().complete;
  if (levelCount >= 0 && (!ended || static_cast<int>(levels.size()) != levelCount))
    failures.push_back(
        (ended ? "main path reaches its great room on level " : "main path ends before its great room on level ") +
        std::to_string(levels.size() - 1) + ", of " + std::to_string(levelCount) + " levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    const MainPathLevel& level = levels[i];
    if (!level.complete) continue;
    const int lo = i == 0 ? 13 : 15, hi = i == 0 ? 23 : 30;
    // Only the upper bound forgives the last group: on level 0, a count of 25 with an extra of 2
    // passes as 23, but with an extra of 1 fails as 24.
    if (level.count < lo || level.count - level.lastGroupExtra > hi)
      failures.push_back("main path level " + std::to_string(i) + " of " + std::to_string(level.count) + " rooms");
  }
  for (const Crossing& c : crossings) {
    if (crossingKind(c) != kCluster) continue;
    const auto rectangles = std::count(c.roomTypes.begin(), c.roomTypes.end(), kCluster);
    if (rectangles > kMostRectangles) failures.push_back("cluster of " + std::to_string(rectangles) + " rectangles");
  }
  return failures;
}

}  // namespace levelgen

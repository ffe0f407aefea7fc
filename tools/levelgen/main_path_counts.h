#pragma once
// A stronghold's main path as the walk opened it: each level's rooms counted
// as the generator counts them toward its next stair, and its cluster rooms'
// rectangles. The counts come from the rooms each opening brought, not from
// the generator's own counters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

// One portal the walk opened.
struct Crossing {
  bool mainPath = false;                // marked as the main path when opened
  bool mainPathCleared = false;         // the opening cleared the mark: the path's end
  int32_t enteredType = -1;             // room type of the room entered; -1 when none was built
  std::vector<int32_t> roomTypes;       // of every room the opening built
  size_t roomsBegin = 0, roomsEnd = 0;  // the ids the opening's rooms took
};

struct MainPathLevel {
  int count = 1;           // the level's first room, then its main-path rooms, a group by what it counts
  int lastGroupExtra = 0;  // what the last group counted beyond its own crossing
  bool complete = false;   // ended by a spiral stair or the great room
};

// The kind a crossing built: a spiral stair when it has landings, a cluster
// when it has cluster rooms or their entry corridor, else the room entered.
int32_t crossingKind(const Crossing& c);

// What a group counts toward the stair beyond its crossing.
int groupExtraCount(int32_t kind, size_t roomsBuilt);

std::vector<MainPathLevel> mainPathLevels(const std::vector<Crossing>& crossings);

// Complete levels outside their bounds (the entry level 13 to 23, the later
// ones 15 to 30; the last group may carry a level past its bound) and
// clusters of more than 30 rectangles. With levelCount (-1 when the walk
// stopped early) the main path must run through that many levels to its
// great room.
std::vector<std::string> checkStrongholdCrossings(const std::vector<Crossing>& crossings, int levelCount);

}  // namespace levelgen

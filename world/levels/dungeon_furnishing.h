#pragma once
// What a dungeon room is furnished with: a trap or a shrine or pool in rooms
// of 10 m or more, stacks, crates and barrels, chests, torches, monsters by
// site kind with their ankle biters, and critters. Every draw is on the
// terrain channel; positions are from the room's low corner.
#include <cstdint>

namespace world {

struct Room;

inline constexpr int32_t kShrineIdentify = 229;
inline constexpr int32_t kCrateStack1 = 423;
inline constexpr int32_t kCrate = 260;
inline constexpr int32_t kBarrel = 263;
inline constexpr int32_t kMobBossZone = 300;
inline constexpr int32_t kMobBossLevel = 299;

// The monster of a dungeon room for the draw and the site kind; -1 for a
// kind other than 0, 7 and 14.
int32_t dungeonMonsterType(float draw, int32_t siteKind);

struct DungeonFurnishing {
  Room& room;
  int32_t siteKind;

  // True when it placed one.
  bool trap();
  void shrineOrPool();
  void stacks();
  void cratesAndBarrels();
  void chests();
  void torches();
  void monsters(bool isExit);
  void critters();
};

}  // namespace world

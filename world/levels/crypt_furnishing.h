#pragma once
// What a crypt room is furnished with, one operation a row in the order the
// generator calls them: stairs, coffins or barrels, a trap or a shrine or
// pool, vases, chests, torches, monsters by site kind and critters. Every
// draw is on the terrain channel; positions are from the room's low corner.
#include <cstdint>

namespace world {

struct Room;

inline constexpr int32_t kDungeonExit = 427;
inline constexpr int32_t kDungeonNextLevel = 428;
inline constexpr int32_t kTradeCabinet = 396;
inline constexpr int32_t kCrypt = 261;
inline constexpr int32_t kFloorCrypt = 262;
inline constexpr int32_t kBarrelStack1 = 425;
inline constexpr int32_t kTrapFireEmitter = 201;
inline constexpr int32_t kShrineResistFire = 219;
inline constexpr int32_t kPoolRefillHealth = 215;
inline constexpr int32_t kVase1 = 257;
inline constexpr int32_t kVase2 = 258;
inline constexpr int32_t kVase3 = 259;
inline constexpr int32_t kChest = 255;
inline constexpr int32_t kTorchStanding = 243;
inline constexpr int32_t kVerminSpiderDungeon = 272;
inline constexpr int32_t kVerminBeetleDungeon = 268;
inline constexpr int32_t kMobBossRoaming = 298;
inline constexpr int32_t kAnkleBiterSpiderDungeon = 199;
inline constexpr int32_t kAnkleBiterSpiderSnow = 200;
inline constexpr int32_t kAnkleBiterSpiderDesert = 198;
inline constexpr int32_t kAnkleBiterScorpion = 192;
// The reward of a crypt with no chosen site: an item of this category.
inline constexpr int32_t kCryptRewardCategory = 433;

// The monster of a crypt room for the second draw and the site kind; -1
// for a kind other than 2, 9 and 16.
int32_t cryptMonsterType(float draw, int32_t siteKind);

struct CryptFurnishing {
  Room& room;
  int32_t siteKind;

  // Against the high-x wall, facing into the room.
  void stairsUp(float tileSize);
  void stairsDown();
  void coffinsOrBarrels();
  // True when it placed one.
  bool trap();
  void shrineOrPool();
  void vases();
  void chests();
  void torches();
  void monsters();
  void critters();
  void scatterCryptProps(int32_t unitTypeId);
};

}  // namespace world

#pragma once
// What an outdoor room is furnished with: props scattered at a density per
// square metre, the goal's entrance, monsters by terrain in packs and
// swarms, and ambient creatures. Every draw is on the terrain channel;
// positions are from the room's low corner.
#include <cstdint>

namespace world {

struct Room;

inline constexpr int32_t kRock1 = 244;
inline constexpr int32_t kRockCluster = 249;
inline constexpr int32_t kRockStash1 = 250;
inline constexpr int32_t kPineTree1 = 286;
inline constexpr int32_t kPalmTree1 = 290;
inline constexpr int32_t kSummerTree1 = 295;
inline constexpr int32_t kDungeonEntry = 429;
inline constexpr int32_t kCryptEntry = 430;
inline constexpr int32_t kAnkleBiterSpiderSummer = 197;
inline constexpr int32_t kVerminScorpion = 264;
inline constexpr int32_t kVerminBeetleSummer = 265;
inline constexpr int32_t kVerminBeetleSnow = 266;
inline constexpr int32_t kVerminBeetleDesert = 267;
inline constexpr int32_t kVerminSpiderDesert = 271;
inline constexpr int32_t kDragon = 441;
inline constexpr int32_t kDragonSnow = 442;
inline constexpr int32_t kDragonSand = 443;

inline constexpr float kRockClusterDensity = 0.00025f;
inline constexpr float kShrineDensity = 0.00083333335f;
inline constexpr float kPoolDensity = 0.00028571428f;
inline constexpr float kChestDensity = 0.00066666666f;
inline constexpr float kRockDensity = 0.005f;
inline constexpr float kRockStashDensity = 0.00125f;
inline constexpr float kTorchDensity = 0.00043478262f;
inline constexpr float kPackDensity = 0.00125f;
inline constexpr float kSwarmDensity = 0.000625f;

// 1 summer forest, 2 snowy forest, 3 oasis; null textures and 0 density for
// any other terrain.
struct TerrainLook {
  const char16_t* wallTexture;
  const char16_t* floorTexture;
  const char16_t* soundSet;
  int32_t firstTree;
  int32_t treeKinds;
  float treeDensity;
};
const TerrainLook& terrainLook(int32_t terrain);

// The monster of an outdoor room for the draw and the terrain; -1 for a
// terrain other than 1, 2 and 3.
int32_t outdoorMonsterType(float draw, int32_t terrain);

struct OutdoorFurnishing {
  Room& room;
  int32_t terrain;

  // trunc(w x d x density) units, the type firstType + randomInt(0,
  // kinds - 1) when more than one kind, drawn after the point and yaw.
  void scatter(int32_t firstType, int32_t kinds, float density);
  void trees();
  // An entrance kept 12 m and the stairs' extent off the walls.
  void entrance(int32_t unitTypeId);
  // In the room the player arrives in the middle of (noEntry), members
  // closer than 5 m to a centre line are pushed 20 m further out.
  void packs(bool noEntry);
  void critters();
};

}  // namespace world

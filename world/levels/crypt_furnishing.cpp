/*
 * Turns random draws and the size of the room's box into unit types, positions and yaw angles, and
 * hands them to the spawning and placement functions. The operations keep no state between calls
 * beyond the room and the site kind; what couples them is the random channel they share. Adding,
 * dropping or reordering a single draw therefore changes everything placed after it for the same
 * channel state. Most operations spend their first draw on whether to place anything at all.
 */
#include "world/levels/crypt_furnishing.h"

#include <algorithm>
#include <numbers>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "world/levels/level_placement.h"
#include "world/population/room_unit_spawn.h"
#include "world/rooms/room.h"

namespace world {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr core::Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

float uniform() { return core::gRandomChannels().randomUniform(core::kRandomTerrain); }
float drawFloat(float lo, float hi) { return core::gRandomChannels().randomFloat(core::kRandomTerrain, lo, hi); }
int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }
core::Vector3 yaw(float angle) { return {0.0f, angle, 0.0f}; }

float widthOf(const Room& room) { return room.plan.box.max.x - room.plan.box.min.x; }
float depthOf(const Room& room) { return room.plan.box.max.z - room.plan.box.min.z; }

// Extent in z and height of a unit type; zeros for a type the database lacks.
void typeSize(int32_t unitTypeId, float& extentZ, float& height) {
  float box[6] = {};
  database::gDatabase().unitTypeExtent(unitTypeId, box);
  extentZ = box[5] - box[2];
  height = box[4] - box[1];
}

void spawn(Room& room, int32_t type, const core::Vector3& at, float angle, uint8_t flag = 2) {
  spawnRoomUnit(room, type, at, yaw(angle), kUnitScale, 1, flag, -1);
}

void randomlyPlaced(Room& room, int32_t type, int32_t count, uint8_t flag) {
  for (int32_t i = 0; i < count; ++i) {
    // x and z go into locals before the angle is drawn in the call: C++ leaves the order of
    // argument evaluation open, and three draws inside one call could come out differently per
    // compiler.
    const float x = drawFloat(0.5f, widthOf(room) - 0.5f);
    const float z = drawFloat(0.5f, depthOf(room) - 0.5f);
    spawn(room, type, {x, 0.0f, z}, drawFloat(0.0f, 2.0f * kPi), flag);
  }
}

// Around a centre, kept 0.5 m off the walls.
void group(Room& room, int32_t type, int32_t count, float cx, float cz) {
  const float w = widthOf(room), d = depthOf(room);
  for (int32_t i = 0; i < count; ++i) {
    // std::clamp needs its low bound no higher than its high one, so the room must be at least 1 m
    // wide and deep. A centre at 2 with a draw of -4 gives -2 and lands at 0.5.
    const float x = std::clamp(cx + drawFloat(-5.0f, 5.0f), 0.5f, w - 0.5f);
    const float z = std::clamp(cz + drawFloat(-5.0f, 5.0f), 0.5f, d - 0.5f);
    spawn(room, type, {x, 0.0f, z}, drawFloat(0.0f, 2.0f * kPi));
  }
}

}  // namespace

// The kind picks the column and the draw the first row whose bound lies above it, so the bounds
// must stay ascending. A draw of 0.42 for kind 9 passes 0.4, stops at 0.45 and gives 152.
int32_t cryptMonsterType(float u, int32_t kind) {
  const int k = kind == 2 ? 0 : kind == 9 ? 1 : kind == 16 ? 2 : -1;
  if (k < 0) return -1;
  struct Row {
    float below;
    int32_t types[3];
  };
  static constexpr Row kRows[] = {
      {0.1f, {163, 165, 166}},  {0.2f, {160, 162, 161}},  {0.3f, {168, 169, 168}}, {0.4f, {150, 148, 149}},
      {0.45f, {151, 152, 153}}, {0.75f, {171, 171, 146}}, {2.0f, {171, 183, 177}},
  };
  for (const Row& row : kRows) {
    if (u < row.below) return row.types[k];
  }
  // Reached only by a draw of 2 or more; the last row's bound already covers the whole unit range.
  return kRows[6].types[k];
}

void CryptFurnishing::stairsUp(float tileSize) {
  float extentZ = 0.0f, height = 0.0f;
  typeSize(kDungeonExit, extentZ, height);
  const int32_t cells = room.wallSegments.count > 2 ? room.wallSegments.items[2].panelCount : 0;
  // Whole-number division picks the middle cell: 5 panels of 8 m give 2 * 8 - 2 = 14. With 0 or 1
  // panels the result is -2, which the next line turns into 2.
  float z = static_cast<float>(cells / 2) * tileSize - 0.25f * tileSize;
  if (z < 0.0f) z = 0.25f * tileSize;
  // The quarter turn lays the unit's z extent along the room's x axis, hence extentZ in the x
  // position.
  const core::Vector3 at{widthOf(room) - 0.25f * extentZ, (height + 1.0f) * 0.5f, z};
  spawn(room, kDungeonExit, at, -kPi / 2.0f, 1);
}

void CryptFurnishing::stairsDown() {
  float extentZ = 0.0f, height = 0.0f;
  typeSize(kDungeonNextLevel, extentZ, height);
  spawn(room, kDungeonNextLevel, {widthOf(room) / 2.0f, height, depthOf(room) / 2.0f}, kPi / 2.0f, 1);
}

void CryptFurnishing::coffinsOrBarrels() {
  const float u = uniform();
  if (u < 0.2f) return;
  if (u < 0.4f) {
    const float w = widthOf(room), d = depthOf(room);
    // One try for each full 75 square metres: 16 by 24 m gives 5.12, cut to 5, and the 30 percent
    // skip leaves 3.5 on average. A room under 75 square metres gets none.
    const auto n = static_cast<int32_t>(w * d * (1.0f / 75.0f));
    for (int32_t i = 0; i < n; ++i) {
      if (uniform() < 0.3f) continue;
      const float x = drawFloat(1.0f, w - 1.0f);
      const float z = drawFloat(1.0f, d - 1.0f);
      const float r = uniform();
      const float angle = r < 0.25f ? 0.0f : r < 0.5f ? kPi / 2.0f : r < 0.75f ? kPi : 1.5f * kPi;
      spawn(room, kBarrelStack1 + drawInt(0, 1), {x, 0.0f, z}, angle);
    }
    return;
  }
  // The one draw splits into 20 percent nothing, 20 percent barrels, 40 percent kCrypt and 20
  // percent kFloorCrypt.
  scatterCryptProps(u < 0.8f ? kCrypt : kFloorCrypt);
}

void CryptFurnishing::scatterCryptProps(int32_t type) {
  const float w = widthOf(room), d = depthOf(room);
  const auto n = static_cast<int32_t>(w * d * (1.0f / 75.0f));
  for (int32_t i = 0; i < n; ++i) {
    if (uniform() < 0.3f) continue;
    const float x = drawFloat(1.0f, w - 1.0f);
    const float z = drawFloat(1.0f, d - 1.0f);
    // All props of a room share one direction, chosen by its longer side, unlike the barrels,
    // which draw a quarter turn each.
    spawn(room, type, {x, 0.0f, z}, w > d ? kPi / 2.0f : 0.0f);
  }
}

bool CryptFurnishing::trap() {
  // One room in five gets a trap, within 2 m of the centre on both axes. The result lets the
  // caller put a shrine or pool only where no trap stands.
  if (uniform() < 0.8f) return false;
  const float w = widthOf(room), d = depthOf(room);
  const float x = drawFloat(w / 2.0f - 2.0f, w / 2.0f + 2.0f);
  const float z = drawFloat(d / 2.0f - 2.0f, d / 2.0f + 2.0f);
  const float angle = drawFloat(0.0f, 2.0f * kPi);
  spawn(room, kTrapFireEmitter + drawInt(0, 2), {x, 0.0f, z}, angle);
  return true;
}

void CryptFurnishing::shrineOrPool() {
  // Half the rooms get nothing, 40 percent a shrine from ten consecutive ids and 10 percent a pool
  // from four, so those ids must stay contiguous.
  const float u = uniform();
  if (u < 0.5f) return;
  const float w = widthOf(room), d = depthOf(room);
  if (u < 0.9f) {
    const int32_t type = kShrineResistFire + drawInt(0, 9);
    const float x = drawFloat(2.0f, w - 2.0f);
    const float z = drawFloat(2.0f, d - 2.0f);
    spawn(room, type, {x, 0.0f, z}, drawFloat(0.0f, 2.0f * kPi));
    return;
  }
  const int32_t type = kPoolRefillHealth + drawInt(0, 3);
  const float x = drawFloat(0.5f, w - 0.5f);
  const float z = drawFloat(0.5f, d - 0.5f);
  spawn(room, type, {x, 0.0f, z}, drawFloat(0.0f, 2.0f * kPi));
}

void CryptFurnishing::vases() {
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass draws its own type and count, so both can pick the same vase and a room holds six
    // at most.
    const float u = uniform();
    if (u < 0.5f) continue;
    const int32_t type = u < 0.7f ? kVase1 : u < 0.85f ? kVase2 : kVase3;
    randomlyPlaced(room, type, drawInt(0, 3), 0);
  }
}

void CryptFurnishing::chests() { randomlyPlaced(room, kChest, drawInt(0, 2), 2); }

void CryptFurnishing::torches() {
  const float u = uniform();
  if (u < 0.4f) return;
  randomlyPlaced(room, kTorchStanding, u < 0.6f ? 1 : 2, 2);
}

void CryptFurnishing::monsters() {
  // 1., 2.
  if (uniform() < 0.3f) return;
  const int32_t type = cryptMonsterType(uniform(), siteKind);
  // 3.
  const float w = widthOf(room), d = depthOf(room);
  const int32_t n = drawInt(1, 5);
  const float cx = drawFloat(0.5f, w - 0.5f);
  const float cz = drawFloat(0.5f, d - 0.5f);
  // Tested after the count and centre are drawn, so a kind without monsters still uses up those
  // draws; moving the test up would shift the critters that follow.
  if (type < 0) return;
  // 4.
  if (uniform() >= 0.8f) placeChampionGroup(room, type, kMobBossRoaming, 1);
  // 5.
  group(room, type, n, cx, cz);
  // 6.
  const int32_t m = drawInt(0, 3);
  // The centre is drawn even when m is 0, which keeps the number of draws independent of the
  // count.
  const float bx = drawFloat(0.5f, w - 0.5f);
  const float bz = drawFloat(0.5f, d - 0.5f);
  int32_t biter = kAnkleBiterSpiderDungeon;
  if (siteKind == 9) biter = kAnkleBiterSpiderSnow;
  if (siteKind == 16) biter = uniform() < 0.5f ? kAnkleBiterSpiderDesert : kAnkleBiterScorpion;
  group(room, biter, m, bx, bz);
}

void CryptFurnishing::critters() {
  for (int i = 0; i < 4; ++i) {
    const float u = uniform();
    placeCritter(room, u < 0.4f ? kVerminBat : u < 0.8f ? kVerminSpiderDungeon : kVerminBeetleDungeon);
  }
}

}  // namespace world

/*
 * Fills one dungeon room with units, through spawn or the shared placement helpers. The methods of
 * DungeonFurnishing pass nothing to each other: each reads the room's plan box for its size, draws
 * chances, counts and positions, and places at once. The plan box must therefore be sized before
 * any call. The draws form one sequence, so adding, dropping or reordering one shifts everything
 * placed after it.
 */
#include "world/levels/dungeon_furnishing.h"

#include <algorithm>
#include <numbers>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "world/levels/crypt_furnishing.h"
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

float widthOf(const Room& room) { return room.plan.box.max.x - room.plan.box.min.x; }
float depthOf(const Room& room) { return room.plan.box.max.z - room.plan.box.min.z; }
// The two tests overlap: one side of 8 m makes a room large, but both sides must be under 10 m for
// it to be small, so a 9 by 9 m room is both.
bool isLarge(const Room& room) { return widthOf(room) >= 8.0f || depthOf(room) >= 8.0f; }
bool isSmall(const Room& room) { return widthOf(room) < 10.0f && depthOf(room) < 10.0f; }

void spawn(Room& room, int32_t type, const core::Vector3& at, float angle, uint8_t flag = 2) {
  spawnRoomUnit(room, type, at, {0.0f, angle, 0.0f}, kUnitScale, 1, flag, -1);
}

void randomlyPlaced(Room& room, int32_t type, int32_t count, float margin, uint8_t flag) {
  for (int32_t i = 0; i < count; ++i) {
    const float x = drawFloat(margin, widthOf(room) - margin);
    const float z = drawFloat(margin, depthOf(room) - margin);
    spawn(room, type, {x, 0.0f, z}, drawFloat(0.0f, 2.0f * kPi), flag);
  }
}

// Around a centre, kept 0.5 m off the walls.
void group(Room& room, int32_t type, int32_t count, float cx, float cz) {
  const float w = widthOf(room), d = depthOf(room);
  for (int32_t i = 0; i < count; ++i) {
    const float x = std::clamp(cx + drawFloat(-5.0f, 5.0f), 0.5f, w - 0.5f);
    const float z = std::clamp(cz + drawFloat(-5.0f, 5.0f), 0.5f, d - 0.5f);
    spawn(room, type, {x, 0.0f, z}, drawFloat(0.0f, 2.0f * kPi));
  }
}

}  // namespace

int32_t dungeonMonsterType(float u, int32_t kind) {
  const int k = kind == 0 ? 0 : kind == 7 ? 1 : kind == 14 ? 2 : -1;
  if (k < 0) return -1;
  struct Row {
    float below;
    int32_t types[3];
  };
  // Bounds are cumulative and the first one above u wins, so a row's chance is the gap to the
  // bound before it. With u 0.62 and kind 14 the 0.75 row is taken, column 2, type 146. The last
  // bound, 2.0, catches every draw up to 1.
  static constexpr Row kRows[] = {
      {0.1f, {163, 165, 166}},  {0.2f, {160, 162, 161}},  {0.3f, {168, 169, 168}},  {0.4f, {150, 148, 149}},
      {0.45f, {151, 152, 153}}, {0.5f, {209, 209, 209}},  {0.55f, {211, 211, 211}}, {0.6f, {213, 213, 213}},
      {0.75f, {171, 171, 146}}, {0.85f, {171, 183, 177}}, {2.0f, {167, 183, 177}},
  };
  for (const Row& row : kRows) {
    if (u < row.below) return row.types[k];
  }
  return kRows[10].types[k];
}

bool DungeonFurnishing::trap() {
  // A small room returns before the draw and so uses up nothing of the sequence; of the others
  // about one in five gets a trap.
  if (isSmall(room) || uniform() < 0.8f) return false;
  const float w = widthOf(room), d = depthOf(room);
  const float x = drawFloat(w / 2.0f - 2.0f, w / 2.0f + 2.0f);
  const float z = drawFloat(d / 2.0f - 2.0f, d / 2.0f + 2.0f);
  const float angle = drawFloat(0.0f, 2.0f * kPi);
  spawn(room, kTrapFireEmitter + drawInt(0, 2), {x, 0.0f, z}, angle);
  return true;
}

void DungeonFurnishing::shrineOrPool() {
  if (isSmall(room)) return;
  const float u = uniform();
  if (u < 0.5f) return;
  if (u < 0.9f) {
    randomlyPlaced(room, drawInt(kShrineResistFire, kShrineResistFire + 9), 1, 2.0f, 2);
  } else {
    randomlyPlaced(room, drawInt(kPoolRefillHealth, kPoolRefillHealth + 3), 1, 0.5f, 2);
  }
}

void DungeonFurnishing::stacks() {
  const float w = widthOf(room), d = depthOf(room);
  // One try per 50 square metres: 12 by 18 m gives 4.32, so 4 tries, each skipped about 30 percent
  // of the time.
  const auto n = static_cast<int32_t>(w * d * 0.02f);
  for (int32_t i = 0; i < n; ++i) {
    if (uniform() < 0.3f) continue;
    float x = drawFloat(1.0f, w - 1.0f);
    float z = drawFloat(1.0f, d - 1.0f);
    const float r = uniform();
    const float angle = r < 0.25f ? 0.0f : r < 0.5f ? kPi / 2.0f : r < 0.75f ? kPi : 1.5f * kPi;
    const int32_t type = kCrateStack1 + drawInt(0, 3);
    float box[6] = {};
    database::gDatabase().unitTypeExtent(type, box);
    // The longer side serves as the clearance both ways, so the fit holds for any of the four
    // quarter turns.
    const float m = std::max(box[3] - box[0], box[5] - box[2]);
    // Without this test the push off one wall could run into the opposite one. With m 2 and w 12,
    // x 1.2 moves to 2.5 and x 10.6 to 9.5.
    if (2.0f * m > w - 1.0f || 2.0f * m > d - 1.0f) continue;
    if (x < m) x = m + 0.5f;
    if (x + m > w) x = w - m - 0.5f;
    if (z < m) z = m + 0.5f;
    if (z + m > d) z = d - m - 0.5f;
    spawn(room, type, {x, 0.0f, z}, angle);
  }
}

void DungeonFurnishing::cratesAndBarrels() {
  for (int pass = 0; pass < 2; ++pass) {
    const float u = uniform();
    if (u < 0.5f) continue;
    // A pass brings crates about one time in ten and barrels four in ten; the count drawn may
    // still be 0.
    randomlyPlaced(room, u < 0.6f ? kCrate : kBarrel, drawInt(0, 5), 0.5f, 0);
  }
}

void DungeonFurnishing::chests() { randomlyPlaced(room, kChest, drawInt(0, 2), 1.0f, 2); }

void DungeonFurnishing::torches() {
  const float u = uniform();
  if (u < 0.4f) return;
  randomlyPlaced(room, kTorchStanding, u < 0.6f || !isLarge(room) ? 1 : 2, 1.0f, 2);
}

void DungeonFurnishing::monsters(bool isExit) {
  const float w = widthOf(room), d = depthOf(room);
  // 1., 2.
  const float limit = w * d * 0.04f;
  if (uniform() < 0.3f && w < 12.0f && d < 12.0f && !isExit) return;
  // 3.
  const int32_t type = dungeonMonsterType(uniform(), siteKind);
  int32_t n = drawInt(1, 5);
  const float cx = drawFloat(0.5f, w - 0.5f);
  const float cz = drawFloat(0.5f, d - 0.5f);
  // 4.
  if (uniform() < 0.2f && type >= 0) placeChampionGroup(room, type, kMobBossRoaming, 1);
  // 5.
  if (isLarge(room)) n += static_cast<int32_t>(std::max(w, d) * (1.0f / 6.0f));
  // The cap of one per 25 square metres comes after the size bonus. In 12 by 18 m a draw of 5
  // gains 3, just meets the cap of 8, and places 2 + 4 = 6; a stationary type is first halved to 4
  // and places 3.
  n = std::min(n, static_cast<int32_t>(limit));
  if (isStationaryMonster(type)) n /= 2;
  // 6.
  if (type >= 0) group(room, type, n / 4 + n / 2, cx, cz);
  // 7.
  int32_t m = drawInt(0, 3);
  if (isLarge(room)) m += static_cast<int32_t>(std::max(w, d) * 0.25f);
  m = std::min(m, static_cast<int32_t>(limit));
  const float bx = drawFloat(0.5f, w - 0.5f);
  const float bz = drawFloat(0.5f, d - 0.5f);
  int32_t biter = -1;
  if (siteKind == 0) biter = kAnkleBiterSpiderDungeon;
  if (siteKind == 7) biter = kAnkleBiterSpiderSnow;
  if (siteKind == 14) biter = uniform() < 0.5f ? kAnkleBiterSpiderDesert : kAnkleBiterScorpion;
  if (biter >= 0) group(room, biter, m / 4 + m / 2, bx, bz);
}

void DungeonFurnishing::critters() {
  for (int i = 0; i < 4; ++i) {
    const float u = uniform();
    const int32_t small = isLarge(room) ? kVerminBat : kVerminSpiderDungeon;
    // A room that is not large gets spiders for both lower ranges, about 80 percent, and beetles
    // for the rest.
    placeCritter(room, u < 0.4f ? small : u < 0.8f ? kVerminSpiderDungeon : kVerminBeetleDungeon);
  }
}

}  // namespace world

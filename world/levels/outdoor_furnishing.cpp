/*
 * Furnishes an outdoor room with scattered props, an entrance, monster packs and swarms, and
 * ambient creatures. Prop, pack and swarm counts follow from the floor area times a density, while
 * critters come in fixed numbers. Packs and swarms both go through group, which places members
 * around a random centre and asks a callback for each type. The terrain number selects tree,
 * monster and critter variants throughout. Draws are interleaved with placement, so changing the
 * order of calls or draws changes everything placed after it.
 */
#include "world/levels/outdoor_furnishing.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
// The entrance stays this far off the walls, plus its own extent.
constexpr float kEntranceMargin = 12.0f;
// Packs in the arrival room keep clear of the two lines through its middle.
constexpr float kCentreClearance = 5.0f;
constexpr float kCentrePush = 20.0f;

float uniform() { return core::gRandomChannels().randomUniform(core::kRandomTerrain); }
float drawFloat(float lo, float hi) { return core::gRandomChannels().randomFloat(core::kRandomTerrain, lo, hi); }
int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }

float widthOf(const Room& room) { return room.plan.box.max.x - room.plan.box.min.x; }
float depthOf(const Room& room) { return room.plan.box.max.z - room.plan.box.min.z; }
// The fraction is dropped: a 72 x 72 floor at density 0.00125 gives 6.48, so 6. A small room may
// get none of a sparse prop.
int32_t countFor(const Room& room, float density) {
  return static_cast<int32_t>(widthOf(room) * depthOf(room) * density);
}

void spawn(const Room& room, int32_t type, float x, float z, float yaw) {
  spawnRoomUnit(room, type, {x, 0.0f, z}, {0.0f, yaw, 0.0f}, kUnitScale, 1, 2, -1);
}

// Off the walls by 0.5 m, then, where asked, off the middle lines.
float memberCoordinate(float centre, float length, bool noEntry) {
  float v = centre + drawFloat(-5.0f, 5.0f);
  v = std::min(v, length - 0.5f);
  v = std::max(v, 0.5f);
  const float middle = length / 2.0f;
  // With a length of 72 the middle is 36, so 34 moves to 14 and 37 to 57; a point exactly on the
  // middle moves up. The result is not clamped again, so the length must be at least 50 for it to
  // stay inside the room.
  if (noEntry && std::fabs(v - middle) < kCentreClearance) v += v < middle ? -kCentrePush : kCentrePush;
  return v;
}

// Members around a centre drawn first; each member's type is asked for
// after its point and yaw, and -1 places nothing.
void group(const Room& room, int32_t members, bool noEntry, const std::function<int32_t()>& typeOf) {
  const float w = widthOf(room), d = depthOf(room);
  const float cx = drawFloat(0.5f, w - 0.5f);
  const float cz = drawFloat(0.5f, d - 0.5f);
  // The centre has been drawn even when there are no members, and a member of type -1 still uses
  // up its point and yaw draws.
  for (int32_t m = members; m > 0; --m) {
    const float x = memberCoordinate(cx, w, noEntry);
    const float z = memberCoordinate(cz, d, noEntry);
    const float yaw = drawFloat(0.0f, 2.0f * kPi);
    const int32_t type = typeOf();
    if (type >= 0) spawn(room, type, x, z, yaw);
  }
}

// Terrains 1 and 2 make no draw here; any other terrain takes one to choose between spider and
// scorpion.
int32_t swarmType(int32_t terrain) {
  if (terrain == 1) return kAnkleBiterSpiderSummer;
  if (terrain == 2) return kAnkleBiterSpiderSnow;
  return uniform() < 0.5f ? kAnkleBiterSpiderDesert : kAnkleBiterScorpion;
}

}  // namespace

const TerrainLook& terrainLook(int32_t terrain) {
  static constexpr TerrainLook kLooks[4] = {
      {nullptr, nullptr, nullptr, -1, 0, 0.0f},
      {u"forestwall.tex", u"forestgrass.tex", u"nightambient", kSummerTree1, 4, 0.008333334f},
      {u"forestwallsnow.tex", u"forestsnow.tex", u"howlingwindambient", kPineTree1, 4, 0.02f},
      {u"forestwallsand.tex", u"forestsand.tex", u"nightambient", kPalmTree1, 5, 0.007142857f},
  };
  // An unknown terrain falls back to the empty row 0, so the reference is valid for any input.
  // Tree densities work out to one per 120, 50 and 140 square metres for terrains 1, 2 and 3.
  return kLooks[terrain >= 1 && terrain <= 3 ? terrain : 0];
}

int32_t outdoorMonsterType(float u, int32_t terrain) {
  if (terrain < 1 || terrain > 3) return -1;
  struct Row {
    float below;
    int32_t types[3];
  };
  // The bounds are cumulative, so a row's chance is its bound minus the one before. A draw of 0.35
  // on terrain 2 stops at 0.38 and gives 148, a row with an 8 % chance. The bound of 2 makes the
  // last row catch everything from 0.75 up.
  static constexpr Row kRows[] = {
      {0.1f, {163, 165, 166}},  {0.2f, {160, 162, 161}}, {0.3f, {168, 169, 168}},  {0.38f, {147, 148, 149}},
      {0.43f, {151, 152, 153}}, {0.5f, {209, 209, 209}}, {0.55f, {211, 211, 211}}, {0.6f, {213, 213, 213}},
      {0.75f, {171, 171, 146}}, {2.0f, {171, 183, 177}},
  };
  const auto k = static_cast<size_t>(terrain - 1);
  for (const Row& row : kRows) {
    if (u < row.below) return row.types[k];
  }
  return std::end(kRows)[-1].types[k];
}

void OutdoorFurnishing::scatter(int32_t firstType, int32_t kinds, float density) {
  const float w = widthOf(room), d = depthOf(room);
  for (int32_t i = countFor(room, density); i > 0; --i) {
    const float x = drawFloat(0.5f, w - 0.5f);
    const float z = drawFloat(0.5f, d - 0.5f);
    const float yaw = drawFloat(0.0f, 2.0f * kPi);
    // A single kind skips the draw, so raising kinds from 1 to 2 also shifts every later draw.
    const int32_t type = kinds > 1 ? firstType + drawInt(0, kinds - 1) : firstType;
    spawn(room, type, x, z, yaw);
  }
}

void OutdoorFurnishing::trees() {
  const TerrainLook& look = terrainLook(terrain);
  if (look.treeKinds > 0) scatter(look.firstTree, look.treeKinds, look.treeDensity);
}

void OutdoorFurnishing::entrance(int32_t unitTypeId) {
  // Measured by the stairs down whichever entrance stands here.
  float box[6] = {};
  database::gDatabase().unitTypeExtent(kDungeonNextLevel, box);
  // The extent holds the minimum corner in its first three values and the maximum in the last
  // three. With an x extent of 4 in a 72 m wide room, x is drawn from 16 to 56; the room must be
  // wider than 24 m plus twice the extent.
  const float ex = box[3] - box[0];
  const float ez = box[5] - box[2];
  const float x = drawFloat(kEntranceMargin + ex, widthOf(room) - kEntranceMargin - ex);
  const float z = drawFloat(kEntranceMargin + ez, depthOf(room) - kEntranceMargin - ez);
  spawnRoomUnit(room, unitTypeId, {x, 0.0f, z}, {0.0f, 0.0f, 0.0f}, kUnitScale, 1, 2, -1);
}

void OutdoorFurnishing::packs(bool noEntry) {
  for (int32_t pack = countFor(room, kPackDensity); pack > 0; --pack) {
    const int32_t type = outdoorMonsterType(uniform(), terrain);
    int32_t n = drawInt(2, 12);
    if (isStationaryMonster(type)) n /= 2;
    // Integer division makes the group smaller than n: 12 gives 3 + 6 = 9 and 2 gives 1. A
    // stationary kind with n = 3 is first halved to 1, which gives no members. The whole pack
    // shares one type.
    group(room, n / 4 + n / 2, noEntry, [type] { return type; });
  }
  for (int32_t swarm = countFor(room, kSwarmDensity); swarm > 0; --swarm) {
    const int32_t n = drawInt(1, 5);
    // Unlike a pack, a swarm draws its type per member, so desert swarms can mix spiders and
    // scorpions. A draw of 1 gives an empty swarm and 5 gives 3 members.
    group(room, n / 4 + n / 2, noEntry, [this] { return swarmType(terrain); });
  }
}

void OutdoorFurnishing::critters() {
  const int32_t dragon = terrain == 1 ? kDragon : terrain == 2 ? kDragonSnow : kDragonSand;
  for (int i = 0; i < 4; ++i) placeCritter(room, uniform() < 0.5f ? kVerminEagle : dragon);
  for (int i = 0; i < 4; ++i) {
    if (terrain == 1) {
      placeCritter(room, kVerminBeetleSummer);
    } else if (terrain == 2) {
      placeCritter(room, kVerminBeetleSnow);
    } else {
      // One draw splits the desert critters into 33 % spiders, 34 % beetles and 33 % scorpions.
      const float u = uniform();
      placeCritter(room, u < 0.33f ? kVerminSpiderDesert : u < 0.67f ? kVerminBeetleDesert : kVerminScorpion);
    }
  }
}

}  // namespace world

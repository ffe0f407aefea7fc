// Jogs, U-turns, T-junctions and crossings: short groups of straight
// corridor pieces.
#include "world/levels/stronghold_groups.h"

#include <algorithm>

#include "core/math_types.h"
#include "core/random_channels.h"
#include "world/levels/portal_spec.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_group_pieces.h"
#include "world/levels/stronghold_rooms.h"

namespace world {

namespace {

// Walls 0 and 2 face along x, walls 1 and 3 along z. The -1 that wallInRoomLeft gives for a
// missing room or portal matches neither pair, so the builders that call this refuse it too.
bool entersAlong(int32_t wall, bool alongX) { return alongX ? (wall == 0 || wall == 2) : (wall == 1 || wall == 3); }

// A piece long along the axis, c across it.
core::Vector3 piece(bool alongX, float length, float c, float h) {
  return alongX ? core::Vector3{length, h, c} : core::Vector3{c, h, length};
}

PieceBody body(int32_t kind, const core::Vector3& size, bool doors) {
  PieceBody b;
  b.roomType = kind;
  b.size = size;
  b.randomDoors = doors;
  return b;
}

}  // namespace

// Runs A along the axis, B across it and C along it again, each entered through the opening the
// piece before it left. outRoomId is A, the piece next to the room left. Entry on the wrong axis
// returns 0 before the random height is drawn, so a refused group uses up no draw.
int32_t buildJogCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                         int32_t culture, bool alongX, bool leftFlag) {
  static constexpr float kL1[5] = {24.0f, 24.0f, 36.0f, 36.0f, 96.0f};
  static constexpr float kL2[5] = {9.0f, 10.0f, 12.0f, 12.0f, 36.0f};
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  if (!entersAlong(w, alongX)) return 0;
  const int32_t row = sizeClassRow(gen.sizeClass);
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), corridorHeightOfClass(gen.sizeClass));
  const float c = p.cell();
  const float h = p.height();
  // The right jogs leave the cross piece at its other end, both axes alike.
  const int32_t nB = metresToCells(c, kL2[row]);
  // Slots are counted round a room, so one number on opposite walls means opposite ends. B is
  // entered and left at slot s, and that is what shifts C sideways. A 9 m cross piece in 1.5 m
  // cells has six slots: a left jog uses 0, a right jog 5.
  const int32_t s = leftFlag ? 0 : nB - 1;

  p.begin();
  p.openEnd(w, 0);
  p.enterFrom(roomLeft, portal);
  const int32_t a = p.build(body(kind, piece(alongX, kL1[row], c, h), true));
  outRoomId = a;

  p.begin();
  // The wall and slot of an open end have to match those the next piece passes to enterThrough,
  // here w and s again for C.
  p.openEnd(w, s);
  p.enterThrough(a, w, 0, s);
  const int32_t b = p.build(body(kind, piece(!alongX, kL2[row], c, h), false));

  p.begin();
  p.door(w, 0);
  p.enterThrough(b, w, s);
  p.build(body(kind, piece(alongX, kL1[row], c, h), true));
  return p.built();
}

// Goes out along A, across through B and back along C. C is shorter than A in each row, so it ends
// short of the wall the group started from: 36 m out and 18 m back leaves 18 m in row 0.
int32_t buildUTurnCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                           int32_t culture, bool alongX) {
  static constexpr float kLA[5] = {36.0f, 36.0f, 36.0f, 48.0f, 60.0f};
  static constexpr float kLB[5] = {6.0f, 9.0f, 12.0f, 18.0f, 36.0f};
  static constexpr float kLC[5] = {18.0f, 18.0f, 20.0f, 24.0f, 36.0f};
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  if (!entersAlong(w, alongX)) return 0;
  const int32_t row = sizeClassRow(gen.sizeClass);
  // The big classes turn in a lower corridor than they run in.
  const float h = row >= 3 ? core::gRandomChannels().randomFloat(core::kRandomTerrain, 4.0f, 6.2f)
                           : corridorHeightOfClass(gen.sizeClass);
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), h);
  const float c = p.cell();
  // A cross piece of one cell would have its way out in the slot it is
  // entered by, and C would be left unreachable: it spans A and C instead.
  const float lb = std::max(kLB[row], 2.0f * c);
  // With 8 m cells the 12 m entry gives way to 16 m: two cells, slot 0 for the way in and slot 1
  // for the way out.
  const int32_t nB = metresToCells(c, lb);
  const int32_t back = oppositeDirection(w);

  p.begin();
  p.openEnd(w, 0);
  p.enterFrom(roomLeft, portal);
  const int32_t a = p.build(body(kind, piece(alongX, kLA[row], c, h), true));
  outRoomId = a;

  p.begin();
  p.openEnd(back, nB - 1);
  p.enterThrough(a, w, 0, 0);
  const int32_t b = p.build(body(kind, piece(!alongX, lb, c, h), false));

  p.begin();
  // The door goes in the long wall of C that faces away from A, so the choice depends on w and not
  // just on the axis.
  if (alongX) {
    if (w == 0) {
      p.door(3, 0);
    } else {
      p.door(1, nB - 1);
    }
  } else {
    p.door(w == 1 ? 0 : 2, 0);
  }
  p.enterThrough(b, back, nB - 1);
  p.build(body(kind, piece(alongX, kLC[row], c, h), true));
  return p.built();
}

int32_t buildTCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                       int32_t culture, bool alongX) {
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  if (!entersAlong(w, alongX)) return 0;
  const float length = sizeClassBit(gen.sizeClass) == 16 ? 96.0f : 36.0f;
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), corridorHeightOfClass(gen.sizeClass));
  const float c = p.cell();
  const float h = p.height();

  p.begin();
  p.openEnd(w, 0);
  p.enterFrom(roomLeft, portal);
  const int32_t a = p.build(body(kind, piece(alongX, length, c, h), true));
  outRoomId = a;

  p.begin();
  // The bar lies across the stem, so its ends are walls 1 and 3 for a stem along x, 2 and 0
  // otherwise. No piece of this group joins them.
  p.openEnd(alongX ? 1 : 2, 0);
  p.openEnd(alongX ? 3 : 0, 0);
  p.enterThrough(a, w, 0);
  p.build(body(kind, piece(!alongX, length, c, h), true));
  return p.built();
}

int32_t buildCrossCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                           int32_t culture) {
  static constexpr float kL1[5] = {18.0f, 18.0f, 20.0f, 24.0f, 48.0f};
  static constexpr float kL2[5] = {37.5f, 38.0f, 44.0f, 42.0f, 108.0f};
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  // Any of the four walls will do, as the axis comes from the wall and not from the kind.
  if (w < 0 || w > 3) return 0;
  const bool alongX = w == 0 || w == 2;
  const int32_t row = sizeClassRow(gen.sizeClass);
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), corridorHeightOfClass(gen.sizeClass));
  const float c = p.cell();
  const float h = p.height();
  // 42 m in 6 m cells is seven cells, so m is 3, the middle of slots 0 to 6.
  const int32_t m = metresToCells(c, kL2[row]) / 2;
  const int32_t sideA = alongX ? 1 : 2;
  const int32_t sideB = alongX ? 3 : 0;

  p.begin();
  p.openEnd(sideA, m);
  p.openEnd(sideB, m);
  p.openEnd(w, 0);
  p.enterFrom(roomLeft, portal);
  const int32_t main = p.build(body(kind, piece(alongX, kL2[row], c, h), true));
  outRoomId = main;

  for (const int32_t side : {sideA, sideB}) {
    p.begin();
    p.openEnd(side, 0);
    p.enterThrough(main, side, m);
    p.build(body(kind, piece(!alongX, kL1[row], c, h), true));
  }
  return p.built();
}

}  // namespace world

// Closed rings of corridor pieces: the plain loop and the loop with three
// flights of stairs, whose two ways round climb or fall by the same amount.
#include "core/math_types.h"
#include "world/levels/portal_spec.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_group_pieces.h"
#include "world/levels/stronghold_groups.h"
#include "world/levels/stronghold_rooms.h"
#include "world/portals/portal.h"

namespace world {

namespace {

core::Vector3 xPiece(float length, float c, float h) { return {length, h, c}; }
core::Vector3 zPiece(float length, float c, float h) { return {c, h, length}; }

// The main path leaves the ring by a wall other than the one it came in by.
int32_t mainPathWall(const Portal* portal, int32_t w) {
  // Off the main path this gives -1, which equals no outer wall, so no ring piece is flagged and
  // no direction is drawn.
  return portal && portal->mainPath ? randomDirectionNotBack(w) : -1;
}

// A ring piece with an outer wall: the room left comes in through it when
// it faces that room, otherwise it holds a door out.
struct RingPiece {
  GroupPieces& p;
  Room* roomLeft;
  Portal* portal;
  int32_t w;
  int32_t d;
  int32_t kind;

  // The room left is joined by its wall w, so the way in is the opposite wall of the ring. Outer
  // walls 0 to 3 belong to one piece each, hence just one piece is entered.
  bool entered(int32_t outer) const { return outer == oppositeDirection(w); }
  // After the piece's own open ends and entries.
  int32_t finish(int32_t outer, int32_t doorSlot, const core::Vector3& size, int32_t& outRoomId) {
    if (entered(outer)) {
      p.enterFrom(roomLeft, portal);
    } else {
      p.door(outer, doorSlot);
    }
    PieceBody b;
    b.roomType = kind;
    b.size = size;
    b.randomDoors = true;
    b.mainPath = d == outer;
    b.follow = true;
    const int32_t id = p.build(b);
    // Only the entered piece reports its id, wherever it comes in the building order. With w at 3
    // that is the piece with outer wall 1, the last of the ring.
    if (entered(outer)) outRoomId = id;
    return id;
  }
};

}  // namespace

// The ring is laid out the same way for each w: p1 on the wall 3 side, legs p2 and p3 from its two
// ends, then a closing piece on the wall 1 side. What w changes is which piece takes the entry in
// place of a door.
int32_t buildLoopCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                          int32_t culture) {
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  if (w < 0 || w > 3) return 0;
  const bool big = sizeClassBit(gen.sizeClass) == 16;
  const float lx = big ? 48.0f : 24.0f;
  const float lz = big ? 96.0f : 36.0f;
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), corridorHeightOfClass(gen.sizeClass));
  const float c = p.cell();
  const float h = p.height();
  const int32_t nA = metresToCells(c, lx);
  RingPiece ring{p, roomLeft, portal, w, mainPathWall(portal, w), kind};

  p.begin();
  p.openEnd(1, 0);
  p.openEnd(1, nA - 1);
  const int32_t p1 = ring.finish(3, nA / 2, xPiece(lx, c, h), outRoomId);

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(p1, 1, 0);
  const int32_t p2 = ring.finish(0, 0, zPiece(lz, c, h), outRoomId);

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(p1, 1, nA - 1);
  const int32_t p3 = ring.finish(2, 0, zPiece(lz, c, h), outRoomId);

  p.begin();
  // Slots count round the room, so the leg that left wall 1 of p1 at slot 0 meets the facing wall
  // of the closing piece at nA - 1. Both pieces are lx long, which makes the legs line up.
  p.enterThrough(p2, 1, 0, nA - 1);
  p.enterThrough(p3, 1, 0, 0);
  ring.finish(1, nA / 2, xPiece(lx, c, h), outRoomId);
  return p.built();
}

// One way round runs p1, s1, p3, p4, s2, p6 and the other p1, p7, s3, p9; the last piece joins
// them. The flights have to balance, 4 + 4 against 8, or the two ways would reach the closing
// piece at different heights.
int32_t buildLoopStairCorridor(StrongholdGenerator& gen, int32_t& outRoomId, int32_t kind, Room* roomLeft,
                               Portal* portal, int32_t culture, bool upFlag) {
  // Lengths by size class row.
  static constexpr float kP1[5] = {36, 36, 36, 36, 96};
  static constexpr float kS1[5] = {9, 10, 12, 12, 24};
  static constexpr float kP3[5] = {18, 18, 16, 18, 36};
  static constexpr float kP4[5] = {18, 18, 20, 18, 48};
  static constexpr float kS2[5] = {6, 6, 8, 12, 24};
  static constexpr float kP6[5] = {18, 18, 20, 18, 48};
  static constexpr float kP7[5] = {12, 12, 16, 18, 60};
  static constexpr float kS3 = 12.0f;
  static constexpr float kP9[5] = {18, 18, 20, 36, 48};
  // Each entry is kP1 + kS1 + kP3 of its row, since the last piece closes the side opposite those
  // three: 36 + 9 + 18 = 63 in row 0. Change one of them and this has to follow.
  static constexpr float kP10[5] = {63, 64, 64, 66, 156};
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  if (w < 0 || w > 3) return 0;
  const int32_t row = sizeClassRow(gen.sizeClass);
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), corridorHeightOfClass(gen.sizeClass));
  const float c = p.cell();
  const float h = p.height();
  const float sign = upFlag ? 1.0f : -1.0f;
  RingPiece ring{p, roomLeft, portal, w, mainPathWall(portal, w), kind};
  auto middle = [c](float length) { return metresToCells(c, length) / 2; };
  auto flight = [&](const core::Vector3& size, float offset) {
    PieceBody b;
    b.roomType = kKindStair;
    b.size = size;
    // Callers pass the climb as a positive number; sign turns it into a fall for the down loop.
    b.heightOffset = sign * offset;
    b.follow = true;
    return p.build(b);
  };
  auto inner = [&](const core::Vector3& size) {
    PieceBody b;
    b.roomType = kind;
    b.size = size;
    b.randomDoors = true;
    b.follow = true;
    return p.build(b);
  };

  p.begin();
  p.openEnd(1, 0);
  p.openEnd(2, 0);
  const int32_t p1 = ring.finish(3, middle(kP1[row]), xPiece(kP1[row], c, h), outRoomId);

  p.begin();
  p.openEnd(2, 0);
  p.enterThrough(p1, 2, 0);
  const int32_t s1 = flight(xPiece(kS1[row], c, h), 4.0f);

  // p3 turns the corner: it is entered at its wall 0 end and left by wall 1 from the cell furthest
  // from there.
  const int32_t p3Last = metresToCells(c, kP3[row]) - 1;
  p.begin();
  p.openEnd(1, p3Last);
  p.enterThrough(s1, 2, 0);
  const int32_t p3 = inner(xPiece(kP3[row], c, h));

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(p3, 1, p3Last);
  const int32_t p4 = ring.finish(2, 0, zPiece(kP4[row], c, h), outRoomId);

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(p4, 1, 0);
  const int32_t s2 = flight(zPiece(kS2[row], c, h), 4.0f);

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(s2, 1, 0);
  const int32_t p6 = inner(zPiece(kP6[row], c, h));

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(p1, 1, 0);
  const int32_t p7 = ring.finish(0, middle(kP7[row]), zPiece(kP7[row], c, h), outRoomId);

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(p7, 1, 0);
  const int32_t s3 = flight(zPiece(kS3, c, h), 8.0f);

  p.begin();
  p.openEnd(1, 0);
  p.enterThrough(s3, 1, 0);
  const int32_t p9 = inner(zPiece(kP9[row], c, h));

  p.begin();
  // As in the plain loop, the way on the wall 0 side comes in at the last slot and the other at
  // slot 0.
  p.enterThrough(p9, 1, 0, metresToCells(c, kP10[row]) - 1);
  p.enterThrough(p6, 1, 0, 0);
  ring.finish(1, middle(kP10[row]), xPiece(kP10[row], c, h), outRoomId);
  return p.built();
}

}  // namespace world

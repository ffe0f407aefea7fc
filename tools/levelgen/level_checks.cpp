/*
 * Holds a generated level to its invariants and gathers each breach as a line of text instead of
 * stopping at the first. checkLevel collects the level's rooms, then tests portals, room overlaps
 * and unit requests in turn, the later steps using the rooms and origins settled before. Origins
 * come from one breadth-first walk in two forms: the caller hands in a map used for reachability,
 * while levels whose rooms are kept apart are measured in a second frame with the wall thicknesses
 * taken off.
 */
#include "tools/levelgen/level_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>

#include "world/instances/dungeon_instance.h"
#include "world/population/columns.h"

namespace levelgen {

// Multiplies the two matrices out and returns the largest absolute difference of a single element
// from identity, so 0 means that each exactly undoes the other.
float transformRoundTripError(const core::Matrix& there, const core::Matrix& back) {
  float worst = 0.0f;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += there.m[r][k] * back.m[k][c];
      worst = std::max(worst, std::fabs(sum - (r == c ? 1.0f : 0.0f)));
    }
  }
  return worst;
}

// A recorded level below 3, negative ones included, demands exactly two rooms.
bool outdoorChainLengthAllowed(size_t rooms, int32_t recordedLevel) {
  return recordedLevel < 3 ? rooms == 2 : rooms >= 2 && rooms <= 4;
}

namespace {

bool listsPortal(const world::Room& room, int32_t portalId) {
  return std::find(room.portalIds.begin(), room.portalIds.end(), portalId) != room.portalIds.end();
}

// A side's wall and slot name a panel of its room, and the opening's floor
// point lies on that wall.
std::string sideOnItsWall(const world::PortalSide& side, const world::Room& room) {
  // The indices are checked before the wall is read; an empty string means the side is in order. A
  // wall with a panelCount of 0 accepts any slot from 0 up.
  if (side.wallIndex < 0 || side.wallIndex >= static_cast<int32_t>(room.wallSegments.count)) return "wall out of range";
  const world::WallSegment& wall = room.wallSegments.items[side.wallIndex];
  if (side.slotIndex < 0 || (wall.panelCount > 0 && side.slotIndex >= wall.panelCount)) return "slot out of range";
  const core::Vector3 p = world::portalSideFloorPoint(side);
  // Projecting the offset from the wall's start onto the inward normal gives the distance off the
  // wall's line. A wall 0.3 thick thus allows an opening up to 0.35 away on either side.
  const float across =
      std::fabs((p.x - wall.start.x) * wall.inwardNormal.x + (p.z - wall.start.z) * wall.inwardNormal.z);
  if (across > wall.thickness + 0.05f) return "opening off its wall";
  return {};
}

// A wall index out of range counts as no thickness, so the walk can go on; sideOnItsWall is what
// reports it.
float wallThicknessOf(const world::Room& room, const world::PortalSide& side) {
  if (side.wallIndex < 0 || side.wallIndex >= static_cast<int32_t>(room.wallSegments.count)) return 0.0f;
  return room.wallSegments.items[side.wallIndex].thickness;
}

bool isColumnPiece(int32_t unitTypeId) {
  switch (unitTypeId) {
    case world::kPillar:
    case world::kCrossbeam:
    case world::kColumnCapital:
    case world::kColumnBase:
    case world::kIonicColumnCapital:
    case world::kIonicColumnBase: return true;
    default: return false;
  }
}

// Columns stand on the room's panel grid, whose panel count is rounded to
// the nearest: a room 4.5 panels long gets a fifth row of columns past its
// far wall.
float columnGridEnd(float length, float panel) {
  // With panels of 4, a length of 18 is 4.5 panels, rounds to 5 and ends at 20. A length of 17
  // rounds down to 16, and the max keeps it at 17.
  if (panel <= 0.0f) return length;
  return std::max(length, std::floor(length / panel + 0.5f) * panel);
}

}  // namespace

namespace {

// Breadth-first through the portals from the entry; each crossing moves the
// room across by the near side's transform and, on the grid, back by both walls.
std::map<int32_t, core::Vector3> walkOrigins(const world::DungeonInstance& instance, int32_t entry, bool lessWalls) {
  // The map doubles as the visited set: the first crossing to reach a room fixes its origin, and a
  // loop back to it is ignored.
  std::map<int32_t, core::Vector3> origins{{entry, {0.0f, 0.0f, 0.0f}}};
  std::queue<int32_t> open;
  open.push(entry);
  while (!open.empty()) {
    const int32_t id = open.front();
    open.pop();
    const world::Room* room = instance.roomAt(id);
    if (!room) continue;
    for (int32_t portalId : room->portalIds) {
      const world::Portal* p = instance.portalAt(portalId);
      const world::PortalSide* near = p ? world::nearPortalSide(p, id) : nullptr;
      const world::PortalSide* far = p ? world::farPortalSide(p, id) : nullptr;
      if (!near || !far || far->roomId < 0 || origins.count(far->roomId)) continue;
      const world::Room* across = instance.roomAt(far->roomId);
      // Taking walls off needs the far room's own wall, so a missing room is left out here;
      // without that it gets an origin and is dropped when its turn comes.
      if (lessWalls && !across) continue;
      const core::Vector3& o = origins[id];
      const float* t = near->toFarRoom.m[3];
      const float walls = lessWalls ? wallThicknessOf(*room, *near) + wallThicknessOf(*across, *far) : 0.0f;
      const core::Vector3& out = near->wallAcross;
      // The transform carries near coordinates to far ones, so the far origin lies at minus its
      // translation. From origin 0 with t[0] = -10.6, wallAcross x = 1 and two walls of 0.3, x
      // becomes 10.6 - 0.6 = 10.
      origins[far->roomId] = {o.x - t[0] - out.x * walls, o.y - t[1], o.z - t[2] - out.z * walls};
      open.push(far->roomId);
    }
  }
  return origins;
}

}  // namespace

std::map<int32_t, core::Vector3> gridOrigins(const world::DungeonInstance& instance, int32_t entry) {
  return walkOrigins(instance, entry, true);
}

std::map<int32_t, core::Vector3> portalOrigins(const world::DungeonInstance& instance, int32_t entry) {
  return walkOrigins(instance, entry, false);
}

// The instance, origins and units pointers must be set, and so must the naming and unit type
// callbacks, which are called without a test.
LevelCheck checkLevel(const LevelCheckInput& in) {
  LevelCheck out;
  const world::DungeonInstance& instance = *in.instance;
  auto fail = [&](const std::string& what) { out.failures.push_back(what); };

  std::vector<const world::Room*> rooms;
  // roomsEnd defaults to the largest size_t, so the min makes the instance's end the limit.
  for (size_t id = in.roomsBegin; id < std::min(instance.rooms.size(), in.roomsEnd); ++id) {
    const world::Room* room = instance.rooms[id].get();
    if (!room) continue;
    rooms.push_back(room);
    if (!in.origins->count(room->id())) fail("room " + in.roomName(room->id()) + " unreachable from the entry");
  }

  out.rooms = rooms.size();
  for (size_t id = in.portalsBegin; id < instance.portals.size(); ++id) {
    const world::Portal* p = instance.portals[id].get();
    if (!p) continue;
    const std::string name = "portal " + in.portalName(p->id);
    // A negative room on the second side means the portal leads nowhere. That is a failure only if
    // it is unsealed and the walk was meant to open every portal; the tests below need both rooms.
    if (p->sides[1].roomId < 0) {
      if (!p->sealed && in.everyPortalOpened) fail(name + " neither joined nor sealed");
      continue;
    }
    const world::Room* a = instance.roomAt(p->sides[0].roomId);
    const world::Room* b = instance.roomAt(p->sides[1].roomId);
    if (!a || !b) {
      fail(name + " names a room that is gone");
      continue;
    }
    if (transformRoundTripError(p->sides[0].toFarRoom, p->sides[1].toFarRoom) > 1e-4f)
      fail(name + " does not carry its rooms back");
    if (!listsPortal(*a, p->id) || !listsPortal(*b, p->id)) fail(name + " not listed by both rooms");
    for (int s = 0; s < 2; ++s) {
      const std::string wrong = sideOnItsWall(p->sides[s], s == 0 ? *a : *b);
      if (!wrong.empty()) fail(name + " side " + std::to_string(s) + " " + wrong);
    }
  }

  // Kept-apart levels are held to the grid their rooms were cut from.
  const std::map<int32_t, core::Vector3> onGrid =
      in.roomsKeptApart ? gridOrigins(instance, in.entry) : std::map<int32_t, core::Vector3>{};
  // Both choices outlive the loops: onGrid is local to this function and origins belongs to the
  // caller.
  const std::map<int32_t, core::Vector3>& placed = in.roomsKeptApart ? onGrid : *in.origins;
  for (size_t i = 0; i < rooms.size(); ++i) {
    const auto ai = placed.find(rooms[i]->id());
    if (ai == placed.end()) continue;
    for (size_t j = i + 1; j < rooms.size(); ++j) {
      const auto aj = placed.find(rooms[j]->id());
      if (aj == placed.end()) continue;
      const core::BoundingBox& bi = rooms[i]->plan.box;
      const core::BoundingBox& bj = rooms[j]->plan.box;
      // Both boxes give way by e, so rooms must overlap by more than 0.02 on all three axes to
      // count. A box ending at 10.015 and one starting at 10 are still apart, since 10.005 <=
      // 10.01.
      const float e = 0.01f;
      const bool apart = bi.max.x + ai->second.x - e <= bj.min.x + aj->second.x + e ||
                         bj.max.x + aj->second.x - e <= bi.min.x + ai->second.x + e ||
                         bi.max.y + ai->second.y - e <= bj.min.y + aj->second.y + e ||
                         bj.max.y + aj->second.y - e <= bi.min.y + ai->second.y + e ||
                         bi.max.z + ai->second.z - e <= bj.min.z + aj->second.z + e ||
                         bj.max.z + aj->second.z - e <= bi.min.z + ai->second.z + e;
      if (apart) continue;
      // Where rooms are kept apart an overlap is a failure with its extent in x and z; elsewhere
      // it is only counted.
      if (in.roomsKeptApart) {
        const float dx = std::min(bi.max.x + ai->second.x, bj.max.x + aj->second.x) -
                         std::max(bi.min.x + ai->second.x, bj.min.x + aj->second.x);
        const float dz = std::min(bi.max.z + ai->second.z, bj.max.z + aj->second.z) -
                         std::max(bi.min.z + ai->second.z, bj.min.z + aj->second.z);
        char depth[64];
        std::snprintf(depth, sizeof depth, " by %.3f x %.3f", dx, dz);
        fail("rooms " + in.roomName(rooms[i]->id()) + " and " + in.roomName(rooms[j]->id()) + " overlap" + depth);
      } else {
        ++out.overlaps;
      }
    }
  }

  for (const world::UnitRequest& r : *in.units) {
    const world::Room* room = instance.roomAt(r.roomId);
    const std::string name = "unit request in " + in.roomName(r.roomId);
    if (!room) {
      fail(name + " names no room");
      continue;
    }
    // Wall pieces stand in the wall, a little outside the floor's box.
    const float slack = 0.25f;
    const core::BoundingBox& b = room->plan.box;
    float maxX = b.max.x, maxZ = b.max.z;
    // Only the maximum sides move out, as the grid starts at the box's minimum. The first wall's
    // panel width serves both axes, hence the test for a wall.
    if (isColumnPiece(r.unitTypeId) && room->wallSegments.count > 0) {
      const float panel = room->wallSegments.items[0].panelWidth;
      maxX = b.min.x + columnGridEnd(b.max.x - b.min.x, panel);
      maxZ = b.min.z + columnGridEnd(b.max.z - b.min.z, panel);
    }
    // Height is not tested. The message prints the plan's box, even where a column piece was held
    // to the wider maxX and maxZ.
    if (r.position.x < b.min.x - slack || r.position.x > maxX + slack || r.position.z < b.min.z - slack ||
        r.position.z > maxZ + slack)
      fail(name + " outside its room at " + std::to_string(r.position.x) + " " + std::to_string(r.position.z) +
           " box " + std::to_string(b.min.x) + " " + std::to_string(b.min.z) + " " + std::to_string(b.max.x) + " " +
           std::to_string(b.max.z));
    if (!in.knownUnitType(r.unitTypeId)) fail(name + " of unknown type " + std::to_string(r.unitTypeId));
  }
  return out;
}

}  // namespace levelgen

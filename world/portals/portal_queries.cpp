/*
 * Answers a room's questions about its portals by walking the ids the room lists and reading each
 * record from the registry's current instance, which must therefore be the room's own. Nearly all
 * the searches run through forEachPortal, whose visitor returns true to go on and false to stop,
 * so ties and early exits follow the order of room.portalIds. Questions about a single id go
 * through queriedPortal, which applies the same filters. The side facing the room gives centres
 * and the first door to ask; the side away from it gives the room across and the second door.
 */
#include "world/portals/portal_queries.h"

#include <limits>

#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

// Passage times start at 0, so a time below this bound counts as a portal the player has not used.
constexpr float kLeast = 1.1920929e-7f;
constexpr float kFarthestLift = 1.3f;
// Compared with a squared distance, so the reach is about 1.41 units.
constexpr float kArrivedDistanceSquared = 2.0f;

// The room's portals in its order, as the queries see them: present in the
// current instance and not a companion.
template <typename Visit>
void forEachPortal(const Room& room, Visit visit) {
  const DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  for (int32_t id : room.portalIds) {
    Portal* portal = instance->portalAt(id);
    // A listed id without a record is skipped and the walk goes on.
    if (!portal || portal->companion) continue;
    if (!visit(*portal)) return;
  }
}

// A portal that exists but is not in the room's list gives null, so an id from elsewhere cannot
// open or test a door through this room.
Portal* queriedPortal(const Room& room, int32_t portalId) {
  Portal* portal = portalAt(gDungeonRegistry().current(), portalId);
  if (!portal || portal->companion) return nullptr;
  for (int32_t id : room.portalIds) {
    if (id == portalId) return portal;
  }
  return nullptr;
}

float distanceSquared(const core::Vector3& a, const core::Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

core::Vector3 raisedCentre(const PortalSide& side, float lift) {
  core::Vector3 c = portalSideCenter(side);
  c.y += lift;
  return c;
}

// Null stands for an empty slot, a missing unit and a unit that is no door alike; tryOpenPortal
// tests for -1 itself where the difference matters.
units::Unit* doorUnit(int32_t unitId) {
  if (unitId == -1) return nullptr;
  units::Unit* unit = worldUnits().unitAt(unitId);
  return unit && worldUnits().isDoor(*unit) ? unit : nullptr;
}

// Mode above 1 passes over portals a locked door blocks.
bool passable(const Room& room, const Portal& portal, int32_t mode) {
  // The lock is looked up only for an open portal with mode 2 or more, as portalDoorLocked
  // searches the room's list once again.
  return portal.open && !(mode > 1 && portalDoorLocked(room, portal.id));
}

// Two walks with the same test: the first counts the candidates, the second steps to the drawn
// one. With candidates 4, 7 and 9, n is 3; a draw of k = 1 passes 4, lowering k to 0, and picks 7.
int32_t pickRandomPortal(const Room& room, bool unvisitedOnly) {
  auto counted = [unvisitedOnly](const Portal& p) {
    return p.open && (!unvisitedOnly || p.lastPlayerPassageTime < kLeast);
  };
  int32_t n = 0;
  int32_t only = -1;
  forEachPortal(room, [&](const Portal& p) {
    if (counted(p)) {
      if (n == 0) only = p.id;
      ++n;
    }
    return true;
  });
  // No candidate gives -1 and a single one is returned without a draw. A needless draw would shift
  // the terrain channel, whose state createRoomBeyondPortal stores in each new zone room's plan.
  if (n <= 1) return only;
  int32_t k = core::gRandomChannels().randomInt(core::kRandomTerrain, 0, n - 1);
  int32_t picked = -1;
  forEachPortal(room, [&](const Portal& p) {
    if (!counted(p)) return true;
    if (k-- == 0) {
      picked = p.id;
      return false;
    }
    return true;
  });
  return picked;
}

}  // namespace

int32_t portalToRoom(const Room& room, int32_t roomId) {
  int32_t found = -1;
  forEachPortal(room, [&](const Portal& p) {
    const PortalSide* far = farPortalSide(&p, room.id());
    // An unbuilt far side also has room -1, so without the middle test asking for room -1 would
    // find the first such portal.
    if (far && far->roomId != -1 && far->roomId == roomId) {
      found = p.id;
      return false;
    }
    return true;
  });
  return found;
}

int32_t findPortalId(const Room& room, const Portal* portal) {
  if (!portal) return -1;
  int32_t found = -1;
  forEachPortal(room, [&](const Portal& p) {
    // Compares addresses, so a copy of a portal is not found even when its id is listed.
    if (&p != portal) return true;
    found = p.id;
    return false;
  });
  return found;
}

int32_t findPortalByOpening(const Room& room, int32_t wallIndex, int32_t slotIndex, int32_t openingKey) {
  int32_t found = -1;
  forEachPortal(room, [&](const Portal& p) {
    // Wall and slot numbers belong to one room's walls, so only the side facing this room can be
    // compared.
    const PortalSide* side = nearPortalSide(&p, room.id());
    if (!side || side->wallIndex != wallIndex || side->slotIndex != slotIndex || side->openingKey != openingKey)
      return true;
    found = p.id;
    return false;
  });
  return found;
}

const WallOpening* findSecondaryOpening(const Room& room, int32_t wallIndex, int32_t slotIndex, int32_t storey) {
  for (uint32_t i = 0; i < room.terrainOpenings.count; ++i) {
    const WallOpening& o = room.terrainOpenings.items[i];
    if (o.wallIndex == wallIndex && o.slotIndex == slotIndex && o.storey == storey) return &o;
  }
  return nullptr;
}

void transformThroughPortal(const Room& room, const Portal& portal, core::Vector3& point) {
  // A side's matrix leads away from its own room, so the far side's matrix is the one that ends in
  // this room.
  const PortalSide* far = farPortalSide(&portal, room.id());
  if (!far) return;
  const auto& m = far->toFarRoom.m;
  // The copy keeps the old coordinates while point is overwritten one component at a time. Points
  // are row vectors with the translation in row 3: with no rotation and a row 3 of (10, 0, -4, 1),
  // the point (1, 2, 3) becomes (11, 2, -1).
  const core::Vector3 p = point;
  float w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  if (w == 0.0f) w = 1.0f;
  point.x = (p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0]) / w;
  point.y = (p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1]) / w;
  point.z = (p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]) / w;
}

int32_t portalLastUsedByPlayer(const Room& room) {
  int32_t best = -1;
  float latest = 0.0f;
  forEachPortal(room, [&](const Portal& p) {
    // Starting from 0 with a strict test, portals never passed cannot win, and the first listed
    // keeps a tie.
    if (p.lastPlayerPassageTime > latest) {
      latest = p.lastPlayerPassageTime;
      best = p.id;
    }
    return true;
  });
  return best;
}

int32_t pickRandomOpenPortal(const Room& room) { return pickRandomPortal(room, false); }
int32_t pickRandomUnvisitedPortal(const Room& room) { return pickRandomPortal(room, true); }

bool portalDoorLocked(const Room& room, int32_t portalId) {
  const Portal* portal = queriedPortal(room, portalId);
  const PortalSide* near = nearPortalSide(portal, room.id());
  if (!near) return false;
  int32_t d = near->doorUnitId;
  // A door id on the near side decides alone; the far side is asked only when the near one has
  // none and a room lies across.
  if (d == -1) {
    const PortalSide* far = farPortalSide(portal, room.id());
    if (portal->sides[1].roomId == -1 || !far) return false;
    d = far->doorUnitId;
  }
  const units::Unit* door = doorUnit(d);
  return door && worldUnits().doorLocked(*door);
}

bool tryOpenPortal(const Room& room, int32_t portalId) {
  const Portal* portal = queriedPortal(room, portalId);
  const PortalSide* near = nearPortalSide(portal, room.id());
  if (!near || !portal->open) return false;
  units::Unit* door = nullptr;
  if (near->doorUnitId == -1) {
    const PortalSide* far = farPortalSide(portal, room.id());
    // With no door on the near side, an unbuilt room across still bars the way.
    if (!far || far->roomId == -1) return false;
    // Nothing in the far slot, or something that is not a door, lets a unit by.
    door = doorUnit(far->doorUnitId);
    if (!door) return true;
  } else {
    door = doorUnit(near->doorUnitId);
    if (!door) return false;
  }
  if (worldUnits().doorLocked(*door)) return false;
  // The answer is true as soon as the door is told to open; nothing here waits for it.
  worldUnits().openDoor(*door);
  return true;
}

int32_t nearestPortal(const Room& room, const core::Vector3& point, core::Vector3* outCentre, int32_t mode,
                      int32_t skippedId, float lift) {
  int32_t best = -1;
  float bestDistance = 0.0f;
  forEachPortal(room, [&](const Portal& p) {
    if (p.id == skippedId || !passable(room, p, mode)) return true;
    const PortalSide* near = nearPortalSide(&p, room.id());
    if (!near) return true;
    const core::Vector3 c = raisedCentre(*near, lift);
    const float d = distanceSquared(c, point);
    // The first candidate is taken at whatever distance, and later ones must be strictly nearer.
    // When none qualifies, outCentre is left as it was.
    if (best == -1 || d < bestDistance) {
      best = p.id;
      bestDistance = d;
      if (outCentre) *outCentre = c;
    }
    return true;
  });
  return best;
}

int32_t farthestPortal(const Room& room, const core::Vector3& point, core::Vector3* outCentre, int32_t mode) {
  int32_t best = -1;
  // Lower than any squared distance, so a portal centred exactly on the point can still be the
  // answer.
  float bestDistance = -std::numeric_limits<float>::max();
  forEachPortal(room, [&](const Portal& p) {
    if (!passable(room, p, mode)) return true;
    const PortalSide* near = nearPortalSide(&p, room.id());
    if (!near) return true;
    const core::Vector3 c = raisedCentre(*near, kFarthestLift);
    const float d = distanceSquared(c, point);
    if (d > bestDistance) {
      best = p.id;
      bestDistance = d;
      if (outCentre) *outCentre = c;
    }
    return true;
  });
  return best;
}

int32_t bestPortalTowards(const Room& room, const core::Vector3& first, const core::Vector3& second,
                          core::Vector3* outCentre, float lift) {
  float bestValue = 3.4028235e38f;
  int32_t best = -1;
  forEachPortal(room, [&](const Portal& p) {
    if (!p.open) return true;
    const PortalSide* near = nearPortalSide(&p, room.id());
    if (!near) return true;
    const core::Vector3 c = raisedCentre(*near, lift);
    // When this is under the limit, the answer is the best portal seen before this one, or -1 if
    // there was none; the close portal itself is not chosen.
    const float g = distanceSquared(c, second);
    // A portal this close to the second point ends the search.
    if (g < kArrivedDistanceSquared) return false;
    // The smallest difference wins, so distance from the second point can outweigh nearness to the
    // first. A portal 3 from the first and 10 from the second scores 9 - 100 = -91 and beats one
    // at 1 and 4, which scores 1 - 16 = -15.
    const float v = distanceSquared(c, first) - g;
    if (v < bestValue) {
      bestValue = v;
      best = p.id;
      if (outCentre) *outCentre = c;
    }
    return true;
  });
  return best;
}

int32_t countNeighboursOfType(const Room& room, int32_t roomType, int32_t skippedId) {
  int32_t count = 0;
  forEachPortal(room, [&](const Portal& p) {
    if (p.id == skippedId) return true;
    const Room* across = roomAcrossPortal(&p, room.id());
    // Counts portals, not rooms: two portals into the same room add 2.
    if (across && across->plan.roomType == roomType) ++count;
    return true;
  });
  return count;
}

int32_t roomTypeReachable(const Room& room, int32_t roomType, int32_t depth, int32_t skippedId) {
  if (room.plan.roomType == roomType) return 1;
  // The room's own type is tested before the depth, so depth 0 still checks this room and depth 1
  // adds its neighbours. No list of visited rooms is kept; in a ring of rooms the depth alone ends
  // the recursion.
  if (depth <= 0) return -1;
  int32_t answer = -1;
  forEachPortal(room, [&](const Portal& p) {
    if (p.id == skippedId) return true;
    const Room* across = roomAcrossPortal(&p, room.id());
    // The room across must not come back through this portal.
    if (across && roomTypeReachable(*across, roomType, depth - 1, p.id) == 1) {
      answer = 1;
      return false;
    }
    return true;
  });
  return answer;
}

}  // namespace world

#pragma once
// A room of a dungeon instance and the portals between rooms: what the
// application frame reads of them. Each room has coordinates of its own; a
// portal side's matrix carries points of its room into the room on the other
// side. Rooms and their geometry land with the dungeon world; until then a
// room is its box, its lists and its start values.
#include <cstdint>
#include <vector>

namespace world {

struct Room {
  int32_t id = -1;
  std::vector<int32_t> unitIds;
  std::vector<int32_t> portalIds;
  float boxMin[3] = {0.0f, 0.0f, 0.0f};
  float boxMax[3] = {0.0f, 0.0f, 0.0f};
  float origin[3] = {0.0f, 0.0f, 0.0f};
  float startPoint[3] = {0.0f, 0.0f, 0.0f};      // used when both x and z are at least 1
  float startDirection[3] = {0.0f, 0.0f, 1.0f};  // read at game start
  bool lightsValid = false;
};

struct PortalSide {
  int32_t roomId = -1;  // -1: leads nowhere
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Portal {
  PortalSide sides[2];
  bool internal = false;  // the audible pass does not look through it
  bool sealed = false;    // the cursor pick does not look through it
};

// Removes the unit from the room's unit lists.
void unitLeavesRoom(Room* room, int32_t unitId, int32_t reserved);

// Where the ray meets the room's box: from inside (or on the box) the exit
// point, from outside the entry point, never below the floor. False when it
// misses.
bool castRayInRoom(const Room* room, const float origin[3], const float direction[3], float outPoint[3]);

// The room's own start point when both its x and z are at least 1, otherwise
// the centre of its box in x and z, at floor height.
void roomStartPoint(const Room* room, float outPoint[3]);

// The side of the portal whose room is the given one, and the side away from it; null when neither side is.
const PortalSide* nearPortalSide(const Portal* portal, int32_t roomId);
const PortalSide* farPortalSide(const Portal* portal, int32_t roomId);

}  // namespace world

#pragma once
// The invariants levelgen --check holds a generated level to: reachability
// over portals, portals that carry each room into the other and back, rooms
// kept apart where the generator keeps them apart, and unit requests inside
// their rooms and of known types.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "world/seams/unit_request.h"

namespace world {
class DungeonInstance;
}

namespace levelgen {

struct LevelCheck {
  std::vector<std::string> failures;
  int overlaps = 0;  // room boxes that overlap, for generators that do not keep rooms apart
  size_t rooms = 0;  // the level's rooms
};

struct LevelCheckInput {
  const world::DungeonInstance* instance = nullptr;
  int32_t entry = -1;
  size_t roomsBegin = 0, portalsBegin = 0;  // the level's rooms and portals: from here to the instance's end
  size_t roomsEnd = SIZE_MAX;               // or the rooms up to here
  const std::map<int32_t, core::Vector3>* origins = nullptr;
  const std::vector<world::UnitRequest>* units = nullptr;
  bool roomsKeptApart = true;
  bool everyPortalOpened = true;  // false when the walk stopped early or kept to the main path
  // The printed name of a room or a portal id.
  std::function<std::string(int32_t)> roomName, portalName;
  // True for a unit type id the database holds.
  std::function<bool(int32_t)> knownUnitType;
};

LevelCheck checkLevel(const LevelCheckInput& in);

// Each room's origin in the entry room's frame as its cells lie on the
// level's grid: breadth-first through the portals, less the two walls each
// crossing passes. The portals themselves join outer faces, so every crossing
// moves a room on by both walls' thickness and a loop of rooms does not close;
// only this frame keeps rooms that touch on the grid from overlapping.
std::map<int32_t, core::Vector3> gridOrigins(const world::DungeonInstance& instance, int32_t entry);

// Each room's origin in the entry room's frame as the portals carry it, with
// no walls taken off: where the plan picture draws it.
std::map<int32_t, core::Vector3> portalOrigins(const world::DungeonInstance& instance, int32_t entry);

// The outdoor chain's length as it is laid out: two rooms while the player
// level recorded with the resume save is below 3, else 2 to 4.
bool outdoorChainLengthAllowed(size_t rooms, int32_t recordedLevel);

// Largest distance between the product of the two transforms and identity.
float transformRoundTripError(const core::Matrix& there, const core::Matrix& back);

}  // namespace levelgen
